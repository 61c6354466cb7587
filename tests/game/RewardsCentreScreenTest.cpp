// The rewards centre through a movie of its clips: its tabs and counters, the daily login slots
// and their claim, the sign-in calendar with its targets, prices and questions, the level gift
// list, and the home screen's online-time pop-up through its countdown and claim.
#include "Game/menu/COnlineRewardSingle.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/DlgSignIn.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/AchievementRecord.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/CurrentUser.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace rewards_centre_test {

// These paths leave out the root name "CGM", which Clip() prepends. kSign and kWindow are built
// from kCentre, so kCentre has to stay above them: namespace-scope strings in one source file are
// initialised in the order they are written. kPopUp hangs directly under the root, next to the
// centre rather than inside it.
const std::string kCentre = "moduleconsume";
const std::string kSign = kCentre + ".bgSign";
const std::string kWindow = kCentre + ".bgwindow";
const std::string kPopUp = "bgrewardgroup";

// Pads to two digits to match the clip names: 3 gives "03" and 12 gives "12". Calls can be nested
// to number two levels of one path.
std::string Numbered(const std::string& prefix, int n)
{
    return prefix + (n < 10 ? "0" : "") + std::to_string(n);
}

// The caption is a child named "text", so a test reads it as the button's path plus ".text". The
// frame count must cover the highest zero-based frame a test expects: the sign-in buttons need 4
// because their disabled look is frame 3.
void AddButton(testkit::ClipTreeMovie& m, const std::string& path, int x, int y, int frames)
{
    m.Box(path, x, y, x + 60, y + 30, frames).Text(path + ".text", x + 2, y + 2);
}

// The grid built here, 4 groups of 8 cells, is what limits the calendar to 32 drawn days. Cell()
// turns a day into the same group and cell numbers, so the loops and that method have to change
// together.
void AddSignInPage(testkit::ClipTreeMovie& m)
{
    m.Box(kSign, 40, 80, 920, 600);
    AddButton(m, kSign + ".btn01", 700, 520, 4);
    AddButton(m, kSign + ".btn02", 780, 520, 4);
    AddButton(m, kSign + ".btn03", 860, 520, 4);
    for (const char* t : {"txtreward01", "txtreward02", "txtmonth", "txtcumulative", "txtcumulative01", "txtnumber",
                          "txtnumber01", "txtreward", "txttip"})
        m.Text(kSign + "." + t, 60, 90);
    for (int g = 1; g <= 4; ++g)
        for (int d = 1; d <= 8; ++d) {
            // Group 2 with cell 3 gives ".bgdategroup02.bgdate03", which is day 11 of the window.
            // The cell has three frames: the tests expect 0 for a signed day, 1 for a missed one
            // and 2 for today.
            const std::string cell = Numbered(Numbered(kSign + ".bgdategroup", g) + ".bgdate", d);
            const int x = 60 + (d - 1) * 60, y = 120 + (g - 1) * 60;
            m.Box(cell, x, y, x + 56, y + 56, 3).Box(cell + ".bgSigngreen", x, y, x + 20, y + 20);
            m.Box(cell + ".bgSignyellow", x + 30, y, x + 50, y + 20).Text(cell + ".text", x + 4, y + 30);
        }
    for (int c = 1; c <= 4; ++c) {
        const std::string box = Numbered(kSign + ".bgreward", c);
        m.Box(box, 560, 100 + c * 60, 680, 150 + c * 60).Text(box + ".text", 562, 102 + c * 60);
        m.Text(box + ".txtmoney01", 562, 120 + c * 60).Text(box + ".txtmoney02", 620, 120 + c * 60);
        m.Box(box + ".bggot01", 560, 100 + c * 60, 580, 120 + c * 60, 3);
        m.Box(box + ".bggot02", 600, 100 + c * 60, 620, 120 + c * 60, 3);
    }
    for (int k = 1; k <= 2; ++k) {
        const std::string fish = Numbered(kSign + ".bgfishreward", k);
        m.Box(fish, 700, 100 + k * 150, 900, 240 + k * 150).Text(fish + ".text", 702, 102 + k * 150);
        m.Box(fish + ".displaycallback", 710, 120 + k * 150, 880, 200 + k * 150);
        m.Box(fish + ".btn", 710, 120 + k * 150, 880, 200 + k * 150).Box(fish + ".bggot", 700, 100 + k * 150, 720, 120 + k * 150, 3);
    }
}

