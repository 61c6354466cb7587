/*
 * Keeps bytes in one growable block with separate read and write positions. Writers go through
 * Reserve, which calls the derived class's _Resize when room is short; ResizeInline holds the
 * shared step from inline storage to the heap. Consuming readers check Remaining first and mark
 * the buffer when it falls short, so a caller can decode a whole message and test ReadFailed once.
 * Growth may move the block, so pointers into it last only until the next write.
 */
#include "base/network/Buffer.h"
#include "base/utils/Fatal.h"

#include "base/thread/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <new>

IStreamBuffer::~IStreamBuffer() { delete _put_stack; }

// Drops the pointer without freeing it, so a derived class that owns a heap block frees it before
// calling this, as CBuffer does.
void IStreamBuffer::Clear()
{
    if (_put_stack)
        _put_stack->clear();
    m_capacity = 0;
    m_data = nullptr;
    m_rpos = 0;
    m_size = 0;
    m_high = 0;
    m_writeFailed = false;
    m_readFailed = false;
}

void IStreamBuffer::AssertReserved(bool ok, const char* what)
{
    REEF_CHECK(ok, "%s", what);
}

void IStreamBuffer::Reserve(size_t total)
{
    // Positions and capacity are 32-bit, so a larger total could not be stored.
    if (total > 0xFFFFFFFFu)
        throw std::bad_alloc();
    if (m_capacity < total)
        _Resize(static_cast<unsigned long>(total));
}

// The first call adopts the inline area. If that is too small, the heap block takes the larger of
// twice the capacity and the need: from 256 bytes, a need of 300 gives 512, a need of 2000 gives
// 2000.
void IStreamBuffer::ResizeInline(unsigned long needed, uint8_t* inlineArea, uint32_t inlineSize)
{
    if (m_capacity == 0) {
        m_capacity = inlineSize;
        m_data = inlineArea;
    }
    if (m_capacity >= needed)
        return;
    unsigned long grown = static_cast<unsigned long>(m_capacity) * 2;
    unsigned long cap = grown > needed ? grown : needed;
    if (cap > 0xFFFFFFFFul)
        cap = needed;
    auto* block = new uint8_t[cap];
    // Only the first Size bytes move; bytes in a prepared but uncommitted area are lost.
    if (m_size)
        std::memcpy(block, m_data, m_size);
    if (m_data != inlineArea)
        delete[] m_data;
    m_data = block;
    m_capacity = static_cast<uint32_t>(cap);
}

void IStreamBuffer::FreeHeap(uint8_t* inlineArea)
{
    if (m_data && m_data != inlineArea)
        delete[] m_data;
    m_data = nullptr;
    m_capacity = 0;
}

bool IStreamBuffer::Skip(uint32_t n)
{
    if (n > Remaining()) {
        m_readFailed = true;
        return false;
    }
    m_rpos += n;
    return true;
}

void IStreamBuffer::SetSize(uint32_t n)
{
    Reserve(n);
    m_size = n;
    if (m_high < n)
        m_high = n;
    if (m_rpos > n)
        m_rpos = n;
}

void IStreamBuffer::Append(const void* data, size_t n)
{
    if (n == 0)
        return;
    Reserve(static_cast<size_t>(m_size) + n);
    std::memcpy(m_data + m_size, data, n);
    m_size += static_cast<uint32_t>(n);
    if (m_high < m_size)
        m_high = m_size;
}

uint8_t* IStreamBuffer::PrepareWrite(uint32_t n)
{
    Reserve(static_cast<size_t>(m_size) + n);
    return m_data + m_size;
}

void IStreamBuffer::CommitWrite(uint32_t n)
{
    m_size += n;
    if (m_high < m_size)
        m_high = m_size;
}

bool IStreamBuffer::Read(void* out, size_t n)
{
    if (n > Remaining()) {
        m_readFailed = true;
        return false;
    }
    if (n)
        std::memcpy(out, m_data + m_rpos, n);
    m_rpos += static_cast<uint32_t>(n);
    return true;
}

bool IStreamBuffer::Peek(void* out, size_t n) const
{
    if (n > Remaining())
        return false;
    if (n)
        std::memcpy(out, m_data + m_rpos, n);
    return true;
}

// Size stays put, as this fills in a value reserved earlier: a record begun at offset 10 with 6
// bytes of fields ends at 20, and that 20 goes over the 4 bytes at 10.
void IStreamBuffer::OverwriteAt(uint32_t offset, const void* data, size_t n)
{
    size_t end = static_cast<size_t>(offset) + n;
    Reserve(end);
    std::memcpy(m_data + offset, data, n);
    if (m_high < end)
        m_high = static_cast<uint32_t>(end);
}

uint32_t IStreamBuffer::ReadRecordEnd()
{
    uint32_t end = 0;
    *this >> end;
    return end;
}

void WriteText(IStreamBuffer& b, const char* text, size_t len)
{
    if (len > IStreamBuffer::kMaxText) {
        LOG_E("text of %zu bytes is too long for the wire", len);
        b.MarkWriteFailed();
        return;
    }
    b << static_cast<uint16_t>(len);
    b.Append(text, len);
}

IStreamBuffer& operator>>(IStreamBuffer& b, std::string& s)
{
    uint16_t n = 0;
    b >> n;
    s.clear();
    // If the count itself was cut off, n is still 0 and the text ends up empty.
    if (n > b.Remaining()) {
        b.MarkReadFailed();
    } else if (n != 0) {
        s.assign(reinterpret_cast<const char*>(b.ReadPtr()), n);
        b.Skip(n);
    }
    return b;
}

uint32_t ReadCount(IStreamBuffer& b)
{
    uint32_t n = 0;
    b >> n;
    uint32_t left = b.Remaining();
    uint32_t cap = left < IStreamBuffer::kMaxCount ? left : IStreamBuffer::kMaxCount;
    // A count of 500 with 20 bytes left comes back as 20, with the read marked failed.
    if (n > cap) {
        b.MarkReadFailed();
        n = cap;
    }
    return n;
}

#include "base/utils/kqvString.h"

IStreamBuffer& operator<<(IStreamBuffer& b, const kqv::string_basic& s)
{
    WriteText(b, s.c_str(), static_cast<size_t>(s.length()));
    return b;
}

IStreamBuffer& operator>>(IStreamBuffer& b, kqv::string_basic& s)
{
    uint16_t n = 0;
    b >> n;
    if (n <= b.Remaining()) {
        s.resize(n);
        if (n)
            std::memcpy(s.get_buffer(), b.ReadPtr(), n);
        b.Skip(n);
    } else {
        s.resize(0);
        b.MarkReadFailed();
    }
    return b;
}
