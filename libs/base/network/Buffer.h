#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

// Growable byte buffer with a read position (PosRead) and a write position
// (Size). Writers append at Size; readers check that the whole value lies
// before Size and leave their target untouched when it does not. A read that
// ran short marks the buffer (ReadFailed) until it is reset, so a cut-off
// message is told apart from one whose fields happen to be zero.
class IStreamBuffer {
public:
    // Upper bound for any element count taken from the wire.
    static constexpr uint32_t kMaxCount = 1u << 20;
    // A text travels with a 16-bit count.
    static constexpr size_t kMaxText = 0xFFFF;
    // Elements a list reserves room for before they are read.
    static constexpr uint32_t kMaxReserve = 1024;

    IStreamBuffer() = default;
    IStreamBuffer(const IStreamBuffer&) = delete;
    IStreamBuffer& operator=(const IStreamBuffer&) = delete;
    virtual ~IStreamBuffer();

    // Forgets the contents (derived classes also free their heap block).
    virtual void Clear();

    uint32_t Size() const { return m_size; }
    uint32_t PosRead() const { return m_rpos; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t HighWater() const { return m_high; }
    uint32_t Remaining() const { return m_size > m_rpos ? m_size - m_rpos : 0; }
    bool Empty() const { return m_size == 0; }
    uint8_t* Data() { return m_data; }
    const uint8_t* Data() const { return m_data; }
    const uint8_t* ReadPtr() const { return m_data + m_rpos; }

    // Clamped to Size.
    void SetPosRead(uint32_t pos) { m_rpos = pos < m_size ? pos : m_size; }
    // Moves the read position forward to `end` (never backward, never past Size).
    void SkipTo(uint32_t end)
    {
        if (end > m_size)
            m_readFailed = true;
        if (end > m_rpos)
            SetPosRead(end);
    }
    bool Skip(uint32_t n);
    // Sets Size (growing the storage when needed); PosRead is clamped.
    void SetSize(uint32_t n);
    // Empties the buffer and keeps its storage.
    void Reset()
    {
        m_rpos = 0;
        m_size = 0;
        m_readFailed = false;
    }

    // Raw writes and reads.
    void Append(const void* data, size_t n);
    bool Read(void* out, size_t n);
    bool Peek(void* out, size_t n) const;
    // Room for n more bytes at Size; commit them with CommitWrite.
    uint8_t* PrepareWrite(uint32_t n);
    void CommitWrite(uint32_t n);

    // A writer met a value it cannot encode (a text too long for its count);
    // such a buffer must not be sent.
    bool WriteFailed() const { return m_writeFailed; }
    void MarkWriteFailed() { m_writeFailed = true; }
    // A reader wanted more bytes than remained (sticky until Reset or Clear).
    bool ReadFailed() const { return m_readFailed; }
    void MarkReadFailed() { m_readFailed = true; }

    template <class T>
    void PushReservedValue(T v)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (!_put_stack)
            _put_stack = new std::vector<std::pair<uint32_t, uint32_t>>();
        _put_stack->emplace_back(m_size, static_cast<uint32_t>(sizeof(T)));
        Append(&v, sizeof(T));
    }

    template <class T>
    void PopReservedValue(T v)
    {
        static_assert(std::is_arithmetic_v<T>);
        AssertReserved(_put_stack && !_put_stack->empty(), "_put_stack && _put_stack->size() > 0");
        auto pos = _put_stack->back();
        AssertReserved(pos.second == sizeof(T), "pos.second == sizeof(T)");
        _put_stack->pop_back();
        OverwriteAt(pos.first, &v, sizeof(T));
    }

    // The end offset of a record: the writer opens and closes the record with these.
    void BeginRecord() { PushReservedValue<uint32_t>(m_size); }
    void EndRecord() { PopReservedValue<uint32_t>(m_size); }
    // Reads the record's end offset (0 when missing).
    uint32_t ReadRecordEnd();
    // True while optional fields of the record remain.
    bool InRecord(uint32_t end) const { return m_rpos < end; }

protected:
    // Makes at least `needed` bytes of storage usable, keeping the first Size bytes.
    virtual void _Resize(unsigned long needed) = 0;

    // The growth rule shared by every inline-storage buffer.
    void ResizeInline(unsigned long needed, uint8_t* inlineArea, uint32_t inlineSize);
    void FreeHeap(uint8_t* inlineArea);
    void Reserve(size_t total);

    std::vector<std::pair<uint32_t, uint32_t>>* _put_stack = nullptr;
    uint32_t m_capacity = 0;
    uint8_t* m_data = nullptr;
    uint32_t m_rpos = 0;
    uint32_t m_size = 0;
    uint32_t m_high = 0;
    bool m_writeFailed = false;
    bool m_readFailed = false;

private:
    void OverwriteAt(uint32_t offset, const void* data, size_t n);
    static void AssertReserved(bool ok, const char* what);
};

