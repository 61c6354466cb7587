/*
 * Lays out one screen of the lobby movie by entering named boxes in a shared ScreenMovieSpec. The
 * entry point at the end sets the root box, then passes the same spec to a helper for each larger
 * area, which builds dotted paths under the root's name. Boxes are in the movie's coordinates, not
 * relative to the parent clip. Panels that take the list's place start hidden, so the list is free
 * when the screen opens.
 */
#include "KitTaskPanel.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kTaskScreen = "modeltask";
constexpr int kTaskRows = 5;
constexpr int kTaskTabs = 4;
// A row is 100 high, so this leaves a gap of 10. The list window is 330 high, exactly three
// pitches; change the two together.
constexpr int kTaskRowPitch = 110;
// The first row's box; the others are copies of it, each a pitch lower (three show at once).
constexpr ScreenBox kTaskRow = {130, 122, 790, 222};

// Turns edges measured from the row's top left corner into movie coordinates: the accept button's
// (520, 22, 650, 78) becomes {650, 144, 780, 200}.
ScreenBox TaskRowPart(int x0, int y0, int x1, int y1)
{
    return {kTaskRow.x0 + x0, kTaskRow.y0 + y0, kTaskRow.x0 + x1, kTaskRow.y0 + y1};
}

void AddTaskClear(ScreenMovieSpec& lobby, const std::string& path, const ScreenBox& box)
{
    AddClip(lobby, path, box);
    lobby.clears.insert(path);
}

void AddTaskTabs(ScreenMovieSpec& lobby)
{
    for (int i = 1; i <= kTaskTabs; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, ".btnToptab%02d", i);
        const std::string tab = kTaskScreen + name;
        // Tabs are 150 wide and 10 apart: the first spans 130 to 280, the fourth 610 to 760. A
        // fifth would run into the close button at 780.
        const int x0 = 130 + (i - 1) * 160;
        const ScreenBox box = {x0, 68, x0 + 150, 112};
        AddButton(lobby, tab, box);
        // The tab's face: idle when chosen, pressed when not.
        AddButton(lobby, tab + ".bg", box);
        AddText(lobby, tab + ".text", {x0 + 8, 80, x0 + 142, 102});
        AddClearText(lobby, tab + ".text01", {x0 + 8, 80, x0 + 142, 102});
    }
}

void AddTaskRow(ScreenMovieSpec& lobby, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, ".bgtaskgroup.bggroup%02d", i);
    const std::string r = kTaskScreen + name;
    AddClip(lobby, r, kTaskRow);
    // The row and its parts all keep the first row's coordinates; only this offset moves them, by
    // 0 for row 1 and 440 for row 5. Adding the pitch to the boxes too would count it twice.
    lobby.offsets[r] = {0, (i - 1) * kTaskRowPitch};
    lobby.hiddenAtStart.insert(r);
    AddText(lobby, r + ".txtTaskname", TaskRowPart(10, 6, 420, 30));
    AddText(lobby, r + ".txtTaskreward", TaskRowPart(10, 34, 420, 56));
    AddText(lobby, r + ".txtTaskInfo", TaskRowPart(10, 62, 480, 92));
    AddSpot(lobby, r + ".btnmidtab01", TaskRowPart(430, 10, 480, 60));
    AddSpot(lobby, r + ".displaycallback", TaskRowPart(430, 10, 510, 90));
    AddButton(lobby, r + ".btnAccept", TaskRowPart(520, 22, 650, 78));
    AddText(lobby, r + ".btnAccept.text", TaskRowPart(528, 38, 642, 62));
}

void AddTaskList(ScreenMovieSpec& lobby)
{
    const std::string list = kTaskScreen + ".bgtaskgroup";
    AddTaskClear(lobby, list, {130, 122, 790, 452});
    for (int i = 1; i <= kTaskRows; ++i)
        AddTaskRow(lobby, i);
    // The touch area lies over the rows: the screen finds the button under the finger itself.
    AddTaskClear(lobby, kTaskScreen + ".btnscroll", {130, 122, 790, 452});
    // Five rows need 550 of height against the window's 330, hence the bar. It stands outside the
    // list's box, 10 to the right of the rows.
    AddScrollBar(lobby, kTaskScreen + ".bgScrollbargroup", {800, 122, 816, 452}, 50);
    lobby.hiddenAtStart.insert(kTaskScreen + ".bgScrollbargroup");
}

