// The lobby's top bar through a lobby movie of its clips: the capped figures, the floating money
// changes, the bonus panel's times and badge, the buff rows' buy buttons, the shop shortcuts, the
// VIP tip before and after its store article, and the buff icons' clip to the panel mask.
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMenuBar.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/MoneyChanges.h"
#include "support/OverlayMovie.h"
#include "support/ScopedScreenSize.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace menu_bar_test {

// Clip paths in these tests are built by appending to one of these two roots. The home bar keeps
// its figures under ".bghead", while the profile bar spreads them over groups such as ".bggold",
// so the same figure has a different path in each layout.
const std::string kHomeBar = "moduleaquarium.bghallbar";
const std::string kBar = "bginformation.bghallbar";
// Bonus end times are built as this value plus an offset and the bar reads the same value as
// "now", so the time left in a test is exactly the offset, with no drift while the test runs.
constexpr long kNow = 1700000000;

// The home screen's bar in its aquarium layout, and the profile's full bar with the bonus panel.
std::string MenuBarMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kHomeBar, 0, 0, 960, 80);
    m.Box(kHomeBar + ".bghead", 0, 0, 300, 80).Box(kHomeBar + ".bghead.btnplayer", 0, 0, 80, 80);
    m.Text(kHomeBar + ".bghead.textgold", 90, 10).Text(kHomeBar + ".bghead.textreefgem", 90, 40);
    m.Text(kHomeBar + ".bghead.textPear", 90, 60);
    m.Box(kHomeBar + ".bghead.bgnumber", 200, 0, 300, 20).Text(kHomeBar + ".bghead.bgnumber.txtnumber", 200, 0);
    m.Box("moduleaquarium.bgchangename", 300, 300, 400, 340);
    m.Box("bginformation", 0, 0, 960, 640);
    m.Box(kBar, 0, 0, 960, 200);
    m.Box(kBar + ".displaycallbackicon", 0, 0, 80, 80);
    m.Box(kBar + ".bghead", 0, 0, 300, 80).Box(kBar + ".bghead.btnplayer", 0, 0, 80, 80);
    m.Box(kBar + ".bghead.btnvip", 80, 0, 120, 40).Box(kBar + ".bghead.btnvip.bgvip", 80, 0, 120, 40, 2);
    m.Text(kBar + ".textlv", 100, 50).Text(kBar + ".txtplayername", 100, 60).Text(kBar + ".textkey", 300, 0);
    m.Box(kBar + ".bgexp2", 320, 0, 360, 40).Text(kBar + ".txtday", 320, 40);
    // The three groups share one rectangle, and their figures are told apart by their own rows:
    // gold at y = 0, reefgem at 20 and keys at 40. Each group also carries its own add button,
    // placed at x = 580 to 600.
    for (const char* money : {"bggold", "bgreefgem", "bgkey"}) {
        const std::string g = kBar + "." + money;
        m.Box(g, 400, 0, 600, 40);
    }
    m.Text(kBar + ".bggold.textgold", 400, 0).Box(kBar + ".bggold.bgadd01", 580, 0, 600, 20, 2);
    m.Text(kBar + ".bgreefgem.textreefgem", 400, 20).Box(kBar + ".bgreefgem.bgadd02", 580, 20, 600, 40, 2);
    m.Text(kBar + ".bgkey.textkey", 400, 40).Box(kBar + ".bgkey.bgadd03", 580, 40, 600, 60, 2);
    m.Box(kBar + ".btngold", 600, 0, 640, 20).Box(kBar + ".btnreefgem", 600, 20, 640, 40);
    m.Box(kBar + ".btnkey", 600, 40, 640, 60);
    m.Box(kBar + ".bgpearl", 400, 60, 600, 80).Text(kBar + ".bgpearl.textgold", 400, 60);
    const std::string vip = kBar + ".bgvip";
    m.Box(vip, 700, 0, 960, 200).Box(vip + ".btnvip", 700, 0, 740, 40);
    m.Box(vip + ".bgnewmsgbox", 740, 0, 760, 20).Text(vip + ".bgnewmsgbox.txtnews", 740, 0);
    // The mask shows the rows from y = 60 to 160.
    m.Box(vip + ".mask", 0, 0, 260, 100).Place(vip + ".mask", 700, 60);
    // The group starts 20 above the mask's top, so the first row (40 to 60) ends where the mask
    // begins, rows two to six (60 to 160) fill it, and the seventh (160 to 180) starts where it
    // ends.
    m.Box(vip + ".bggroup", 700, 40, 960, 200, 3);
    for (int i = 1; i <= 7; ++i) {
        // Clip names count from 1 while the buff slots count from 0, so slot 0 lives in "bg01" and
        // slot 6 in "bg07". Row() in the fixture adds the same one.
        const std::string row = vip + ".bggroup.bg0" + std::to_string(i);
        const int y = 40 + 20 * (i - 1);
        m.Box(row, 700, y, 960, y + 20);
        m.Box(row + ".btn", 700, y, 800, y + 20).Box(row + ".btnadd", 900, y, 960, y + 20, 2);
        m.Box(row + ".bgchoose", 700, y, 960, y + 20).Box(row + ".displaycallback", 800, y, 820, y + 20);
        m.Text(row + ".text", 820, y);
    }
    m.Box("modulemore", 100, 100, 860, 540).Box("moduleshop", 0, 0, 960, 640).Box("moduleprepaidgold", 0, 0, 960, 640);
    return m.Bytes();
}

