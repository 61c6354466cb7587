/*
 * Builds the clip tree of the rewards centre in the overlay's movie spec, and of the online-time
 * pop-up in the lobby's. The page functions only fill the spec they are handed: boxes, texts,
 * timelines and a few marks such as offsets, colours and clears, keyed by dotted full paths.
 * AddRewardsCentreClips sets up the centre's root first, then calls one function for the tabs, one
 * for each page or pair of pages, and one for the window. Coordinates are absolute on the screen,
 * not relative to the parent clip.
 */
#include "KitRewardsCentre.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kCentre = "moduleconsume";
// kSignPage and kWindow are built from kCentre when the program starts, so kCentre has to stay
// defined above them in this file.
const std::string kSignPage = kCentre + ".bgSign";
const std::string kWindow = kCentre + ".bgwindow";
// Shared by the sixth tab's bgfree and the bggot marks of the calendar's rewards, so a change here
// alters the frame count of both.
constexpr int kCentreLanguageFrames = 11;
// The page area below the tab bar.
constexpr ScreenBox kCentrePageBox = {30, 130, 930, 610};

// A button of `frames` frames with its label, sized for the longest label it shows.
void AddLabelledButton(ScreenMovieSpec& overlay, const std::string& path, const ScreenBox& box, int frames,
                       const std::string& longest)
{
    // The button is the timeline itself and its label is the child ".text", so callers pass only
    // the button's path.
    AddTimeline(overlay, path, box, frames);
    // The label is inset by 6 at the sides and 8 at top and bottom, so a box must be wider than 12
    // and higher than 16. The login page's 120 by 50 button leaves 108 by 34 for its text.
    AddFittedText(overlay, path + ".text", {box.x0 + 6, box.y0 + 8, box.x1 - 6, box.y1 - 8}, longest);
}

void AddCentreTabs(ScreenMovieSpec& overlay)
{
    const std::string group = kCentre + ".bgtabgroup01";
    AddClearClip(overlay, group, {30, 76, 930, 124});
    for (int n = 1; n <= 6; ++n) {
        // Tabs are 146 wide at a step of 150, which leaves gaps of 4. Tab 1 spans 32 to 178 and
        // tab 6 spans 782 to 928, just inside the group's right edge at 930.
        const int x = 32 + (n - 1) * 150;
        const std::string tab = Numbered(group + ".bgtab", n);
        AddClearClip(overlay, tab, {x, 78, x + 146, 122});
        AddTimeline(overlay, tab + ".bg", {x, 78, x + 146, 122}, 4);
        AddFittedText(overlay, tab + ".text", {x + 8, 88, x + 138, 112}, "Daily login reward");
        // Both labels get the same text: drawn in the same place at the same size.
        AddFittedText(overlay, tab + ".text01", {x + 8, 88, x + 138, 112}, "Daily login reward");
        AddClip(overlay, tab + ".bgnewmsgbox", {x + 126, 78, x + 146, 96});
        // Only the last tab has this mark. It spans 882 to 906 there and so ends 2 units short of
        // the new-message box, which starts at 908.
        if (n == 6)
            AddTimeline(overlay, tab + ".bgfree", {x + 100, 78, x + 124, 92}, kCentreLanguageFrames);
        // Covers the same box as the tab, so the button's area is the whole tab and not just its
        // label.
        AddClearClip(overlay, tab + ".btn", {x, 78, x + 146, 122});
    }
    // A clear clip one unit in size: the path exists, but it takes up practically no room on the
    // screen.
    AddClearClip(overlay, kCentre + ".bgtabgroup02", {30, 76, 31, 77});
}

