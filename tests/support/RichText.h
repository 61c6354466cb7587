#pragma once
// Rich-text markup in test sources: ‹ › « » stand for the bytes 0x12 0x13 0x14 0x15.
#include <string>

inline std::string RichText(const std::string& text)
{
    static const struct {
        const char* sign;
        char byte;
    } kSigns[] = {{"\u2039", 0x12}, {"\u203A", 0x13}, {"\u00AB", 0x14}, {"\u00BB", 0x15}};
    std::string out = text;
    for (const auto& s : kSigns) {
        const std::string sign = s.sign;
        for (size_t p = out.find(sign); p != std::string::npos; p = out.find(sign, p + 1))
            out.replace(p, sign.size(), 1, s.byte);
    }
    return out;
}
