/*
 * Filters the markup bytes 0x12 and 0x13 out of text in a single pass. SanitizePlayerText asks
 * ParseEmoticonCode at each such byte whether a whole code starts there, and StripMarkupBytes
 * drops them without asking.
 */
#include "Game/strings/PlayerText.h"

#include <cstddef>

namespace {

constexpr char kPlayerTextOpen = 0x12;
constexpr char kPlayerTextClose = 0x13;
constexpr std::string_view kEmoticonKey = "expression=";
// Nine digits stay below 2^32, so the number cannot overflow; a tenth digit stands where the close
// byte is expected and the code is rejected.
constexpr size_t kEmoticonMaxDigits = 9;

// The emoticon number of a code starting at text[0] (the 0x12), and the code's length; 0 when
// the code is not well formed.
size_t ParseEmoticonCode(std::string_view text, unsigned& number)
{
    if (text.size() < 2 || text[0] != kPlayerTextOpen || text.substr(1, kEmoticonKey.size()) != kEmoticonKey)
        return 0;
    size_t pos = 1 + kEmoticonKey.size();
    const size_t digitsStart = pos;
    number = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - digitsStart < kEmoticonMaxDigits)
        number = number * 10 + unsigned(text[pos++] - '0');
    if (pos == digitsStart)
        return 0;
    // Spaces and one slash before the close byte are optional.
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos < text.size() && text[pos] == '/')
        ++pos;
    return pos < text.size() && text[pos] == kPlayerTextClose ? pos + 1 : 0;
}

} // namespace

std::string SanitizePlayerText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c != kPlayerTextOpen && c != kPlayerTextClose) {
            out += c;
            ++i;
            continue;
        }
        unsigned number = 0;
        if (const size_t length = ParseEmoticonCode(text.substr(i), number)) {
            out += kPlayerTextOpen;
            out += kEmoticonKey;
            // Written from the parsed value, so "007" comes out as "7".
            out += std::to_string(number);
            out += " /";
            out += kPlayerTextClose;
            i += length;
            continue;
        }
        // Only the markup byte goes; the characters after it are copied as plain text.
        ++i;
    }
    return out;
}

std::string StripMarkupBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != kPlayerTextOpen && c != kPlayerTextClose)
            out += c;
    return out;
}