// The clips exist so that the dialogs can find them by name. The coordinates matter mostly for
// Tap(), which aims at a clip's centre, while frame counts and text children have to match what
// the tests read back.
std::string CentreMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("DlgMsgBox", 180, 160, 780, 480).Text("DlgMsgBox.textMsg", 220, 220);
    m.Box(kCentre, 20, 20, 940, 620).Box(kCentre + ".btnWindowClose", 880, 24, 930, 70);
    for (int n = 1; n <= 6; ++n) {
        const std::string tab = Numbered(kCentre + ".bgtabgroup01.bgtab", n);
        m.Box(tab, 30 + (n - 1) * 110, 30, 130 + (n - 1) * 110, 70).Box(tab + ".btn", 30 + (n - 1) * 110, 30,
                                                                          130 + (n - 1) * 110, 70);
        m.Text(tab + ".text", 34 + (n - 1) * 110, 34).Text(tab + ".text01", 34 + (n - 1) * 110, 50);
        // Four frames are needed because the sixth tab is expected on frame 3 when selected and
        // frame 2 when not, while the second and third tabs are checked on 0 and 1.
        m.Box(tab + ".bg", 30 + (n - 1) * 110, 30, 130 + (n - 1) * 110, 70, 4).Box(tab + ".bgnewmsgbox", 120, 30, 130, 40);
    }
    m.Box(kCentre + ".bgtabgroup01.bgtab06.bgfree", 680, 30, 700, 40, 3);
    m.Box(kCentre + ".bgSure", 700, 560, 900, 610, 25).Box(kCentre + ".bgSure.animSure", 700, 560, 900, 610, 3);
    m.Box(kCentre + ".bgSure.animSure.btnSure01", 700, 560, 900, 610).Text(kCentre + ".bgSure.animSure.btnSure01.txtSure", 710, 570);
    for (const char* page : {"bgreward", "bgget", "bgsuit", "bgreefgem"})
        m.Box(kCentre + "." + page, 40, 80, 920, 600);
    // Five slots, 160 wide and 170 apart. A sixth login day has no clip to land in, which the slot
    // test relies on.
    for (int n = 1; n <= 5; ++n) {
        const std::string slot = Numbered(kCentre + ".bgreward.modeitems", n);
        const int x = 50 + (n - 1) * 170;
        m.Box(slot, x, 100, x + 160, 500).Box(slot + ".displaycallback", x + 10, 140, x + 150, 300);
        m.Timeline(slot + ".animelight", 5).Text(slot + ".txtday", x + 10, 110);
        m.Box(slot + ".bgselected", x, 100, x + 160, 500, 3).Box(slot + ".bgselected01", x, 100, x + 160, 120);
        m.Text(slot + ".txtnumber", x + 10, 320).Text(slot + ".txtnumber02", x + 10, 340);
        m.Box(slot + ".bgshadow", x, 480, x + 160, 500).Box(slot + ".bgget", x, 100, x + 20, 120);
        m.Box(slot + ".bgReceive", x + 40, 200, x + 120, 260).Box(slot + ".bgnoselected", x, 100, x + 20, 120);
        AddButton(m, slot + ".btnget", x + 40, 440, 3);
    }
    m.Box(kCentre + ".bgGrowing", 40, 80, 920, 600).Text(kCentre + ".bgGrowing.txttitle", 60, 90);
    for (int n = 1; n <= 4; ++n) {
        const std::string row = Numbered(kCentre + ".bgGrowing.group.anim.bgline", n);
        // The row's box and its children are given with y starting at 0, and Place carries the
        // row's offset: row 3 gets 120 + 2 * 110 = 340.
        m.Box(row, 60, 0, 860, 100).Place(row, 0, 120 + (n - 1) * 110);
        m.Text(row + ".txtlv", 70, 10).Text(row + ".txtStatus", 760, 10).Box(row + ".bg", 60, 0, 860, 100, 2);
        for (int k = 1; k <= 4; ++k) {
            // The reward boxes are named ".bg01" to ".bg04" and sit beside the row's own
            // background, which is plain ".bg". A test that wants the row's frame must leave the
            // number out.
            const std::string reward = Numbered(row + ".bg", k);
            m.Box(reward + ".displaycallback", 160 + k * 120, 10, 260 + k * 120, 80).Text(reward + ".text", 160 + k * 120, 82);
        }
    }
    m.Box(kCentre + ".bgGrowing.bgScrollbargroup01", 880, 120, 900, 340);
    m.Box(kCentre + ".bgGrowing.bgScrollbargroup01.btnBar", 880, 120, 900, 160);
    m.Box(kCentre + ".bgGrowingreward.btnscroll", 60, 120, 860, 340);
    AddSignInPage(m);
    m.Box(kWindow, 200, 150, 760, 500).Box(kWindow + ".bg01", 220, 170, 740, 480).Text(kWindow + ".bg01.text", 240, 200);
    AddButton(m, kWindow + ".bg01.btn01", 300, 400, 4);
    AddButton(m, kWindow + ".bg01.btn02", 500, 400, 4);
    m.Box(kWindow + ".bg02", 220, 170, 740, 480).Box(kWindow + ".bg02.displaycallback", 240, 190, 400, 400);
    m.Box(kWindow + ".bg02.displaycallback01", 240, 190, 400, 400).Text(kWindow + ".bg02.txtname", 420, 190);
    m.Box(kWindow + ".bg02.bgstargroup", 420, 220, 600, 240).Text(kWindow + ".bg02.txthp", 420, 260);
    m.Text(kWindow + ".bg02.txthp01", 580, 260).Box(kWindow + ".bg02.btnWindowClose", 700, 170, 740, 210, 2);
    m.Box(kPopUp, 300, 200, 660, 460).Text(kPopUp + ".txttitle", 310, 210).Text(kPopUp + ".txtmoney", 310, 240);
    AddButton(m, kPopUp + ".btnreward", 420, 400, 3);
    m.Timeline(kPopUp + ".animlight", 5).Box(kPopUp + ".bgreward01.displaycallback", 320, 270, 460, 380);
    m.Box(kPopUp + ".btnWindowClose", 620, 200, 660, 240);
    return m.Bytes();
}

