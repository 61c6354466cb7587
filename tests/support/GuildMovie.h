/*
 * Builds the bytes of a synthetic guild movie by giving dotted clip paths a rectangle and, where
 * needed, a frame count. GuildOverlayMovie owns the ClipTreeMovie and passes it by reference
 * through the three screen builders, which add their clips to the same tree, then returns its
 * bytes. Numbered clips get their paths from GuildNumbered. Children of a repeated row keep the
 * first row's coordinates whatever the row's number, and just the row itself is given an offset.
 */
#pragma once
// An overlay movie with the three guild screens: the list ("bgGuildgroup": its search panel with
// ten rows in each list and the application popup), creation ("modeGuild": entrance and form)
// and the home page ("bgmyguildgroup": information page, members, applications, skills, tabs
// and the logo panel), plus the message box. Rows are copies of one box moved down a pitch.
#include "support/ClipTreeMovie.h"

#include <cstdio>
#include <string>

namespace testkit {

// The format must take exactly one int. Prefix "a.", format "bggroup%02d" and n = 3 give
// "a.bggroup03", while n = 10 gives "a.bggroup10". The formatted part is cut at 63 characters; the
// prefix is joined afterwards and has no limit.
inline std::string GuildNumbered(const std::string& prefix, const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return prefix + name;
}

// Adds the application popup below the path p. The list and home screens both call it, so the two
// popups have the same coordinates and differ in their paths alone.
inline void GuildApplyPopup(ClipTreeMovie& m, const std::string& p)
{
    m.Box(p, 200, 150, 760, 490).Box(p + ".btnWindowClose", 700, 160, 740, 200, 2);
    m.Text(p + ".text", 220, 170).Text(p + ".text01", 220, 200);
    // The button and its ".anim" child cover the same rectangle, but the two frames are on the
    // child. Code that changes the button's look has to address that child, and the same pattern
    // returns on other buttons below.
    m.Box(p + ".btnok", 380, 420, 580, 470).Text(p + ".btnok.txt", 390, 430).Box(p + ".btnok.anim", 380, 420, 580, 470, 2);
    m.Box(p + ".inputgroup.btninput", 220, 250, 740, 300).Text(p + ".inputgroup.text", 230, 260);
}

// Lays out the list screen from two prefixes, d for the screen and s for its search panel. The
// popup hangs from the screen and not from the panel, so hiding the panel's clip leaves it alone.
inline void GuildListClips(ClipTreeMovie& m)
{
    const std::string d = "bgGuildgroup";
    m.Box(d, 0, 0, 960, 640).Text(d + ".txttitle01", 300, 20).Box(d + ".btnsearch", 900, 10, 940, 50, 3);
    GuildApplyPopup(m, d + ".bginputgroup");
    const std::string s = d + ".bgguildsearch";
    m.Box(s, 20, 60, 940, 620).Text(s + ".txtsearch", 30, 70).Box(s + ".btnchatIcon", 200, 70, 500, 100);
    m.Text(s + ".txtsearchfamily", 210, 75).Box(s + ".btnsearch", 520, 70, 600, 100, 3).Text(s + ".btnsearch.text", 525, 75);
    m.Box(s + ".bgtip", 200, 100, 500, 130).Text(s + ".bgtip.text", 210, 105);
    m.Box(s + ".btndelete", 610, 70, 650, 100, 3).Text(s + ".txtprompt", 300, 300);
    m.Box(s + ".bggroup", 40, 110, 900, 140);
    // The five column heads share one position, so a test can tell them apart by name but not by
    // place.
    for (const char* t : {"txthome", "txtroomID", "txtlv", "txtplayernumber", "txtactivedegree"})
        m.Text(s + ".bggroup." + t, 50, 115);
    // The mask and the scroll area are the same rectangle, 450 high, which holds ten rows at a
    // pitch of 45.
    m.Box(s + ".bg.mask", 40, 150, 900, 600).Box(s + ".btnscroll", 40, 150, 900, 600);
    m.Box(s + ".bgScrollbargroup.btnBar", 910, 150, 930, 200).Box(s + ".bgScrollbargroup01.btnBar", 910, 150, 930, 200);
    // Both lists get the same ten rows at the same places, twenty in all; the group's name in the
    // path is what separates them.
    for (const char* group : {"group", "group01"})
        for (int n = 1; n <= 10; ++n) {
            const std::string row = GuildNumbered(s + ".bg." + group + ".animgroup.", "bgGuildinformation%02d", n);
            // The offset is 0 for row 1 and 9 * 45 = 405 for row 10, which then spans 555 to 595
            // and still fits above the mask's lower edge at 600.
            m.Box(row, 40, 150, 900, 190).Place(row, 0, (n - 1) * 45);
            m.Text(row + ".txtrank", 50, 155).Text(row + ".txtname", 200, 155).Text(row + ".txtnumber", 500, 155);
            m.Text(row + ".txtactive", 700, 155).Box(row + ".bgrankchange", 100, 155, 140, 185);
            m.Text(row + ".bgrankchange.txtrank01", 100, 155).Box(row + ".bgrankchange.bgupdown", 100, 155, 110, 165, 2);
            // The join button covers the whole row, so it also lies over the row's texts and
            // picture areas.
            m.Box(row + ".btnjoin", 40, 150, 900, 190, 2).Box(row + ".displaycallback", 150, 152, 186, 188);
            m.Box(row + ".callback", 800, 152, 836, 188);
        }
}

// Lays out the creation screen: the entrance panel e with two choices side by side, and the form
// f. The two panels overlap, so which one a test sees depends on visibility and not on position.
inline void GuildCreatClips(ClipTreeMovie& m)
{
    const std::string d = "modeGuild";
    m.Box(d, 0, 0, 960, 640);
    const std::string e = d + ".bgGuildEntrance";
    m.Box(e, 100, 100, 860, 540).Text(e + ".txtguildintroduce", 120, 110);
    for (const char* side : {"bgEntrance01", "bgEntrance02"}) {
        // The name is wrapped in a std::string because comparing two char pointers would compare
        // addresses. The buttons span 150 to 350 and 500 to 700, both inside the entrance panel.
        const int x = std::string(side) == "bgEntrance01" ? 150 : 500;
        // The button is called "btnEntrance01" on both sides; the side's own name keeps the two
        // paths distinct.
        m.Text(e + "." + side + ".text", x, 200).Box(e + "." + side + ".btnEntrance01", x, 400, x + 200, 450);
        m.Box(e + "." + side + ".btnEntrance01.anim", x, 400, x + 200, 450, 2).Text(e + "." + side + ".btnEntrance01.txt", x, 410);
    }
    const std::string f = d + ".bgEstablish";
    m.Box(f, 150, 120, 810, 520).Text(f + ".txtBenefits", 170, 130).Box(f + ".btnWindowClose", 760, 130, 800, 170, 2);
    m.Box(f + ".btnchatIcon", 200, 300, 600, 340).Text(f + ".txtaddfriend", 210, 305).Text(f + ".txtwordnumber", 620, 305);
    m.Box(f + ".btnEstablishGuild", 380, 440, 580, 490, 3).Text(f + ".btnEstablishGuild.text", 390, 450);
    m.Box(f + ".bgtip", 200, 350, 600, 380).Text(f + ".bgtip.text", 210, 355);
}

// Lays out the home page, whose information, member, application and skill parts hang from d as
// siblings. activityFrames sets the frame count of one clip, the "bglv02" bar, so a test can try a
// bar with another number of frames.
inline void GuildHomeClips(ClipTreeMovie& m, int activityFrames = 11)
{
    const std::string d = "bgmyguildgroup";
    m.Box(d, 0, 0, 960, 640).Box(d + ".btnlist", 860, 10, 940, 50, 2);
    const std::string i = d + ".bgmembersgroup";
    m.Box(i, 0, 60, 960, 640).Text(i + ".txtname", 40, 70).Text(i + ".txtname01", 120, 70).Text(i + ".txtname02", 330, 70);
    m.Text(i + ".txtlv", 40, 100).Text(i + ".text01", 120, 100).Box(i + ".bglv01", 200, 100, 240, 130).Text(i + ".bglv01.text01", 200, 100);
    m.Text(i + ".txtexp", 40, 130).Box(i + ".bglv02", 120, 130, 400, 150, activityFrames);
    m.Text(i + ".bglv02.text", 130, 130).Text(i + ".bglv02.text01", 300, 130);
    m.Text(i + ".txtmember", 40, 160).Text(i + ".txtmember01", 120, 160);
    m.Box(i + ".displaycallback", 600, 80, 700, 180).Box(i + ".biaotilan.callback", 720, 80, 820, 180);
    m.Text(i + ".txtnoticetitle", 40, 200).MeasuredText(i + ".txtnoticecontent", 40, 230);
    // The button starts where the notice text does and is 100 high, with the scroll bar beside it
    // at the same height.
    m.Box(i + ".btn", 40, 230, 500, 330).Box(i + ".bgScrollbargroup", 510, 230, 530, 330);
    m.Box(i + ".bgScrollbargroup.bgScrollbar", 510, 230, 530, 250).Box(i + ".bgScrollbargroup.btnbar", 510, 230, 530, 250);
    m.Box(i + ".btn01", 40, 560, 200, 600).Box(i + ".btn01.anim", 40, 560, 200, 600, 3).Text(i + ".btn01.txt", 50, 570);
    m.Box(i + ".btn03", 600, 560, 800, 600).Box(i + ".btn03.anim", 600, 560, 800, 600, 3).Text(i + ".btn03.txt", 610, 570);
    m.Box(i + ".btnhelp01", 420, 100, 450, 130, 2).Box(i + ".btnhelp02", 420, 130, 450, 160, 2);
    m.Box(i + ".bgtipgroup", 300, 200, 660, 440).Text(i + ".bgtipgroup.txttitle", 310, 210).Text(i + ".bgtipgroup.txtinfo", 310, 240);
    m.Box(i + ".bgtipgroup.btnok", 420, 390, 540, 430, 2).Text(i + ".bgtipgroup.btnok.textbtn", 430, 400);
    // Three tabs 110 wide at a pitch of 120: 560 to 670, 680 to 790 and 800 to 910. Each number
    // has two clips on the same rectangle, and the second kind has three frames and a text.
    for (int t = 1; t <= 3; ++t) {
        m.Box(GuildNumbered(i + ".", "btnenter%02d", t), 560 + 120 * (t - 1), 190, 670 + 120 * (t - 1), 220);
        m.Box(GuildNumbered(i + ".", "btnshenqing%02d", t), 560 + 120 * (t - 1), 190, 670 + 120 * (t - 1), 220, 3);
        m.Text(GuildNumbered(i + ".", "btnshenqing%02d", t) + ".text", 560 + 120 * (t - 1), 190);
    }
    m.Box(i + ".btnchangeheraldry", 600, 190, 700, 220, 3).Text(i + ".btnchangeheraldry.bgchange.text", 600, 190);
    const std::string h = i + ".bgchangeheraldry";
    m.Box(h, 200, 100, 760, 540).Text(h + ".txttitle", 220, 110).Box(h + ".mask", 220, 150, 740, 480);
    m.Box(h + ".btnscroll", 220, 150, 740, 480).Box(h + ".bgScrollbargroup.btnBar", 745, 150, 755, 200);
    m.Box(h + ".btnok01", 250, 490, 400, 530, 3).Text(h + ".btnok01.textbtn", 260, 495);
    m.Box(h + ".btnok02", 550, 490, 700, 530, 3).Text(h + ".btnok02.textbtn", 560, 495);
    // Five lines at a pitch of 70. The last is moved by 280 and spans 430 to 490, ten units past
    // the mask's lower edge at 480.
    for (int l = 1; l <= 5; ++l) {
        const std::string line = GuildNumbered(h + ".bgheraldrygroup.", "bgheraldryline%02d", l);
        m.Box(line, 220, 150, 740, 210).Place(line, 0, (l - 1) * 70);
        for (int c = 1; c <= 4; ++c) {
            const std::string cell = GuildNumbered(line + ".", "bgheraldry%02d", c);
            // Cells are 100 wide at a pitch of 125, so the first starts at 230 and the fourth ends
            // at 705, inside the line's right edge at 740. Five lines of four make twenty cells.
            const int x = 230 + (c - 1) * 125;
            // The picture area is a square of 56 at the cell's left, while the button takes the
            // full cell.
            m.Box(cell, x, 152, x + 100, 208, 2).Box(cell + ".btn", x, 152, x + 100, 208).Box(cell + ".displaycallback", x, 152, x + 56, 208);
        }
    }
    GuildApplyPopup(m, i + ".bginputgroup");
    const std::string mb = d + ".bgmenbersinfo";
    m.Box(mb, 0, 240, 960, 640).Box(mb + ".mask", 20, 240, 940, 620).Box(mb + ".btn", 20, 240, 940, 620);
    m.Box(mb + ".bgScrollbargroup.btnBar", 945, 240, 955, 290);
    // Eight rows of two members make sixteen places. At a pitch of 55 the seventh row ends exactly
    // at the mask's edge, 620, and the eighth starts at 625, so it is out of view until the list
    // is scrolled.
    for (int r = 1; r <= 8; ++r) {
        const std::string row = GuildNumbered(mb + ".anim.", "bggroup%02d", r);
        m.Box(row, 20, 240, 940, 290).Place(row, 0, (r - 1) * 55);
        // The two columns span 20 to 470 and 480 to 930. Everything inside an item is measured
        // from x, so both columns have the same layout.
        for (const char* item : {"bgmemberinfo01", "bgmemberinfo02"}) {
            const int x = std::string(item) == "bgmemberinfo01" ? 20 : 480;
            const std::string it = row + "." + item;
            m.Box(it, x, 240, x + 450, 290).Box(it + ".btn", x, 240, x + 450, 290).Box(it + ".displaycallback", x, 242, x + 46, 288);
            m.Box(it + ".bggender.bgman", x + 50, 245, x + 60, 255).Box(it + ".bggender.bgwomen", x + 50, 245, x + 60, 255);
            m.Text(it + ".txtname", x + 70, 242).Text(it + ".txt", x + 70, 265).Text(it + ".txtposition", x + 250, 242);
            // The three rank marks share one spot, so they are meant to be shown one at a time;
            // the online mark sits beside them and uses frames instead.
            m.Box(it + ".bgboss", x + 400, 245, x + 410, 255).Box(it + ".bgvice", x + 400, 245, x + 410, 255);
            m.Box(it + ".bgofficial", x + 400, 245, x + 410, 255).Box(it + ".bgonline", x + 420, 245, x + 430, 255, 2);
            m.Box(it + ".btn01", x + 350, 260, x + 440, 285).Box(it + ".btn01.anim", x + 350, 260, x + 440, 285, 2).Text(it + ".btn01.txt", x + 355, 262);
        }
    }
    const std::string a = d + ".bgapplication";
    m.Box(a, 0, 240, 960, 640).Box(a + ".mask", 20, 240, 940, 620).Box(a + ".btn", 20, 240, 940, 620);
    // Ten rows at a pitch of 45: the ninth spans 600 to 640 and is cut by the mask at 620, and the
    // tenth starts below it at 645.
    for (int n = 1; n <= 10; ++n) {
        const std::string it = GuildNumbered(a + ".bgapplicationgroup.", "bgapplication%02d", n);
        m.Box(it, 20, 240, 940, 280).Place(it, 0, (n - 1) * 45);
        // The row's button stops at 600, which leaves the two action buttons at 700 and 820 free
        // of it.
        m.Box(it + ".btn", 20, 240, 600, 280).Box(it + ".displaycallback", 22, 242, 58, 278);
        m.Box(it + ".bggender.bgman", 60, 245, 70, 255).Box(it + ".bggender.bgwomen", 60, 245, 70, 255);
        m.Text(it + ".txtname", 80, 242).Text(it + ".txtlv", 300, 242).Text(it + ".txtstate", 80, 260);
        m.Box(it + ".btn01", 700, 245, 800, 275).Box(it + ".btn01.anim", 700, 245, 800, 275, 2).Text(it + ".btn01.txt", 705, 250);
        m.Box(it + ".btn02", 820, 245, 920, 275).Box(it + ".btn02.anim", 820, 245, 920, 275, 2).Text(it + ".btn02.txt", 825, 250);
    }
    const std::string k = d + ".bgskills";
    m.Box(k, 0, 240, 960, 640).Box(k + ".mask", 20, 240, 940, 620).Box(k + ".btn", 20, 240, 940, 620);
    m.Box(k + ".btnBar", 945, 240, 955, 290);
    // Eight rows at a pitch of 50; the last spans 590 to 635 and crosses the mask's edge at 620.
    for (int n = 1; n <= 8; ++n) {
        const std::string it = GuildNumbered(k + ".bgskillsgroup.", "bgskills%02d", n);
        m.Box(it, 20, 240, 940, 285).Place(it, 0, (n - 1) * 50);
        m.Box(it + ".displaycallback", 22, 242, 62, 282).Box(it + ".bglock", 70, 245, 80, 255);
        // The on and off marks cover the same spot, so visibility alone tells a skill's state.
        m.Box(it + ".bgon", 90, 245, 100, 255).Box(it + ".bgoff", 90, 245, 100, 255);
        m.Text(it + ".txtskillsname", 120, 242).Text(it + ".txtskillsinfo", 120, 262).Text(it + ".txtunlock", 600, 250);
    }
}

// Returns the finished movie as bytes. The message box is added at the top level beside the three
// screens, and activityFrames goes through to the home page unchanged.
inline std::string GuildOverlayMovie(int activityFrames = 11)
{
    ClipTreeMovie m("CGM");
    m.Box("DlgMsgBox", 200, 150, 760, 490);
    GuildListClips(m);
    GuildCreatClips(m);
    GuildHomeClips(m, activityFrames);
    return m.Bytes();
}

} // namespace testkit
