/*
 * Encodes three bytes at a time into four characters, then pads a remainder of one or two bytes
 * with '='.
 */
#include "Game/storekit/CBase64.h"

#include <cstdint>

bool CBase64::encode(const std::string* data, std::string* out)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!data || !out)
        return false;
    const size_t size = data->size();
    out->reserve(out->size() + (size + 2) / 3 * 4);
    size_t i = 0;
    // Going through uint8_t keeps bytes of 0x80 and up from being sign-extended into the group's
    // other bits.
    auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>((*data)[at])); };
    for (; i + 3 <= size; i += 3) {
        const uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6)
            out->push_back(kAlphabet[(group >> shift) & 0x3F]);
    }
    const size_t left = size - i;
    if (left == 0)
        return true;
    // A lone 'M' (0x4D) gives the group 0x4D0000, indices 19 and 16, and so "TQ==".
    const uint32_t group = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
    out->push_back(kAlphabet[(group >> 18) & 0x3F]);
    out->push_back(kAlphabet[(group >> 12) & 0x3F]);
    out->push_back(left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    out->push_back('=');
    return true;
}