// Builds the real menu over the synthetic movie, with a real session whose outgoing packets are
// recorded. A test feeds data through the Save and Set methods, taps clips by path, then checks
// clip state and the packets in `sent`.
class RewardsCentreScreenTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        // Local time conversions now give the same dates on every machine. tzset() has to follow
        // setenv(), since it is the call that reads the variable. The setting belongs to the
        // process and stays in place after the test.
        setenv("TZ", "UTC", 1);
        tzset();
        MenuPackFixture::SetUp();
        // The movie is mounted before CGM is created and initialised below, so that the file is
        // already there when the menu asks for it. The game, the session and the managers also
        // come first, and TearDown() takes everything down in the opposite order.
        Mount({{"ui/CGM.swf", CentreMovie()}});
        game = new Game(nullptr, nullptr);
        testkit::SetCurUserLevel(*game, 20);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        InterruptMgr::newInstance();
        if (!UIWaitMgr::s_instance)
            UIWaitMgr::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        centre = dynamic_cast<DlgReward*>(cgm->GetDlg(CGM::DLG_REWARD));
        // A null result means the dialog is missing or has another type. A fatal assertion in
        // SetUp makes gtest skip the test body but still run TearDown, so the clean-up there has
        // to work at this point too.
        ASSERT_NE(nullptr, centre);
        page = centre->GetSignInDlg();
        ASSERT_NE(nullptr, page);
    }
    void TearDown() override
    {
        // The clock hook is set through a static function, so it would outlive this Game object
        // and leak into the next test. The reset is done here for the derived fixture, which is
        // the one that installs a clock.
        Game::SetSecondsClockForTesting(nullptr);
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    // A null text comes back as an empty string, so a test can compare with "" without caring
    // which of the two the clip holds.
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // The text without its colour markup.
    std::string Plain(const std::string& path)
    {
        std::string t = Text(path);
        const size_t open = t.find('\x13');
        // The literal is split because a hex escape takes as many hex digits as follow, and the
        // "f" of "font" would be read as part of "\x12". The closing tag needs no split, since "/"
        // is not a hex digit. rfind with position 0 tests for a prefix.
        if (t.rfind("\x12" "font", 0) == 0 && open != std::string::npos) {
            const size_t close = t.rfind("\x12/font\x13");
            // In "\x12font\x13" "30" "\x12/font\x13" the opening tag ends at index 5 and the
            // closing one starts at 8, so 8 - 5 - 1 = 2 characters remain: "30". With no closing
            // tag the rest of the string is kept. Text that doesn't start with the tag is returned
            // unchanged.
            t = t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        }
        return t;
    }
    // Reads the clip's own flag and does not look at its parents, so a child of a hidden page can
    // still count as visible. A path that finds no clip gives false, which means a misspelt path
    // would satisfy an EXPECT_FALSE.
    bool Visible(const std::string& path)
    {
        const fplayer::character* c = Clip(path);
        return c && c->m_visible;
    }
    // Frames count from 0, so a box made with 3 frames reports 0 to 2. The clip is used without a
    // null check, so the path must exist in the movie.
    int Frame(const std::string& path) { return Clip(path)->get_current_frame(); }
    // Runs a whole click, press then release then click, at the centre of the clip, and returns
    // what the click handler returned. The events go straight to `dlg` with the clip already
    // chosen. No hit test takes place, so a hidden or covered button can be tapped as well, and
    // the caller must name the dialog that handles it.
    bool Tap(DlgBase* dlg, const std::string& path)
    {
        RoradeVO::Cursor at;
        fplayer::character* ch = Clip(path);
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        dlg->onPressedGeneral(nullptr, ch, 0, at);
        dlg->onReleasedGeneral(nullptr, ch, 0, at);
        return dlg->onClickedGeneral(nullptr, ch, 0, at);
    }
    // Bodies come back in sending order, and nothing is ever cleared from `sent`. Later checks in
    // a test therefore count from the start of that test, not from the previous check.
    std::vector<std::string> Sent(uint16_t opcode) const
    {
        std::vector<std::string> bodies;
        for (const auto& [op, body] : sent)
            if (op == opcode)
                bodies.push_back(body);
        return bodies;
    }
    // Packs the values as consecutive 4-byte integers in the machine's own byte order, so Ints({0,
    // 5}) is 8 bytes. It is used both to compare sent bodies and to build a received one.
    static std::string Ints(std::initializer_list<int32_t> values)
    {
        std::string body;
        for (int32_t v : values)
            body.append(reinterpret_cast<const char*>(&v), 4);
        return body;
    }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        if (auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)))
            for (const auto& entry : box->GetQueue())
                texts.push_back(entry.text);
        return texts;
    }
    // `day` is the position in the window counted from 1, not a date of the month. Day 8 gives
    // group 1 cell 8, and day 9 gives (9 - 1) / 8 + 1 = 2 and (9 - 1) % 8 + 1 = 1. Past 32 the
    // path names a group the movie doesn't have.
    std::string Cell(int day)
    {
        return Numbered(Numbered(kSign + ".bgdategroup", (day - 1) / 8 + 1) + ".bgdate", (day - 1) % 8 + 1);
    }
    // A window of `length` days; `signs` maps a day to its kind-0 and kind-1 flags.
    void Window(int length, int today, std::map<int, std::pair<bool, bool>> signs, int startMonth = 4,
                int startDay = 1, int endMonth = 4, int endDay = 0)
    {
        std::map<int, CheckInData> days;
        for (int d = 1; d <= length; ++d) {
            // The count() check comes first so that operator[] never adds a day to `signs`. Every
            // day from 1 to `length` gets an entry here, with both flags clear when the caller did
            // not mention it.
            days[d].checkInFlags[0] = signs.count(d) && signs[d].first;
            days[d].checkInFlags[1] = signs.count(d) && signs[d].second;
        }
        // An endDay of 0 stands for `length`, which is right for a window that starts on the first
        // and stays within one month. A window that crosses a month end has to pass its own end
        // date.
        page->SaveSignIninfo(days, today, startMonth, startMonth, startDay, endMonth, endDay ? endDay : length);
    }
    // The arguments are grouped by kind: base price, step per day back and limit for kind 0, then
    // the same for kind 1, then the sign-ins already used. A limit of -1 means no limit. Array
    // entries past the first two are zero.
    void Costs(int base0, int step0, int limit0, int base1, int step1, int limit1, int used0 = 0, int used1 = 0)
    {
        int base[DlgSignIn::kSheetSize] = {base0, base1}, step[DlgSignIn::kSheetSize] = {step0, step1};
        int limit[DlgSignIn::kSheetSize] = {limit0, limit1}, used[DlgSignIn::kSheetSize] = {used0, used1};
        page->SaveCostInfo(base, step, limit);
        page->SaveSigned(used);
    }
    // One frame is run after opening, because a page change can wait for the next update. Checks
    // made after this call see the settled page.
    void OpenOn(int tab)
    {
        centre->ShowDlgReward(true, tab);
        centre->UpdateGeneral(16);
    }

    // Only the strings whose wording a test checks are given here. Any other id reads as "ui" plus
    // its number, which is why tests expect captions such as "ui1320". Months sit at their number
    // plus 5, so April is 4 + 5 = 9. In 1863 and 1949 the price fills the first %s and the date
    // the second.
    testkit::UiStrings strings{2200, {{263, "Day %d"}, {1445, "%d revives"}, {1854, "%d days"},
                                      {1860, "Row one %d"}, {1861, "Row two %d"}, {1862, "Sign today for %s?"},
                                      {1863, "Make up %s for %s?"}, {1949, "Sign %s on %s?"}, {1955, "Reward %s"},
                                      {293, "Not enough reefgems"}, {995, "failed"}, {7, "February"},
                                      {8, "March"}, {9, "April"}, {10, "May"}, {1917, "April title"}}};
    // The fixture owns `game` and deletes it. The session and the menu are singletons dropped in
    // TearDown(), and `centre` and `page` are borrowed from the menu, so they are not valid once
    // it has been released.
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    DlgReward* centre = nullptr;
    DlgSignIn* page = nullptr;
    std::vector<std::pair<uint16_t, std::string>> sent;
};