void AddLoginPage(ScreenMovieSpec& overlay)
{
    const std::string page = kCentre + ".bgreward";
    AddClip(overlay, page, kCentrePageBox);
    for (int n = 1; n <= 5; ++n) {
        // Five slots 168 wide at a step of 176: the first spans 44 to 212 and the last 748 to 916,
        // inside the page's 30 to 930. A wider slot needs a new step as well.
        const int x = 44 + (n - 1) * 176, y = 150;
        const std::string s = Numbered(page + ".modeitems", n);
        AddClearClip(overlay, s, {x, y, x + 168, y + 440});
        AddTimeline(overlay, s + ".bgselected", {x, y, x + 168, y + 440}, 3);
        AddClip(overlay, s + ".bgselected01", {x, y, x + 168, y + 8});
        AddClip(overlay, s + ".bgshadow", {x, y + 432, x + 168, y + 440});
        AddTimeline(overlay, s + ".animelight", {x + 10, y + 36, x + 158, y + 204}, 4);
        // The mark is keyed by the timeline's full path, so renaming animelight means changing
        // both lines.
        overlay.blankFirstFrames.insert(s + ".animelight");
        AddSpot(overlay, s + ".displaycallback", {x + 14, y + 40, x + 154, y + 200});
        AddText(overlay, s + ".txtday", {x + 8, y + 6, x + 160, y + 30});
        AddText(overlay, s + ".txtnumber", {x + 8, y + 210, x + 160, y + 240});
        // Shares its box with txtnumber, so the two texts would overlap if both were filled.
        AddClearText(overlay, s + ".txtnumber02", {x + 8, y + 210, x + 160, y + 240});
        // bgget and bgnoselected occupy the same corner, as two alternative marks of one slot.
        AddClip(overlay, s + ".bgget", {x + 4, y + 4, x + 20, y + 20});
        AddClip(overlay, s + ".bgnoselected", {x + 4, y + 4, x + 20, y + 20});
        AddClip(overlay, s + ".bgReceive", {x + 34, y + 260, x + 134, y + 300});
        AddLabelledButton(overlay, s + ".btnget", {x + 24, y + 360, x + 144, y + 410}, 3, "Claimed");
    }
}

// The online page: set up blank, no row ever filled.
void AddOnlinePage(ScreenMovieSpec& overlay)
{
    // Here bgget is the page itself, while inside the rows below the same last name is a small
    // mark. Only the full path tells them apart.
    const std::string page = kCentre + ".bgget";
    AddClip(overlay, page, kCentrePageBox);
    AddText(overlay, page + ".txttitle", {50, 140, 600, 170});
    AddTimeline(overlay, page + ".bgprogress", {50, 180, 900, 196}, 2);
    for (int n = 1; n <= 4; ++n) {
        // Each marker has its text to its right, within a step of 212. The fourth marker starts at
        // 686 and its text ends at 886, still under the progress bar that ends at 900.
        const int x = 50 + (n - 1) * 212;
        AddTimeline(overlay, Numbered(page + ".bglv", n), {x, 200, x + 40, 240}, 2);
        AddClip(overlay, Numbered(page + ".bglv", n) + ".bglight", {x, 200, x + 40, 240});
        AddText(overlay, Numbered(page + ".txtonline", n), {x + 44, 210, x + 200, 234});
    }
    for (int n = 1; n <= 5; ++n) {
        const int x = 50 + (n - 1) * 170;
        const std::string box = Numbered(page + ".bgreward", n);
        AddClip(overlay, box, {x, 250, x + 160, 330});
        AddText(overlay, box + ".txtreward", {x + 4, 306, x + 156, 328});
        AddSpot(overlay, box + ".displaycallback", {x + 40, 254, x + 120, 304});
    }
    AddClearClip(overlay, page + ".bggroup02", {50, 340, 51, 341});
    AddTimeline(overlay, page + ".anim", {50, 340, 900, 600}, 2);
    AddTimeline(overlay, page + ".animgroup", {50, 340, 900, 600}, 2);
    // AddTimeline is given only a box and a frame count, so the two timelines are entered in
    // clears by hand, under the same paths.
    overlay.clears.insert(page + ".anim");
    overlay.clears.insert(page + ".animgroup");
    for (int n = 1; n <= 10; ++n) {
        const std::string row = Numbered(page + ".animgroup.modeitems", n);
        // Rows are 48 high at a step of 52. Row 5 spans 552 to 600 and is the last to fit the list
        // area; row 6 starts at 604, so rows 6 to 10 lie below it until the list is scrolled.
        const int y = 344 + (n - 1) * 52;
        AddClearClip(overlay, row, {60, y, 880, y + 48});
        AddClip(overlay, row + ".bgget", {64, y + 4, 100, y + 44});
        AddLabelledButton(overlay, row + ".btnget", {760, y + 4, 870, y + 44}, 3, "Claimed");
        AddText(overlay, row + ".txtday", {110, y + 8, 400, y + 40});
        AddText(overlay, row + ".txtnumber", {410, y + 8, 700, y + 40});
        AddSpot(overlay, row + ".displaycallback_3D01", {710, y + 4, 750, y + 44});
        // These four marks share one strip, 4 units high, along the row's top edge, which keeps
        // them off the texts and the button.
        AddClip(overlay, row + ".animelight", {60, y, 880, y + 4});
        AddClip(overlay, row + ".bgselected", {60, y, 880, y + 4});
        AddClip(overlay, row + ".bgselected01", {60, y, 880, y + 4});
        AddClip(overlay, row + ".bgnoselected", {60, y, 880, y + 4});
    }
    // Stops at 890, so the scroll area does not cover the scroll bar that begins at 900.
    AddClearClip(overlay, page + ".btnscroll", {50, 340, 890, 600});
    AddClip(overlay, page + ".bgScrollbargroup", {900, 340, 912, 600});
    AddClip(overlay, page + ".bgScrollbargroup.btnBar", {901, 342, 911, 400});
}

