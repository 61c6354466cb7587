/*
 * Lays out the hall screen as named clips in the lobby's movie spec, on a 960 by 640 area. Dotted
 * paths nest each clip under its parent, while boxes stay in screen coordinates rather than
 * relative to the parent. The entry function places the fixed panels, tabs and buttons, then has a
 * helper build each list row from one template box. Besides boxes, it marks some paths as clear
 * and some as hidden at the start.
 */
#include "KitHall.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kHallScreen = "bghallgroup";
constexpr int kHallRows = 6;
// Rows are 58 high, so a pitch of 64 leaves a gap of 6. The sixth row ends at 228 + 5 * 64 = 548,
// just inside the list's bottom edge of 550; a larger count or pitch needs taller list, mask and
// touch boxes.
constexpr int kHallRowPitch = 64;
// The first row's box; the others are copies of it, each a pitch lower.
constexpr ScreenBox kHallRow = {60, 170, 900, 228};

// Takes corners measured from the row's top left: (8, 4, 58, 54) becomes {68, 174, 118, 224}.
ScreenBox HallRowPart(int x0, int y0, int x1, int y1)
{
    return {kHallRow.x0 + x0, kHallRow.y0 + y0, kHallRow.x0 + x1, kHallRow.y0 + y1};
}

void AddHallRow(ScreenMovieSpec& lobby, const std::string& list, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, ".bgline%02d", i);
    const std::string r = list + ".bgteam" + name;
    AddClip(lobby, r, kHallRow);
    // Every row and its parts keep the first row's coordinates; only this offset moves them, by 0
    // for row 1 and 128 for row 3.
    lobby.offsets[r] = {0, (i - 1) * kHallRowPitch};
    AddSpot(lobby, r + ".displaycallback", HallRowPart(8, 4, 58, 54));
    AddText(lobby, r + ".txt02", HallRowPart(70, 16, 150, 42));
    AddText(lobby, r + ".txt01", HallRowPart(160, 16, 420, 42));
    AddText(lobby, r + ".txt03", HallRowPart(430, 16, 530, 42));
    AddClip(lobby, r + ".bgBattery", HallRowPart(540, 12, 600, 46));
    AddText(lobby, r + ".bgBattery.txtBatterynumber", HallRowPart(544, 16, 596, 42));
    AddButton(lobby, r + ".btnJoin", HallRowPart(620, 6, 720, 52));
    AddText(lobby, r + ".btnJoin.txtJoin", HallRowPart(626, 16, 714, 42));
    AddButton(lobby, r + ".btnwatch", HallRowPart(730, 6, 830, 52));
    // Rows start out of sight, so the list looks empty until they are shown.
    lobby.hiddenAtStart.insert(r);
}

} // namespace

void AddHallClips(ScreenMovieSpec& lobby)
{
    const std::string& h = kHallScreen;
    lobby.boxes[h] = {0, 0, 960, 640};
    const struct {
        const char* name;
        ScreenBox box;
    } panels[] = {{"bgplay", {60, 560, 300, 624}}, {"bgfight", {360, 560, 600, 624}}, {"bgaddroom", {660, 560, 900, 624}}};
    for (const auto& p : panels) {
        const std::string panel = h + "." + p.name;
        AddButton(lobby, panel, p.box);
        AddText(lobby, panel + ".text", {p.box.x0 + 10, p.box.y0 + 18, p.box.x1 - 10, p.box.y1 - 18});
        AddClip(lobby, panel + ".btn", p.box);
        lobby.clears.insert(panel + ".btn");
    }
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, ".btntab%02d", i);
        // Tabs start at 60, 230 and 400; the last ends at 560, short of the switch button at 580.
        const int x0 = 60 + (i - 1) * 170;
        AddButton(lobby, h + name, {x0, 100, x0 + 160, 150});
        AddText(lobby, h + name + ".text", {x0 + 8, 112, x0 + 152, 138});
    }
    AddButton(lobby, h + ".btnqiehuan", {580, 100, 720, 150});
    AddText(lobby, h + ".btnqiehuan.txtJoin", {588, 112, 712, 138});
    // The labelled panels are the buttons: a clear touch area lies over each, so that no second
    // button beside the label looks like another way back or another refresh.
    AddClip(lobby, h + ".bgRefresh", {740, 100, 900, 150});
    AddText(lobby, h + ".bgRefresh.txtopenroom", {748, 112, 892, 138});
    AddButton(lobby, h + ".btnrefresh", {740, 100, 900, 150});
    lobby.clears.insert(h + ".btnrefresh");
    AddClip(lobby, h + ".bgback", {20, 20, 200, 70});
    AddText(lobby, h + ".bgback.txtopenroom", {28, 32, 192, 58});
    AddButton(lobby, h + ".btnback", {20, 20, 200, 70});
    lobby.clears.insert(h + ".btnback");
    const std::string list = h + ".bgteamgroup";
    AddClip(lobby, list, {60, 160, 900, 550});
    lobby.clears.insert(list);
    AddClip(lobby, list + ".mask", {60, 160, 900, 550});
    lobby.clears.insert(list + ".mask");
    // Repeats the numbers of kHallRow, so the two must change together.
    AddClip(lobby, list + ".bgteam", {60, 170, 900, 228});
    lobby.clears.insert(list + ".bgteam");
    for (int i = 1; i <= kHallRows; ++i)
        AddHallRow(lobby, list, i);
    // The touch area lies over the rows: the hall finds the button under the finger itself.
    AddClip(lobby, list + ".btn", {60, 160, 900, 550});
    lobby.clears.insert(list + ".btn");
    // The create-mode popup: built hidden (nothing in the game shows it).
    AddClip(lobby, h + ".bgxuanze", {300, 150, 660, 450});
    AddText(lobby, h + ".bgxuanze.txtabout", {320, 160, 600, 190});
    AddButton(lobby, h + ".bgxuanze.btnWindowClose", {620, 150, 660, 190});
    for (int i = 1; i <= 2; ++i) {
        // The choices start at 320 and 490; the second ends at 650, inside the popup's right edge
        // of 660.
        const int x0 = 320 + (i - 1) * 170;
        AddButton(lobby, h + ".bgxuanze.bgmodel0" + std::to_string(i), {x0, 200, x0 + 160, 400});
    }
    lobby.hiddenAtStart.insert(h + ".bgxuanze");
    AddClip(lobby, h + ".bgScrollbargroup", {910, 170, 930, 550});
    AddClip(lobby, h + ".bgScrollbargroup.btnBar", {910, 170, 930, 220});
    lobby.hiddenAtStart.insert(h + ".bgScrollbargroup");
}

} // namespace kit