void AddNewcomerPanel(ScreenMovieSpec& lobby)
{
    const std::string p = kTaskScreen + ".bgnewcomertask";
    // Spans the list and its scroll bar. The stage preview uses this same box, with its button in
    // the same spot, so only one of the two can show at a time.
    AddClip(lobby, p, {130, 122, 830, 470});
    lobby.hiddenAtStart.insert(p);
    AddText(lobby, p + ".txttaskname", {150, 140, 810, 166});
    AddText(lobby, p + ".txttaskreward", {150, 180, 810, 204});
    AddText(lobby, p + ".txttaskinfo", {150, 220, 810, 246});
    AddSpot(lobby, p + ".btnmidtab", {150, 400, 210, 456});
    AddButton(lobby, p + ".btnAccept", {600, 400, 810, 456});
    AddText(lobby, p + ".btnAccept.text", {610, 418, 800, 442});
}

void AddStagePreview(ScreenMovieSpec& lobby)
{
    const std::string p = kTaskScreen + ".bgnewteachreward";
    AddClip(lobby, p, {130, 122, 830, 470});
    lobby.hiddenAtStart.insert(p);
    AddText(lobby, p + ".txttitle", {150, 140, 810, 166});
    AddText(lobby, p + ".txtinfo", {150, 176, 810, 200});
    AddSpot(lobby, p + ".displaycallback", {380, 210, 580, 390});
    AddButton(lobby, p + ".btnAccept", {600, 400, 810, 456});
    AddText(lobby, p + ".btnAccept.text", {610, 418, 800, 442});
}

void AddRewardPanel(ScreenMovieSpec& lobby)
{
    const std::string p = kTaskScreen + ".bgSure";
    AddClip(lobby, p, {270, 170, 690, 450});
    lobby.hiddenAtStart.insert(p);
    AddSpot(lobby, p + ".bgfinishtask", {280, 176, 680, 190});
    AddText(lobby, p + ".txttitle", {290, 180, 670, 200});
    const char* tips[3] = {"txttip01", "txttip02", "txttip03"};
    for (int i = 0; i < 3; ++i) {
        // Lines are 26 high and start at 206, 254 and 302; the last ends at 328, clear of the
        // button at 380. Both texts of a line share its box.
        const ScreenBox line = {290, 206 + i * 48, 670, 232 + i * 48};
        AddText(lobby, p + "." + tips[i], line);
        AddClearText(lobby, p + "." + tips[i] + "_01", line);
    }
    AddButton(lobby, p + ".btnSure", {380, 380, 580, 434});
    AddText(lobby, p + ".btnSure.txtSure", {390, 396, 570, 420});
    AddSpot(lobby, p + ".animSure", {380, 380, 580, 434});
}

} // namespace

void AddTaskPanelClips(ScreenMovieSpec& lobby)
{
    const std::string& t = kTaskScreen;
    lobby.boxes[t] = {120, 60, 840, 580};
    // The screen's backdrop and its cover, stretched over the screen by the client: clear here.
    AddTaskClear(lobby, t + ".background", {120, 60, 840, 580});
    AddTaskClear(lobby, t + ".btn", {120, 60, 840, 580});
    AddTaskClear(lobby, t + ".scissor_mask", {130, 122, 830, 470});
    AddSpot(lobby, t + ".bgback", {120, 60, 130, 70});
    AddSpot(lobby, t + ".displaycallback01", {120, 60, 130, 70});
    AddTaskTabs(lobby);
    AddTaskList(lobby);
    AddNewcomerPanel(lobby);
    AddStagePreview(lobby);
    AddTaskClear(lobby, t + ".bgcamera", {780, 520, 830, 570});
    AddButton(lobby, t + ".bgcamera.btncamera", {780, 520, 830, 570});
    AddTaskClear(lobby, t + ".bgopen01", {500, 530, 770, 566});
    AddText(lobby, t + ".bgopen01.txtopenroom", {500, 538, 770, 560});
    AddButton(lobby, t + ".btnWindowClose", {780, 66, 830, 116});
    AddRewardPanel(lobby);
}

} // namespace kit
