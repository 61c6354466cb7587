/*
 * Declares the player's string type, a case-insensitive variant and a pointer-based lookup key.
 * Short text sits inside the object and longer text in a heap block the string owns; one byte
 * shared by both layouts tells them apart, and the accessors branch on it. A flags word beside the
 * text caches the case-insensitive hash and a permanent mark. The variant and the key change how
 * strings are compared, not how they are stored.
 */
#pragma once
#include "fplayer/src/base/utility.h"

#include <cstdint>
#include <cstring>

namespace fplayer {

// Decodes one UTF-8 character at *cursor and advances the cursor; 0 at a NUL byte.
uint32_t decode_next_unicode_character(const char** cursor);
// Writes the 1..6 UTF-8 bytes of a code point at buffer + *index; no terminator.
void encode_unicode_character(char* buffer, int* index, uint32_t code_point);

// Byte string, UTF-8 by convention, always NUL-terminated. Up to 30 characters live inline.
class ut_string {
public:
    ut_string();
    ut_string(const char* text);
    ut_string(const ut_string& other);
    ~ut_string();
    ut_string& operator=(const ut_string& other);
    ut_string& operator=(const char* text);

    // The pointer holds only until the next change of length, which can move the text between the
    // object and the heap.
    const char* c_str() const { return is_heap() ? m_heap.buffer : m_local.buffer; }
    char* get_buffer() { return is_heap() ? m_heap.buffer : m_local.buffer; }
    int length() const { return size() - 1; }
    int size() const { return is_heap() ? (int)m_heap.size : (int)m_local.size; }
    char operator[](int i) const { return c_str()[i]; }
    char& operator[](int i) { return get_buffer()[i]; }

    void resize(int n);
    void operator+=(char c);
    void operator+=(const char* text);
    ut_string operator+(const char* text) const;
    void append_wide_char(uint32_t code_point);

    bool operator==(const ut_string& o) const { return length() == o.length() && std::strcmp(c_str(), o.c_str()) == 0; }
    bool operator!=(const ut_string& o) const { return !(*this == o); }
    // The text must not be null, as it goes straight to strcmp.
    bool operator==(const char* text) const { return std::strcmp(c_str(), text) == 0; }
    bool operator!=(const char* text) const { return !(*this == text); }

    static void encode_utf8_from_wchar(ut_string* dst, const uint16_t* wide);
    static int stricmp(const char* a, const char* b);
    static int utf8_char_count(const char* text, int byte_count);
    int utf8_length() const { return utf8_char_count(c_str(), length()); }
    uint32_t utf8_char_at(int index) const;
    ut_string utf8_substring(int first, int end) const;
    ut_string utf8_to_upper() const;
    ut_string utf8_to_lower() const;

    // Cached case-insensitive hash as used by tables (24 bits sign-extended).
    int get_hashi() const;
    // Raw 24-bit cache (0xFFFFFF = not computed).
    uint32_t cached_hashi() const { return m_flags & 0xFFFFFF; }
    bool is_permanent() const { return (m_flags & PERMANENT_BIT) != 0; }
    void set_permanent(bool on) { m_flags = on ? (m_flags | PERMANENT_BIT) : (m_flags & ~PERMANENT_BIT); }
    bool is_local() const { return !is_heap(); }
    int heap_capacity() const { return is_heap() ? (int)m_heap.capacity : 0; }

    static uint32_t compute_hashi(const char* text, int length);
    static int compute_hash(const char* text, int length);

    static constexpr uint32_t HASH_UNSET = 0xFFFFFF;
    static constexpr uint32_t PERMANENT_BIT = 1u << 24;

protected:
    // Inline sizes run from 1 to 31, so 0xFF can only mean the heap form.
    bool is_heap() const { return m_local.size == 0xFF; }
    // Code that alters bytes without changing the length must call this itself, because resize
    // then leaves the cache alone. Setting all 24 bits marks it unset and keeps the flags above.
    void invalidate_hash() { m_flags |= HASH_UNSET; }
    void set_text(const char* text, int len);

    struct local_form {
        uint8_t size;
        // Thirty characters plus the terminator.
        char buffer[31];
    };
    struct heap_form {
        // Overlays the inline size byte and holds 0xFF while this form is in use.
        uint8_t marker;
        // Includes the terminator, like the inline size.
        uint32_t size;
        uint32_t capacity;
        char* buffer;
    };
    union {
        local_form m_local;
        heap_form m_heap;
    };
    // Low 24 bits hold the cached hash, bit 24 the permanent mark.
    uint32_t m_flags;
};

// Same as ut_string; equality ignores ASCII case.
class ut_stringi : public ut_string {
public:
    ut_stringi() {}
    ut_stringi(const char* text) : ut_string(text) {}
    ut_stringi(const ut_string& other) : ut_string(other) {}
    ut_stringi(const ut_stringi& other) : ut_string(other) {}
    ut_stringi& operator=(const ut_stringi& o) { ut_string::operator=(o); return *this; }
    ut_stringi& operator=(const ut_string& o) { ut_string::operator=(o); return *this; }
    ut_stringi& operator=(const char* t) { ut_string::operator=(t); return *this; }

    // Compares through strcasecmp, so "Abc" equals "abc" here but not in the base class.
    bool operator==(const ut_stringi& o) const { return stricmp(c_str(), o.c_str()) == 0; }
    bool operator!=(const ut_stringi& o) const { return !(*this == o); }
    bool operator==(const char* t) const { return stricmp(c_str(), t) == 0; }
};

// Key referring to a string owned elsewhere; compares without regard to ASCII case.
struct stringi_pointer {
    // Not owned: the string must outlive the key, and changing its text changes what the key
    // matches.
    const ut_string* m_string = nullptr;
    stringi_pointer() {}
    stringi_pointer(const ut_string* s) : m_string(s) {}
    bool operator==(const stringi_pointer& o) const
    {
        // The same pointer, or two nulls, match without reading any text; a null never equals a
        // real string.
        return m_string == o.m_string ||
               (m_string && o.m_string && ut_string::stricmp(m_string->c_str(), o.m_string->c_str()) == 0);
    }
};

} // namespace fplayer