void AddGiftPage(ScreenMovieSpec& overlay)
{
    const std::string page = kCentre + ".bgGrowing";
    AddClip(overlay, page, kCentrePageBox);
    AddText(overlay, page + ".txttitle", {50, 140, 600, 170});
    AddClearClip(overlay, page + ".group", {40, 150, 900, 600});
    AddClearClip(overlay, page + ".group.anim", {40, 150, 900, 600});
    for (int n = 1; n <= 4; ++n) {
        const std::string row = Numbered(page + ".group.anim.bgline", n);
        AddClearClip(overlay, row, {40, 150, 900, 254});
        // Unlike the online page's rows, these are all laid out at the first row's place and then
        // moved by an offset: row 3 moves by 220 and shows at 370 to 474. The children below
        // therefore use the first row's coordinates, and adding the row's shift to them too would
        // move them twice.
        overlay.offsets[row] = {0, (n - 1) * 110};
        AddTimeline(overlay, row + ".bg", {40, 150, 900, 254}, 2);
        AddText(overlay, row + ".txtlv", {52, 186, 150, 214});
        AddText(overlay, row + ".txtStatus", {760, 186, 890, 214});
        for (int k = 1; k <= 4; ++k) {
            const int x = 170 + (k - 1) * 146;
            // The numbered names share the stem of the row's plain ".bg", which is its two-frame
            // background. The four reward cells are siblings of that background, not children. The
            // last one spans 608 to 748 and so clears txtStatus at 760.
            const std::string reward = Numbered(row + ".bg", k);
            AddClearClip(overlay, reward, {x, 156, x + 140, 248});
            AddSpot(overlay, reward + ".displaycallback", {x + 40, 158, x + 100, 218});
            AddText(overlay, reward + ".text", {x + 2, 222, x + 138, 246});
        }
    }
    AddClearClip(overlay, page + ".bgGrowingreward", {40, 150, 900, 600});
    AddClearClip(overlay, page + ".bgGrowingreward.btnscroll", {40, 150, 900, 600});
    AddClip(overlay, page + ".bgScrollbargroup01", {904, 150, 916, 600});
    AddClip(overlay, page + ".bgScrollbargroup01.btnBar", {905, 152, 915, 240});
}