// The first opening shows the online tab; a tab tap switches the page at the next frame, a tap
// on the selected tab changes nothing, and the next opening comes back to the last tab.
TEST_F(RewardsCentreScreenTest, TabsSwitchAtTheNextFrameAndTheCentreReopensOnTheLastTab)
{
    centre->Show(true);
    EXPECT_EQ(REWARD_ONLINE, centre->m_curRewardType);
    EXPECT_TRUE(Visible(kCentre + ".bgget"));
    // Frame 0 marks the selected tab and 1 an unselected one. The online page therefore belongs to
    // the third tab.
    EXPECT_EQ(0, Frame(kCentre + ".bgtabgroup01.bgtab03.bg"));
    EXPECT_EQ(1, Frame(kCentre + ".bgtabgroup01.bgtab02.bg"));

    EXPECT_TRUE(Tap(centre, kCentre + ".bgtabgroup01.bgtab02.btn"));
    // The current type changes during the tap, while the clips wait for UpdateGeneral(). Code that
    // runs between the two sees the new type with the old page still showing.
    EXPECT_EQ(REWARD_DAILY_LOGIN, centre->m_curRewardType);
    EXPECT_TRUE(Visible(kCentre + ".bgget")) << "not during the tap";
    EXPECT_FALSE(Visible(kCentre + ".bgreward"));
    centre->UpdateGeneral(16);
    EXPECT_FALSE(Visible(kCentre + ".bgget"));
    EXPECT_TRUE(Visible(kCentre + ".bgreward"));
    EXPECT_EQ(1, Frame(kCentre + ".bgtabgroup01.bgtab03.bg"));

    // The free list's tab uses its own frames.
    Tap(centre, kCentre + ".bgtabgroup01.bgtab06.btn");
    centre->UpdateGeneral(16);
    EXPECT_EQ(3, Frame(kCentre + ".bgtabgroup01.bgtab06.bg"));
    EXPECT_TRUE(Visible(kCentre + ".bgreefgem"));
    Tap(centre, kCentre + ".bgtabgroup01.bgtab05.btn");
    centre->UpdateGeneral(16);
    EXPECT_EQ(2, Frame(kCentre + ".bgtabgroup01.bgtab06.bg"));
    EXPECT_TRUE(Visible(kCentre + ".bgSure.animSure.btnSure01")) << "the top-up tab's sure button";

    // The calendar's tab draws the calendar as it opens.
    Window(5, 3, {});
    Tap(centre, kCentre + ".bgtabgroup01.bgtab01.btn");
    centre->UpdateGeneral(16);
    EXPECT_TRUE(page->IsShow());
    EXPECT_EQ(3, page->GetTarget(0));
    EXPECT_EQ(2, Frame(Cell(3)));
    // Leaves the centre on a tab other than the first default, so the reopening below can only
    // land there if the last tab was remembered. Show() names no tab, unlike the ShowDlgReward()
    // call in OpenOn().
    Tap(centre, kCentre + ".bgtabgroup01.bgtab05.btn");
    centre->UpdateGeneral(16);

    centre->Show(false);
    EXPECT_FALSE(Visible(kCentre + ".bgsuit"));
    centre->Show(true);
    EXPECT_EQ(REWARD_FIRST_CONSUME, centre->m_curRewardType);
    EXPECT_TRUE(Visible(kCentre + ".bgsuit"));
}

// While the sign-in window is open every click on the centre is taken and does nothing.
TEST_F(RewardsCentreScreenTest, ClicksUnderTheSignInWindowAreIgnored)
{
    OpenOn(REWARD_SIGNIN);
    // The window clip is shown directly instead of through a sign-in button, so its visibility
    // alone must be enough to block the click. The frame run after the tap would reveal a page
    // switch that was merely delayed.
    Clip(kWindow)->m_visible = true;
    EXPECT_TRUE(Tap(centre, kCentre + ".bgtabgroup01.bgtab02.btn"));
    centre->UpdateGeneral(16);
    EXPECT_EQ(REWARD_SIGNIN, centre->m_curRewardType);
    EXPECT_TRUE(Visible(kSign));
}

// The count is the login reward not taken, the claimable top-up tiers and today not signed; the
// change flag is set by the check that changes the count only.
TEST_F(RewardsCentreScreenTest, TheStatusCheckCountsWhatCanBeClaimed)
{
    RechargeInfo claimable, claimed;
    claimable.status = 1;
    claimed.status = 2;
    const struct {
        bool loginTaken;
        std::vector<RechargeInfo> tiers;
        bool signedToday;
        int count, recharge;
        bool changed;
    } steps[] = {
        {false, {}, false, 2, 0, true},
        {false, {}, false, 2, 0, false},
        {true, {claimable, claimed, claimable}, false, 3, 2, true},
        {true, {claimed}, true, 0, 0, true},
        {true, {claimed}, true, 0, 0, false},
    };
    for (const auto& s : steps) {
        centre->SetCurrentDailyLoginReward({}, 0, {}, s.loginTaken);
        centre->SetRechargeInfo(s.tiers);
        Window(3, 2, {{2, {s.signedToday, false}}});
        // The result is true in every row, including those where the count is 0, so it does not
        // say whether there is anything to claim. That has to be read from the counters.
        EXPECT_TRUE(centre->CheckRewardStatus());
        EXPECT_EQ(s.count, centre->m_nRewardCount);
        EXPECT_EQ(s.recharge, centre->m_nRechargeRewardCount);
        EXPECT_EQ(s.changed, centre->m_bRewardCountChanged);
    }
}

// Kind 2 is an amount of currency, kind 0 a number of revives and kind 1 an item. Revives go in
// values[4]; values[3] is not set here. In the slot texts currency 1 appears with the gold symbol
// and 2 with the reefgem symbol.
LoginRewardDay Day(uint32_t kind, uint32_t currency, uint32_t amount, uint32_t revives)
{
    LoginRewardDay d;
    d.values[0] = kind;
    d.values[1] = currency;
    d.values[2] = amount;
    d.values[4] = revives;
    return d;
}

Store Item(uint32_t id, const char* picture)
{
    Store row;
    row.id = id;
    row.picture = picture;
    return row;
}

