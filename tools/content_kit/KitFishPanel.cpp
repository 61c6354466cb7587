/*
 * Fills the lobby movie with the clips under "ModeAfterSelectFish", all boxes being in one shared
 * 960 by 640 space rather than relative to their parent. AddFishPanelClips is the way in: it lays
 * the touch cover first, then the right-hand column and buttons, calls AddFishPanelLine once for
 * each attribute, and ends with the explanation window. Clips added later lie over earlier ones,
 * so the order of the calls decides which one gets a touch.
 */
#include "KitFishPanel.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kFishPanel = "ModeAfterSelectFish";
constexpr int kFishPanelX = 670;
constexpr int kFishPanelLineTop = 170;
constexpr int kFishPanelLinePitch = 34;
const char* const kFishPanelBars[5] = {"bghp", "bgSpeed", "bgEndurance", "bgAnger", "bgDefense"};

// Attribute line i (1 to 5): its icon, value and bar of five clips (full and half frames), with
// its label in the attribute block at the line's left.
void AddFishPanelLine(ScreenMovieSpec& lobby, int i)
{
    const int y = kFishPanelLineTop + (i - 1) * kFishPanelLinePitch;
    const std::string line = Numbered(kFishPanel + ".bggroup.bgline", i);
    AddClearClip(lobby, line, {kFishPanelX, y, 930, y + 30});
    AddTimeline(lobby, line + ".bgattribute", {kFishPanelX, y + 4, kFishPanelX + 22, y + 26}, 5);
    AddText(lobby, line + ".txthp", {760, y + 4, 830, y + 26});
    for (int k = 1; k <= 5; ++k) {
        // Bars are 16 wide at a pitch of 19: the first starts at 834 and the fifth ends at 926,
        // inside the line's right edge of 930.
        const int x = 834 + (k - 1) * 19;
        AddTimeline(lobby, Numbered(line + "." + kFishPanelBars[i - 1], k), {x, y + 8, x + 16, y + 22}, 2);
    }
    // The label hangs under another group than its line, so only the shared y keeps the two level.
    // It fills the gap between the icon, which ends at 692, and the value, which starts at 760.
    const std::string label = Numbered(kFishPanel + ".bgshuxing.bgline", i);
    AddClearClip(lobby, label, {kFishPanelX + 26, y, 756, y + 30});
    AddFittedText(lobby, label + ".text", {kFishPanelX + 26, y + 4, 756, y + 26}, "Endurance");
}

void AddFishPanelExplanation(ScreenMovieSpec& lobby)
{
    const std::string e = kFishPanel + ".bgshuomin";
    AddClip(lobby, e, {220, 120, 740, 520});
    // Out of sight until a tap asks for it, as the screen keeps it.
    lobby.hiddenAtStart.insert(e);
    AddText(lobby, e + ".textname", {240, 130, 640, 160});
    for (int i = 1; i <= 5; ++i) {
        const std::string row = Numbered(e + ".bgshuxing", i);
        // Row 5 starts at 394 and ends at 444, which leaves 16 before the button at 460.
        const int y = 170 + (i - 1) * 56;
        AddClearClip(lobby, row, {240, y, 720, y + 50});
        AddTimeline(lobby, row + ".bgattribute", {240, y + 10, 270, y + 40}, 5);
        AddText(lobby, row + ".textname", {280, y + 10, 720, y + 40});
    }
    AddButton(lobby, e + ".btnWindowClose", {690, 126, 734, 166});
    AddButton(lobby, e + ".btntip", {650, 126, 684, 166});
    AddClip(lobby, e + ".btnCancel", {400, 460, 560, 510});
    lobby.buttons.insert(e + ".btnCancel");
    AddTimeline(lobby, e + ".btnCancel.animSure", {400, 460, 560, 510}, 2);
    AddText(lobby, e + ".btnCancel.txtSure", {420, 472, 540, 500});
}

} // namespace

void AddFishPanelClips(ScreenMovieSpec& lobby)
{
    const std::string p = kFishPanel + ".";
    // A tap anywhere off the panel's own clips goes back to the tank; the drag area over the
    // fish turns it.
    AddClearClip(lobby, p + "btn_empty", {0, 0, 960, 640});
    lobby.buttons.insert(p + "btn_empty");
    AddClearClip(lobby, p + "btnRotateFish", {300, 140, 640, 500});
    lobby.buttons.insert(p + "btnRotateFish");
    AddText(lobby, p + "txtattribute", {kFishPanelX, 52, 930, 82});
    AddClearClip(lobby, p + "bgstargroup", {kFishPanelX, 88, 930, 112});
    for (int k = 1; k <= 9; ++k) {
        // Nine stars, 24 wide at a pitch of 28: the ninth spans 894 to 918, within the group's
        // 930.
        const int x = kFishPanelX + (k - 1) * 28;
        AddTimeline(lobby, Numbered(p + "bgstargroup.bgstar", k), {x, 88, x + 24, 112}, 3);
    }
    AddTimeline(lobby, p + "bgchoosestate", {kFishPanelX, 120, 830, 158}, 15);
    AddButton(lobby, p + "btnchoosefish", {kFishPanelX, 120, 830, 158});
    AddText(lobby, p + "btnchoosefish.text", {kFishPanelX + 10, 126, 820, 152});
    // Both groups take the same box because each attribute line is split between them: icon, value
    // and bars in the first, label in the second.
    AddClearClip(lobby, p + "bggroup", {kFishPanelX, kFishPanelLineTop, 930, 340});
    AddClearClip(lobby, p + "bgshuxing", {kFishPanelX, kFishPanelLineTop, 930, 340});
    for (int i = 1; i <= 5; ++i)
        AddFishPanelLine(lobby, i);
    AddButton(lobby, p + "bgshuxing.btntip", {890, 124, 930, 158});
    AddButton(lobby, p + "btnjinhua", {kFishPanelX, 400, 790, 450});
    AddButton(lobby, p + "btnBreakfish", {810, 400, 930, 450});
    AddButton(lobby, p + "btnshopchest", {kFishPanelX, 460, 790, 510});
    AddButton(lobby, p + "btnphoto", {810, 460, 930, 510});
    AddTimeline(lobby, p + "animzhankai", {kFishPanelX, 530, 870, 590}, 15);
    AddButton(lobby, p + "btnbihe", {880, 540, 930, 590});
    AddClip(lobby, p + "btnbihe.bgzhankai", {886, 546, 904, 584});
    AddClip(lobby, p + "btnbihe.bgbihe", {906, 546, 924, 584});
    AddButton(lobby, p + "btnpage03", {20, 290, 80, 350});
    // This arrow lies inside the drag area, which reaches x 640, so it has to be added after it to
    // get its own taps.
    AddButton(lobby, p + "btnpage04", {580, 290, 640, 350});
    AddButton(lobby, p + "btnswitching", {20, 20, 160, 70});
    AddText(lobby, p + "btnswitching.txtdilatation", {30, 30, 150, 60});
    // Last, because the window reaches x 740 and so overlaps the column that starts at 670; when
    // shown it must lie over it.
    AddFishPanelExplanation(lobby);
}

} // namespace kit