void AddTopUpAndFreePages(ScreenMovieSpec& overlay)
{
    AddClip(overlay, kCentre + ".bgsuit", kCentrePageBox);
    AddClip(overlay, kCentre + ".bgreefgem", kCentrePageBox);
    const std::string list = kCentre + ".bgreefgem.getreefgem";
    AddClearClip(overlay, list, {40, 140, 920, 600});
    // The mask reaches 920 and so takes in the scroll bar at 904 to 916, while the group of rows
    // ends at 900.
    AddClearClip(overlay, list + ".mask", {40, 140, 920, 600});
    AddClearClip(overlay, list + ".bggroup", {40, 140, 900, 600});
    for (int n = 1; n <= 10; ++n) {
        const std::string row = Numbered(list + ".bggroup.bgreefgem", n);
        AddClip(overlay, row, {50, 150, 890, 236});
        // The same scheme as the gift rows: one box for each row, moved by 92 a step. Row 4 shows
        // at 426 to 512, and row 5 at 518 to 604 already passes the list's lower edge at 600.
        overlay.offsets[row] = {0, (n - 1) * 92};
        AddTimeline(overlay, row + ".btn_choose", {52, 152, 62, 234}, 2);
        AddTimeline(overlay, row + ".bgnumber", {70, 166, 120, 216}, 10);
        AddText(overlay, row + ".txtnumber", {74, 176, 116, 206});
        AddText(overlay, row + ".txtcontent", {130, 166, 660, 216});
        AddTimeline(overlay, row + ".btnexecution", {680, 164, 870, 220}, 2);
        AddText(overlay, row + ".btnexecution.text", {690, 176, 860, 208});
        AddClip(overlay, row + ".btnexecution.blaze", {682, 214, 868, 218});
    }
    AddClearClip(overlay, list + ".btnscroll", {40, 140, 900, 600});
    AddClip(overlay, list + ".bgScrollbargroup", {904, 150, 916, 600});
    AddClip(overlay, list + ".bgScrollbargroup.btnBar", {905, 152, 915, 240});
    // The sure button of the top-up page.
    AddTimeline(overlay, kCentre + ".bgSure", {700, 540, 900, 600}, 25);
    // The button is nested as bgSure, animSure, btnSure01 and txtSure. The two outer timelines are
    // entered in clears and btnSure01 is not. bgSure hangs from the centre's root beside bgsuit,
    // so it is not a child of the top-up page.
    overlay.clears.insert(kCentre + ".bgSure");
    AddTimeline(overlay, kCentre + ".bgSure.animSure", {700, 540, 900, 600}, 3);
    overlay.clears.insert(kCentre + ".bgSure.animSure");
    AddClip(overlay, kCentre + ".bgSure.animSure.btnSure01", {700, 540, 900, 600});
    AddText(overlay, kCentre + ".bgSure.animSure.btnSure01.txtSure", {712, 556, 888, 584});
    // The key has to match the text's path exactly, since the starting text is stored apart from
    // the text clip.
    overlay.initialTexts[kCentre + ".bgSure.animSure.btnSure01.txtSure"] = "Top up";
    AddClearClip(overlay, kCentre + ".btnSure", {30, 20, 31, 21});
    AddClearClip(overlay, kCentre + ".btnCancel", {30, 20, 31, 21});
}

