#include "base/network/NetPacket.h"

#include "base/thread/OS.h"

#include <iterator>

std::atomic<int32_t> INetPacket::s_total_cnt{0};

namespace {
thread_local PacketCountBatch* t_countBatch = nullptr;
}

PacketCountBatch::PacketCountBatch() : m_outer(t_countBatch == nullptr)
{
    if (m_outer)
        t_countBatch = this;
}

PacketCountBatch::~PacketCountBatch()
{
    if (!m_outer)
        return;
    t_countBatch = nullptr;
    for (unsigned i = 0; i < m_count; ++i)
        Apply(*m_entries[i].counter, m_entries[i].delta, m_entries[i].peak);
}

void PacketCountBatch::Apply(std::atomic<int32_t>& counter, int32_t delta, std::atomic<int32_t>* peak)
{
    if (delta == 0)
        return;
    const int32_t now = counter.fetch_add(delta, std::memory_order_relaxed) + delta;
    if (!peak || delta < 0)
        return;
    int32_t high = peak->load(std::memory_order_relaxed);
    while (now > high && !peak->compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

void PacketCountBatch::Add(std::atomic<int32_t>& counter, int32_t delta, std::atomic<int32_t>* peak)
{
    PacketCountBatch* b = t_countBatch;
    if (b) {
        for (unsigned i = 0; i < b->m_count; ++i) {
            if (b->m_entries[i].counter == &counter) {
                b->m_entries[i].delta += delta;
                if (peak)
                    b->m_entries[i].peak = peak;
                return;
            }
        }
        if (b->m_count < std::size(b->m_entries)) {
            b->m_entries[b->m_count++] = Entry{&counter, peak, delta};
            return;
        }
    }
    Apply(counter, delta, peak);
}

INetPacket::INetPacket(uint16_t opcode) : INetPacket(opcode, OS::GetTimeMS()) {}

INetPacket::INetPacket(uint16_t opcode, uint32_t createTime) : m_opcode(opcode), m_createTime(createTime)
{
    PacketCountBatch::Add(s_total_cnt, 1);
}

INetPacket::~INetPacket() { PacketCountBatch::Add(s_total_cnt, -1); }

void INetPacket::Free(INetPacket*& packet)
{
    delete packet;
    packet = nullptr;
}

INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode, uint32_t createTime)
{
    if (size <= 32)
        return new CNetPacket<32>(opcode, createTime);
    if (size <= 64)
        return new CNetPacket<64>(opcode, createTime);
    if (size <= 128)
        return new CNetPacket<128>(opcode, createTime);
    if (size <= 256)
        return new CNetPacket<256>(opcode, createTime);
    if (size <= 512)
        return new CNetPacket<512>(opcode, createTime);
    if (size <= 1024)
        return new CNetPacket<1024>(opcode, createTime);
    if (size <= 4096)
        return new CNetPacket<4096>(opcode, createTime);
    if (size <= 8192)
        return new CNetPacket<8192>(opcode, createTime);
    if (size <= 32768)
        return new CNetPacket<32768>(opcode, createTime);
    if (size <= 65536)
        return new CNetPacket<65536>(opcode, createTime);
    if (size <= 131072)
        return new CNetPacket<131072>(opcode, createTime);
    return new CNetPacket<262144>(opcode, createTime);
}

INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode)
{
    return NEW_NETPACKET(size, opcode, OS::GetTimeMS());
}

void InitNetPackPools() {}

void ClearNetPackPools()
{
    CNetPacket<32>::ClearPool();
    CNetPacket<64>::ClearPool();
    CNetPacket<128>::ClearPool();
    CNetPacket<256>::ClearPool();
    CNetPacket<512>::ClearPool();
    CNetPacket<1024>::ClearPool();
    CNetPacket<2048>::ClearPool();
    CNetPacket<4096>::ClearPool();
    CNetPacket<8192>::ClearPool();
    CNetPacket<32768>::ClearPool();
    CNetPacket<65536>::ClearPool();
    CNetPacket<131072>::ClearPool();
    CNetPacket<262144>::ClearPool();
}