// Each kind of day draws its picture and text; the second item day finds no row; a sixth day is
// not drawn; today shows its button, the days before it their received mark.
TEST_F(RewardsCentreScreenTest, TheLoginSlotsShowEachDayByKindAndToday)
{
    const std::string slot = kCentre + ".bgreward.modeitems";
    // Today is the zero-based index 2, so the third slot is today's. Item days take rows from the
    // item list in turn: the one row given goes to the fourth day, and the fifth finds none and
    // stays blank.
    centre->SetCurrentDailyLoginReward({Day(2, 2, 50, 0), Day(2, 1, 3000, 0), Day(0, 0, 0, 4), Day(1, 0, 0, 0),
                                        Day(1, 0, 0, 0), Day(2, 2, 999, 0)},
                                       2, {Item(1101, "shell.png")}, false);
    OpenOn(REWARD_DAILY_LOGIN);
    const struct {
        const char* icon;
        std::string text;
        int selected;
        bool received;
    } slots[] = {
        {"ui/icons/item/gold4.99.png", "50\x12img src='texture/2d/symbol/reefgem.png'/\x13", 0, true},
        {"ui/icons/item/reefgem9.99.png", "3000\x12img src='texture/2d/symbol/gold.png'/\x13", 0, true},
        {"ui/icons/item/revive.png", "4 revives", 2, false},
        {"ui/icons/item/shell.png", "", 1, false},
        {"", "", 1, false},
    };
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(slots[n].icon, centre->GetLoginSlot(n).icon);
        // The fourth slot's text is left out of the comparison because its row comes from Item(),
        // which sets only an id and a picture.
        if (n != 3) {
            EXPECT_EQ(slots[n].text, Text(Numbered(slot, n + 1) + ".txtnumber"));
            EXPECT_EQ(slots[n].text, Text(Numbered(slot, n + 1) + ".txtnumber02"));
        }
        // Frame 0 is a day already past, 2 is today and 1 is a day still to come.
        EXPECT_EQ(slots[n].selected, Frame(Numbered(slot, n + 1) + ".bgselected"));
        EXPECT_EQ(slots[n].received, Visible(Numbered(slot, n + 1) + ".bgReceive"));
        EXPECT_EQ("Day " + std::to_string(n + 1), Text(Numbered(slot, n + 1) + ".txtday"));
    }
    EXPECT_TRUE(Visible(slot + "03.btnget"));
    EXPECT_EQ(0, Frame(slot + "03.btnget"));
    EXPECT_TRUE(Visible(slot + "03.animelight"));

    // Taken: the button is on its taken frame with its text, the light goes, the mark shows.
    centre->SetCurrentDailyLoginReward(centre->GetLoginDays(), 2, centre->GetLoginItems(), true);
    EXPECT_FALSE(Visible(slot + "03.btnget"));
    EXPECT_EQ(2, Frame(slot + "03.btnget"));
    EXPECT_EQ("ui1320", Text(slot + "03.btnget.text"));
    EXPECT_FALSE(Visible(slot + "03.animelight"));
    EXPECT_TRUE(Visible(slot + "03.bgReceive"));

    // A today past the slots marks nothing.
    centre->SetCurrentDailyLoginReward(centre->GetLoginDays(), 7, {}, false);
    centre->ShowCurrentDailyLoginReward();
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(Visible(Numbered(slot, n) + ".btnget")) << n;
}

// A claim sends once per six seconds of frames; a taken button sends nothing.
TEST_F(RewardsCentreScreenTest, TwoClaimsThreeSecondsApartSendOneRequest)
{
    const std::string button = kCentre + ".bgreward.modeitems01.btnget";
    centre->SetCurrentDailyLoginReward({Day(2, 1, 100, 0)}, 0, {}, false);
    OpenOn(REWARD_DAILY_LOGIN);
    EXPECT_TRUE(Tap(centre, button));
    EXPECT_EQ(1u, Sent(159).size());
    for (int ms = 0; ms < 3000; ms += 100)
        centre->UpdateGeneral(100);
    Tap(centre, button);
    EXPECT_EQ(1u, Sent(159).size()) << "three seconds later";
    // 3000 ms and 3100 ms make 6100 ms since the first claim, just past the six seconds. The
    // refused tap in the middle does not restart the wait; if it did, only 3100 ms would have
    // passed and this tap would be refused too.
    for (int ms = 0; ms < 3100; ms += 100)
        centre->UpdateGeneral(100);
    Tap(centre, button);
    EXPECT_EQ(2u, Sent(159).size()) << "past six seconds";
    centre->SetCurrentDailyLoginReward({Day(2, 1, 100, 0)}, 0, {}, true);
    // Seven seconds of frames let the waiting time run out, so it must be the taken state that
    // stops the last tap.
    for (int ms = 0; ms < 7000; ms += 100)
        centre->UpdateGeneral(100);
    Tap(centre, button);
    EXPECT_EQ(2u, Sent(159).size()) << "taken";
}