void AddCalendar(ScreenMovieSpec& overlay)
{
    const std::string& p = kSignPage;
    AddClip(overlay, p, kCentrePageBox);
    AddText(overlay, p + ".txtmonth", {44, 136, 540, 160});
    for (int g = 1; g <= 4; ++g) {
        const std::string group = Numbered(p + ".bgdategroup", g);
        // Four groups of eight cells give 32, enough for the 31 days of the longest month. The
        // last group spans 400 to 474 and ends above the totals that start at 484.
        const int y = 166 + (g - 1) * 78;
        AddClearClip(overlay, group, {40, y, 570, y + 74});
        for (int d = 1; d <= 8; ++d) {
            const int x = 44 + (d - 1) * 66;
            const std::string cell = Numbered(group + ".bgdate", d);
            AddTimeline(overlay, cell, {x, y, x + 62, y + 74}, 3);
            AddClip(overlay, cell + ".bgSigngreen", {x + 4, y + 4, x + 22, y + 22});
            overlay.colours[cell + ".bgSigngreen"] = 0x40C060FF;
            AddClip(overlay, cell + ".bgSignyellow", {x + 40, y + 4, x + 58, y + 22});
            overlay.colours[cell + ".bgSignyellow"] = 0xE0C040FF;
            // The longest label is a month name, so the size is chosen for "September" across 60
            // units and shorter labels keep that size.
            AddFittedText(overlay, cell + ".text", {x + 1, y + 30, x + 61, y + 72}, "September");
        }
    }
    AddText(overlay, p + ".txtcumulative", {44, 484, 200, 506});
    AddText(overlay, p + ".txtnumber", {204, 484, 360, 506});
    AddText(overlay, p + ".txtcumulative01", {44, 510, 200, 532});
    AddText(overlay, p + ".txtnumber01", {204, 510, 360, 532});
    AddText(overlay, p + ".txttip", {44, 560, 390, 584});
    AddText(overlay, p + ".txtreward01", {584, 136, 740, 160});
    AddText(overlay, p + ".txtreward02", {748, 136, 920, 160});
    for (int c = 1; c <= 4; ++c) {
        const int y = 166 + (c - 1) * 66;
        const std::string box = Numbered(p + ".bgreward", c);
        AddClip(overlay, box, {580, y, 776, y + 62});
        AddText(overlay, box + ".text", {584, y + 2, 772, y + 22});
        AddText(overlay, box + ".txtmoney01", {584, y + 26, 676, y + 58});
        AddText(overlay, box + ".txtmoney02", {680, y + 26, 772, y + 58});
        AddTimeline(overlay, box + ".bggot01", {584, y + 26, 604, y + 46}, kCentreLanguageFrames);
        AddTimeline(overlay, box + ".bggot02", {680, y + 26, 700, y + 46}, kCentreLanguageFrames);
    }
    for (int k = 1; k <= 2; ++k) {
        // A fish box is as high as two reward boxes with the gap between them (62 + 4 + 62 = 128),
        // and its step of 132 is twice their 66. Both columns therefore end at 426, above
        // txtreward at 440. Change the two layouts together.
        const int y = 166 + (k - 1) * 132;
        const std::string fish = Numbered(p + ".bgfishreward", k);
        AddClip(overlay, fish, {784, y, 920, y + 128});
        AddSpot(overlay, fish + ".displaycallback", {800, y + 4, 904, y + 96});
        AddText(overlay, fish + ".text", {788, y + 100, 916, y + 124});
        AddTimeline(overlay, fish + ".bggot", {786, y + 2, 806, y + 22}, kCentreLanguageFrames);
        AddClearClip(overlay, fish + ".btn", {784, y, 920, y + 128});
    }
    AddText(overlay, p + ".txtreward", {584, 440, 920, 464});
    // The buttons share their height with txttip, which ends at 390, so the first one cannot start
    // further left than that without covering the tip.
    AddLabelledButton(overlay, p + ".btn01", {400, 540, 530, 596}, 4, "Make up");
    AddLabelledButton(overlay, p + ".btn02", {540, 540, 670, 596}, 4, "Paid make-up");
    AddLabelledButton(overlay, p + ".btn03", {780, 540, 920, 596}, 4, "Take reward");
}

