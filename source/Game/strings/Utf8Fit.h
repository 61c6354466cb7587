#pragma once
// Cutting a UTF-8 text to a byte budget without splitting a character.
#include <cstddef>
#include <string>

// The longest prefix length of at most maxBytes bytes that ends on a character boundary.
inline size_t Utf8FitLength(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    size_t n = maxBytes;
    // Back over continuation bytes (10xxxxxx) to the lead byte of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The text cut to that prefix.
inline std::string Utf8Fit(std::string text, size_t maxBytes)
{
    text.resize(Utf8FitLength(text, maxBytes));
    return text;
}
