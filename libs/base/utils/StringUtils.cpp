/*
 * Converts, measures, cuts, splits, hashes and checks texts, and computes one angle. utf82unicode,
 * countStringUnicode and the two width functions share Walk, which steps from character to
 * character by the lead byte alone and hands position, kind and real span to a lambda, so they
 * agree on where a character begins even in malformed text. unicode2utf8, Utf8FitLength and
 * SplitString each make their own pass. No function keeps state between calls.
 */
#include "base/utils/StringUtils.h"

#include <cmath>
#include <cstring>
#include <cwchar>

namespace {
enum LeadKind { kOne, kTwo, kThree, kOther };

LeadKind Kind(unsigned char c)
{
    if ((c & 0x80) == 0)
        return kOne;
    if ((c & 0xE0) == 0xC0)
        return kTwo;
    if ((c & 0xF0) == 0xE0)
        return kThree;
    // Continuation bytes and bytes from 0xF0 up land here and are walked one at a time, so a
    // four-byte character is seen as four separate items.
    return kOther;
}

// How far a character starting at p really extends: its announced length, or
// less when the text ends inside it.
int Span(const unsigned char* p, int announced)
{
    int n = 1;
    // Only a zero byte ends the span early; the following bytes are not checked to be continuation
    // bytes. E4 B8 before the terminator announces 3 and spans 2.
    while (n < announced && p[n] != 0)
        ++n;
    return n;
}

// Byte at p[i] of a character whose real span is span; 0 when cut off.
unsigned ByteAt(const unsigned char* p, int span, int i) { return i < span ? p[i] : 0u; }

// Walks the text's characters, calling f(position, kind) for each; f returns
// false to stop. Never reads past the terminating zero.
template <class F>
void Walk(const unsigned char* p, F f)
{
    if (p == nullptr)
        return;
    while (*p) {
        LeadKind kind = Kind(*p);
        int announced = kind == kTwo ? 2 : kind == kThree ? 3 : 1;
        int span = Span(p, announced);
        if (!f(p, kind, span))
            return;
        // Advancing by the real span lands on the terminator of a cut-off text instead of jumping
        // over it.
        p += span;
    }
}
} // namespace

std::wstring cstr2wstr(const char* text)
{
    std::wstring out;
    if (text == nullptr)
        return out;
    for (const char* p = text; *p; ++p)
        out += static_cast<wchar_t>(static_cast<signed char>(*p));
    return out;
}

int utf82unicode(const char* utf8, wchar_t* out, int count)
{
    if (utf8 == nullptr || out == nullptr || count <= 0)
        return 0;
    int written = 0;
    Walk(reinterpret_cast<const unsigned char*>(utf8), [&](const unsigned char* p, LeadKind kind, int span) {
        // With count 10 this stops once 8 characters are written; with count 1 or 2 only the
        // terminator is stored.
        if (written + 1 >= count - 1)
            return false;
        switch (kind) {
        case kOne:
            out[written++] = static_cast<wchar_t>(p[0]);
            break;
        case kTwo:
            out[written++] = static_cast<wchar_t>(((p[0] & 0x1Fu) << 6) | (ByteAt(p, span, 1) & 0x3Fu));
            break;
        case kThree:
            // E4 B8 AD gives 0x4000 | 0xE00 | 0x2D = 0x4E2D. A byte cut off by the end of the text
            // contributes zero bits.
            out[written++] = static_cast<wchar_t>(((p[0] & 0x0Fu) << 12) | ((ByteAt(p, span, 1) & 0x3Fu) << 6) |
                                                  (ByteAt(p, span, 2) & 0x3Fu));
            break;
        case kOther:
            break;
        }
        return true;
    });
    out[written] = 0;
    return 1;
}

int unicode2utf8(const wchar_t* text, char* out, int size)
{
    if (text == nullptr || out == nullptr || size <= 0)
        return 0;
    const int limit = size - 1;
    int written = 0;
    for (const wchar_t* p = text; *p; ++p) {
        if (written + 1 >= limit)
            break;
        const int32_t c = static_cast<int32_t>(*p);
        unsigned char bytes[3];
        int n;
        if (c < 0x80) {
            bytes[0] = static_cast<unsigned char>(c & 0x7F);
            n = 1;
        } else if (c < 0x800) {
            // 0xE9 becomes C3 A9: the upper bits go into the lead byte, the low six into the
            // continuation byte.
            bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 2;
        } else if (c <= 0xFFFF) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 3;
        } else {
            continue;
        }
        // Checked before any byte is copied, so a character is written whole or not at all. With
        // size 8 the limit is 7 and at most 6 bytes go out.
        if (written + n >= limit)
            break;
        for (int i = 0; i < n; ++i)
            out[written++] = static_cast<char>(bytes[i]);
    }
    out[written] = 0;
    return 1;
}

