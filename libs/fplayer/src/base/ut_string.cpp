/*
 * Implements the player's byte string, with its UTF-8 decoding and encoding, its inline and heap
 * storage and its cached hash. Changes of length go through resize, which picks the storage form,
 * writes the terminator and drops the cached hash; the callers then fill in the bytes.
 * Character-based methods walk the text from the start with the decoder, so their cost grows with
 * the index. Hashes are computed on first demand and copied along with the text.
 */
#include "fplayer/src/base/ut_string.h"

#include <strings.h>
#include <cwctype>

namespace fplayer {

// At a NUL the cursor stays put, so repeated calls keep returning 0. Malformed input yields 0xFFFD
// with the cursor past the bytes accepted so far. Example: E2 82 AC gives 2, then 0x82, then
// 0x20AC.
uint32_t decode_next_unicode_character(const char** cursor)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned char lead = *p;
    if (lead == 0)
        return 0;
    ++p;
    *cursor = reinterpret_cast<const char*>(p);
    if (lead < 0x80)
        return lead;
    int extra;
    uint32_t value;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1; value = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2; value = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3; value = lead & 0x07; minimum = 0x10000;
    } else if ((lead & 0xFC) == 0xF8) {
        extra = 4; value = lead & 0x03; minimum = 0x200000;
    } else if ((lead & 0xFE) == 0xFC) {
        extra = 5; value = lead & 0x01; minimum = 0x4000000;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        const unsigned char c = *p;
        if (c == 0)
            return 0;
        // The offending byte is not consumed; the next call starts on it, so a valid character
        // after a broken one is kept.
        if ((c & 0xC0) != 0x80)
            return 0xFFFD;
        value = (value << 6) | (c & 0x3F);
        ++p;
        *cursor = reinterpret_cast<const char*>(p);
    }
    // Rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum 0x80.
    if (value < minimum)
        return 0xFFFD;
    if (extra == 2 && ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF))
        return 0xFFFD;
    return value;
}