// Builds the bar by hand on the profile's clips inside a started lobby, so a test can set game and
// session state, call the bar directly and read the texts and visibility back from the movie. The
// bar uses the information dialog, the lobby manager and the clips without owning them, which
// fixes the order of TearDown.
class MenuBarTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        LobbyScreenFixture::SetUp();
        // The texts the tests expect come out of these formats: id 28 turns 3 into "3 days" and id
        // 1574 turns 3 into "VIP level 3". Changing a format here means changing the expected
        // strings below.
        strings = std::make_unique<testkit::UiStrings>(
            2100, std::map<int, std::string>{{28, "%d days"}, {241, "x2 %d"}, {1394, "off"}, {1574, "VIP level %d"},
                                             {1575, "Be a VIP"}, {1586, "VIP for %s"}, {1319, "Top up"},
                                             {1576, "Buy"}, {2068, "Opens at level %d"}});
        OpenLobby(MenuBarMovie());
        // The clock is replaced before the menus and the bar exist, so a time they read while
        // starting is already the fixed one. The level is set early for a like reason: tests find
        // "8" in the level text without refreshing first.
        MenuBar::SetSecondsClockForTesting([] { return kNow; });
        SetLevel(8);
        StartSession();
        StartMenus();
        info = lgm->GetDlg(73);
        // A fatal failure here ends SetUp with the bar still null. The test body is then skipped
        // but TearDown still runs, which is why it must cope with a bar that was never made.
        ASSERT_NE(nullptr, info);
        bar = std::make_unique<MenuBar>(info, Clip(kBar), lgm, nullptr, 2);
        bar->Init();
        bar->InitText();
    }
    // The bar goes first because it points into the lobby that CloseLobby takes down. The clock is
    // a static of MenuBar, so leaving it set would carry the fixed time into later tests of the
    // same process. The strings stay until the menus are gone.
    void TearDown() override
    {
        bar.reset();
        CloseLobby();
        MenuBar::SetSecondsClockForTesting(nullptr);
        strings.reset();
        LobbyScreenFixture::TearDown();
    }
    // Hands the click straight to the bar with no hit test in the movie, so a test can press a
    // button whatever its place or visibility. A tap that has to pass through the host screen must
    // call the host's own onClicked instead.
    void Click(fplayer::character* ch) { bar->onClicked(nullptr, ch, 0, RoradeVO::Cursor(), nullptr); }
    // A timed bonus the account owns, ending `left` seconds from now (no record with left 0).
    void Bonus(int buff, long long left)
    {
        // Ownership and the end time are kept apart: with left 0 the flag is set and no record is
        // attached. An older record for the same buff is not cleared here, so a test that reuses a
        // slot must reset it first.
        game->m_auraOwned[buff] = true;
        if (left == 0)
            return;
        // The game gets a raw pointer and the fixture keeps the record. Holding unique_ptr means
        // the vector may grow without moving a record the game already points to, and as a member
        // it lives on until after TearDown.
        records.push_back(std::make_unique<GameRoomUserItem>());
        // The sum is taken as a signed number before the cast, so a negative offset gives a moment
        // in the past: left = -10 stores 1699999990.
        records.back()->m_value64 = uint64_t(kNow + left);
        game->m_auraItems[buff] = records.back().get();
    }
    void AddStore(int article, uint32_t flags)
    {
        Store store;
        // The article number serves both as the store's id and as the key it is filed under, so
        // the two cannot disagree in a test.
        store.id = uint32_t(article);
        store.flags = flags;
        session->AddNewStoreInMap(article, store);
    }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }
    // Takes the slot number counted from 0 and finds the clip counted from 1: Row(5, "btn") is the
    // button of "bg06".
    fplayer::character* Row(int buff, const char* part)
    {
        return Clip(kBar + ".bgvip.bggroup.bg0" + std::to_string(buff + 1) + "." + part);
    }

    // The screen has the size the movie was laid out for, so movie coordinates and screen pixels
    // agree and the clipping test can use the movie's own numbers.
    testkit::ScopedScreenSize screen{960, 640};
    testkit::ScopedSwfScale scale;
    std::unique_ptr<testkit::UiStrings> strings;
    DlgBase* info = nullptr;
    std::unique_ptr<MenuBar> bar;
    std::vector<std::unique_ptr<GameRoomUserItem>> records;
};

