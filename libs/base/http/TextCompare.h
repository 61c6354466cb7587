/*
 * Compares header names and parameter keys byte by byte, with or without ASCII case. Equal picks
 * the comparison from its flag. No locale is involved, so bytes outside A-Z, UTF-8 ones included,
 * must match exactly.
 */
#pragma once
#include "base/http/HttpString.h"

#include <cstring>

namespace httptext {

inline unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Same length and bytes.
inline bool EqualExact(const HttpStr& a, const HttpStr& b)
{
    const size_t n = httpstr::Size(a);
    return n == httpstr::Size(b) && std::memcmp(httpstr::Data(a), httpstr::Data(b), n) == 0;
}

// Equal without regard to ASCII case.
inline bool EqualNoCase(const HttpStr& a, const HttpStr& b)
{
    // Lengths are compared first, so one index can run over both texts without passing either end.
    const size_t n = httpstr::Size(a);
    if (n != httpstr::Size(b))
        return false;
    const char* x = httpstr::Data(a);
    const char* y = httpstr::Data(b);
    for (size_t i = 0; i < n; ++i)
        if (LowerAscii(static_cast<unsigned char>(x[i])) != LowerAscii(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

inline bool Equal(const HttpStr& a, const HttpStr& b, bool caseSensitive)
{
    return caseSensitive ? EqualExact(a, b) : EqualNoCase(a, b);
}

} // namespace httptext