// The sign-in page's window: the confirm question and the fish reward's preview.
void AddSignInWindow(ScreenMovieSpec& overlay)
{
    const std::string& w = kWindow;
    AddClip(overlay, w, {200, 160, 760, 480});
    AddClip(overlay, w + ".bg01", {210, 170, 750, 470});
    AddText(overlay, w + ".bg01.text", {230, 190, 730, 300});
    AddLabelledButton(overlay, w + ".bg01.btn01", {260, 380, 440, 440}, 4, "OK");
    AddLabelledButton(overlay, w + ".bg01.btn02", {520, 380, 700, 440}, 4, "Close");
    // Same box as bg01: the question and the preview are two contents of one window, meant to be
    // shown in turn.
    AddClip(overlay, w + ".bg02", {210, 170, 750, 470});
    AddSpot(overlay, w + ".bg02.displaycallback", {230, 190, 430, 400});
    AddSpot(overlay, w + ".bg02.displaycallback01", {230, 190, 430, 400});
    AddText(overlay, w + ".bg02.txtname", {450, 190, 740, 220});
    AddClearClip(overlay, w + ".bg02.bgstargroup", {450, 230, 740, 256});
    for (int s = 1; s <= 9; ++s) {
        const std::string star = Numbered(w + ".bg02.bgstargroup.bgstar", s);
        const int x = 450 + (s - 1) * 28;
        AddClearClip(overlay, star, {x, 230, x + 26, 256});
        // Each star is two clips 13 wide, left and right, so that half a star can be shown. The
        // ninth star ends at 700, inside the group's 740.
        AddClip(overlay, star + ".bgstar01", {x, 230, x + 13, 256});
        AddClip(overlay, star + ".bgstar02", {x + 13, 230, x + 26, 256});
        overlay.colours[star + ".bgstar01"] = 0xF0C030FF;
        overlay.colours[star + ".bgstar02"] = 0xF0C030FF;
    }
    AddText(overlay, w + ".bg02.txthp", {450, 270, 596, 440});
    AddText(overlay, w + ".bg02.txthp01", {600, 270, 740, 440});
    AddButton(overlay, w + ".bg02.btnWindowClose", {700, 172, 748, 210});
}

// The home screen's online-time pop-up.
void AddOnlinePopUp(ScreenMovieSpec& lobby)
{
    // The paths hang from the home screen's module, not from kCentre, and only the group's
    // children are added here.
    const std::string g = "moduleaquarium.bgrewardgroup";
    AddText(lobby, g + ".txttitle", {310, 190, 650, 220});
    AddClip(lobby, g + ".bgreward01", {320, 230, 460, 370});
    AddSpot(lobby, g + ".bgreward01.displaycallback", {330, 240, 450, 360});
    AddText(lobby, g + ".txtmoney", {470, 280, 650, 310});
    // Reaches 4 units past bgreward01 on each side, so the light shows as a rim round the reward.
    AddTimeline(lobby, g + ".animlight", {316, 226, 464, 374}, 4);
    lobby.blankFirstFrames.insert(g + ".animlight");
    AddLabelledButton(lobby, g + ".btnreward", {400, 390, 560, 446}, 3, "Claimed");
    AddButton(lobby, g + ".btnWindowClose", {612, 184, 656, 224});
}

} // namespace

void AddRewardsCentreClips(ScreenMovieSpec& overlay)
{
    // The root is entered directly with its box and its hidden state. The box must go on enclosing
    // the tabs and kCentrePageBox, which reaches 930 by 610.
    overlay.boxes[kCentre] = {20, 20, 940, 620};
    overlay.hiddenAtStart.insert(kCentre);
    AddClip(overlay, kCentre + ".bgtop", {30, 26, 600, 70});
    AddText(overlay, kCentre + ".bgtop.text", {40, 34, 590, 62});
    AddClearClip(overlay, kCentre + ".btn", {20, 20, 21, 21});
    AddButton(overlay, kCentre + ".btnWindowClose", {880, 26, 930, 70});
    AddClearClip(overlay, kCentre + ".bglvgift", {20, 20, 21, 21});
    AddClearClip(overlay, kCentre + ".bgonlinereward", {20, 20, 21, 21});
    AddClearClip(overlay, kCentre + ".bgNotice", {20, 20, 21, 21});
    AddCentreTabs(overlay);
    AddCalendar(overlay);
    AddLoginPage(overlay);
    AddOnlinePage(overlay);
    AddGiftPage(overlay);
    AddTopUpAndFreePages(overlay);
    // Added after the pages, whose area its box overlaps.
    AddSignInWindow(overlay);
}

void AddOnlineRewardClips(ScreenMovieSpec& lobby)
{
    AddOnlinePopUp(lobby);
}

} // namespace kit