TEST_F(MenuBarTest, FiguresAreGroupedAndCappedAtTheirLimits)
{
    struct Case {
        uint32_t gold, reefgem;
        int keys;
        const char *goldText, *reefgemText, *keyText;
    };
    // The first row sits exactly on each limit and the second one above it, which pins the
    // comparison: 999,999 gold is shown as it is, and 1,000,000 becomes the limit with a plus
    // sign. The last row covers zero and figures too short to need grouping.
    const Case cases[] = {
        {999999, 99999, 999, "999,999", "99,999", "999"},
        {1000000, 100000, 1000, "999,999+", "99,999+", "999+"},
        {0, 1234, 7, "0", "1,234", "7"},
    };
    for (const Case& c : cases) {
        // The figures come from two places: gold is m_currency2 and reefgem m_currency1 of the
        // session's user, while the keys belong to the game's user. The numeric order of the
        // currency fields is the reverse of the order on the bar.
        session->m_client.GetCurUser().m_currency2 = c.gold;
        session->m_client.GetCurUser().m_currency1 = c.reefgem;
        game->GetCurUser()->m_keys = c.keys;
        bar->RefreshMenuBarInfo();
        EXPECT_EQ(c.goldText, Text(kBar + ".bggold.textgold")) << c.gold;
        EXPECT_EQ(c.reefgemText, Text(kBar + ".bgreefgem.textreefgem")) << c.reefgem;
        EXPECT_EQ(c.keyText, Text(kBar + ".bgkey.textkey")) << c.keys;
    }
    EXPECT_EQ("8", Text(kBar + ".textlv"));
}

TEST_F(MenuBarTest, NothingIsWrittenWithoutASessionUser)
{
    ASSERT_EQ("8", Text(kBar + ".textlv"));
    // An empty user id is what makes the refresh stop. Gold and level are changed as well, so a
    // refresh that went ahead would show "5" and "9"; the "0" and "8" written during SetUp must
    // remain.
    session->m_client.GetCurUser().m_userId = "";
    session->m_client.GetCurUser().m_currency2 = 5;
    SetLevel(9);
    bar->RefreshMenuBarInfo();
    EXPECT_EQ("0", Text(kBar + ".bggold.textgold"));
    EXPECT_EQ("8", Text(kBar + ".textlv"));
}

