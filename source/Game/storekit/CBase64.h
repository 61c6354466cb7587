#pragma once
#include <string>

// Standard Base64 (RFC 4648, section 4): padded, no line breaks.
class CBase64 {
public:
    // Appends the encoding of the input bytes to out; false (out untouched) when either is missing.
    static bool encode(const std::string* data, std::string* out);
};
