/*
 * Packs words into one binary string; the offsets and the text grow side by side and are joined at
 * the end, and UTF-8 input is widened first.
 */
#include "authoring/WordListWriter.h"
#include "authoring/LittleEndian.h"

#include <cstdint>

namespace authoring {
namespace {
std::u16string FromUtf8(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += char16_t(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            out += char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
            out += char16_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
        } else {
            // Drops bytes that fit no case, so a 4-byte character vanishes whole, as does a
            // sequence cut off by the end.
            i += 1;
        }
    }
    return out;
}
}  // namespace

std::string BuildWordList(const std::vector<std::u16string>& words)
{
    std::string out, text;
    Put32(out, uint32_t(words.size()));
    for (const auto& w : words) {
        // Counted from the start of the text: "ab" and "c" get 0 and 6, as each word ends in two
        // zero bytes.
        Put32(out, uint32_t(text.size()));
        for (char16_t c : w) {
            text += char(c & 0xFF);
            text += char(c >> 8);
        }
        text += std::string(2, '\0');
    }
    return out + text;
}

std::string BuildWordListUtf8(const std::vector<std::string>& words)
{
    std::vector<std::u16string> wide;
    for (const auto& w : words) wide.push_back(FromUtf8(w));
    return BuildWordList(wide);
}

}  // namespace authoring