TEST(MenuBarMoneyChange, ChangesWithinTwoSecondsWaitASecondLonger)
{
    // Static so that the clock lambda can read it with an empty capture list. The loop moves it
    // forward by hand, and no real time passes in the test.
    static long now = 0;
    testkit::MoneyChanges changes;
    MenuBar::SetSecondsClockForTesting([] { return now; });
    struct Step {
        long at;
        int kind, delta, delay;
        std::vector<std::string> shown;
    };
    // What counts is the distance to the change before. At 101 the last change is one second old,
    // so 1000 is added to the delay of 10; at 103 it is two seconds old and the delay stays 10; at
    // 104 it is one second old again and the delay is 1010.
    const Step steps[] = {
        {100, 0, 500, 10, {"+500 gold 10"}},
        {100, 1, 3, 10, {"+3 reefgem 1010"}},   // the same second
        {101, 2, -4, 10, {"-4 keys 1010"}},     // the next second
        {103, 4, 2, 10, {"+2 pearl 10"}},       // two seconds later: on time
        {103, 3, 0, 10, {}},                    // nothing for no change
        {104, 3, 9, 10, {"+9 debris 1010"}},
    };
    for (const Step& s : steps) {
        now = s.at;
        MenuBar::ShowMoneyChange(s.kind, s.delta, s.delay);
        // The shown changes are collected after every step, so each comparison sees just that
        // step's output, and an empty list proves that a delta of zero put nothing on the screen.
        const std::vector<std::string> shown = changes.Cleared();
        EXPECT_EQ(s.shown, shown) << "at " << s.at << " kind " << s.kind;
    }
    MenuBar::SetSecondsClockForTesting(nullptr);
}

TEST_F(MenuBarTest, BonusTimesAndTheBadgeCountWhatEndsWithinADay)
{
    // Days are whole divisions by 86,400: 3,600 s gives 0 and is written "<1", 86,400 s gives 1,
    // and 259,205 s gives 3. Slot 3 is left unowned and slot 4 has ended, so both must read "off"
    // although only one of them lacks the flag.
    Bonus(0, 3600);
    Bonus(1, 86400);
    Bonus(2, 3 * 86400 + 5);
    Bonus(4, -10);
    Click(bar->GetPanelButton());
    ASSERT_TRUE(bar->IsPanelOpen());
    EXPECT_EQ("<1 days", Text(kBar + ".bgvip.bggroup.bg01.text"));
    EXPECT_EQ("1 days", Text(kBar + ".bgvip.bggroup.bg02.text"));
    EXPECT_EQ("3 days", Text(kBar + ".bgvip.bggroup.bg03.text"));
    EXPECT_EQ("off", Text(kBar + ".bgvip.bggroup.bg04.text")) << "a bonus not owned";
    EXPECT_EQ("off", Text(kBar + ".bgvip.bggroup.bg05.text")) << "a bonus that ended";
    bar->ShowVIP();
    ASSERT_NE(nullptr, bar->GetNewsBadge());
    EXPECT_TRUE(bar->GetNewsBadge()->m_visible);
    // Exactly 86,400 s left is already outside the badge's range, and the ended bonus is not
    // counted either, which leaves slot 0 alone.
    EXPECT_EQ("1", Text(kBar + ".bgvip.bgnewmsgbox.txtnews")) << "only the bonus with 3,600 s left counts";
    // This "textkey" hangs directly on the bar and is not the key figure inside ".bgkey". Four
    // owned flags were set above, including that of the bonus that ended.
    EXPECT_EQ("4/7", Text(kBar + ".textkey"));
    // The same button opens and closes the panel, so a test has to keep track of how often it was
    // pressed.
    Click(bar->GetPanelButton());
    EXPECT_FALSE(bar->IsPanelOpen());
}

