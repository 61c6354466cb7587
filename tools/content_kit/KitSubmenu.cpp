#include "KitSubmenu.h"

#include "authoring/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace kit {

namespace {

const std::string kSubmenu = "modulemore";
constexpr int kSubmenuColumnPitch = 270;
constexpr int kSubmenuFirstX = 105;
constexpr int kSubmenuButtonWidth = 240;
constexpr int kSubmenuButtonHeight = 170;
constexpr int kSubmenuUpperY = 165;
constexpr int kSubmenuLowerY = 350;

// Button n (1 to 12): column (n - 1) / 2, upper for odd n. Its frames are normal, pressed and
// locked. The button's origin is its centre, drawn around it: the submenu lays out a short list
// by moving the buttons' centres.
void AddSubmenuButton(ScreenMovieSpec& lobby, int n)
{
    const int column = (n - 1) / 2;
    const int x = kSubmenuFirstX + column * kSubmenuColumnPitch;
    const int y = n % 2 == 1 ? kSubmenuUpperY : kSubmenuLowerY;
    constexpr int kHalfW = kSubmenuButtonWidth / 2, kHalfH = kSubmenuButtonHeight / 2;
    const ScreenBox b = {-kHalfW, -kHalfH, kHalfW, kHalfH};
    const std::string s = Numbered(kSubmenu + ".bggroup_mo.animbgpaihang.bgfunction", n);
    AddTimeline(lobby, s, b, 3);
    lobby.offsets[s] = {x + kHalfW, y + kHalfH};
    AddClearClip(lobby, s + ".btn", b);
    AddSpot(lobby, s + ".displaycallback", BoxWithin(b, 70, 14, 170, 114));
    AddText(lobby, s + ".text", BoxWithin(b, 10, 124, 230, 156));
    AddText(lobby, s + ".txt", BoxWithin(b, 10, 124, 230, 156));
    AddClip(lobby, s + ".bgtime", BoxWithin(b, 10, 156, 120, 168));
    AddClip(lobby, s + ".shuozi", BoxWithin(b, 100, 44, 140, 84));
    AddClip(lobby, s + ".newtubiao", BoxWithin(b, 6, 6, 60, 34));
    const std::string tips = s + ".bgtipgroup";
    AddClearClip(lobby, tips, BoxWithin(b, 190, 4, 236, 40));
    AddClip(lobby, tips + ".bgtip01", BoxWithin(b, 194, 4, 236, 40));
    AddText(lobby, tips + ".bgtip01.txtnews", BoxWithin(b, 198, 8, 232, 36));
    AddClip(lobby, tips + ".bgtip02", BoxWithin(b, 194, 4, 236, 40));
    AddClearClip(lobby, tips + ".bgtip02.bgnews", BoxWithin(b, 194, 4, 236, 40));
    AddText(lobby, tips + ".bgtip02.bgnews.txtnews", BoxWithin(b, 198, 8, 232, 36));
    AddClearClip(lobby, tips + ".bgtip", BoxWithin(b, 194, 4, 236, 40));
    for (const char* deco : {"bgfinish", "bgtip", "bgtenews"})
        AddClip(lobby, tips + ".bgtip." + deco, BoxWithin(b, 194, 4, 236, 40));
}

} // namespace

void AddSubmenuClips(ScreenMovieSpec& lobby)
{
    const std::string& m = kSubmenu;
    lobby.boxes[m] = {60, 80, 900, 580};
    AddClearClip(lobby, m + ".bgtop", {60, 80, 900, 140});
    AddText(lobby, m + ".bgtop.text", {240, 90, 720, 130});
    // The way out: the dialog base takes its "btnback" back to the screen the panel came from (it
    // hides "btnclose" and leaves "btnWindowClose" to the screens that handle one; this one does not).
    AddButton(lobby, m + ".btnback", {66, 86, 114, 134});
    AddClearClip(lobby, m + ".mask", {80, 150, 880, 570});
    // The list: its holder stands at the stage's left edge, so the buttons' places inside it
    // are stage places.
    AddClearClip(lobby, m + ".bggroup_mo", {0, 150, 960, 570});
    AddClearClip(lobby, m + ".bggroup_mo.animbgpaihang", {0, 150, 960, 570});
    // The columns past the three in sight stay inside the panel.
    lobby.masks[m + ".bggroup_mo"] = {62, 146, 898, 578};
    for (int n = 1; n <= 12; ++n)
        AddSubmenuButton(lobby, n);
    // Above the buttons, so it takes the touches on them.
    AddClearClip(lobby, m + ".btnscroll", {80, 150, 880, 570});
    lobby.buttons.insert(m + ".btnscroll");
}

void AddSubmenuIcons(DataFiles& out)
{
    // "family.png" comes with the profile's icons.
    const std::pair<const char*, uint32_t> icons[] = {
        {"lotto", 0xE0A040FF},          {"Prepaidphone", 0x40C0E0FF},   {"shop", 0xE06040FF},
        {"freereefgem", 0x40E0C0FF},    {"visitors", 0xA0E060FF},       {"email", 0xE0E0A0FF},
        {"help", 0x60A0E0FF},           {"asingle", 0x4080F0FF},        {"manypeople", 0x8040F0FF},
        {"manypeople01", 0x40F080FF},   {"manypeople02", 0xF08040FF},   {"manypeople03", 0xF04080FF},
        {"hall", 0xC0C040FF},           {"game", 0x40C0C0FF},           {"friend", 0xF0A0C0FF},
        {"goodwell", 0xA0F0C0FF},       {"addfamily", 0x80A0F0FF},      {"familylist", 0x6080C0FF},
        {"Operating", 0xA0A0A0FF},      {"Music", 0xC080E0FF},          {"tip", 0xE0C080FF},
        {"language", 0x80E0E0FF},       {"rank", 0xF0D060FF},           {"gallery", 0x60C0A0FF},
        {"lvupreward", 0xF0B040FF},     {"reward", 0xE08060FF},         {"addreefgemreward", 0x40B0F0FF},
        {"Registrationreward", 0xB0F040FF}, {"strengthen01", 0xF05050FF}, {"shouji", 0x50A0F0FF},
        {"changePearl", 0xF0F0F0FF},    {"duihuan", 0xD0A0F0FF},        {"Dressup", 0xF080C0FF}};
    for (const auto& [name, colour] : icons)
        out.push_back({std::string("texture/2d/menuicon/") + name + ".png", authoring::PngSolid(48, 48, colour)});
}

} // namespace kit
