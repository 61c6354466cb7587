/*
 * Fills, places and shows two small tips built from clips of a Flash movie. The owner sets root
 * first; init then finds the child clips under it and leaves it hidden. For the bubble, Show
 * writes the line, which also sets its height, then places it by the anchor and only then reveals
 * it. The saved flag takes a separate path, as a decimal text in the local configuration under
 * init's key.
 */
#include "Game/menu/AquariumTips.h"

#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>
#include <cstdlib>

namespace aquatips {
// The stage width the bubble stays inside.
constexpr float RES_WIDTH = 960.0f;

fplayer::character* Child(fplayer::character* parent, const char* path)
{
    return parent ? RoradeVO::Find(path, parent) : nullptr;
}

void Write(BaseMenu* menu, fplayer::character* clip, const char* line)
{
    if (menu && clip)
        menu->SetSWFText(clip, line, eng::video::SColor(0));
}
} // namespace aquatips

void _tip_pop::init(BaseMenu* owner, const char* configKey)
{
    if (!owner)
        return;
    // Stored before the root check, so the saved flag works even for a bubble that has no clip.
    menu = owner;
    key = configKey ? configKey : "";
    if (!root)
        return;
    text = aquatips::Child(root, "txtpopwaitchat");
    aquatips::Write(menu, text, "");
    top = aquatips::Child(root, "chatpanel.chat_top");
    mid = aquatips::Child(root, "chatpanel.chat_mid");
    tailRight = aquatips::Child(root, "chatpanel.chat_bot01");
    tailLeft = aquatips::Child(root, "chatpanel.chat_bot02");
    SetClipVisible(tailRight, false);
    SetText("");
    root->m_visible = false;
}

void _tip_pop::SetText(const char* line)
{
    if (!line || !text || !top || !mid || !tailRight || !tailLeft)
        return;
    // The text goes in first because its measured height drives the layout: a textHeight of 40
    // stretches the middle part to 54, and both tails then move to the same bottom line.
    aquatips::Write(menu, text, line);
    const float h = GetClipMember(text, "textHeight") * 1.35f;
    SetClipMember(mid, "_height", h);
    const float y = h + top->get_height() / 20.0f - 28;
    SetClipMember(tailRight, "_y", y);
    SetClipMember(tailLeft, "_y", y);
}

void _tip_pop::SetPos(fplayer::character* anchor, bool rightSide)
{
    if (!anchor || !root || !text)
        return;
    const float cx = DlgBase::GetChrCenterSwfX(anchor);
    const float cy = DlgBase::GetChrCenterSwfY(anchor);
    const float half = GetClipMember(anchor, "_width") * 0.5f;
    float x = rightSide ? cx + half : cx - half - GetClipMember(text, "_width");
    const float width = GetClipMember(root, "_width");
    // Pulls the bubble back from the right edge: at x 900 with width 200 it moves to 760.
    if (x + width > aquatips::RES_WIDTH)
        x = aquatips::RES_WIDTH - width;
    float y = cy - GetClipMember(text, "textHeight");
    if (y < 0)
        y = ScnYToSwfY(1);
    SetClipMember(root, "_x", x);
    SetClipMember(root, "_y", y);
}

void _tip_pop::Show(bool show, fplayer::character* anchor, const char* line, bool rightSide)
{
    if (show) {
        SetText(line);
        // Without a visible anchor the tails keep their last state; without any anchor SetPos also
        // leaves the bubble where it was.
        if (anchor && anchor->m_visible) {
            SetClipVisible(tailRight, rightSide);
            SetClipVisible(tailLeft, !rightSide);
        }
        SetPos(anchor, rightSide);
    }
    SetClipVisible(root, show);
}

void _tip_pop::SaveConfig(int value)
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    LGM::SetLocalConfig(key.c_str(), number);
    LGM::_SaveLocalConfig();
}

bool _tip_pop::hadConfigSaved() const
{
    char value[32] = {};
    if (key.empty() || !LGM::GetLocalConfig(key.c_str(), value))
        return false;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // The whole text must be a number equal to 1: "1" counts, while "12", "1x" and an empty value
    // do not.
    return end != value && *end == 0 && n == 1;
}

void st_green_tip::init(BaseMenu* owner)
{
    menu = owner;
    if (!root || !menu)
        return;
    bg01 = aquatips::Child(root, "bg01");
    bg02 = aquatips::Child(root, "bg02");
    text = aquatips::Child(root, "text");
    root->m_visible = false;
}

void st_green_tip::Hide()
{
    SetClipVisible(root, false);
}
