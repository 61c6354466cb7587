#pragma once
// The texts the font manager holds in its floating-text slots, for tests of what a handler
// showed: system lines (mode 11) or every live text.
#include "Game/engine/FontMgr.h"

#include <string>
#include <vector>

namespace testkit {

struct ShownText {
    std::string text;
    uint32_t colour;
    int mode;
};

inline std::vector<ShownText> ShownTexts(const FontMgr& fonts)
{
    std::vector<ShownText> shown;
    for (int i = 0; i < FontMgr::kAutoTexts; ++i) {
        const FontMgr::AutoTextSlot& slot = fonts.Slot(i);
        if (slot.serial != 0)
            shown.push_back({slot.text, slot.colour.color, slot.mode});
    }
    return shown;
}

inline std::vector<ShownText> SystemLines(const FontMgr& fonts)
{
    std::vector<ShownText> lines;
    for (const ShownText& t : ShownTexts(fonts))
        if (t.mode == FontMgr::MODE2D_SYSINFO)
            lines.push_back(t);
    return lines;
}

} // namespace testkit
