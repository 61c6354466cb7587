// The mailbox of the portal's replies: what each reply stores and which shown screen takes it.
#include "Game/menu/VisitInfoModel/WebServiceData.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgMyMsgBoard.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Screens whose shown state the test sets.
template <class Base>
class ShownScreen : public Base {
public:
    // The shown state comes from m_shown instead of the menu, so a test can set up any mix of open
    // screens without opening them.
    ShownScreen(BaseMenu* menu) : Base(menu, "screen") {}
    bool IsShow() override { return m_shown; }
    bool m_shown = false;
};

// Replies enter through the static callbacks and are stored in the mailbox; data->Update then
// hands them to the dialogs registered here.
class WebServiceDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = CGameSession::newInstance();
        // This id decides which lists count as the own board: "100" is the player, "7" and "8" are
        // others.
        session->m_client.GetCurUser().m_userId = "100";
        data = WebServiceData::newInstance();
        portal = ReefgemPlusWebService::newInstance();
        lgm = LGM::newInstance();
        board = new DlgMessageBoard(lgm, "bgMessageSystem");
        home = new ShownScreen<DlgAquarium>(lgm);
        visit = new ShownScreen<DlgOtherAquarium>(lgm);
        myBoard = new ShownScreen<DlgMyMsgBoard>(lgm);
        // The dialogs are registered under their ids because the mailbox is given no direct
        // pointer to them.
        lgm->SetDlg(LGM::DLG_MESSAGE_BOARD, board);
        lgm->SetDlg(LGM::DLG_AQUARIUM, home);
        lgm->SetDlg(LGM::DLG_OTHER_AQUARIUM, visit);
        lgm->SetDlg(LGM::DLG_MY_MSG_BOARD, myBoard);
    }
    void TearDown() override
    {
        // The singletons go in the reverse order of their making, so the menu is gone before the
        // mailbox and the session.
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        testkit::DropSingleton<WebServiceData>();
        testkit::DropSingleton<CGameSession>();
    }
    static std::vector<VisitInfo> Entries(const char* first)
    {
        VisitInfo v;
        v.id = first;
        v.content = "hello";
        return {v};
    }
    // Enabled, not yet greeted and with 3 left is a state in which a greeting can be offered, so
    // the board's own rule decides whether it is shown.
    static NewYearGreetingInfo Greeting()
    {
        NewYearGreetingInfo g;
        g.enabled = true;
        g.remain = 3;
        return g;
    }

    CGameSession* session = nullptr;
    WebServiceData* data = nullptr;
    ReefgemPlusWebService* portal = nullptr;
    LGM* lgm = nullptr;
    DlgMessageBoard* board = nullptr;
    ShownScreen<DlgAquarium>* home = nullptr;
    ShownScreen<DlgOtherAquarium>* visit = nullptr;
    ShownScreen<DlgMyMsgBoard>* myBoard = nullptr;
};

TEST_F(WebServiceDataTest, VisitListsGoToTheShownScreensOfTheirOwner)
{
    // The owner is whose list arrives, and visited is whose aquarium the visit screen shows.
    // keptNew means that no screen took the list and it still waits. For example, the list of "8"
    // arriving while "7" is visited goes nowhere and stays new.
    const struct {
        const char* name;
        const char* owner;
        bool homeShown, visitShown, myBoardShown;
        const char* visited;
        bool boardList, boardCount, myBoardList, keptNew;
    } cases[] = {
        {"own list, home shown", "100", true, false, false, "", true, true, false, false},
        {"other's list, home shown", "7", true, false, false, "", false, true, false, true},
        {"visited list, visit shown", "7", false, true, false, "7", true, false, false, false},
        {"another visited list", "8", false, true, false, "7", false, false, false, true},
        {"own list, both boards", "100", true, false, true, "", true, true, true, false},
        {"own list, nothing shown", "100", false, false, false, "", false, false, false, true},
    };
    for (const auto& c : cases) {
        // The dialogs live through the whole table, so what the last row delivered is wiped first.
        // The count of -1 makes a later 4 proof of a delivery in this row.
        board->SetVisitInfos({});
        board->SetNewVisitInfoCountSWFText(-1);
        board->SetNewYearGreetingInfo(NewYearGreetingInfo());
        myBoard->SetVisitInfos({});
        home->m_shown = c.homeShown;
        visit->m_shown = c.visitShown;
        visit->m_ownerGuid = c.visited;
        myBoard->m_shown = c.myBoardShown;
        // The callbacks store their values; the checks come after Update, which does the handing
        // over.
        WebServiceData::GetRecentVisitsCallback(c.owner, 0, Entries(c.name), Greeting(), nullptr);
        WebServiceData::GetUnreadVisitsCountCallback(4, nullptr);
        data->Update(16);
        EXPECT_EQ(c.boardList, board->GetEntries().size() == 1) << c.name;
        // The count follows the home screen and not the list: in the second row the list of "7" is
        // held back, yet the 4 reaches the board.
        EXPECT_EQ(c.boardCount, board->GetNewVisitCount() == 4) << c.name;
        EXPECT_EQ(c.myBoardList, myBoard->GetEntries().size() == 1) << c.name;
        EXPECT_EQ(c.keptNew, data->IsVisitNew()) << c.name;
        if (c.boardList) {
            // The own board never offers a greeting; a visited one shows the portal's state.
            EXPECT_EQ(std::string(c.owner) != "100", board->IsGreetingAvailable()) << c.name;
        }
    }
}