// A window from April 29 to May 4: the month names sit on the first cell and on May's first
// cell, the other cells count on across the month end; the days up to today set the targets.
TEST_F(RewardsCentreScreenTest, TheCalendarCrossesAMonthEndAndFindsItsTargets)
{
    Costs(10, 5, 3, 20, 8, -1);
    // The six cells are April 29 and 30 and May 1 to 4, which makes today, cell 5, May 3. Kind 0
    // is signed on cells 1, 2 and 4 and kind 1 on cell 2, hence the totals of 3 and 1 days below.
    Window(6, 5, {{1, {true, false}}, {2, {true, true}}, {4, {true, false}}}, 4, 29, 5, 4);
    OpenOn(REWARD_SIGNIN);
    EXPECT_TRUE(Visible(kSign));
    EXPECT_EQ("April", Plain(Cell(1) + ".text"));
    EXPECT_EQ("30", Plain(Cell(2) + ".text"));
    EXPECT_EQ("May", Plain(Cell(3) + ".text"));
    EXPECT_EQ("2", Plain(Cell(4) + ".text"));
    EXPECT_EQ("4", Plain(Cell(6) + ".text"));
    EXPECT_FALSE(Visible(Cell(7)));
    EXPECT_EQ("April title", Text(kSign + ".txtmonth"));
    // Day 5 (today) is unsigned: both kinds act on it, kind 0 without a question.
    EXPECT_EQ(5, page->GetTarget(0));
    EXPECT_EQ(5, page->GetTarget(1));
    EXPECT_EQ(2, Frame(Cell(5)));
    EXPECT_EQ(0, Frame(Cell(2)));
    EXPECT_EQ(1, Frame(Cell(3)));
    // A day signed with both kinds shows the yellow mark in place of the green one, which is kept
    // for a day with kind 0 alone.
    EXPECT_TRUE(Visible(Cell(2) + ".bgSignyellow"));
    EXPECT_FALSE(Visible(Cell(2) + ".bgSigngreen"));
    EXPECT_TRUE(Visible(Cell(1) + ".bgSigngreen"));
    EXPECT_EQ("3 days", Text(kSign + ".txtnumber"));
    EXPECT_EQ("1 days", Text(kSign + ".txtnumber01"));
    EXPECT_EQ("ui1855", Text(kSign + ".btn01.text"));
    EXPECT_TRUE(Tap(centre, kSign + ".btn01"));
    // The body is the kind followed by the day's position in the window, so today goes out as 5
    // and not as its date, May 3.
    EXPECT_EQ((std::vector<std::string>{Ints({0, 5})}), Sent(235));
    EXPECT_FALSE(Visible(kWindow));

    // Today signed with kind 0: kind 0 makes up day 3 for base + step x 2 and asks first.
    Window(6, 5, {{1, {true, false}}, {2, {true, true}}, {4, {true, false}}, {5, {true, false}}}, 4, 29, 5, 4);
    // The search goes back from today past the signed cells 5 and 4 and stops at 3. The price
    // grows with the distance: 10 + 5 * (5 - 3) = 20.
    EXPECT_EQ(3, page->GetTarget(0));
    EXPECT_EQ(5, page->GetTarget(1)) << "today still lacks kind 1";
    EXPECT_EQ("ui1950", Text(kSign + ".btn01.text"));
    EXPECT_EQ(20, page->Price(0, 3));
    Tap(centre, kSign + ".btn01");
    EXPECT_TRUE(Visible(kWindow));
    EXPECT_EQ("Sign 20\x12img src='texture/2d/symbol/reefgem.png'/\x13 on May 1?", Text(kWindow + ".bg01.text"))
        << "the date of cell 3";
    EXPECT_EQ(1u, Sent(235).size()) << "a question first";
}

// The question of kind 1 by target, the price by days back, the balance check and the limits.
TEST_F(RewardsCentreScreenTest, PaidSignInsAskWithTheirPriceAndCheckTheBalance)
{
    const std::string gem = "\x12img src='texture/2d/symbol/reefgem.png'/\x13";
    session->m_client.GetCurUser().m_currency1 = 30;
    Costs(10, 5, 1, 20, 8, 1, 0, 0);
    // Today already has kind 0 but not kind 1, so the second button still acts on today and asks
    // for the base price of 20 with no step added.
    Window(10, 6, {{6, {true, false}}}, 4, 1, 4, 10);
    OpenOn(REWARD_SIGNIN);
    Tap(centre, kSign + ".btn02");
    EXPECT_EQ("Sign today for 20" + gem + "?", Text(kWindow + ".bg01.text"));
    EXPECT_EQ(1, page->GetPendingKind());
    Tap(centre, kWindow + ".bg01.btn02");
    EXPECT_FALSE(Visible(kWindow)) << "cancelled";

    // Today signed with both kinds: kind 1 makes up day 5 (with nothing on it) for 20 + 8.
    Window(10, 6, {{6, {true, true}}}, 4, 1, 4, 10);
    // One day back costs 20 + 8 * 1 = 28. The day has no sign-in of either kind, which selects the
    // "Make up" wording.
    EXPECT_EQ(5, page->GetTarget(1));
    Tap(centre, kSign + ".btn02");
    EXPECT_EQ("Make up 28" + gem + " for April 5?", Text(kWindow + ".bg01.text"));
    // The balance falls below the price while the question is open. The check is therefore made
    // when the player confirms, and a refusal closes the window and queues a message without
    // sending anything. The empty list also shows that the cancelled question above sent no
    // request.
    session->m_client.GetCurUser().m_currency1 = 27;
    Tap(centre, kWindow + ".bg01.btn01");
    EXPECT_TRUE(Sent(235).empty());
    EXPECT_EQ("Not enough reefgems", BoxTexts().back());
    EXPECT_FALSE(Visible(kWindow));
    session->m_client.GetCurUser().m_currency1 = 28;
    Tap(centre, kSign + ".btn02");
    Tap(centre, kWindow + ".bg01.btn01");
    EXPECT_EQ((std::vector<std::string>{Ints({1, 5})}), Sent(235)) << "a balance equal to the price is enough";

    // The limits: reached with today signed disables the kind, -1 never does.
    const struct {
        int limit, used;
        bool enabled;
    } limits[] = {{1, 1, false}, {2, 1, true}, {-1, 50, true}};
    for (const auto& l : limits) {
        Costs(10, 5, l.limit, 20, 8, l.limit, l.used, l.used);
        // Both kinds are signed for today, leaving make-up days as the only thing to buy, and that
        // is where the limit counts. Saving the window after the costs redraws the buttons, so
        // frame 3 shows the new limit.
        Window(10, 6, {{6, {true, true}}}, 4, 1, 4, 10);
        EXPECT_EQ(l.enabled, page->IsKindEnabled(0)) << l.limit;
        EXPECT_EQ(l.enabled, page->IsKindEnabled(1)) << l.limit;
        EXPECT_EQ(l.enabled ? 0 : 3, Frame(kSign + ".btn02")) << l.limit;
    }
}

// Only 32 cells are drawn of a longer window; a today past the cells marks no cell; asking
// whether today is signed adds no day to the window.
TEST_F(RewardsCentreScreenTest, TheCalendarDrawsAtMost32CellsAndAsksWithoutAddingDays)
{
    Costs(10, 5, -1, 20, 8, -1);
    // March 1 plus 39 days is April 9, so the 40 days match the dates passed. Today is day 36,
    // beyond the last cell, and both targets stop at 32.
    Window(40, 36, {}, 3, 1, 4, 9);
    OpenOn(REWARD_SIGNIN);
    EXPECT_TRUE(Visible(Cell(32)));
    EXPECT_EQ(32, page->GetTarget(0)) << "the last cell up to today";
    EXPECT_EQ(32, page->GetTarget(1));
    EXPECT_FALSE(page->IsTodayCheckIn());
    std::map<int, CheckInData> days;
    // Day 2 is the only day listed while today is day 1. A lookup with operator[] on the stored
    // map would insert day 1, so the questions are repeated and the size checked afterwards. A day
    // that isn't listed counts as unsigned and can still be the target.
    days[2].checkInFlags[0] = 1;
    page->SaveSignIninfo(days, 1, 3, 3, 1, 3, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(page->IsTodayCheckIn());
        EXPECT_FALSE(centre->IsTodayCheckIn());
        page->ShowSignIninfo();
    }
    EXPECT_EQ(1u, page->GetDays().size()) << "day 1 was never listed";
    EXPECT_EQ(1, page->GetTarget(0));
}

