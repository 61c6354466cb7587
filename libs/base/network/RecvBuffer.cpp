/*
 * Holds raw socket bytes in a ring and hands them out decoded: as they came, run-length decoded,
 * or unzipped block by block and then run-length decoded. The reader asks GetContiguousWriteBuffer
 * for room, fills it and reports the count to PostContiguousWrite; ReadAndRemove then drains the
 * ring. Positions may run past the ring's size and are reduced by modulo on access, so their
 * difference is the number of bytes held. Zip progress stays in members, so a block may arrive
 * over several reads.
 */
#include "base/network/RecvBuffer.h"
#include "base/utils/Fatal.h"

#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <zlib.h>

// A size of 0 becomes 1 because positions are taken modulo _size.
RecvBuffer::RecvBuffer(unsigned int size) : _size(size ? size : 1), _buf(new uint8_t[_size]) {}

RecvBuffer::~RecvBuffer() { delete[] _buf; }

char* RecvBuffer::GetContiguousWriteBuffer(unsigned int& size)
{
    uint32_t held = _wpos - _rpos;
    if (held >= _size) {
        size = 0;
        return nullptr;
    }
    uint32_t w = _wpos % _size;
    uint32_t r = _rpos % _size;
    // Only one unbroken run is offered. In a ring of 100 with read position 70 and write position
    // 90 this gives 10 bytes; once they are posted, w is 0 and the next call gives 70.
    size = (w < r) ? r - w : _size - w;
    return reinterpret_cast<char*>(_buf + w);
}

void RecvBuffer::Realign()
{
    const uint32_t held = _wpos - _rpos;
    if (_rpos == 0 || held > kRealignMax)
        return;
    uint8_t keep[kRealignMax];
    TakeRaw(keep, held);
    _rpos = 0;
    _wpos = held;
    std::memcpy(_buf, keep, held);
}

void RecvBuffer::PostContiguousWrite(unsigned int n)
{
    REEF_CHECK(static_cast<uint64_t>(_wpos) + n <= static_cast<uint64_t>(_rpos) + _size,
               "write of %u bytes past the free space", n);
    _wpos += n;
}

// n must not exceed Avail. One subtraction is then enough, since the read position starts below
// _size and moves by at most _size; both positions drop together, which keeps the held count. An
// empty ring restarts at 0, so the next write gets it whole.
void RecvBuffer::Consume(unsigned n)
{
    _rpos += n;
    if (_rpos == _wpos) {
        _rpos = 0;
        _wpos = 0;
    } else if (_rpos >= _size) {
        _rpos -= _size;
        _wpos -= _size;
    }
}

unsigned RecvBuffer::Span(const uint8_t*& p) const
{
    uint32_t held = _wpos - _rpos;
    uint32_t r = _rpos % _size;
    p = _buf + r;
    return std::min(held, _size - r);
}

unsigned int RecvBuffer::TakeRaw(uint8_t* out, unsigned int m)
{
    unsigned int done = 0;
    while (done < m) {
        const uint8_t* p = nullptr;
        unsigned span = Span(p);
        if (span == 0)
            break;
        unsigned k = std::min(span, m - done);
        std::memcpy(out + done, p, k);
        done += k;
        Consume(k);
    }
    return done;
}

unsigned int RecvBuffer::ReadAndRemove(char* out, unsigned int m) { return TakeRaw(reinterpret_cast<uint8_t*>(out), m); }

unsigned int RecvBufferRLECompressed::ReadAndRemove(char* out, unsigned int m)
{
    return RleDecode(m_rle, *this, reinterpret_cast<uint8_t*>(out), m);
}

RecvBufferZipCompressed::RecvBufferZipCompressed(unsigned int size)
    : RecvBufferRLECompressed(size), m_collect(new CBuffer<65536>()), m_decoded(new CBuffer<65536>())
{
    m_type = CONNECTION_COMPRESS_ZIP;
}

RecvBufferZipCompressed::~RecvBufferZipCompressed()
{
    delete m_collect;
    delete m_decoded;
}

unsigned int RecvBufferZipCompressed::_RLEread(char* out, unsigned int m)
{
    StreamSource src{*m_decoded};
    return RleDecode(m_rle, src, reinterpret_cast<uint8_t*>(out), m);
}

