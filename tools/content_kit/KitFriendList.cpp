/*
 * Builds the "DlgFriendList" screen in the movie spec it is handed: the top line, the tabs, the
 * friends' grid, the add-player view, the search row and the menu bar. AddFriendListClips is the
 * way in and calls the rest in drawing order, later clips lying over earlier ones. Both grids make
 * their cells with AddFriendEntry. Their columns share one set of coordinates, and an entry in
 * spec.offsets moves each column to its place.
 */
#include "KitFriendList.h"
#include "KitMenuBar.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kFriendScreen = "DlgFriendList";
// Built from kFriendScreen while the program starts. Constants in one source file are set up in
// the order they stand, so this one has to stay below it.
const std::string kFriendAddView = kFriendScreen + ".modeaddplayer";
// A grid entry's size and the pitch of the grid's columns.
constexpr int kFriendEntryW = 200, kFriendEntryH = 196;
// Entries are 200 wide, so a pitch of 210 leaves 10 between columns. Four columns from x 50 end at
// 880, inside the grid's right edge of 900.
constexpr int kFriendColumnPitch = 210;

// Adds a clip and marks it clear, for groups and touch areas that need a box but no picture of
// their own.
void FriendHolder(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.clears.insert(path);
}

// The format must take exactly one int: "Item%02d" with 3 gives parent + ".Item03". The name
// itself is cut at 39 characters, which the names used here stay well below; the parent's length
// doesn't count.
std::string FriendNumbered(const std::string& parent, const char* format, int n)
{
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return parent + "." + name;
}

// One entry at (x, y): its looks, portrait, name and state lines, marks and buttons.
void AddFriendEntry(ScreenMovieSpec& spec, const std::string& e, int x, int y, bool recommended)
{
    const ScreenBox box = {x, y, x + kFriendEntryW, y + kFriendEntryH};
    FriendHolder(spec, e, box);
    // The three looks fill the same box, so with all of them visible the last one added covers the
    // others.
    AddClip(spec, e + ".bgmyfriendgray", box);
    AddClip(spec, e + ".bgmyfriendblue", box);
    AddClip(spec, e + ".bgmyfriendyellow", box);
    AddSpot(spec, e + ".displaycallback", {x + 10, y + 10, x + 80, y + 80});
    AddClip(spec, e + ".bgvip", {x + 62, y + 8, x + 84, y + 28});
    AddText(spec, e + ".txtname", {x + 88, y + 12, x + 196, y + 40});
    AddText(spec, e + ".txtstate", {x + 88, y + 46, x + 196, y + 74});
    AddClip(spec, e + ".bglabel", {x + 10, y + 88, x + 80, y + 116});
    FriendHolder(spec, e + ".bggender", {x + 150, y + 88, x + 190, y + 118});
    AddClip(spec, e + ".bggender.bgman", {x + 150, y + 88, x + 190, y + 118});
    AddClip(spec, e + ".bggender.bgwomen", {x + 150, y + 88, x + 190, y + 118});
    // Centred across the entry's 200 and added after the portrait and the text lines, both of
    // which it overlaps.
    AddClip(spec, e + ".addfriend", {x + 70, y + 40, x + 130, y + 100});
    // The two buttons are 86 wide with 8 between them, at 10 to 96 and 104 to 190 from the entry's
    // left.
    AddButton(spec, e + ".btninvite", {x + 10, y + 130, x + 96, y + 184});
    AddText(spec, e + ".btninvite.text", {x + 14, y + 144, x + 92, y + 172});
    AddButton(spec, e + ".bgchat", {x + 104, y + 130, x + 190, y + 184});
    AddFittedText(spec, e + ".bgchat.text", {x + 108, y + 144, x + 186, y + 172}, "Private");
    // Recommended entries are built without these two clips, so code that handles both kinds of
    // entry can't count on finding them.
    if (!recommended) {
        AddClip(spec, e + ".bgchatsi", {x + 178, y + 12, x + 194, y + 28});
        AddSpot(spec, e + ".displaycallback_gameicon", {x + 150, y + 50, x + 190, y + 84});
    }
}

