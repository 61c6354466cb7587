/*
 * Lays out three lobby screens as clip entries in one ScreenMovieSpec: a page with two equal
 * panels, a scrolling list and a confirmation window. AddContestClips calls one builder for each
 * screen, and each builder works under its own root path, so the three share nothing but the spec.
 * All boxes are in the coordinates of the whole screen, also for nested clips. Repeated cards and
 * rows are the exception to plain placing: they all get the first one's box and are moved apart
 * through spec.offsets.
 */
#include "KitContests.h"

#include <string>

namespace kit {

namespace {

const std::string kContestPage = "bisaicaidan";
const std::string kContestList = "modechooseteam";
const std::string kContestEnrol = "modematch";
// Width and gap together give the cards' pitch of 144. Three cards with two gaps take 3 * 136 + 2
// * 8 = 424, the width of the carousel area in a panel.
constexpr int kContestCardWidth = 136;
constexpr int kContestCardGap = 8;
// The pitch of the list's rows. A row is drawn 6 lower than this, which is the gap to the next,
// and the list's window is three pitches high.
constexpr int kContestRowPitch = 70;

// One contest card of a panel's carousel: the mode icon, the contest's line, its mode and medals.
void AddContestCard(ScreenMovieSpec& spec, const std::string& card, const ScreenBox& b)
{
    AddClip(spec, card, b);
    // Positions count from the card's edges, so the texts take up what the 40 wide icon leaves.
    // With a 136 wide card the line beside it gets 84; the last text stretches down to 8 above the
    // card's bottom.
    AddSpot(spec, card + ".callback", {b.x0 + 4, b.y0 + 4, b.x0 + 44, b.y0 + 44});
    AddText(spec, card + ".txt01", {b.x0 + 48, b.y0 + 8, b.x1 - 4, b.y0 + 40});
    AddText(spec, card + ".txt02", {b.x0 + 4, b.y0 + 52, b.x1 - 4, b.y0 + 80});
    AddText(spec, card + ".txt03", {b.x0 + 4, b.y0 + 88, b.x1 - 4, b.y1 - 8});
}

// A panel at x0 (its width 440): title and countdown, three cards side by side (the first under
// the selection window), the dots and arrows, the reward section, the enter and board buttons.
void AddContestPanel(ScreenMovieSpec& spec, const std::string& panel, int x0)
{
    // The panel's pieces hang on either x0 or x1, so both panels come from the same code and
    // differ only in x0.
    const int x1 = x0 + 440;
    AddClip(spec, panel, {x0, 120, x1, 612});
    AddText(spec, panel + ".txt01", {x0 + 12, 126, x1 - 12, 152});
    // The countdown follows the clock: it never shows in a picture.
    AddClearText(spec, panel + ".txt02", {x0 + 12, 154, x1 - 12, 176});
    const std::string area = panel + ".huadongquyu";
    AddClearClip(spec, area, {x0 + 8, 180, x1 - 8, 330});
    AddClearClip(spec, area + ".donghuazhuti", {x0 + 8, 180, x1 - 8, 330});
    // Copies of one card moved apart, as the list's slots are.
    for (int n = 1; n <= 3; ++n) {
        const std::string card = NumberedChild(area + ".donghuazhuti", "Project", n);
        // The box is the same for all three cards; only the offset on the next line differs: 0,
        // 144 and 288. A box moved as well would shift the card twice.
        AddContestCard(spec, card, {x0 + 10, 184, x0 + 10 + kContestCardWidth, 326});
        spec.offsets[card] = {(n - 1) * (kContestCardWidth + kContestCardGap), 0};
    }
    // The selection window has exactly the box of the first card, the one with offset 0, and must
    // change with it.
    AddClearClip(spec, area + ".btnscroll", {x0 + 10, 184, x0 + 10 + kContestCardWidth, 326});
    for (int n = 1; n <= 4; ++n) {
        // Dots are 12 wide at a pitch of 18, from x0 + 190 to x0 + 256, in the free space between
        // the two arrow buttons.
        const int d0 = x0 + 190 + (n - 1) * 18;
        AddTimeline(spec, NumberedChild(panel, "hechengdian", n), {d0, 334, d0 + 12, 346}, 2);
    }
    AddButton(spec, panel + ".btn01", {x0 + 12, 332, x0 + 52, 350});
    AddButton(spec, panel + ".btn02", {x1 - 52, 332, x1 - 12, 350});
    const std::string reward = panel + ".Reward";
    AddClip(spec, reward, {x0 + 8, 356, x1 - 8, 552});
    AddText(spec, reward + ".txt01", {x0 + 16, 360, x0 + 220, 384});
    AddText(spec, reward + ".txt02", {x0 + 224, 360, x1 - 16, 384});
    for (int n = 1; n <= 5; ++n) {
        const std::string row = NumberedChild(reward, "Rewardnei", n);
        // Five rows, 30 high at a pitch of 32: the last covers 516 to 546 and stays inside the
        // reward section, which ends at 552.
        const int y = 388 + (n - 1) * 32;
        AddClearClip(spec, row, {x0 + 16, y, x1 - 16, y + 30});
        AddSpot(spec, row + ".callback", {x0 + 18, y + 2, x0 + 44, y + 28});
        AddText(spec, row + ".txt01", {x0 + 50, y + 4, x1 - 110, y + 26});
        AddText(spec, row + ".txt02", {x1 - 104, y + 4, x1 - 20, y + 26});
    }
    // The panel registers the holder as a button: it has the frames of one, drawn clear.
    AddButton(spec, panel + ".btnanniu", {x0 + 12, 560, x0 + 172, 604});
    // Only the holder is cleared. The button that shows is its child of the same name and the same
    // box, added next.
    spec.clears.insert(panel + ".btnanniu");
    AddButton(spec, panel + ".btnanniu.btnanniu", {x0 + 12, 560, x0 + 172, 604});
    AddText(spec, panel + ".btnanniu.txt", {x0 + 20, 570, x0 + 164, 594});
    AddButton(spec, panel + ".btnpaihang", {x1 - 172, 560, x1 - 12, 604});
}

void AddContestPageClips(ScreenMovieSpec& spec)
{
    // The root gets its box directly, without AddClip; the pieces under it carry the drawing.
    spec.boxes[kContestPage] = {20, 16, 940, 624};
    AddClip(spec, kContestPage + ".bgtop", {20, 16, 940, 70});
    AddText(spec, kContestPage + ".bgtop.text", {240, 28, 720, 60});
    // The page hides the title bar's second and third lines.
    AddText(spec, kContestPage + ".bgtop.text01", {720, 28, 800, 60});
    AddText(spec, kContestPage + ".bgtop.text02", {800, 28, 880, 60});
    AddButton(spec, kContestPage + ".btnback", {30, 22, 100, 64});
    AddText(spec, kContestPage + ".txt01", {40, 80, 300, 108});
    AddClearText(spec, kContestPage + ".txt02", {310, 80, 640, 108});
    AddText(spec, kContestPage + ".txt03", {650, 80, 920, 108});
    // The panels cover x 30 to 470 and 490 to 930: 20 apart and 10 inside the page on either side.
    // A wider panel would make them overlap.
    AddContestPanel(spec, kContestPage + ".match01", 30);
    AddContestPanel(spec, kContestPage + ".match02", 490);
}

// One row of the contest list: name, fee, rewards, players, the mode icon and Join.
void AddContestListRow(ScreenMovieSpec& spec, const std::string& row, const ScreenBox& r)
{
    // The row itself is clear and only holds its pieces; its ground is the child bgroundgroup with
    // the same box.
    AddClearClip(spec, row, r);
    AddClip(spec, row + ".bgroundgroup", r);
    AddSpot(spec, row + ".displaycallback", {r.x0 + 6, r.y0 + 6, r.x0 + 58, r.y0 + 58});
    AddText(spec, row + ".bgroom", {r.x0 + 64, r.y0 + 18, r.x0 + 260, r.y0 + 46});
    AddText(spec, row + ".bgreward", {r.x0 + 266, r.y0 + 18, r.x0 + 430, r.y0 + 46});
    // Two texts share the fee column. The first is nearly as high as the row, the second is one
    // line in its middle, level with the other columns.
    AddText(spec, row + ".bgjoinmoney", {r.x0 + 436, r.y0 + 4, r.x0 + 640, r.y1 - 4});
    AddText(spec, row + ".bgjoinmoney01", {r.x0 + 436, r.y0 + 18, r.x0 + 640, r.y0 + 46});
    AddText(spec, row + ".bgplayer", {r.x0 + 646, r.y0 + 18, r.x0 + 720, r.y0 + 46});
    // Join and the mark beside it are measured from the right edge, the columns from the left. In
    // a row from 40 to 900 the players end at 760, the mark takes 770 to 786 and the button starts
    // at 790.
    AddButton(spec, row + ".btnJoin", {r.x1 - 110, r.y0 + 10, r.x1 - 10, r.y1 - 10});
    AddSpot(spec, row + ".bgnext", {r.x1 - 130, r.y0 + 20, r.x1 - 114, r.y0 + 40});
}

void AddContestListClips(ScreenMovieSpec& spec)
{
    spec.boxes[kContestList] = {20, 16, 940, 624};
    AddClip(spec, kContestList + ".bgtop", {20, 16, 940, 70});
    AddText(spec, kContestList + ".bgtop.text", {240, 28, 720, 60});
    // Shares its box with the title text above, so the two lie on each other.
    AddText(spec, kContestList + ".bgtop.text01", {240, 28, 720, 60});
    AddButton(spec, kContestList + ".btnback", {30, 22, 100, 64});
    AddButton(spec, kContestList + ".btnrank", {840, 22, 930, 64});
    // The line the list empties when it goes back.
    AddText(spec, kContestList + ".text", {110, 22, 230, 64});
    const struct {
        const char* name;
        int x0, x1;
    } headings[] = {{"txtroomID", 104, 300}, {"txtmoney", 306, 470}, {"txtreward", 476, 680}, {"txtnumber", 686, 760}};
    // The headings' edges repeat the row's columns by hand: a row starts at x 40, so its name
    // column at 64 to 260 gives 104 to 300 here. When a column in AddContestListRow moves, its
    // heading has to move too.
    for (const auto& h : headings)
        AddText(spec, kContestList + "." + h.name, {h.x0, 80, h.x1, 104});
    // The narrowest heading in a size its word fits.
    spec.longestTexts[kContestList + ".txtnumber"] = "Players";
    // Mask, animated holder, team clip and scroll area all have this one box, three rows high, y
    // 110 to 320.
    AddClearClip(spec, kContestList + ".mask", {40, 110, 900, 110 + 3 * kContestRowPitch});
    AddClearClip(spec, kContestList + ".animteam", {40, 110, 900, 110 + 3 * kContestRowPitch});
    const std::string team = kContestList + ".animteam.bgteam";
    AddClearClip(spec, team, {40, 110, 900, 110 + 3 * kContestRowPitch});
    for (int n = 1; n <= 6; ++n) {
        const std::string row = NumberedChild(team, "bgline", n);
        // All six rows have the first row's box and the offset moves them down by 0 to 350. Rows
        // one to three fill the window and four to six start below it.
        AddContestListRow(spec, row, {40, 110, 900, 110 + kContestRowPitch - 6});
        spec.offsets[row] = {0, (n - 1) * kContestRowPitch};
    }
    AddClearClip(spec, kContestList + ".btnscroll", {40, 110, 900, 110 + 3 * kContestRowPitch});
    AddScrollBar(spec, kContestList + ".bgScrollbargroup", {906, 110, 926, 110 + 3 * kContestRowPitch}, 50);
}

void AddContestEnrolClips(ScreenMovieSpec& spec)
{
    spec.boxes[kContestEnrol] = {200, 100, 760, 540};
    AddClip(spec, kContestEnrol + ".bgtop", {200, 100, 760, 146});
    AddText(spec, kContestEnrol + ".bgtop.text", {300, 108, 660, 138});
    AddButton(spec, kContestEnrol + ".btnWindowClose", {712, 104, 752, 142});
    AddText(spec, kContestEnrol + ".txttitle", {220, 152, 740, 176});
    AddText(spec, kContestEnrol + ".txtreward", {220, 180, 740, 204});
    for (int n = 1; n <= 4; ++n) {
        // Two columns, filled row by row: the whole-number division puts 1 and 2 at y 208, 3 and 4
        // at y 236, while odd numbers go left and even ones right. The left column stops at 396,
        // the right one runs to 740.
        const int y = 208 + ((n - 1) / 2) * 28;
        const int x0 = (n % 2) ? 230 : 400;
        AddText(spec, NumberedChild(kContestEnrol, "txtrewardinfo", n), {x0, y, (n % 2) ? 396 : 740, y + 24});
    }
    AddText(spec, kContestEnrol + ".txttime", {220, 268, 740, 292});
    // Lines are 22 high at a pitch of 26, so the third ends at 370, 10 above the fee text.
    for (int n = 1; n <= 3; ++n)
        AddText(spec, NumberedChild(kContestEnrol, "txttimenow", n), {230, 296 + (n - 1) * 26, 740, 318 + (n - 1) * 26});
    AddText(spec, kContestEnrol + ".txtjoinmoney", {220, 380, 740, 404});
    AddText(spec, kContestEnrol + ".txtjoinmoney01", {220, 408, 740, 432});
    // Both choices are built as a clear holder with the real button in its child animSure, so the
    // drawn and pressed frames belong to the child.
    AddClearClip(spec, kContestEnrol + ".btnCancel", {300, 470, 460, 520});
    AddButton(spec, kContestEnrol + ".btnCancel.animSure", {300, 470, 460, 520});
    AddText(spec, kContestEnrol + ".btnCancel.animSure.txtSure", {310, 482, 450, 508});
    AddClearClip(spec, kContestEnrol + ".btnCancel02", {500, 470, 660, 520});
    AddButton(spec, kContestEnrol + ".btnCancel02.animSure", {500, 470, 660, 520});
}

} // namespace

void AddContestClips(ScreenMovieSpec& lobby)
{
    AddContestPageClips(lobby);
    AddContestListClips(lobby);
    AddContestEnrolClips(lobby);
}

} // namespace kit