unsigned int RecvBufferZipCompressed::_uncompress()
{
    if (m_broken)
        return 0;
    // Zero means no block is open; an accepted header cannot be zero because its low four bits
    // must be 1, 2 or 4.
    if (m_header == 0) {
        // Zero bytes between blocks are padding.
        while (Avail() > 0 && Peek(0) == 0)
            Consume(1);
        if (Avail() == 0)
            return 0;
        uint8_t h = Peek(0);
        unsigned w = h & 0x0F;
        bool known = (h & 0xF0) == zipblock::kCompressed || (h & 0xF0) == zipblock::kStored;
        if (!known || (w != 1 && w != 2 && w != 4)) {
            LOG_W("zip block: bad header 0x%02X", h);
            MarkBroken("bad zip block header");
            return 0;
        }
        Consume(1);
        m_header = h;
        m_lengthsRead = false;
    }
    unsigned w = m_header & 0x0F;
    bool compressed = (m_header & 0xF0) == zipblock::kCompressed;
    if (!m_lengthsRead) {
        // Each length is w bytes, high byte first: with w = 2, 01 2C is 300. Nothing is consumed
        // until all length bytes are there, so a later call can repeat this step.
        unsigned need = compressed ? 2 * w : w;
        if (Avail() < need)
            return 0;
        uint32_t a = 0, b = 0;
        for (unsigned i = 0; i < w; ++i)
            a = (a << 8) | Peek(i);
        if (compressed)
            for (unsigned i = 0; i < w; ++i)
                b = (b << 8) | Peek(w + i);
        Consume(need);
        m_rawLen = a;
        m_missing = compressed ? b : a;
        // Checked before any of the block is collected. Refusing 0 also keeps the return value 0
        // free for "no new data".
        if (m_rawLen == 0 || m_missing == 0 || m_rawLen > zipblock::kMaxRead || m_missing > zipblock::kMaxRead) {
            LOG_W("zip block: bad lengths %u/%u", m_rawLen, m_missing);
            MarkBroken("bad zip block length");
            return 0;
        }
        m_lengthsRead = true;
        m_collect->Reset();
    }
    if (m_missing > 0) {
        // Taken in pieces as they arrive, so a block may be larger than the ring; m_missing
        // carries the count to the next call.
        uint32_t k = std::min(m_missing, Avail());
        if (k > 0) {
            uint8_t* p = m_collect->PrepareWrite(k);
            TakeRaw(p, k);
            m_collect->CommitWrite(k);
            m_missing -= k;
        }
        if (m_missing > 0)
            return 0;
    }
    m_header = 0;
    m_lengthsRead = false;
    // An item cut by a block boundary: its first bytes stay in front of the new block.
    uint8_t carry[4];
    uint32_t carried = std::min<uint32_t>(m_decoded->Remaining(), sizeof(carry));
    if (carried)
        std::memcpy(carry, m_decoded->ReadPtr(), carried);
    if (!compressed) {
        m_decoded->Reset();
        m_decoded->Append(carry, carried);
        m_decoded->Append(m_collect->Data(), m_collect->Size());
        m_collect->Reset();
        return m_decoded->Size();
    }
    m_decoded->Reset();
    m_decoded->SetSize(carried + m_rawLen);
    if (carried)
        std::memcpy(m_decoded->Data(), carry, carried);
    // uncompress takes the room in outLen and puts the produced length there; a block that unpacks
    // to fewer bytes than declared is refused too.
    uLongf outLen = m_rawLen;
    int r = uncompress(m_decoded->Data() + carried, &outLen, m_collect->Data(), m_collect->Size());
    m_collect->Reset();
    if (r != Z_OK || outLen != m_rawLen) {
        LOG_W("zip block: inflate failed (%d), %lu of %u bytes", r, static_cast<unsigned long>(outLen), m_rawLen);
        m_decoded->Reset();
        MarkBroken("zip block does not inflate to its length");
        return 0;
    }
    return m_rawLen;
}

unsigned int RecvBufferZipCompressed::ReadAndRemove(char* out, unsigned int m)
{
    unsigned int produced = 0;
    // Uses up the decoded block before opening another. Bytes produced before the stream breaks
    // are still returned.
    while (produced < m && !m_broken) {
        produced += _RLEread(out + produced, m - produced);
        if (produced >= m)
            break;
        if (_uncompress() == 0)
            break;
    }
    return produced;
}

RecvBuffer* CreateRecvBuffer(unsigned int capacity, int type)
{
    switch (type) {
    case CONNECTION_COMPRESS_NONE:
        return new RecvBuffer(capacity);
    case CONNECTION_COMPRESS_RLE:
        return new RecvBufferRLECompressed(capacity);
    case CONNECTION_COMPRESS_ZIP:
        return new RecvBufferZipCompressed(capacity);
    default:
        return nullptr;
    }
}