void AddFriendGridClips(ScreenMovieSpec& spec)
{
    const std::string group = kFriendScreen + ".group";
    FriendHolder(spec, group, {40, 130, 900, 560});
    // The columns past the fourth wait to the right; the grid scrolls them into sight.
    FriendHolder(spec, group + ".animegroup", {40, 130, 40 + 8 * kFriendColumnPitch, 560});
    // The columns are copies of the first, each moved a pitch further right.
    for (int n = 1; n <= 8; ++n) {
        // The same x for every column, because the offset alone does the moving: column 3 is laid
        // out at 50, moved by 420 and seen at 470. Working the column into x as well would move it
        // twice.
        const int x = 50;
        const std::string row = FriendNumbered(group + ".animegroup", "Item%02d", n);
        FriendHolder(spec, row, {x, 140, x + kFriendEntryW, 550});
        spec.offsets[row] = {(n - 1) * kFriendColumnPitch, 0};
        // Two cells to a column, 196 high: the upper spans 140 to 336 and the lower 350 to 546,
        // within the column's 550.
        FriendHolder(spec, row + ".bg01", {x, 140, x + kFriendEntryW, 140 + kFriendEntryH});
        AddFriendEntry(spec, row + ".bg01.bgItem", x, 140, false);
        FriendHolder(spec, row + ".bg02", {x, 350, x + kFriendEntryW, 350 + kFriendEntryH});
        AddFriendEntry(spec, row + ".bg02.bgItem", x, 350, false);
    }
    FriendHolder(spec, kFriendScreen + ".mask", {40, 130, 900, 560});
    FriendHolder(spec, kFriendScreen + ".marry", {40, 130, 900, 560});
    // Takes the grid's own box and comes after the columns, so it lies over the entries. The
    // arrows that follow stand outside it, ending at 40 and starting at 904.
    FriendHolder(spec, kFriendScreen + ".marry.btnScroll", {40, 130, 900, 560});
    AddButton(spec, kFriendScreen + ".btnleft", {4, 330, 40, 470});
    AddButton(spec, kFriendScreen + ".btnright", {904, 330, 940, 470});
}

void AddRecommendedGridClips(ScreenMovieSpec& spec)
{
    const std::string area = kFriendAddView + ".bginvitation";
    // Ten columns at a pitch of 172 make this 1720 wide, up to x 1760. The same 172 is used for
    // the offsets below, so the two have to change together.
    FriendHolder(spec, area, {40, 150, 40 + 10 * 172, 560});
    for (int n = 1; n <= 10; ++n) {
        const int x = 44;
        const std::string row = FriendNumbered(area, "bgItemgroup%02d", n);
        FriendHolder(spec, row, {x, 150, x + kFriendEntryW, 556});
        // As in the friends' grid, only the offset tells the columns apart: the third is laid out
        // at 44, moved by 344 and seen at 388.
        spec.offsets[row] = {(n - 1) * 172, 0};
        AddFriendEntry(spec, row + ".Item01", x, 150, true);
        AddFriendEntry(spec, row + ".Item02", x, 356, true);
    }
    FriendHolder(spec, kFriendAddView + ".btnScroll", {40, 150, 900, 560});
}

void AddAddPlayerViewClips(ScreenMovieSpec& spec)
{
    // Covers all of the screen below y 60 and starts hidden, so the friends' grid is what shows
    // first.
    FriendHolder(spec, kFriendAddView, {0, 60, 960, 640});
    spec.hiddenAtStart.insert(kFriendAddView);
    for (const char* tab : {"btntab01", "btntab02"}) {
        // Compared as a std::string, since comparing the bare pointers would not compare the
        // names.
        const int x = std::string(tab) == "btntab01" ? 40 : 220;
        AddButton(spec, kFriendAddView + "." + tab, {x, 104, x + 170, 144});
        AddText(spec, kFriendAddView + "." + tab + ".text", {x + 10, 110, x + 160, 138});
        // Shares its box with the caption above but is clear, so each tab carries two captions in
        // one place.
        AddClearText(spec, kFriendAddView + "." + tab + ".text01", {x + 10, 110, x + 160, 138});
    }
    AddRecommendedGridClips(spec);
    const char* const invites[] = {"btnmail", "btnsina", "btntengxun", "btnfacebook", "btntwitter"};
    for (int i = 0; i < 5; ++i) {
        // Five buttons, 130 wide at a pitch of 150: the first starts at 120 and the last ends at
        // 850. They cross the recommended grid's area and come after it, so they lie on top. The
        // loop's 5 must match the list of names.
        const int x = 120 + i * 150;
        AddButton(spec, kFriendAddView + "." + invites[i], {x, 250, x + 130, 330});
        AddText(spec, kFriendAddView + "." + invites[i] + ".text", {x + 8, 276, x + 122, 304});
    }
    AddClip(spec, kFriendAddView + ".bgtip", {560, 566, 900, 600});
    AddText(spec, kFriendAddView + ".bgtip.text", {570, 570, 890, 596});
}

} // namespace

