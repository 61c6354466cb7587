/*
 * Provides a byte string split in two: a base class that keeps the length and the editing
 * interface, and a template that owns the storage. Reads and edits in the base reach the
 * characters through the virtual get_buffer and resize, so code can take a string_basic without
 * knowing N. In string_t the header's heap bit, m_heap and m_capacity must change together, since
 * get_buffer goes by the bit alone to choose between the two buffers. Comparison operators and a
 * std::hash specialization let the strings serve as container keys.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace kqv {

// Byte string with an inner buffer. Length lives in the low 31 bits of the
// header; bit 31 is set while the characters are on the heap. The character at
// index length() is always 0.
class string_basic {
public:
    virtual ~string_basic() = default;

    // Sets the length; characters past the old length are zero-filled by us,
    // though callers are expected to write them. A negative length is a bug.
    virtual void resize(int length) = 0;
    // The pointer holds only until the next resize, which may swap the buffer.
    virtual char* get_buffer() = 0;

    const char* get_buffer() const { return const_cast<string_basic*>(this)->get_buffer(); }
    const char* c_str() const { return get_buffer(); }
    int length() const { return static_cast<int>(m_header & 0x7FFFFFFFu); }
    int size() const { return length(); }
    bool empty() const { return length() == 0; }
    bool on_heap() const { return (m_header & 0x80000000u) != 0; }
    void clear() { resize(0); }
    std::string str() const { return std::string(c_str(), static_cast<size_t>(length())); }
    std::string_view view() const { return std::string_view(c_str(), static_cast<size_t>(length())); }

    char& operator[](int i) { return get_buffer()[i]; }
    char operator[](int i) const { return get_buffer()[i]; }

    // Replaces characters [pos, pos + n) by count characters of text
    // (n < 0 or past the end: up to the end; count < 0: strlen(text)).
    void replace(int pos, int n, const char* text, int count);

    void assign(const char* text, int count);
    void assign(const char* text) { assign(text, -1); }

    string_basic& operator+=(const char* text);
    string_basic& operator+=(char c);
    string_basic& operator+=(const string_basic& other);
    string_basic& operator+=(const std::string& other);

protected:
    string_basic() = default;
    // Copies the header alone, heap bit included but no characters, so string_t builds its copies
    // through assign instead.
    string_basic(const string_basic&) = default;
    string_basic& operator=(const string_basic&) = default;

    void set_length(int length, bool heap)
    {
        m_header = (static_cast<uint32_t>(length) & 0x7FFFFFFFu) | (heap ? 0x80000000u : 0u);
    }
    static void bad_length();

    uint32_t m_header = 0;
};

// Compares lengths and all bytes, so text after an embedded zero counts.
inline bool operator==(const string_basic& a, const string_basic& b) { return a.view() == b.view(); }
// Stops at the first zero byte; a null pointer equals the empty string.
inline bool operator==(const string_basic& a, const char* b) { return std::strcmp(a.c_str(), b ? b : "") == 0; }
inline bool operator==(const char* a, const string_basic& b) { return b == a; }
inline bool operator==(const string_basic& a, const std::string& b) { return a.view() == b; }
inline bool operator!=(const string_basic& a, const string_basic& b) { return !(a == b); }
inline bool operator!=(const string_basic& a, const char* b) { return !(a == b); }
inline bool operator!=(const string_basic& a, const std::string& b) { return !(a == b); }
// Map order: strcmp of the buffers (bytes, case-sensitive).
inline bool operator<(const string_basic& a, const string_basic& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }

// Up to N - 1 characters inside the object; longer texts move to a heap buffer
// whose capacity is the multiple of N just above length + 1. Never truncates.
template <int N>
class string_t : public string_basic {
    static_assert(N >= 8, "inner buffer too small");

public:
    // One zero byte suffices, as resize clears the rest before it becomes part of the text.
    string_t() { m_inner[0] = 0; }
    string_t(const char* text) : string_t() { assign(text); }
    string_t(const char* text, int count) : string_t() { assign(text, count); }
    string_t(const std::string& text) : string_t() { assign(text.data(), static_cast<int>(text.size())); }
    // A view need not end in zero, so its size is passed along; a view with null data gives an
    // empty string.
    string_t(std::string_view text) : string_t() { assign(text.data(), static_cast<int>(text.size())); }
    string_t(const string_t& other) : string_t() { assign(other.c_str(), other.length()); }
    template <int M>
    string_t(const string_t<M>& other) : string_t()
    {
        assign(other.c_str(), other.length());
    }
    string_t(string_t&& other) noexcept : string_t() { take(other); }
    ~string_t() override { delete[] m_heap; }

    string_t& operator=(const string_t& other)
    {
        if (this != &other)
            assign(other.c_str(), other.length());
        return *this;
    }
    template <int M>
    string_t& operator=(const string_t<M>& other)
    {
        assign(other.c_str(), other.length());
        return *this;
    }
    string_t& operator=(string_t&& other) noexcept
    {
        if (this != &other) {
            // take overwrites m_heap without freeing it, so the old block goes first and the
            // string is reset to empty. The self check above keeps this from deleting the block
            // about to be taken.
            delete[] m_heap;
            m_heap = nullptr;
            m_capacity = 0;
            set_length(0, false);
            m_inner[0] = 0;
            take(other);
        }
        return *this;
    }
    string_t& operator=(const char* text)
    {
        assign(text);
        return *this;
    }
    string_t& operator=(const std::string& text)
    {
        assign(text.data(), static_cast<int>(text.size()));
        return *this;
    }

    static constexpr int inner_size = N;
    // Heap capacity for a length: the multiple of N just above length + 1.
    static constexpr size_t capacity_for(int length)
    {
        // The 1ull widens the sum to 64 bits. With N 16, length 20 gives 21 / 16 + 1 = 2, so 32
        // bytes; length 31 gives 48, as an exact multiple still moves up one.
        return (static_cast<size_t>(length + 1ull) / N + 1) * N;
    }
    size_t heap_capacity() const { return on_heap() ? m_capacity : 0; }

    char* get_buffer() override { return on_heap() ? m_heap : m_inner; }

    // Keeps the common prefix and picks the storage by length alone: below N the inner buffer,
    // from N on the heap, because the terminator needs a byte too.
    void resize(int len) override
    {
        if (len < 0)
            bad_length();
        const int old = length();
        if (len == old)
            return;
        if (on_heap()) {
            if (len >= N) {
                // Shrinking can reallocate as well: with N 16, going from 40 to 20 swaps 48 bytes
                // for 32, while 20 to 25 stays in place.
                size_t cap = capacity_for(len);
                if (cap != m_capacity) {
                    // Allocated before any member changes, so a throwing new leaves the string as
                    // it was.
                    char* p = new char[cap];
                    std::memcpy(p, m_heap, static_cast<size_t>(len < old ? len : old) + 1);
                    delete[] m_heap;
                    m_heap = p;
                    m_capacity = cap;
                }
                if (len > old)
                    std::memset(m_heap + old, 0, static_cast<size_t>(len - old));
                set_length(len, true);
                m_heap[len] = 0;
            } else {
                std::memset(m_inner, 0, N);
                // Must run before the delete; len is below N, so len + 1 bytes fit.
                std::memcpy(m_inner, m_heap, static_cast<size_t>(len) + 1);
                delete[] m_heap;
                m_heap = nullptr;
                m_capacity = 0;
                set_length(len, false);
                m_inner[len] = 0;
            }
        } else if (len >= N) {
            size_t cap = capacity_for(len);
            char* p = new char[cap];
            std::memcpy(p, m_inner, static_cast<size_t>(old) + 1);
            std::memset(p + old, 0, static_cast<size_t>(len - old));
            m_heap = p;
            m_capacity = cap;
            set_length(len, true);
            m_heap[len] = 0;
        } else {
            if (len > old)
                std::memset(m_inner + old, 0, static_cast<size_t>(len - old));
            set_length(len, false);
            m_inner[len] = 0;
        }
    }

private:
    // Requires this string to be empty and on its inner buffer. A heap block changes owner and the
    // source becomes empty; short text is copied and the source keeps it.
    void take(string_t& other) noexcept
    {
        if (other.on_heap()) {
            m_heap = other.m_heap;
            m_capacity = other.m_capacity;
            set_length(other.length(), true);
            other.m_heap = nullptr;
            other.m_capacity = 0;
            other.set_length(0, false);
            other.m_inner[0] = 0;
        } else {
            std::memcpy(m_inner, other.m_inner, static_cast<size_t>(other.length()) + 1);
            set_length(other.length(), false);
        }
    }

    char m_inner[N];
    // Owned by this object; non-null only while the heap bit is set.
    char* m_heap = nullptr;
    size_t m_capacity = 0;
};

} // namespace kqv

template <int N>
struct std::hash<kqv::string_t<N>> {
    // Hashes the same view that == compares between two strings, so equal strings hash alike
    // whatever their N.
    size_t operator()(const kqv::string_t<N>& s) const noexcept { return std::hash<std::string_view>()(s.view()); }
};
