#pragma once
// The menu bar's floating money changes as the font manager holds them: while it lives, a font
// manager is there to take them and the bar's clock stands still, so the delay of a change
// shown right after another includes the bar's extra second.
#include "Game/engine/FontMgr.h"
#include "Game/menu/DlgMenuBar.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testkit {

class MoneyChanges {
public:
    static constexpr long kClock = 1700000000;

    MoneyChanges()
    {
        if (!FontMgr::s_instance.get()) {
            FontMgr::newInstance();
            m_ownFonts = true;
        }
        MenuBar::SetSecondsClockForTesting([] { return kClock; });
        money_change_show_time = 0;
    }
    ~MoneyChanges()
    {
        MenuBar::SetSecondsClockForTesting(nullptr);
        money_change_show_time = 0;
        if (FontMgr* fonts = FontMgr::s_instance.get(); fonts && m_ownFonts) {
            FontMgr::s_instance = nullptr;
            delete fonts;
        }
    }
    MoneyChanges(const MoneyChanges&) = delete;
    MoneyChanges& operator=(const MoneyChanges&) = delete;

    // The changes shown since the last take, oldest first, as "<sign><amount> <money> <delay>"
    // ("+7 gold 10"); then none are left and the next change is not delayed by these.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out = Cleared();
        money_change_show_time = 0;
        return out;
    }
    // The same, leaving the bar's record of its last change.
    std::vector<std::string> Cleared()
    {
        FontMgr* fonts = FontMgr::s_instance.get();
        std::vector<std::pair<int, std::string>> shown;
        for (int i = 0; fonts && i < FontMgr::kAutoTexts; ++i) {
            const FontMgr::AutoTextSlot& slot = fonts->Slot(i);
            if (slot.serial != 0 && slot.mode == 10)
                shown.push_back({slot.serial, Readable(slot.text) + " " + std::to_string(slot.delay)});
        }
        std::sort(shown.begin(), shown.end());
        if (fonts)
            fonts->ClearAllAutoText();
        std::vector<std::string> out;
        for (auto& entry : shown)
            out.push_back(entry.second);
        return out;
    }

private:
    // "+7" and the gold symbol's image tag read "+7 gold".
    static std::string Readable(std::string text)
    {
        const std::string head = "\x12img src='texture/2d/symbol/", tail = ".png'/\x13";
        const size_t at = text.find(head);
        if (at == std::string::npos || text.size() < tail.size() ||
            text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
            return text;
        const std::string money = text.substr(at + head.size(), text.size() - tail.size() - at - head.size());
        return text.substr(0, at) + " " + money;
    }

    bool m_ownFonts = false;
};

} // namespace testkit