TEST_F(MenuBarTest, DoubleExperienceShowsItsDays)
{
    fplayer::character* mark = Clip(kBar + ".bgexp2");
    fplayer::character* days = Clip(kBar + ".txtday");
    struct Case {
        bool owned;
        long long left; // 0: no record
        bool visible;
        const char* text;
    };
    // An owned bonus without a record still shows, with 0 days. With 172,801 s left it shows
    // 172,801 / 86,400 = 2 days. A record that has run out hides both clips even though the owned
    // flag is still set.
    const Case cases[] = {{true, 0, true, "x2 0"}, {true, 2 * 86400 + 1, true, "x2 2"}, {true, -1, false, nullptr},
                          {false, 0, false, nullptr}};
    for (const Case& c : cases) {
        // Both parts are reset because Bonus does not clear an old record, and an end time from an
        // earlier case would otherwise reach a later one.
        game->m_auraOwned[3] = false;
        game->m_auraItems[3] = nullptr;
        if (c.owned)
            Bonus(3, c.left);
        MenuBar::ShowDoubleExp(game, lgm, mark, days, game->m_auraOwned[3]);
        EXPECT_EQ(c.visible, mark->m_visible) << c.left;
        EXPECT_EQ(c.visible, days->m_visible) << c.left;
        // When the mark is hidden the text cannot be seen, so its content is left open and only
        // the visibility is checked.
        if (c.text) {
            EXPECT_EQ(c.text, Text(kBar + ".txtday"));
        }
    }
}

TEST_F(MenuBarTest, ABuffRowShowsItsBuyButtonOnceItsArticleIsKnown)
{
    Click(bar->GetPanelButton());
    Click(Row(0, "btn"));
    EXPECT_TRUE(bar->GetBuffSlot(0).selected);
    EXPECT_TRUE(Row(0, "bgchoose")->m_visible);
    EXPECT_FALSE(Row(0, "btnadd")->m_visible) << "article 1398 is not known yet";
    EXPECT_EQ(1, Sent(127));
    Click(Row(0, "btn"));
    EXPECT_EQ(1, Sent(127)) << "a selected row's button does nothing";
    // Selection is exclusive: choosing row 1 takes the mark from row 0. It also asks for row 1's
    // own article, which brings the count to 2, so going back to row 0 must leave it at 2.
    Click(Row(1, "btn"));
    EXPECT_FALSE(bar->GetBuffSlot(0).selected);
    EXPECT_FALSE(Row(0, "bgchoose")->m_visible);
    Click(Row(0, "btn"));
    EXPECT_EQ(2, Sent(127)) << "each row asks for its article once per bar";
    // Adding the article does not touch the row by itself; the next Update finds it and shows the
    // button. Flags of 0 are enough here, whereas the VIP tip waits for particular bits.
    AddStore(1398, 0);
    bar->Update(0);
    EXPECT_TRUE(Row(0, "btnadd")->m_visible);
    Click(Row(5, "btn"));
    EXPECT_TRUE(Row(5, "btnadd")->m_visible) << "the VIP row buys through its tip";
    EXPECT_EQ(2, Sent(127));
    // Closing and opening the panel keeps the selection.
    Click(bar->GetPanelButton());
    Click(bar->GetPanelButton());
    EXPECT_TRUE(bar->GetBuffSlot(5).selected);
}

TEST_F(MenuBarTest, TheGoldShortcutOpensTheShopFromLevelEight)
{
    auto* shop = dynamic_cast<DlgChestShop*>(lgm->GetDlg(35));
    ASSERT_NE(nullptr, shop);
    // The information screen must be showing first, because the test checks both that a refused
    // tap leaves it open and that a granted one closes it and records it as the way back.
    info->Show(true);
    SetLevel(7);
    Click(bar->GetGoldButton());
    EXPECT_FALSE(shop->IsShow());
    EXPECT_TRUE(info->IsShow());
    SetLevel(8);
    Click(bar->GetGoldButton());
    EXPECT_TRUE(shop->IsShow());
    EXPECT_EQ(4, shop->m_curTab);
    EXPECT_TRUE(shop->m_locateStore);
    EXPECT_EQ(266, shop->m_locateKey);
    EXPECT_EQ(info, shop->GetLastDlg());
    EXPECT_FALSE(info->IsShow());
    // The shop is already open by now, so this checks that a second shortcut moves the target to
    // 1065 instead of being ignored.
    Click(bar->GetKeyButton());
    EXPECT_EQ(1065, shop->m_locateKey);
}

