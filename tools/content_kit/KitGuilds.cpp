/*
 * Lays out the guild screens of the overlay movie and makes the plain pictures used as guild
 * icons. AddGuildClips adds three separate roots in turn: the guild list with its search, the
 * creation screen and the home page with its tabs and pop-ups. Repeated rows are written in the
 * first row's coordinates and moved by an offset on their holder, a pitch for each step. Clips
 * added later lie over earlier ones, so touch areas, Back buttons and pop-ups come after what they
 * must cover. AddGuildPictures shares no state with the layout and only appends files to the
 * caller's list.
 */
#include "KitGuilds.h"
#include "KitMenuBar.h"

#include "authoring/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace kit {

namespace {

// The three roots are siblings, each the prefix of its own screen's paths.
const std::string kGuildList = "bgGuildgroup";
const std::string kGuildCreate = "modeGuild";
const std::string kGuildHome = "bgmyguildgroup";
// Rows are 42 high and start at y 150. The tenth lands at y 564 to 606, past the mask's edge of
// 596, so nine show whole and the last is cut while the list scrolls.
constexpr int kGuildListRows = 10;
constexpr int kGuildListRowPitch = 46;
// Each row holds two members, so there are 16 places. Six rows fit whole above the mask's edge of
// 616; the seventh, at y 574 to 622, crosses it.
constexpr int kGuildMemberRows = 8;
constexpr int kGuildMemberPitch = 54;
// Ten rows of 34 at a pitch of 36 end at y 608, inside the mask's 616. All of them show at once,
// and this page has no scroll bar.
constexpr int kGuildApplications = 10;
constexpr int kGuildApplicationPitch = 36;
// Seven rows fit; the eighth starts at y 600 and would end at 646, past the mask's 616, so this
// page has a scroll bar.
constexpr int kGuildSkills = 8;
constexpr int kGuildSkillPitch = 50;
// Five lines of four cells give 20 logos. The fifth line ends at y 474, inside the mask's 480.
constexpr int kGuildLogoLines = 5;
constexpr int kGuildLogoCells = 4;
constexpr int kGuildLogoPitch = 66;
// The list's and the home page's Back, at the top left above their panels.
const ScreenBox kGuildBack = {30, 24, 110, 62};
// The activity bar's frames: empty to full.
constexpr int kGuildActivityFrames = 11;

// Appends a numbered name to a path: "bgEntrance%02d" with 1 gives "bgEntrance01". The format must
// take exactly one int. Only the formatted name has to fit the 64 characters, where snprintf would
// cut it short; the prefix is joined afterwards and may be of any length.
std::string GuildNumbered(const std::string& prefix, const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return prefix + name;
}

// A button of three frames with its label; the tap goes to the holder over both.
void AddGuildLabelledButton(ScreenMovieSpec& spec, const std::string& path, const std::string& anim,
                       const std::string& label, const ScreenBox& box)
{
    // The holder comes first, as the frames and the label are its children. The label is inset by
    // 8 on each side, so the box must be more than 16 wide and high: {390, 405, 570, 450} gives a
    // label of {398, 413, 562, 442}.
    AddClearClip(spec, path, box);
    AddButton(spec, path + "." + anim, box);
    AddText(spec, path + "." + label, {box.x0 + 8, box.y0 + 8, box.x1 - 8, box.y1 - 8});
}

// Shared by the list and the home page, which pass different parents; a change here alters both
// pop-ups.
void AddGuildApplyPopup(ScreenMovieSpec& spec, const std::string& p)
{
    AddClip(spec, p, {240, 170, 720, 470});
    AddClearClip(spec, p + ".background", {240, 170, 720, 470});
    AddClearClip(spec, p + ".btn", {240, 170, 720, 470});
    // Added after the pop-up's full-size ".btn", so that area does not cover the close button.
    AddButton(spec, p + ".btnWindowClose", {670, 174, 706, 206});
    AddText(spec, p + ".text", {260, 190, 660, 214});
    AddText(spec, p + ".text01", {260, 222, 660, 246});
    AddClearClip(spec, p + ".inputgroup", {260, 262, 700, 330});
    // Covers the whole input field, so a tap beside the text still reaches it.
    AddClearClip(spec, p + ".inputgroup.btninput", {260, 262, 700, 330});
    AddText(spec, p + ".inputgroup.text", {270, 276, 690, 300});
    AddGuildLabelledButton(spec, p + ".btnok", "anim", "txt", {390, 405, 570, 450});
}

// ---- the list ----

void AddGuildListRow(ScreenMovieSpec& spec, const std::string& row, int n)
{
    const ScreenBox r = {60, 150, 900, 192};
    AddClip(spec, row, r);
    // n counts from 1. The parts below stay in the first row's coordinates and move with the row,
    // so row 3 and its texts sit 92 lower.
    spec.offsets[row] = {0, (n - 1) * kGuildListRowPitch};
    // As large as the row, so the whole row can be tapped and not only its name.
    AddClearClip(spec, row + ".btnjoin", r);
    AddText(spec, row + ".txtrank", {70, 160, 120, 184});
    AddSpot(spec, row + ".displaycallback", {130, 153, 166, 189});
    AddText(spec, row + ".txtname", {180, 160, 420, 184});
    AddText(spec, row + ".txtnumber", {430, 160, 540, 184});
    AddText(spec, row + ".txtactive", {560, 160, 660, 184});
    AddClearClip(spec, row + ".bgrankchange", {680, 156, 760, 186});
    AddTimeline(spec, row + ".bgrankchange.bgupdown", {684, 160, 700, 182}, 2);
    AddText(spec, row + ".bgrankchange.txtrank01", {704, 160, 756, 184});
    AddSpot(spec, row + ".callback", {800, 153, 836, 189});
}

void AddGuildSearchPanel(ScreenMovieSpec& spec)
{
    // Starts at y 70, clear of the Back button, which ends at 62.
    const std::string s = kGuildList + ".bgguildsearch";
    AddClearClip(spec, s, {40, 70, 920, 600});
    AddText(spec, s + ".txtsearch", {60, 82, 160, 106});
    AddClip(spec, s + ".btnchatIcon", {170, 76, 480, 108});
    AddText(spec, s + ".txtsearchfamily", {180, 82, 470, 104});
    AddGuildLabelledButton(spec, s + ".btnsearch", "anim", "text", {490, 76, 590, 108});
    AddButton(spec, s + ".btndelete", {600, 76, 640, 108});
    AddClearClip(spec, s + ".bggroup", {60, 116, 900, 144});
    const char* titles[5] = {"txthome", "txtroomID", "txtlv", "txtplayernumber", "txtactivedegree"};
    // Six edges for five titles: each runs from its own edge to 10 short of the next, so
    // "txtroomID" covers 180 to 420. The edges follow the columns of AddGuildListRow and should
    // change together with them.
    const int x[6] = {70, 180, 430, 500, 560, 680};
    for (int i = 0; i < 5; ++i)
        AddText(spec, s + ".bggroup." + titles[i], {x[i], 118, x[i + 1] - 10, 142});
    // This column is only 50 wide, from 500 to 550, so the longest caption it has to hold is
    // stated.
    spec.longestTexts[s + ".bggroup.txtplayernumber"] = "Members";
    AddClearClip(spec, s + ".bg", {60, 150, 900, 596});
    AddClearClip(spec, s + ".bg.mask", {60, 150, 900, 596});
    // Two full sets of rows lie in the same place, 20 rows in all, so only one group should show
    // at a time.
    for (const char* group : {"group", "group01"}) {
        const std::string g = s + ".bg." + group;
        AddClearClip(spec, g, {60, 150, 900, 596});
        AddClearClip(spec, g + ".animgroup", {60, 150, 900, 596});
        for (int n = 1; n <= kGuildListRows; ++n)
            AddGuildListRow(spec, GuildNumbered(g + ".animgroup.", "bgGuildinformation%02d", n), n);
    }
    AddText(spec, s + ".txtprompt", {300, 300, 660, 330});
    // Two bars in one box, named in the same way as the two row groups.
    for (const char* bar : {"bgScrollbargroup", "bgScrollbargroup01"}) {
        AddScrollBar(spec, s + "." + bar, {906, 150, 922, 596}, 50);
    }
    AddClearClip(spec, s + ".btnscroll", {60, 150, 900, 596});
    // The tip hangs directly under the search field and reaches over the column titles, which is
    // why it comes after them.
    AddClip(spec, s + ".bgtip", {170, 108, 480, 138});
    AddText(spec, s + ".bgtip.text", {178, 112, 472, 134});
}

void AddGuildListClips(ScreenMovieSpec& spec)
{
    spec.boxes[kGuildList] = {20, 20, 940, 620};
    AddClearClip(spec, kGuildList + ".btn", {20, 20, 940, 620});
    AddText(spec, kGuildList + ".txttitle", {380, 30, 580, 56});
    AddText(spec, kGuildList + ".txttitle01", {60, 30, 360, 56});
    AddButton(spec, kGuildList + ".btnsearch", {880, 30, 920, 62});
    // Both parts only need to exist: they are clear and one unit large, so they neither show nor
    // catch taps meant for the list.
    AddClearClip(spec, kGuildList + ".bgguildinfo", {0, 0, 1, 1});
    AddClearClip(spec, kGuildList + ".bgguidlist", {0, 0, 1, 1});
    AddGuildSearchPanel(spec);
    // The way back to the screen the list was opened from; last, so no panel covers it.
    AddButton(spec, kGuildList + ".btnback", kGuildBack);
    // Comes after the Back button so that nothing of the list lies over the pop-up.
    AddGuildApplyPopup(spec, kGuildList + ".bginputgroup");
}

// ---- creation ----

void AddGuildCreateClips(ScreenMovieSpec& spec)
{
    spec.boxes[kGuildCreate] = {20, 20, 940, 620};
    const std::string e = kGuildCreate + ".bgGuildEntrance";
    AddClip(spec, e, {120, 90, 840, 560});
    AddClearClip(spec, e + ".btn", {120, 90, 840, 560});
    AddText(spec, e + ".txtguildintroduce", {140, 110, 820, 170});
    for (int side = 1; side <= 2; ++side) {
        // The two entrances cover 160 to 460 and 500 to 800. Their buttons are 200 wide and
        // centred, from x + 50 to x + 250.
        const int x = side == 1 ? 160 : 500;
        const std::string b = GuildNumbered(e + ".", "bgEntrance%02d", side);
        AddClearClip(spec, b, {x, 190, x + 300, 540});
        AddText(spec, b + ".text", {x, 200, x + 300, 380});
        AddGuildLabelledButton(spec, b + ".btnEntrance01", "anim", "txt", {x + 50, 400, x + 250, 450});
    }
    // The form lies within the entrance's area and is added after it, so it covers the entrance
    // when both are shown.
    const std::string f = kGuildCreate + ".bgEstablish";
    AddClip(spec, f, {160, 110, 800, 540});
    AddClearClip(spec, f + ".background", {160, 110, 800, 540});
    AddClearClip(spec, f + ".btn", {160, 110, 800, 540});
    AddClearClip(spec, f + ".btnUpload", {0, 0, 1, 1});
    AddText(spec, f + ".txtBenefits", {180, 130, 740, 260});
    AddButton(spec, f + ".btnWindowClose", {750, 120, 790, 160});
    // The frame of the name field. Its text is inset within it, the character count stands to its
    // right and the tip opens 10 below it.
    AddClip(spec, f + ".btnchatIcon", {200, 300, 600, 340});
    AddText(spec, f + ".txtaddfriend", {210, 308, 590, 332});
    AddText(spec, f + ".txtwordnumber", {610, 308, 780, 332});
    AddButton(spec, f + ".btnEstablishGuild", {380, 470, 580, 520});
    AddText(spec, f + ".btnEstablishGuild.text", {390, 482, 570, 508});
    AddClip(spec, f + ".bgtip", {200, 350, 600, 384});
    AddText(spec, f + ".bgtip.text", {210, 356, 590, 380});
    AddScreenMenuBarClips(spec, kGuildCreate + ".bghallbar", {540, 28, 936, 60});
    // The screen's Back leaves the entrance for the screen it came from.
    AddButton(spec, kGuildCreate + ".btnback", {30, 22, 100, 64});
}

// ---- the home page ----

void AddGuildInfoPage(ScreenMovieSpec& spec, const std::string& i)
{
    // The page holds the upper part, which stays the same across the tabs, and the notice below
    // the tab row.
    AddClearClip(spec, i, {20, 70, 940, 620});
    AddText(spec, i + ".txtname", {40, 84, 130, 108});
    AddText(spec, i + ".txtname01", {140, 84, 340, 108});
    AddText(spec, i + ".txtname02", {350, 84, 420, 108});
    AddText(spec, i + ".txtlv", {40, 116, 130, 140});
    AddText(spec, i + ".text01", {140, 116, 200, 140});
    AddClearClip(spec, i + ".bglv01", {210, 114, 250, 142});
    AddText(spec, i + ".bglv01.text01", {214, 116, 246, 140});
    AddFittedText(spec, i + ".txtexp", {40, 148, 130, 172}, "Activity");
    // The bar and its two texts share a line: the texts are children of the bar and lie on it, one
    // in each half.
    AddTimeline(spec, i + ".bglv02", {140, 150, 400, 170}, kGuildActivityFrames);
    AddText(spec, i + ".bglv02.text", {150, 148, 260, 172});
    AddText(spec, i + ".bglv02.text01", {290, 148, 396, 172});
    AddFittedText(spec, i + ".txtmember", {40, 180, 130, 204}, "Members");
    AddText(spec, i + ".txtmember01", {140, 180, 260, 204});
    AddButton(spec, i + ".btnhelp01", {410, 114, 440, 142});
    AddButton(spec, i + ".btnhelp02", {410, 148, 440, 176});
    AddFittedText(spec, i + ".txtdonation01", {460, 116, 540, 140}, "Reefgems");
    // The field and its touch area shrink to one clear unit, but the text below keeps a box of its
    // own, as boxes do not depend on the parent's. The figure is thus shown without an input
    // field.
    AddClearClip(spec, i + ".bginput01", {0, 0, 1, 1});
    AddClearClip(spec, i + ".bginput01.btn", {0, 0, 1, 1});
    AddText(spec, i + ".bginput01.text", {550, 116, 580, 140});
    AddFittedText(spec, i + ".txtdonation02", {460, 148, 540, 172}, "reefgems");
    AddClearClip(spec, i + ".bginput02", {0, 0, 1, 1});
    AddClearClip(spec, i + ".bginput02.btn", {0, 0, 1, 1});
    AddText(spec, i + ".bginput02.text", {550, 148, 580, 172});
    AddSpot(spec, i + ".displaycallback", {620, 84, 700, 164});
    AddClearClip(spec, i + ".biaotilan", {720, 84, 800, 164});
    AddSpot(spec, i + ".biaotilan.callback", {720, 84, 800, 164});
    AddText(spec, i + ".txtnoticetitle", {40, 250, 300, 274});
    AddText(spec, i + ".txtnoticecontent", {40, 280, 480, 380});
    // Has the same box as the notice text, so the whole notice can be touched. The scroll bar
    // beside it has the same height.
    AddClearClip(spec, i + ".btn", {40, 280, 480, 380});
    AddScrollBar(spec, i + ".bgScrollbargroup", {490, 280, 506, 380}, 50, false, "btnbar");
    AddGuildLabelledButton(spec, i + ".btn01", "anim", "txt", {40, 560, 220, 604});
    AddGuildLabelledButton(spec, i + ".btn03", "anim", "txt", {260, 560, 460, 604});
    for (int t = 1; t <= 3; ++t) {
        // Tabs are 120 wide at a pitch of 130: 540 to 660, 670 to 790 and 800 to 920. They end at
        // y 240, just above the tab pages, which start at 246.
        const ScreenBox tab = {540 + 130 * (t - 1), 210, 660 + 130 * (t - 1), 240};
        const std::string button = GuildNumbered(i + ".", "btnshenqing%02d", t);
        AddButton(spec, button, tab);
        AddFittedText(spec, button + ".text", {tab.x0 + 6, tab.y0 + 4, tab.x1 - 6, tab.y1 - 4}, "Applications");
        // A clear area over the tab in the same box. It is added after the button and its label,
        // so it lies on top of both.
        AddClearClip(spec, GuildNumbered(i + ".", "btnenter%02d", t), tab);
    }
    AddButton(spec, i + ".btnchangeheraldry", {820, 84, 920, 116});
    AddClearClip(spec, i + ".btnchangeheraldry.bgchange", {820, 84, 920, 116});
    AddText(spec, i + ".btnchangeheraldry.bgchange.text", {826, 88, 914, 112});
}

void AddGuildTipPanel(ScreenMovieSpec& spec, const std::string& t)
{
    AddClip(spec, t, {300, 200, 660, 440});
    AddClearClip(spec, t + ".background", {300, 200, 660, 440});
    AddClearClip(spec, t + ".btn", {300, 200, 660, 440});
    AddText(spec, t + ".txttitle", {320, 212, 640, 236});
    AddText(spec, t + ".txtinfo", {320, 244, 640, 350});
    AddButton(spec, t + ".btnok", {420, 356, 540, 396});
    AddText(spec, t + ".btnok.textbtn", {428, 362, 532, 390});
}

void AddGuildLogoPanel(ScreenMovieSpec& spec, const std::string& h)
{
    AddClip(spec, h, {200, 100, 760, 540});
    AddClearClip(spec, h + ".background", {200, 100, 760, 540});
    AddClearClip(spec, h + ".btn", {200, 100, 760, 540});
    AddText(spec, h + ".txttitle", {220, 110, 740, 136});
    AddClearClip(spec, h + ".mask", {220, 146, 740, 480});
    AddClearClip(spec, h + ".bgheraldrygroup", {220, 146, 740, 480});
    for (int l = 1; l <= kGuildLogoLines; ++l) {
        const std::string line = GuildNumbered(h + ".bgheraldrygroup.", "bgheraldryline%02d", l);
        AddClearClip(spec, line, {220, 150, 740, 210});
        // Lines are 60 high, so a pitch of 66 leaves 6 between them. The cells move with their
        // line and need no offset of their own.
        spec.offsets[line] = {0, (l - 1) * kGuildLogoPitch};
        for (int c = 1; c <= kGuildLogoCells; ++c) {
            const std::string cell = GuildNumbered(line + ".", "bgheraldry%02d", c);
            // Cells are 100 wide and start at 230, 355, 480 and 605; the last ends at 705, inside
            // the mask's 740.
            const ScreenBox box = {230 + (c - 1) * 125, 152, 330 + (c - 1) * 125, 208};
            AddTimeline(spec, cell, box, 2);
            AddClearClip(spec, cell + ".btn", box);
            AddSpot(spec, cell + ".displaycallback", {box.x0 + 22, box.y0 + 2, box.x0 + 74, box.y1 - 2});
        }
    }
    // Covers all the lines and is added after the cells, so it lies above their own touch areas.
    AddClearClip(spec, h + ".btnscroll", {220, 146, 740, 480});
    AddScrollBar(spec, h + ".bgScrollbargroup", {744, 146, 756, 480}, 50);
    AddButton(spec, h + ".btnok01", {250, 490, 400, 530});
    AddText(spec, h + ".btnok01.textbtn", {258, 496, 392, 524});
    AddButton(spec, h + ".btnok02", {560, 490, 710, 530});
    AddText(spec, h + ".btnok02.textbtn", {568, 496, 702, 524});
}

// Builds one member's half of a row. x is its left edge and the heights are those of the first
// row, as the offset on the row's holder moves both halves.
void AddGuildMemberItem(ScreenMovieSpec& spec, const std::string& it, int x)
{
    const ScreenBox b = {x, 250, x + 440, 298};
    AddClip(spec, it, b);
    AddClearClip(spec, it + ".btn", b);
    AddSpot(spec, it + ".displaycallback", {x + 4, 252, x + 48, 296});
    AddClearClip(spec, it + ".bggender", {x + 54, 256, x + 66, 268});
    // Both signs share one box, so one of them has to be hidden for each member.
    AddClip(spec, it + ".bggender.bgman", {x + 54, 256, x + 66, 268});
    AddClip(spec, it + ".bggender.bgwomen", {x + 54, 256, x + 66, 268});
    AddText(spec, it + ".txtname", {x + 72, 252, x + 240, 274});
    AddText(spec, it + ".txt", {x + 72, 274, x + 240, 296});
    AddText(spec, it + ".txtposition", {x + 244, 252, x + 340, 274});
    // The three rank badges are drawn in the same place, so no more than one should show, and none
    // for an ordinary member.
    for (const char* badge : {"bgboss", "bgvice", "bgofficial"})
        AddClip(spec, it + "." + badge, {x + 346, 256, x + 362, 272});
    AddTimeline(spec, it + ".bgonline", {x + 368, 256, x + 380, 268}, 2);
    // The manage button stays out of sight: the player card holds the guild's operations.
    AddClearClip(spec, it + ".btn01", {0, 0, 1, 1});
    AddClearClip(spec, it + ".btn01.anim", {0, 0, 1, 1});
    AddClearText(spec, it + ".btn01.txt", {0, 0, 1, 1});
}

void AddGuildMembers(ScreenMovieSpec& spec, const std::string& m)
{
    AddClearClip(spec, m, {20, 246, 940, 620});
    AddClearClip(spec, m + ".mask", {20, 246, 920, 616});
    AddClearClip(spec, m + ".anim", {20, 246, 920, 616});
    for (int r = 1; r <= kGuildMemberRows; ++r) {
        const std::string row = GuildNumbered(m + ".anim.", "bggroup%02d", r);
        AddClearClip(spec, row, {30, 250, 910, 298});
        spec.offsets[row] = {0, (r - 1) * kGuildMemberPitch};
        AddGuildMemberItem(spec, row + ".bgmemberinfo01", 30);
        // The first half ends at 30 + 440 = 470, so this one starts 4 further right.
        AddGuildMemberItem(spec, row + ".bgmemberinfo02", 474);
    }
    AddClearClip(spec, m + ".btn", {20, 246, 920, 616});
    AddScrollBar(spec, m + ".bgScrollbargroup", {922, 250, 936, 616}, 50);
}

void AddGuildApplications(ScreenMovieSpec& spec, const std::string& a)
{
    AddClearClip(spec, a, {20, 246, 940, 620});
    AddClearClip(spec, a + ".mask", {20, 246, 920, 616});
    AddClearClip(spec, a + ".bgapplicationgroup", {20, 246, 920, 616});
    for (int n = 1; n <= kGuildApplications; ++n) {
        const std::string it = GuildNumbered(a + ".bgapplicationgroup.", "bgapplication%02d", n);
        const ScreenBox b = {30, 250, 936, 284};
        AddClip(spec, it, b);
        spec.offsets[it] = {0, (n - 1) * kGuildApplicationPitch};
        // Ends at x 640, short of the two answer buttons at 764 and 842, so a tap on either of
        // those does not fall on the row.
        AddClearClip(spec, it + ".btn", {30, 250, 640, 284});
        AddSpot(spec, it + ".displaycallback", {34, 252, 64, 282});
        AddClearClip(spec, it + ".bggender", {70, 256, 82, 268});
        AddClip(spec, it + ".bggender.bgman", {70, 256, 82, 268});
        AddClip(spec, it + ".bggender.bgwomen", {70, 256, 82, 268});
        AddText(spec, it + ".txtname", {88, 254, 260, 280});
        AddText(spec, it + ".txtlv", {270, 254, 380, 280});
        AddText(spec, it + ".txtstate", {390, 254, 760, 280});
        // At 74 by 28 these are the smallest labelled buttons here; the inset of 8 leaves a label
        // 58 wide and 12 high.
        AddGuildLabelledButton(spec, it + ".btn01", "anim", "txt", {764, 253, 838, 281});
        AddGuildLabelledButton(spec, it + ".btn02", "anim", "txt", {842, 253, 916, 281});
    }
    AddClearClip(spec, a + ".btn", {20, 246, 936, 616});
}

void AddGuildSkills(ScreenMovieSpec& spec, const std::string& k)
{
    AddClearClip(spec, k, {20, 246, 940, 620});
    AddClearClip(spec, k + ".mask", {20, 246, 920, 616});
    AddClearClip(spec, k + ".bgskillsgroup", {20, 246, 920, 616});
    for (int n = 1; n <= kGuildSkills; ++n) {
        const std::string it = GuildNumbered(k + ".bgskillsgroup.", "bgskills%02d", n);
        const ScreenBox b = {30, 250, 910, 296};
        AddClip(spec, it, b);
        spec.offsets[it] = {0, (n - 1) * kGuildSkillPitch};
        AddSpot(spec, it + ".displaycallback", {34, 252, 76, 294});
        AddClip(spec, it + ".bglock", {80, 256, 94, 270});
        // The on and off signs share a box and exclude each other, while the lock has its own
        // place beside them.
        AddClip(spec, it + ".bgon", {100, 256, 114, 270});
        AddClip(spec, it + ".bgoff", {100, 256, 114, 270});
        AddText(spec, it + ".txtskillsname", {120, 252, 400, 272});
        AddText(spec, it + ".txtskillsinfo", {120, 272, 700, 294});
        AddText(spec, it + ".txtunlock", {720, 260, 900, 284});
    }
    AddClearClip(spec, k + ".btn", {20, 246, 920, 616});
    AddScrollBar(spec, k + ".bgScrollbargroup", {922, 250, 936, 616}, 50);
}

// Adds the information page first, then the three tab pages, which share one box and lie over its
// notice, so a tab page has to be hidden before the notice can be seen. None of them is hidden
// here.
void AddGuildHomeClips(ScreenMovieSpec& spec)
{
    spec.boxes[kGuildHome] = {20, 20, 940, 620};
    AddClearClip(spec, kGuildHome + ".btn", {20, 20, 940, 620});
    AddButton(spec, kGuildHome + ".btnlist", {820, 30, 920, 62});
    // Despite its name this is the information page; the member rows are under "bgmenbersinfo".
    const std::string i = kGuildHome + ".bgmembersgroup";
    AddGuildInfoPage(spec, i);
    AddGuildMembers(spec, kGuildHome + ".bgmenbersinfo");
    AddGuildApplications(spec, kGuildHome + ".bgapplication");
    AddGuildSkills(spec, kGuildHome + ".bgskills");
    // The tip, the logo panel and the apply pop-up are children of the information page, so their
    // paths start with i and they depend on that page being shown.
    AddGuildTipPanel(spec, i + ".bgtipgroup");
    AddGuildLogoPanel(spec, i + ".bgchangeheraldry");
    // Back: to the information tab from another tab, else to the screen the page came from.
    AddButton(spec, kGuildHome + ".btnback", kGuildBack);
    AddGuildApplyPopup(spec, i + ".bginputgroup");
}

} // namespace

