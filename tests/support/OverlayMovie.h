#pragma once
// The common overlay's movie "ui/CGM.swf" as its manager binds it: root "CGM" (960 x 640)
// holding one menu screen per dialog clip, the clips the manager hides ("moduleconsume1",
// "bganimegroup", "bgvip"), the top tip banner "dlgtip": a plain timeline of tipFrames
// frames holding the text field "txttip", and the gamepad cursor "focuszu" with its corners
// "focus01" to "focus04". "bganimegroup" holds the match's egg marks: "bgBlueEggGroup" and
// "bgRedEggGroup" (timelines of kOverlayEggFrames), the arrow "bgtip" with its labels and "bgghost".
// The rewards centre "moduleconsume" holds its sign-in page "bgSign"; the chat button's screen
// "DlgChatIcon" its "btnChatIcon".
#include "authoring/MenuMovie.h"

#include <string>
#include <vector>

namespace testkit {

// The dialog clips in table order.
inline const std::vector<std::string>& OverlayDialogClips()
{
    static const std::vector<std::string> clips = {
        "DlgChatIcon",   "DlgChatText",   "DlgChatControl", "DlgFriendList",  "DlgMsgBox",       "dlgvip",
        "btncover",      "dlgPlayerLink", "DlgTeach",       "animachievement", "dlgtip",         "modellvup",
        "moudelinvite",  "modeltuition",  "modenewteach",   "modeGuild",      "bgGuildgroup",    "bgmyguildgroup",
        "modesendflower", "dlghorn",      "moduleconsume",  "bgshouchong",    "bgchongzhi",      "bggonggao",
        "bgbigreward",   "bggetitem",     "modelist",       "focuszu"};
    return clips;
}

constexpr int kOverlayEggFrames = 12;

inline std::string OverlayMovie(int tipFrames = 20)
{
    using authoring::MenuMovie;
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t screen = m.clip(MenuMovie::menuFrames(), {{box, "", 1}});
    const uint16_t text = m.textField(0, 4000, 0, 400);
    const uint16_t tip = m.clip(std::vector<MenuMovie::Frame>(tipFrames), {{box, "", 1}, {text, "txttip", 2}});
    const uint16_t corner = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    const uint16_t cursor = m.clip(MenuMovie::menuFrames(), {{corner, "focus01", 1},
                                                            {corner, "focus02", 2},
                                                            {corner, "focus03", 3},
                                                            {corner, "focus04", 4}});
    const uint16_t eggs = m.clip(std::vector<MenuMovie::Frame>(kOverlayEggFrames), {{box, "", 1}});
    const uint16_t arrow = m.clip(MenuMovie::menuFrames(), {{text, "txtmovehere", 1},
                                                           {text, "textleft", 2},
                                                           {text, "textright", 3},
                                                           {text, "texttop", 4},
                                                           {text, "textbottom", 5}});
    const uint16_t marks = m.clip(MenuMovie::menuFrames(), {{eggs, "bgBlueEggGroup", 1},
                                                           {eggs, "bgRedEggGroup", 2},
                                                           {arrow, "bgtip", 3},
                                                           {corner, "bgghost", 4}});
    // The chat button's screen holds the button.
    const uint16_t chatIcon = m.clip(MenuMovie::menuFrames(), {{box, "", 1}, {corner, "btnChatIcon", 2}});
    // The rewards centre holds its sign-in page.
    const uint16_t centre = m.clip(MenuMovie::menuFrames(), {{box, "", 1}, {screen, "bgSign", 2}});
    std::vector<MenuMovie::Child> children;
    uint16_t depth = 1;
    for (const std::string& name : OverlayDialogClips())
        children.push_back({name == "dlgtip"          ? tip
                            : name == "focuszu"       ? cursor
                            : name == "moduleconsume" ? centre
                            : name == "DlgChatIcon"   ? chatIcon
                                                      : screen,
                            name, depth++});
    for (const char* name : {"moduleconsume1", "bganimegroup", "bgvip"})
        children.push_back({std::string(name) == "bganimegroup" ? marks : screen, name, depth++});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), children);
    const MenuMovie::Bytes bytes = m.movie({{root, "CGM", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testkit