// A stream buffer with N bytes inline, growing on the heap by doubling.
template <unsigned N>
class CBuffer : public IStreamBuffer {
public:
    CBuffer() = default;
    ~CBuffer() override { FreeHeap(m_inline); }
    void Clear() override
    {
        FreeHeap(m_inline);
        IStreamBuffer::Clear();
    }

    static constexpr unsigned InlineSize() { return N; }

protected:
    void _Resize(unsigned long needed) override { ResizeInline(needed, m_inline, N); }

private:
    alignas(8) uint8_t m_inline[N];
};

// ---- writers ----

template <class T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
IStreamBuffer& operator<<(IStreamBuffer& b, T v)
{
    b.Append(&v, sizeof(T));
    return b;
}

// A text: uint16 byte count and the bytes. Longer texts cannot be encoded:
// the buffer is marked failed and nothing is written.
void WriteText(IStreamBuffer& b, const char* text, size_t len);

inline IStreamBuffer& operator<<(IStreamBuffer& b, const std::string& s)
{
    WriteText(b, s.data(), s.size());
    return b;
}

template <class T>
concept Packable = requires(const T& t, IStreamBuffer& b) { t.pack(b); };
template <class T>
concept Unpackable = requires(T& t, IStreamBuffer& b) { t.unpack(b); };

template <Packable T>
IStreamBuffer& operator<<(IStreamBuffer& b, const T& v)
{
    v.pack(b);
    return b;
}

template <class T, class A>
IStreamBuffer& operator<<(IStreamBuffer& b, const std::vector<T, A>& v)
{
    b << static_cast<uint32_t>(v.size());
    for (const auto& e : v)
        b << e;
    return b;
}

template <class K, class V, class C, class A>
IStreamBuffer& operator<<(IStreamBuffer& b, const std::map<K, V, C, A>& m)
{
    b << static_cast<uint32_t>(m.size());
    for (const auto& [k, v] : m)
        b << k << v;
    return b;
}

// ---- readers ----

template <class T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
IStreamBuffer& operator>>(IStreamBuffer& b, T& v)
{
    T tmp;
    if (b.Read(&tmp, sizeof(T)))
        v = tmp;
    return b;
}

IStreamBuffer& operator>>(IStreamBuffer& b, std::string& s);

template <Unpackable T>
IStreamBuffer& operator>>(IStreamBuffer& b, T& v)
{
    v.unpack(b);
    return b;
}

// Element counts from the wire: bounded by the cap and by the bytes left
// (a count beyond either marks the read failed).
uint32_t ReadCount(IStreamBuffer& b);

// Appends the announced elements while bytes remain; an element that reads
// nothing ends the list, so a short buffer cannot drive the loop. Fewer
// elements than announced mark the read failed.
template <class T, class A>
IStreamBuffer& operator>>(IStreamBuffer& b, std::vector<T, A>& v)
{
    uint32_t n = ReadCount(b);
    if (n == 0)
        return b;
    // Room for a small list at once; a longer one grows as its elements really arrive, so a
    // count never buys more memory than its bytes would fill.
    v.reserve(v.size() + (n < IStreamBuffer::kMaxReserve ? n : IStreamBuffer::kMaxReserve));
    uint32_t i = 0;
    for (; i < n && b.Remaining() > 0; ++i) {
        uint32_t before = b.PosRead();
        v.emplace_back();
        b >> v.back();
        if (b.PosRead() == before)
            break;
    }
    if (i < n)
        b.MarkReadFailed();
    return b;
}

// Merges the announced pairs into the map; a missing key reuses the previous one.
template <class K, class V, class C, class A>
IStreamBuffer& operator>>(IStreamBuffer& b, std::map<K, V, C, A>& m)
{
    uint32_t n = ReadCount(b);
    K key{};
    uint32_t i = 0;
    for (; i < n && b.Remaining() > 0; ++i) {
        uint32_t before = b.PosRead();
        b >> key;
        b >> m[key];
        if (b.PosRead() == before)
            break;
    }
    if (i < n)
        b.MarkReadFailed();
    return b;
}

// ---- small-buffer strings ----
namespace kqv {
class string_basic;
}
IStreamBuffer& operator<<(IStreamBuffer& b, const kqv::string_basic& s);
// Reads the count; the text takes the bytes only when all of them remain,
// otherwise it is left empty (the count is consumed) and the read failed.
IStreamBuffer& operator>>(IStreamBuffer& b, kqv::string_basic& s);