int countStringUnicode(const char* utf8)
{
    int count = 0;
    // A null text counts 0, because Walk returns at once.
    Walk(reinterpret_cast<const unsigned char*>(utf8), [&](const unsigned char*, LeadKind, int) {
        ++count;
        return true;
    });
    return count;
}

int countStringCN2EU1_utf8(const char* utf8)
{
    int width = 0;
    Walk(reinterpret_cast<const unsigned char*>(utf8), [&](const unsigned char*, LeadKind kind, int) {
        width += kind == kThree ? 2 : 1;
        return true;
    });
    return width;
}

int limitStringCN2EU1_utf8(char* utf8, int width)
{
    int total = 0;
    unsigned char* cut = nullptr;
    Walk(reinterpret_cast<const unsigned char*>(utf8), [&](const unsigned char* p, LeadKind kind, int) {
        total += kind == kThree ? 2 : 1;
        // With width 2, a one-byte character followed by a three-byte one totals 1, then 3, so the
        // cut falls before the second. The result can therefore be narrower than width.
        if (total > width) {
            cut = const_cast<unsigned char*>(p);
            return false;
        }
        return true;
    });
    if (cut == nullptr)
        return 0;
    *cut = 0;
    return 1;
}

size_t Utf8FitLength(const char* utf8, size_t maxBytes)
{
    if (utf8 == nullptr)
        return 0;
    // Looking one byte beyond maxBytes is enough to tell a text that fits from one that is too
    // long, without scanning the rest.
    size_t n = strnlen(utf8, maxBytes + 1);
    if (n <= maxBytes)
        return n;
    // utf8[maxBytes] starts the first byte left out: step back over continuation bytes.
    n = maxBytes;
    // For the bytes 61 E4 B8 AD and maxBytes 3, n goes from 3 over AD and B8 to 1, where E4 starts
    // the character left out.
    while (n > 0 && ((unsigned char)utf8[n] & 0xC0) == 0x80)
        --n;
    return n;
}

std::vector<kqv::string_t<32>> SplitString(const char* text, char separator)
{
    std::vector<kqv::string_t<32>> pieces;
    if (text == nullptr)
        return pieces;
    kqv::string_t<32> piece;
    for (const char* p = text; *p; ++p) {
        if (*p == separator) {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            // Makes the piece empty whatever the move left in it. Empty pieces are not stored, so
            // "a,,b," split at commas yields "a" and "b".
            piece.clear();
        } else {
            piece += *p;
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

unsigned hashStringSimple(const char* text)
{
    uint32_t h = 0;
    if (text == nullptr)
        return 0;
    // "ab" hashes to 97 * 13 + 98 = 1359. The signed step matters for bytes from 0x80 up: 0xFF
    // subtracts 1 instead of adding 255.
    for (const char* p = text; *p; ++p)
        h = h * 13u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return h;
}

float NormAngle(float x, float y)
{
    const float kPi = 3.14159274f;
    const float kTwoPi = 6.28318548f;
    const float kHalfPi = 1.57079637f;
    const float kThreeHalfPi = 4.71238899f;
    // The axes are handled first, which keeps x = 0 out of the division below; the origin gives 0.
    if (y == 0.0f)
        return x < 0.0f ? kPi : 0.0f;
    if (x == 0.0f)
        return y < 0.0f ? kThreeHalfPi : kHalfPi;
    float a = static_cast<float>(std::atan(static_cast<double>(y) / static_cast<double>(x)));
    // atan yields an angle between -pi/2 and pi/2, so both left quadrants need pi added: (-1, -1)
    // gives pi/4 + pi. The lower right one needs a full turn: (1, -1) gives 2*pi - pi/4.
    if (x < 0.0f)
        return a + kPi;
    if (y < 0.0f)
        return a + kTwoPi;
    return a;
}

bool IsPlainFileName(const char* name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative values they would fall
    // below 0x20 and be refused.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
        if (*c < 0x20 || *c == 0x7F || *c == '/' || *c == '\\')
            return false;
    return true;
}