TEST_F(MenuBarTest, AVipTapBeforeItsArticleShowsOneButtonThenBothWhenItArrives)
{
    Click(bar->GetHeadVipButton());
    ASSERT_EQ(1u, Box()->GetQueue().size());
    // The queued item's button value tells the two tips apart: 2 while the article is unknown, and
    // 6, which is 2 with 4 added, once it can be bought.
    EXPECT_EQ(2, Box()->GetQueue().back().buttons);
    EXPECT_EQ(11, Box()->GetQueue().back().style);
    // A find result of 0 means the text starts with the phrase, so whatever follows the format's
    // fixed part is left open.
    EXPECT_EQ(0u, Box()->GetQueue().back().vipText.find("VIP for ")) << Box()->GetQueue().back().vipText;
    EXPECT_EQ(1, Sent(127));
    EXPECT_TRUE(bar->IsVipTipPending());
    AddStore(441, 0x01);
    bar->Update(0);
    EXPECT_TRUE(bar->IsVipTipPending()) << "without bit 0x02 or 0x10 the tip still waits";
    EXPECT_EQ(1u, Box()->GetQueue().size());
    // Either bit alone is enough. The stores are emptied each time so that the article carries
    // just the flag under test and nothing from the round before.
    for (uint32_t flags : {0x02u, 0x10u}) {
        session->m_stores.clear();
        AddStore(441, flags);
        Click(bar->GetHeadVipButton());
        EXPECT_EQ(6, Box()->GetQueue().back().buttons) << flags;
        EXPECT_EQ(0u, Box()->GetQueue().back().vipText.find("Be a VIP")) << flags;
    }
    // The wait that began with the first tap ends in Update, not in the later taps. The request
    // count stays at 1 throughout, because the article was already known when those taps came.
    bar->Update(0);
    EXPECT_FALSE(bar->IsVipTipPending());
    EXPECT_EQ(6, Box()->GetQueue().back().buttons);
    EXPECT_EQ(1, Sent(127));
}

// Both ways the common message box gets an answer that calls a bar: the VIP tap's tip, and the
// VIP check's notice, whose closing refreshes the bar's VIP figures.
TEST_F(MenuBarTest, AMessageThatAnswersToABarGoesWithTheBarAndOtherMessagesStay)
{
    for (int way = 0; way < 2; ++way) {
        // The first round uses the bar from SetUp and destroys it at its end, so the second round
        // needs a new one on the same clips.
        if (!bar) {
            bar = std::make_unique<MenuBar>(info, Clip(kBar), lgm, nullptr, 2);
            bar->Init();
        }
        Box()->Clear();
        // This message has no callback and therefore belongs to no bar. It is the one that must
        // survive when the bar's own message is taken out of the queue.
        Box()->ShowMsg("kept", nullptr, 10, 2, 1, false, false, true, false, false, "", "", false, false);
        if (way == 0) {
            AddStore(441, 0x02);
            Click(bar->GetHeadVipButton());
        } else {
            game->m_vipTipText = "Your VIP ends soon";
            game->m_bShowVipTip = true;
            Box()->Show(false);
            game->CheckVIPValidity(bar.get());
        }
        ASSERT_EQ(2u, Box()->GetQueue().size()) << way;
        // The address is kept just for comparison after the bar is gone and must not be
        // dereferenced. An item without a callback compares as null, which cannot equal it.
        const void* gone = bar.get();
        bar.reset();
        ASSERT_EQ(1u, Box()->GetQueue().size()) << way << ": its answer would reach freed memory";
        EXPECT_EQ("kept", Box()->GetQueue().back().text) << way;
        for (const DlgMsgBox::tag_MsgItem& item : Box()->GetQueue())
            EXPECT_NE(gone, item.callback ? item.callback->GetCallbackClass() : nullptr) << way;
    }
}

