#include "Game/strings/TextFiller.h"

#include <cstring>
#include <vector>

std::string TextValue::Render(char conversion) const
{
    if (m_kind == kText)
        return conversion == 's' ? std::string(m_text) : std::string(m_text);
    if (conversion == 'u')
        return std::to_string(static_cast<unsigned>(m_int));
    if (conversion == 'd')
        return std::to_string(static_cast<int>(m_int));
    return std::to_string(m_int);
}

namespace {

// UTF-8 bytes a character takes by its lead byte (a stray byte counts as one).
size_t CharacterBytes(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// At most `maxBytes`, cut before a character that would not fit whole, never inside it: the limit
// may fall inside a filled value or inside the text itself.
void CutToWholeCharacters(std::string& out, size_t maxBytes)
{
    if (out.size() > maxBytes)
        out.resize(maxBytes);
    size_t lead = out.size();
    while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return;
    --lead;
    if (out.size() - lead < CharacterBytes(static_cast<unsigned char>(out[lead])))
        out.resize(lead);
}

} // namespace

std::string FillText(const char* text, std::initializer_list<TextValue> values, size_t maxBytes)
{
    std::string out;
    if (!text)
        return out;
    const TextValue* next = values.begin();
    for (const char* p = text; *p && out.size() < maxBytes; ++p) {
        if (p[0] != '%') {
            out += *p;
            continue;
        }
        const char c = p[1];
        if (c == '%') {
            out += '%';
            ++p;
        } else if ((c == 'd' || c == 's' || c == 'u') && next != values.end()) {
            out += (next++)->Render(c);
            ++p;
        } else {
            out += '%';
        }
    }
    if (out.size() >= maxBytes)
        CutToWholeCharacters(out, maxBytes);
    return out;
}

size_t FillText(char* out, size_t size, const char* text, std::initializer_list<TextValue> values)
{
    if (!out || size == 0)
        return 0;
    const std::string filled = FillText(text, values, size - 1);
    std::memcpy(out, filled.data(), filled.size());
    out[filled.size()] = 0;
    return filled.size();
}