TEST_F(WebServiceDataTest, ACountWithoutAnOwnListReachesTheBoardEveryFrame)
{
    home->m_shown = true;
    WebServiceData::GetUnreadVisitsCountCallback(9, nullptr);
    // Setting -1 before each frame shows that the count is handed over again each time, not once.
    // The new mark stays up because no list has been taken.
    for (int frame = 0; frame < 3; ++frame) {
        board->SetNewVisitInfoCountSWFText(-1);
        data->Update(16);
        EXPECT_EQ(9, board->GetNewVisitCount());
        EXPECT_TRUE(data->IsVisitNew());
    }
    EXPECT_TRUE(board->GetEntries().empty());
    // The reset clears the stored number but leaves the new mark alone.
    WebServiceData::ResetNewVisitCount();
    EXPECT_EQ(0, data->GetNewVisitCount());
    EXPECT_TRUE(data->IsVisitNew());
}

TEST_F(WebServiceDataTest, StoresWithoutAMailboxOrAMenuKeepNothingOrWait)
{
    // TearDown drops the menu again, so DropSingleton has to accept a singleton that is already
    // gone.
    testkit::DropSingleton<LGM>();
    WebServiceData::GetRecentVisitsCallback("100", 0, Entries("a"), Greeting(), nullptr);
    // An update without a menu must keep the list and its owner for a later frame instead of
    // marking it as taken.
    data->Update(16);
    EXPECT_TRUE(data->IsVisitNew());
    EXPECT_EQ("100", data->GetVisitOwner());
    FirstRechargeInfo offer;
    offer.status = 2;
    offer.amount = "6";
    WebServiceData::CallBackFirstRecharge(false, offer, nullptr);
    EXPECT_EQ(2, data->GetFirstRecharge().status);
    EXPECT_TRUE(data->IsOfferNew());
    // From here on the test uses static calls alone, because data no longer points to a mailbox.
    testkit::DropSingleton<WebServiceData>();
    // No mailbox: the replies go nowhere and nothing breaks.
    WebServiceData::GetUnreadVisitsCountCallback(1, nullptr);
    WebServiceData::CallBackRechargeInfo({}, nullptr);
    WebServiceData::ResetNewVisitCount();
}

// The tiers wait for the reward centre, then go to it, the ladder and the recharge screen at
// once, whether any of them shows.
TEST_F(WebServiceDataTest, TiersWaitForTheRewardCentreThenReachEveryTopUpScreenShownOrNot)
{
    RechargeInfo tier;
    tier.level = 1;
    tier.name = "bronze";
    // The tiers arrive before any of the top-up screens exist, so the mailbox has to hold them.
    WebServiceData::CallBackRechargeInfo({tier}, nullptr);
    CGM* cgm = CGM::newInstance();
    auto* ladder = new DlgFirstConsume(cgm, "bgchongzhi");
    cgm->SetDlg(CGM::DLG_FIRST_CONSUME, ladder);
    // The ladder is registered already but gets nothing: a handover now would use up the tiers
    // before the reward centre could receive them.
    data->Update(16);
    EXPECT_TRUE(ladder->GetTiers().empty()) << "no reward centre yet";
    auto* reward = new DlgReward(cgm, "moduleconsume", nullptr);
    cgm->SetDlg(CGM::DLG_REWARD, reward);
    data->Update(16);
    ASSERT_EQ(1u, reward->GetRechargeTiers().size());
    EXPECT_EQ("bronze", reward->GetRechargeTiers()[0].name);
    EXPECT_EQ(1u, ladder->GetTiers().size()) << "the ladder takes them though it is hidden";
    // Emptying the screen and updating once more shows that the mailbox gave the tiers up; if it
    // still held them, they would be back.
    reward->SetRechargeInfo({});
    data->Update(16);
    EXPECT_TRUE(reward->GetRechargeTiers().empty()) << "handed over once";
    // The fixture does not know this menu, so the test drops it itself and the next test starts
    // without its dialogs.
    testkit::DropSingleton<CGM>();
}

} // namespace