void AddFriendListClips(ScreenMovieSpec& spec)
{
    spec.boxes[kFriendScreen] = {0, 0, 960, 640};
    AddClip(spec, kFriendScreen + ".bgtop", {300, 6, 660, 54});
    AddText(spec, kFriendScreen + ".bgtop.text", {320, 14, 640, 46});
    // The screen writes the back label into the panel's text: the button under it is a clear
    // touch area, so that no caption of its own doubles the label.
    AddClip(spec, kFriendScreen + ".bgback", {8, 6, 140, 54});
    AddButton(spec, kFriendScreen + ".bgback.btnback", {8, 6, 140, 54});
    spec.clears.insert(kFriendScreen + ".bgback.btnback");
    AddText(spec, kFriendScreen + ".bgback.txtopenroom", {44, 16, 136, 44});
    FriendHolder(spec, kFriendScreen + ".bgCamera", {680, 6, 800, 54});
    AddText(spec, kFriendScreen + ".bgCamera.txtopenroom", {684, 16, 796, 44});
    // Differs from the clip before last only in the case of one letter, yet it is a separate clip
    // with its own box, 810 to 950 instead of 680 to 800. Paths have to be spelled with the exact
    // case.
    FriendHolder(spec, kFriendScreen + ".bgcamera", {810, 6, 950, 54});
    AddClip(spec, kFriendScreen + ".bgcamera01", {810, 6, 950, 54});
    // Over the two clips with the same box, so the button is the one on top for touches.
    AddButton(spec, kFriendScreen + ".btncamera", {810, 6, 950, 54});
    // The backdrop of the grid, which lies inside it; it has to come before the grid or it would
    // cover the entries.
    AddClip(spec, kFriendScreen + ".bgblue", {30, 96, 930, 570});
    // The friends tab: the view's caption lies over it, as the game writes no label into the tab.
    AddButton(spec, kFriendScreen + ".btnFriend01", {40, 62, 200, 94});
    AddClip(spec, kFriendScreen + ".btnFriend01.bgmyfriendgreen", {40, 62, 200, 94});
    AddText(spec, kFriendScreen + ".txtmyfriend", {44, 64, 196, 92});
    AddButton(spec, kFriendScreen + ".btnFriend02", {360, 62, 500, 94});
    AddClip(spec, kFriendScreen + ".btnFriend02.bgmyfriendgreen", {360, 62, 500, 94});
    // Unlike the first tab's caption, this one is a child of its button, so the two are reached by
    // differently built paths.
    AddText(spec, kFriendScreen + ".btnFriend02.txtmyfriend", {368, 66, 492, 90});
    AddButton(spec, kFriendScreen + ".btnAdd", {510, 62, 670, 94});
    AddText(spec, kFriendScreen + ".btnAdd.txtmyfriend", {518, 66, 662, 90});
    AddClip(spec, kFriendScreen + ".btnAdd.bgmyfriendgray", {510, 62, 670, 94});
    AddClip(spec, kFriendScreen + ".bgonlinefriend", {780, 62, 930, 94});
    AddText(spec, kFriendScreen + ".bgonlinefriend.text", {790, 66, 920, 90});
    AddClip(spec, kFriendScreen + ".bgheart", {680, 62, 740, 94});
    AddText(spec, kFriendScreen + ".bgheart.text", {690, 66, 730, 90});
    AddFriendGridClips(spec);
    FriendHolder(spec, kFriendScreen + ".bgmarrygroup", {30, 96, 930, 570});
    FriendHolder(spec, kFriendScreen + ".bgmarrygroup.bgplayergroup", {30, 96, 930, 570});
    // After the grid, so the view covers it when shown, but before the search row: the view's box
    // runs down to 640, and the row, starting at 570, has to stay on top of it.
    AddAddPlayerViewClips(spec);
    // The name search along the bottom.
    AddText(spec, kFriendScreen + ".txtaddfriend01", {40, 576, 190, 604});
    AddText(spec, kFriendScreen + ".txtplayername", {196, 576, 270, 604});
    AddButton(spec, kFriendScreen + ".btnchatIcon", {276, 570, 560, 610});
    AddText(spec, kFriendScreen + ".btnchatIcon.text", {284, 576, 552, 604});
    // Sits below the search field, 612 to 636, starting and ending at the same x as the field's
    // own text.
    AddText(spec, kFriendScreen + ".txtaddfriend", {284, 612, 552, 636});
    AddButton(spec, kFriendScreen + ".btnsearch", {570, 570, 690, 610});
    AddText(spec, kFriendScreen + ".btnsearch.text", {578, 576, 682, 604});
    AddButton(spec, kFriendScreen + ".btndelete", {700, 570, 740, 610});
    AddText(spec, kFriendScreen + ".txtslash", {750, 576, 770, 604});
    AddSpot(spec, kFriendScreen + ".displaycallback01", {780, 576, 800, 596});
    AddSpot(spec, kFriendScreen + ".displaycallback_bg", {0, 0, 960, 640});
    // The add-friend line runs left of the bar: the hall button goes right of the search row.
    const ScreenBox hall{810, 572, 956, 608};
    AddScreenMenuBarClips(spec, kFriendScreen + ".bghallbar", {570, 610, 956, 640}, &hall);
}

} // namespace kit