// The caller provides room for up to six bytes, and *index advances past what was written. Values
// with the top bit set write nothing.
void encode_unicode_character(char* buffer, int* index, uint32_t c)
{
    if (c & 0x80000000u)
        return;
    int& i = *index;
    if (c < 0x80) {
        buffer[i++] = (char)c;
    } else if (c < 0x800) {
        buffer[i++] = (char)(0xC0 | (c >> 6));
        buffer[i++] = (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        buffer[i++] = (char)(0xE0 | (c >> 12));
        buffer[i++] = (char)(0x80 | ((c >> 6) & 0x3F));
        buffer[i++] = (char)(0x80 | (c & 0x3F));
    } else if (c < 0x200000) {
        buffer[i++] = (char)(0xF0 | (c >> 18));
        buffer[i++] = (char)(0x80 | ((c >> 12) & 0x3F));
        buffer[i++] = (char)(0x80 | ((c >> 6) & 0x3F));
        buffer[i++] = (char)(0x80 | (c & 0x3F));
    } else if (c < 0x4000000) {
        buffer[i++] = (char)(0xF8 | (c >> 24));
        buffer[i++] = (char)(0x80 | ((c >> 18) & 0x3F));
        buffer[i++] = (char)(0x80 | ((c >> 12) & 0x3F));
        buffer[i++] = (char)(0x80 | ((c >> 6) & 0x3F));
        buffer[i++] = (char)(0x80 | (c & 0x3F));
    } else {
        buffer[i++] = (char)(0xFC | (c >> 30));
        buffer[i++] = (char)(0x80 | ((c >> 24) & 0x3F));
        buffer[i++] = (char)(0x80 | ((c >> 18) & 0x3F));
        buffer[i++] = (char)(0x80 | ((c >> 12) & 0x3F));
        buffer[i++] = (char)(0x80 | ((c >> 6) & 0x3F));
        buffer[i++] = (char)(0x80 | (c & 0x3F));
    }
}

ut_string::ut_string() : m_flags(HASH_UNSET)
{
    // The size counts the terminator, so an empty string has size 1.
    m_local.size = 1;
    std::memset(m_local.buffer, 0, sizeof(m_local.buffer));
}

ut_string::ut_string(const char* text) : ut_string()
{
    if (text)
        set_text(text, (int)std::strlen(text));
}

ut_string::ut_string(const ut_string& other) : ut_string()
{
    set_text(other.c_str(), other.length());
    // Makes the source fill its cache first, so the copy need not hash the same text again.
    other.get_hashi();
    // Only the hash bits are taken; the permanent mark stays with the original.
    m_flags = other.m_flags & 0xFFFFFF;
}

ut_string::~ut_string()
{
    if (is_heap())
        free_internal(m_heap.buffer, m_heap.capacity);
}

ut_string& ut_string::operator=(const ut_string& other)
{
    if (this == &other)
        return *this;
    set_text(other.c_str(), other.length());
    other.get_hashi();
    // The target keeps its own high bits, the permanent mark among them, and takes only the
    // source's hash.
    m_flags = (m_flags & 0xFF000000u) | (other.m_flags & 0xFFFFFF);
    return *this;
}

ut_string& ut_string::operator=(const char* text)
{
    if (text == c_str())
        return *this;
    set_text(text ? text : "", text ? (int)std::strlen(text) : 0);
    invalidate_hash();
    return *this;
}

void ut_string::set_text(const char* text, int len)
{
    // The source may live inside this string's own buffer.
    if (text >= c_str() && text <= c_str() + length()) {
        // Resizing could move, free or cut short the very bytes being read, so they are copied out
        // first. The second call then sees a source outside this string and does not recurse
        // again.
        ut_string copy;
        copy.set_text(text, len);
        set_text(copy.c_str(), len);
        return;
    }
    resize(len);
    std::memcpy(get_buffer(), text, (size_t)len);
    get_buffer()[len] = 0;
    // Needed as well as the one in resize, which returns early when the new text has the same
    // length.
    invalidate_hash();
}

// Switches between inline and heap storage as the length crosses 30. Existing text is kept up to
// the new length, but bytes added by growth are left for the caller to fill.
void ut_string::resize(int n)
{
    if (n < 0)
        n = 0;
    if (n == length())
        return;
    invalidate_hash();
    if (n <= 30) {
        if (is_heap()) {
            // The two forms share memory, so the pointer and capacity are saved before the inline
            // fields overwrite them. Copying 31 bytes is within bounds because a heap block has at
            // least 32.
            char* block = m_heap.buffer;
            const uint32_t cap = m_heap.capacity;
            std::memcpy(m_local.buffer, block, 31);
            m_local.size = (uint8_t)(n + 1);
            m_local.buffer[n] = 0;
            free_internal(block, cap);
        } else {
            m_local.size = (uint8_t)(n + 1);
            m_local.buffer[n] = 0;
        }
        return;
    }
    // Room for the terminator, rounded up to a multiple of 32: length 31 needs 32 bytes, length 40
    // needs 64. Small changes in length thus often keep the same block.
    const uint32_t cap = ((uint32_t)n + 1 + 31) & ~31u;
    if (!is_heap()) {
        char* block = static_cast<char*>(malloc_internal(cap));
        std::memset(block, 0, cap);
        // The inline text must be copied before the heap fields are written over it.
        std::memcpy(block, m_local.buffer, (size_t)m_local.size);
        m_heap.marker = 0xFF;
        m_heap.buffer = block;
        m_heap.capacity = cap;
    } else if (cap != m_heap.capacity) {
        m_heap.buffer = static_cast<char*>(realloc_internal(m_heap.buffer, cap, m_heap.capacity));
        m_heap.capacity = cap;
    }
    m_heap.size = (uint32_t)n + 1;
    m_heap.buffer[n] = 0;
}

void ut_string::operator+=(char c)
{
    if (c == 0)
        return;
    const int len = length();
    resize(len + 1);
    get_buffer()[len] = c;
}

void ut_string::operator+=(const char* text)
{
    if (!text || !*text)
        return;
    // The text may point into this string, whose buffer resize can move, so it is copied first.
    const ut_string tmp(text);
    const int len = length();
    resize(len + tmp.length());
    std::memcpy(get_buffer() + len, tmp.c_str(), (size_t)tmp.length() + 1);
}

ut_string ut_string::operator+(const char* text) const
{
    ut_string result;
    const int a = length();
    const int b = text ? (int)std::strlen(text) : 0;
    result.resize(a + b);
    std::memcpy(result.get_buffer(), c_str(), (size_t)a);
    if (b)
        std::memcpy(result.get_buffer() + a, text, (size_t)b);
    result.get_buffer()[a + b] = 0;
    return result;
}

void ut_string::append_wide_char(uint32_t code_point)
{
    char bytes[8];
    int n = 0;
    encode_unicode_character(bytes, &n, code_point);
    const int len = length();
    resize(len + n);
    std::memcpy(get_buffer() + len, bytes, (size_t)n);
    invalidate_hash();
}

void ut_string::encode_utf8_from_wchar(ut_string* dst, const uint16_t* wide)
{
    ut_string out;
    for (; wide && *wide; ++wide)
        out.append_wide_char(*wide);
    *dst = out;
    dst->invalidate_hash();
}

int ut_string::stricmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

// Counts decoder steps, so a malformed sequence counts too. A character that starts before the
// byte limit is counted whole.
int ut_string::utf8_char_count(const char* text, int byte_count)
{
    if (byte_count <= 0 || !text)
        return 0;
    int count = 0;
    const char* p = text;
    while (p - text < byte_count && *p) {
        decode_next_unicode_character(&p);
        ++count;
    }
    return count;
}

uint32_t ut_string::utf8_char_at(int index) const
{
    if (index < 0)
        return 0;
    const char* p = c_str();
    uint32_t c = 0;
    for (int i = 0; i <= index; ++i) {
        c = decode_next_unicode_character(&p);
        if (c == 0)
            return 0;
    }
    return c;
}

// Takes characters first up to but not including end. In "héllo", 1 to 3 spans bytes 1 to 4 and
// gives "él". An end past the text stops at the terminator; a negative or too large first gives an
// empty string.
ut_string ut_string::utf8_substring(int first, int end) const
{
    const char* p = c_str();
    const char* start = nullptr;
    const char* stop = nullptr;
    for (int i = 0;; ++i) {
        if (i == first)
            start = p;
        if (i == end) {
            stop = p;
            break;
        }
        if (*p == 0)
            break;
        decode_next_unicode_character(&p);
    }
    ut_string result;
    if (!start || first >= end)
        return result;
    if (!stop)
        stop = p;
    result.resize((int)(stop - start));
    std::memcpy(result.get_buffer(), start, (size_t)(stop - start));
    result.invalidate_hash();
    return result;
}

// Maps one code point at a time under the current C locale; the result may differ in byte length
// from the source.
static ut_string map_case(const char* text, bool upper)
{
    ut_string out;
    const char* p = text;
    while (uint32_t c = decode_next_unicode_character(&p))
        out.append_wide_char(upper ? (uint32_t)std::towupper((wint_t)c) : (uint32_t)std::towlower((wint_t)c));
    return out;
}

ut_string ut_string::utf8_to_upper() const
{
    return map_case(c_str(), true);
}

ut_string ut_string::utf8_to_lower() const
{
    return map_case(c_str(), false);
}

// Runs from the last byte to the first, folding A-Z to lower case. "A" and "a" both give (5381 *
// 33) ^ 97 = 177604.
uint32_t ut_string::compute_hashi(const char* text, int len)
{
    uint32_t h = 5381;
    for (int i = len - 1; i >= 0; --i) {
        uint32_t c = (unsigned char)text[i];
        if (c >= 'A' && c <= 'Z')
            c += 0x20;
        h = (h * 33) ^ c;
    }
    return h & 0xFFFFFF;
}

int ut_string::compute_hash(const char* text, int len)
{
    uint32_t h = 5381;
    for (int i = len - 1; i >= 0; --i)
        h = (h * 33) ^ (unsigned char)text[i];
    int r = (int)h;
    // Keeps -1 out of the results; it becomes -32769.
    if (r == -1)
        r ^= 0x8000;
    return r;
}

int ut_string::get_hashi() const
{
    uint32_t h = m_flags & 0xFFFFFF;
    if (h == HASH_UNSET) {
        h = compute_hashi(c_str(), length());
        // Filling the cache leaves the text alone, so it is allowed on a const string; the high
        // flag bits are preserved.
        const_cast<ut_string*>(this)->m_flags = (m_flags & 0xFF000000u) | h;
    }
    // A real hash equal to the unset mark is recomputed on each call and returned as -32769, never
    // as -1.
    if (h == 0xFFFFFF)
        return -1 ^ 0x8000;
    // Shifting up and back copies bit 23 into the top byte: 0x800000 becomes -8388608.
    return (int)(h << 8) >> 8;
}

} // namespace fplayer