TEST_F(MenuBarTest, ThePortraitOnTheInformationScreensOwnBarKeepsItsWayBack)
{
    DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
    ASSERT_NE(nullptr, home);
    // The home screen is the way back before the tap. If the portrait reopened the information
    // screen from itself, it would become its own predecessor and Back would lead nowhere.
    info->SetLastDlg(home);
    info->Show(true);
    Click(bar->GetPlayerButton());
    EXPECT_TRUE(info->IsShow());
    EXPECT_EQ(home, info->GetLastDlg());
    info->BackToLastDlg();
    EXPECT_FALSE(info->IsShow());
    EXPECT_TRUE(home->IsShow()) << "Back from the information screen leads where it came from";
}

TEST_F(MenuBarTest, AVipsTipNamesTheirLevel)
{
    // The two numbers differ on purpose: the tip shows 3, so the level in the text comes from
    // m_vipValue. The "%s" in the server's text must come out unchanged, which shows that this
    // text is not treated as a format.
    game->GetCurUser()->m_vipLevel = 2;
    game->m_vipValue = 3;
    game->m_vipServerText = "%s faster";
    AddStore(441, 0x02);
    Click(bar->GetHeadVipButton());
    ASSERT_FALSE(Box()->GetQueue().empty());
    EXPECT_EQ("VIP level 3\n%s faster", Box()->GetQueue().back().vipText);
}

TEST_F(MenuBarTest, ALongVipBenefitTextIsCutBetweenCharacters)
{
    game->GetCurUser()->m_vipLevel = 2;
    game->m_vipValue = 3;
    game->m_vipServerText.clear();
    // Each character is two bytes in UTF-8, so the text has 2,200 bytes and is sure to pass the
    // limit.
    for (int i = 0; i < 1100; ++i)
        game->m_vipServerText += "\xC3\xA9";
    // "VIP level 3\n" takes 12 bytes, so a cut at 2,047 would split the last character.
    const std::string text = MenuBar::VipTipText(true);
    // 12 bytes of heading and 1,017 whole characters make 12 + 2,034 = 2,046. One byte more would
    // leave half a character at the end.
    EXPECT_EQ(2046u, text.size());
    EXPECT_EQ("\xC3\xA9", text.substr(text.size() - 2));
}

TEST_F(MenuBarTest, BuffIconsAreClippedToThePanelMask)
{
    struct Case {
        int y0, y1;
        bool shows;
        int clipTop, clipBottom;
    };
    // The mask spans rows 60 to 160 on the screen.
    const Case cases[] = {{40, 60, false, 0, 0}, {50, 70, true, 60, 70}, {100, 120, true, 100, 120},
                          {150, 170, true, 150, 160}, {160, 180, false, 0, 0}};
    // The visible part is the overlap of icon and mask: 50 to 70 is cut to 60 to 70, and 150 to
    // 170 to 150 to 160. Icons that merely touch an edge, at 40 to 60 and 160 to 180, have no
    // overlap and do not show. The clipped flag is set even for an icon wholly inside.
    for (const Case& c : cases) {
        eng::core::rect<int> dest, clip;
        bool clipped = false;
        EXPECT_EQ(c.shows, bar->BuffIconRect(800, c.y0, 20, c.y1 - c.y0, dest, clip, clipped)) << c.y0;
        EXPECT_TRUE(clipped);
        if (!c.shows)
            continue;
        EXPECT_EQ(c.clipTop, clip.UpperLeftCorner.Y) << c.y0;
        EXPECT_EQ(c.clipBottom, clip.LowerRightCorner.Y) << c.y0;
        EXPECT_EQ(800, clip.UpperLeftCorner.X);
        EXPECT_EQ(820, clip.LowerRightCorner.X);
    }
}