// The cumulative rewards: the first reachable one not taken is offered and taken with 237; the
// page redraws when the take succeeds.
TEST_F(RewardsCentreScreenTest, TheNextCumulativeRewardIsOfferedAndTaken)
{
    bool canTake[DlgSignIn::kSheetSize][DlgSignIn::kSheetSize] = {};
    bool taken[DlgSignIn::kSheetSize][DlgSignIn::kSheetSize] = {};
    // Row 0 column 0 can be taken but already has been, so the search has to pass over it and stop
    // at row 1 column 4. Column 5 of that row has a reward but is not marked as reachable. Indexes
    // start at 0, so row 1 appears in the clip numbered 02.
    canTake[0][0] = taken[0][0] = true;
    canTake[1][4] = true;
    page->SaveRewardList(1, 4, 20, Item(1201, ""));
    page->SaveRewardList(1, 5, 99, Item(1202, "")) ;
    page->SaveRewardInfo(canTake, taken);
    Window(5, 1, {});
    OpenOn(REWARD_SIGNIN);
    EXPECT_EQ(1, page->GetNextRow());
    EXPECT_EQ(4, page->GetNextColumn());
    EXPECT_EQ("Row two 20", Text(kSign + ".txtreward"));
    EXPECT_EQ("Row two 20", Text(kSign + ".bgfishreward02.text"));
    EXPECT_TRUE(Visible(kSign + ".bgreward01.bggot01"));
    EXPECT_FALSE(Visible(kSign + ".bgreward01.txtmoney01"));
    Tap(centre, kSign + ".btn03");
    EXPECT_EQ((std::vector<std::string>{Ints({1, 4})}), Sent(237));
    EXPECT_TRUE(UIWaitMgr::s_instance && UIWaitMgr::s_instance->IsWaiting(237));

    taken[1][4] = true;
    // The new taken state is stored before the reply arrives, so the redraw that follows finds
    // nothing left to offer. The reply is a success byte of 1 and two integers, and it also ends
    // the wait that was registered under the request's opcode, 237.
    page->SaveRewardInfo(canTake, taken);
    testkit::ReceivePacket(*session, 238, std::string(1, '\x01') + Ints({0, 0}));
    EXPECT_FALSE(UIWaitMgr::s_instance->IsWaiting(237));
    EXPECT_EQ(3, Frame(kSign + ".btn03")) << "nothing left to take";
    EXPECT_EQ("", Text(kSign + ".txtreward"));
    // The wait is already over here, so it can't be what blocks this tap. The request count stays
    // at 1 because no reward is left.
    Tap(centre, kSign + ".btn03");
    EXPECT_EQ(1u, Sent(237).size());
}

// The rewards get ids from 2000 up and no picture. Their number is chosen per gift, so the list
// can be checked with rows that are not full.
Game::st_newbie_reward Gift(uint32_t level, uint32_t taken, int rewards)
{
    Game::st_newbie_reward g;
    g.requiredLevel = level;
    g.taken = taken;
    for (int k = 0; k < rewards; ++k)
        g.rewards.push_back(Item(2000 + uint32_t(k), ""));
    return g;
}

// The list starts one row above the first gift not taken (at the top when all are taken); a taken
// field of 2 is not taken for the start but shows as taken.
TEST_F(RewardsCentreScreenTest, TheGiftListStartsAboveTheFirstGiftNotTaken)
{
    const std::string row = kCentre + ".bgGrowing.group.anim.bgline";
    const struct {
        std::vector<uint32_t> taken;
        int first;
    } cases[] = {
        {{1, 1, 1, 1, 1, 1}, 0},
        {{1, 1, 1, 0, 0, 0}, 2},
        {{0, 1, 1, 1, 1, 1}, 0},
        {{1, 2, 0}, 0},
    };
    for (const auto& c : cases) {
        game->m_vecNewbieReward.clear();
        for (size_t i = 0; i < c.taken.size(); ++i)
            game->m_vecNewbieReward.push_back(Gift(uint32_t(5 * (i + 1)), c.taken[i], int(i % 5)));
        // The centre is closed before each case so that the start row is worked out again by a
        // fresh opening.
        centre->Show(false);
        OpenOn(REWARD_ROOKIE);
        EXPECT_EQ(c.first, centre->GetRookieBook().m_firstItemIdx) << c.taken.size();
        EXPECT_EQ("LV." + std::to_string(5 * (c.first + 1)), Text(row + "01.txtlv")) << c.taken.size();
    }
    // The last case: row 2 shows the gift of level 10 taken with 2, as taken, with one reward.
    EXPECT_EQ("ui1320", Plain(row + "02.txtStatus"));
    EXPECT_EQ(0, Frame(row + "02.bg"));
    EXPECT_EQ("ui2000", Plain(row + "03.txtStatus"));
    EXPECT_EQ(1, Frame(row + "03.bg"));
    EXPECT_EQ("", Text(row + "02.bg02.text"));
    EXPECT_FALSE(Visible(row + "04")) << "past the list";
}

// ---- the online-time pop-up ----

long s_seconds = 0;
// Passed to the game as its seconds clock. Time stands still until a test changes s_seconds, so
// any number of frames can run within one second.
long Seconds()
{
    return s_seconds;
}

