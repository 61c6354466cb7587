#pragma once
// A chat-like list for the rich-text message list: root "TST" holding the clip "chat" with a
// 300 x 100 "mask" at (0, 50), the message field "txtchat" at (60, 50) (300 units wide, html,
// word wrap, an embedded font whose every glyph has the same advance, or with deviceFont a
// font of no glyphs that the device glyph provider draws, in white), the time column
// "txtchat01", "bgchat", the drag clip "btnScroll" and the lines "lineTop", "lineBottom" and
// "lockedDisplayLine".
#include "authoring/MenuMovie.h"
#include "authoring/SwfFonts.h"

#include <string>

namespace testkit {
using namespace authoring;

inline std::string ChatMovie(bool deviceFont = false)
{
    MenuMovie m;
    const uint16_t font = m.takeId();
    swffonts::Font2 f = deviceFont ? swffonts::Font2() : swffonts::asciiFont(512);
    f.id = font;
    m.add(swffonts::defineFont2(f));
    auto field = [&](int32_t width) {
        swffonts::EditText e;
        e.id = m.takeId();
        e.xmin = 0;
        e.xmax = width;
        e.ymin = 0;
        e.ymax = 2000;
        e.fontId = font;
        e.multiline = true;
        e.wordWrap = true;
        e.html = true;
        e.readOnly = true;
        if (deviceFont)
            e.colour = std::vector<uint8_t>{255, 255, 255, 255};
        m.add(swffonts::defineEditText(e));
        return e.id;
    };
    const uint16_t text = field(6000);
    const uint16_t times = field(1000);
    const uint16_t box = m.shape(0, 6000, 0, 2000);
    const uint16_t dot = m.shape(0, 100, 0, 100);
    const uint16_t plain = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    const uint16_t line = m.clip({MenuMovie::Frame()}, {{dot, "", 1}});
    const uint16_t chat = m.clip({MenuMovie::Frame()}, {{plain, "bgchat", 1, 0, 1000},
                                                        {plain, "mask", 2, 0, 1000},
                                                        {text, "txtchat", 3, 1200, 1000},
                                                        {times, "txtchat01", 4, 6200, 1000},
                                                        {plain, "btnScroll", 5, 0, 1000},
                                                        {line, "lineTop", 6},
                                                        {line, "lineBottom", 7},
                                                        {line, "lockedDisplayLine", 8}});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{chat, "chat", 1}});
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}});
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testkit
