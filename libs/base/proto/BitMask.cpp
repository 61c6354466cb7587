#include "base/proto/BitMask.h"

#include "base/thread/Logger.h"

#include <vector>

void CBitMask::Init(INetPacket& packet)
{
    uint32_t count = 0;
    if (packet.Read(&count, 4) && count == 0)
        return;
    const size_t words = (static_cast<size_t>(count) + 31) / 32;
    m_bits.clear();
    if (words * 4 > packet.Remaining()) {
        // The words are cut off: the set keeps the count with its bits clear.
        packet.MarkReadFailed();
        if (count <= kMaxBits)
            m_bits.resize(count);
        return;
    }
    if (count > kMaxBits) {
        // Refused, but its words are passed over, so what follows them is read from its place.
        LOG_W("CBitMask::Init: bit count %u refused", count);
        packet.Skip(static_cast<uint32_t>(words * 4));
        return;
    }
    m_bits.resize(count);
    if (words == 0)
        return;
    std::vector<uint32_t> block(words);
    packet.Read(block.data(), words * 4);
    // The bitset takes whole blocks; bits beyond the count are dropped by the resize.
    boost::dynamic_bitset<uint32_t> all(block.begin(), block.end());
    all.resize(count);
    m_bits = std::move(all);
}

long CBitMask::FindFirst() const
{
    size_t i = m_bits.find_first();
    return i == boost::dynamic_bitset<uint32_t>::npos ? -1 : static_cast<long>(i);
}

long CBitMask::FindNext(unsigned long pos) const
{
    size_t i = m_bits.find_next(pos);
    return i == boost::dynamic_bitset<uint32_t>::npos ? -1 : static_cast<long>(i);
}