// Adds the pop-up, which the test creates and owns itself instead of taking it from the menu. It
// is built on the menu object and so must be deleted before the base TearDown() releases that.
class OnlineRewardTest : public RewardsCentreScreenTest {
protected:
    void SetUp() override
    {
        RewardsCentreScreenTest::SetUp();
        Game::SetSecondsClockForTesting(&Seconds);
        s_seconds = 1'800'000'000;
        // The arrival time is set to the current second after the clock is installed, so each test
        // starts with no online time. With the real clock still in place the first update could
        // see a huge jump.
        game->m_onlineTimeArrival = s_seconds;
        game->m_onlineTimeMs = 0;
        popUp = new COnlineRewardSingle(cgm, kPopUp.c_str(), nullptr);
        popUp->Init();
    }
    void TearDown() override
    {
        delete popUp;
        RewardsCentreScreenTest::TearDown();
    }
    // Online-time tasks by (completed, rewarded, seconds needed); the first reward is gold.
    void Tasks(std::vector<std::tuple<bool, bool, int>> tasks)
    {
        // Ids are given from 900 in list order, so 902 is the third task. The sequence has to be
        // rebuilt before InitRewardInfo(), which picks the task to show.
        std::vector<AchievementRecord>& normal = game->m_taskGroups[3];
        normal.clear();
        uint32_t id = 900;
        for (const auto& [completed, rewarded, seconds] : tasks) {
            AchievementRecord t;
            t.id = id++;
            t.Col(7) = 35;
            // Outside the newcomer chain.
            t.Col(17) = 7777;
            t.Col(27) = seconds;
            t.Col(50) = 2;
            t.Col(53) = 2;
            // The seconds are stored here as well as in column 27, which is why the 300-second
            // task also shows 300 as its gold amount.
            t.Col(56) = int32_t(seconds);
            t.CompletedWord() = completed;
            t.RewardTakenWord() = rewarded;
            normal.push_back(t);
        }
        game->AdjustNormalTaskSequence();
        popUp->InitRewardInfo();
    }

    COnlineRewardSingle* popUp = nullptr;
};

// The chain shows its first claimable task before an earlier active one; all rewarded shows the
// last one taken and the corner is gone.
TEST_F(OnlineRewardTest, TheClaimableTaskComesFirstAndAllTakenShowsTheLast)
{
    const struct {
        std::vector<std::tuple<bool, bool, int>> tasks;
        uint32_t shown;
        int status;
        bool allTaken;
    } cases[] = {
        {{{true, true, 60}, {false, false, 300}, {true, false, 600}}, 902, 2, false},
        {{{true, true, 60}, {false, false, 300}, {false, false, 600}}, 901, 4, false},
        {{{true, true, 60}, {true, true, 300}}, 901, 0, true},
    };
    for (const auto& c : cases) {
        Tasks(c.tasks);
        popUp->Show(true);
        EXPECT_EQ(c.shown, popUp->m_reward.m_taskId);
        EXPECT_EQ(c.status, popUp->m_reward.m_status);
        EXPECT_EQ(c.allTaken, popUp->m_bAllTaken);
        // The title carries the task's place in the chain, counted from 1: 902 - 899 = 3.
        EXPECT_EQ("Reward " + std::to_string(int(c.shown) - 899), Text(kPopUp + ".txttitle"));
        EXPECT_EQ(c.status == 2 ? 0 : 2, Frame(kPopUp + ".btnreward"));
        EXPECT_EQ(c.status == 0 ? "ui1320" : "ui264", Text(kPopUp + ".btnreward.text"));
    }
    EXPECT_EQ("300\x12img src='texture/2d/symbol/gold.png'/\x13", Text(kPopUp + ".txtmoney"));
}

// The online time follows the wall clock in whole seconds, a sleep included; a check goes out once
// the time is past, at most once per 10,001 ms of online time.
TEST_F(OnlineRewardTest, TheCountdownFollowsTheClockAndChecksOncePerElevenSeconds)
{
    Tasks({{false, false, 100}});
    popUp->UpdateRewardTime(16);
    EXPECT_EQ(100, popUp->m_nRemainSeconds);
    // The clock jumps 90 seconds while the update is told that 16 ms passed. The online time still
    // becomes 90,000 ms, so it comes from the clock and not from the frame time.
    s_seconds += 90;
    popUp->UpdateRewardTime(16);
    EXPECT_EQ(90'000, game->m_onlineTimeMs);
    EXPECT_EQ(10, popUp->m_nRemainSeconds);
    s_seconds += 10;
    popUp->UpdateRewardTime(16);
    EXPECT_EQ(0, popUp->m_nRemainSeconds);
    EXPECT_TRUE(Sent(160).empty()) << "exactly reached";
    // At 100 seconds the countdown is 0 but no check is sent, since the needed time must be
    // exceeded. At 101 it goes out, and a second frame in the same second adds nothing.
    s_seconds += 1;
    popUp->UpdateRewardTime(16);
    popUp->UpdateRewardTime(16);
    EXPECT_EQ(1u, Sent(160).size()) << "past it, two frames";
    for (int s = 0; s < 10; ++s) {
        ++s_seconds;
        popUp->UpdateRewardTime(16);
    }
    EXPECT_EQ(1u, Sent(160).size()) << "10 s later";
    // The clock moves in whole seconds, so 10 seconds are 10,000 ms, one short of the 10,001 ms
    // gap. The next step gives 11,000 ms and the second check goes out.
    ++s_seconds;
    popUp->UpdateRewardTime(16);
    EXPECT_EQ(2u, Sent(160).size()) << "11 s later";
}

// A claim sends the task's reward request and the newcomer task; once the task update leaves
// nothing to claim the pop-up closes.
TEST_F(OnlineRewardTest, AClaimSendsTheRewardRequestAndClosesOnceTaken)
{
    Tasks({{true, false, 60}, {false, false, 300}});
    popUp->Show(true);
    EXPECT_TRUE(Visible(kPopUp + ".animlight"));
    EXPECT_TRUE(Tap(popUp, kPopUp + ".btnreward"));
    EXPECT_EQ((std::vector<std::string>{Ints({900})}), Sent(107));
    // The request alone does not close the pop-up. Until the task itself is marked as rewarded it
    // still counts as claimable, and the update leaves the pop-up open.
    popUp->UpdateRewardTime(16);
    EXPECT_TRUE(popUp->IsShow()) << "still claimable";
    // Sets the flag that a task update would set. InitRewardInfo() then moves on to 901, which is
    // still running, and the next UpdateRewardTime() finds nothing to claim and closes the pop-up.
    game->m_taskGroups[3][0].RewardTakenWord() = 1;
    popUp->InitRewardInfo();
    popUp->UpdateRewardTime(16);
    EXPECT_FALSE(popUp->IsShow());
    EXPECT_EQ(901u, popUp->m_reward.m_taskId);
}

} // namespace rewards_centre_test
