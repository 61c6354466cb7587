/*
 * Builds markup strings for the text fields, with the colour tag placed inside the optional
 * paragraph.
 */
#include "Game/menu/GetHtmlString.h"

#include <cstdio>
#include <string>

namespace {

void WrapParagraph(std::string& html)
{
    html = "\x12p\x13" + html + "\x12/p\x13";
}

} // namespace

void GetHtmlString(const char* text, kqv::string_basic& out, bool paragraph, const eng::video::SColor& colour)
{
    // Packed as alpha, red, green, blue: 255, 255, 128, 0 prints as ffff8000.
    const uint32_t argb =
        (colour.getAlpha() << 24) | (colour.getRed() << 16) | (colour.getGreen() << 8) | colour.getBlue();
    char open[48];
    // The literal is split after the escape because the f of font is a hex digit and would
    // otherwise be read as part of it.
    std::snprintf(open, sizeof(open), "\x12" "font color='#%x'\x13", argb);
    std::string html = open;
    html += text ? text : "";
    html += "\x12/font\x13";
    if (paragraph)
        WrapParagraph(html);
    out.assign(html.data(), (int)html.size());
}

void GetHtmlStringNColor(const char* text, kqv::string_basic& out, bool paragraph)
{
    if (!paragraph) {
        if (text)
            out.assign(text);
        return;
    }
    std::string html = text ? text : "";
    WrapParagraph(html);
    out.assign(html.data(), (int)html.size());
}