TEST_F(MenuBarTest, PearlsRefreshShowsTheChangeSinceTheLastCount)
{
    testkit::MoneyChanges changes;
    auto* entry = new GameRoomUserItem();
    entry->m_item = new Item();
    entry->m_item->m_protoId = g_pearl_item_id;
    entry->m_item->SetU32Value(3, 1234567);
    game->GetCurUser()->m_items.push_back(entry);
    // Both lists now name the same entry, so changing the item's count through the pointer is seen
    // by the bar without filling the bag again.
    game->m_bagItems = game->GetCurUser()->m_items;
    bar->RefreshPearlCount(true);
    EXPECT_EQ(std::vector<std::string>{"+1234567 pearl 10"}, changes.Take()) << "the first count is all gain";
    // The change is counted from the figure of the last refresh: 1,234,560 - 1,234,567 = -7. The
    // bar must therefore remember the new count each time, or the next difference would be wrong.
    entry->m_item->SetU32Value(3, 1234560);
    bar->RefreshPearlCount(true);
    EXPECT_EQ(std::vector<std::string>{"-7 pearl 10"}, changes.Take());
    EXPECT_EQ(1234560, bar->GetLastPearlCount());
    EXPECT_EQ("1234560", Text(kBar + ".bgpearl.textgold")) << "the pearl figure is not grouped";
    // Drops the shared pointer from the bag, so that from here on the user's own list alone names
    // the entry.
    game->m_bagItems.clear();
}

TEST_F(MenuBarTest, TheHomeScreenHostsItsBarInTheAquariumLayout)
{
    auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
    ASSERT_NE(nullptr, home);
    // This is the bar the home screen made for itself, not the fixture's bar, so the test covers
    // the host's side: its Update refreshes the figures and its click handler passes the tap on.
    MenuBar* homeBar = home->GetMenuBar();
    ASSERT_NE(nullptr, homeBar);
    session->m_client.GetCurUser().m_currency2 = 1000000;
    session->m_client.GetCurUser().m_currency1 = 42;
    home->Show(true);
    home->Update(33);
    EXPECT_EQ("999,999+", Text(kHomeBar + ".bghead.textgold"));
    EXPECT_EQ("42", Text(kHomeBar + ".bghead.textreefgem"));
    // The aquarium layout has no key figure, so the pointer stays null and code shared by both
    // layouts has to allow for that.
    EXPECT_EQ(nullptr, homeBar->GetKeyText());
    // The portrait opens the profile over the home screen and retires the rename hint.
    Clip("moduleaquarium.bgchangename")->m_visible = true;
    home->onClicked(nullptr, homeBar->GetPlayerButton(), 0, RoradeVO::Cursor());
    EXPECT_TRUE(info->IsShow());
    EXPECT_FALSE(home->IsShow());
    EXPECT_EQ(home, info->GetLastDlg());
    // Cleared beforehand so that a failed read leaves an empty string instead of stray bytes for
    // the comparison below.
    char value[8] = {};
    EXPECT_TRUE(LGM::GetLocalConfig("10001_tip_change_name", value));
    EXPECT_STREQ("1", value);
}

} // namespace menu_bar_test

namespace menu_bar_test {

// A bar its host never registered owns no display-callback id, so the host's own ids (-1 and
// the range a base of -1 would give) stay the host's.
TEST_F(MenuBarTest, OnlyARegisteredBarOwnsItsDisplayCallbackIds)
{
    for (int id : {-1, 999, 1005, 0})
        EXPECT_FALSE(bar->isCallbackInThis(id)) << id;
    std::vector<DlgBase::DisplayCallbackParams*> list;
    // With a base of 200 the portrait takes 200 itself and the seven icons take 200 + 1000 + slot,
    // that is 1200 to 1206. The ids tried below lie right beside both ranges.
    bar->RegisterDisplayCallback(nullptr, list, 200);
    for (int id : {200, 1200, 1206})
        EXPECT_TRUE(bar->isCallbackInThis(id)) << id;
    for (int id : {199, 201, 1199, 1207})
        EXPECT_FALSE(bar->isCallbackInThis(id)) << id;
    EXPECT_EQ(8u, list.size()) << "the portrait and the seven buff icons";
    // Registration allocates the parameter blocks and leaves them to the owner of the list, which
    // here is the test.
    for (auto* params : list)
        delete params;
}

} // namespace menu_bar_test