// The one entry point for the layout. The three screens share only the spec and are told apart by
// their roots.
void AddGuildClips(ScreenMovieSpec& overlay)
{
    AddGuildListClips(overlay);
    AddGuildCreateClips(overlay);
    AddGuildHomeClips(overlay);
}

// Appends eight pictures of 48 by 48 in one plain colour each. The list is not cleared first, so a
// second call would add the same paths again.
void AddGuildPictures(DataFiles& out)
{
    const std::pair<const char*, uint32_t> honours[] = {
        {"Diamondfamily", 0xB0F0FFFF}, {"Platinumfamily", 0xE0E0F0FF}, {"Goldfamily", 0xF0C040FF},
        {"Silverfamily", 0xC0C0C8FF},  {"Thecopperfamily", 0xC07840FF}, {"Coralfamily", 0xF07060FF}};
    // The name becomes the file name as it stands, with its capital letter: "Goldfamily" gives
    // "ui/icons/guild/Goldfamily.png".
    for (const auto& [name, colour] : honours)
        out.push_back({std::string("ui/icons/guild/") + name + ".png", authoring::PngSolid(48, 48, colour)});
    // The skill icons go into the item folder and not beside the honours in the guild folder.
    out.push_back({"ui/icons/item/guildskill01.png", authoring::PngSolid(48, 48, 0x40A0F0FF)});
    out.push_back({"ui/icons/item/guildskill02.png", authoring::PngSolid(48, 48, 0xF0B030FF)});
}

} // namespace kit
