// The game core tells the game's screens what to show through their interface alone: with no menu
// manager made, a recording implementation hears each notification with its arguments, and with
// none registered the same calls show nothing and do not fail.
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/AppBridges.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/LocalReminders.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gamescreensnotify {

class RecordingGameScreens : public IGameScreens {
public:
    std::vector<std::string> calls;
    bool answer = true;

    bool LoginRewardUntaken() override { return Note("LoginRewardUntaken"); }
    bool HallPageClosed() override { return Note("HallPageClosed"); }
    void OpenModePage() override { Note("OpenModePage"); }
    void OpenHallPage() override { Note("OpenHallPage"); }
    bool OpenContestListPage() override { return Note("OpenContestListPage"); }
    void OpenWaitingRoomPage() override { Note("OpenWaitingRoomPage"); }
    bool CanOfferCapacity() override { return Note("CanOfferCapacity"); }
    void OfferCapacity(const std::string& text) override { Note("OfferCapacity " + text); }
    void OpenLobbyRecharge(DlgBase* caller, bool hideCaller) override
    {
        Note(std::string("OpenLobbyRecharge ") + (caller ? "caller" : "none") + (hideCaller ? " hidden" : ""));
    }
    void QuickStart(bool chooseFish, bool createMap) override
    {
        Note("QuickStart " + std::to_string(chooseFish) + std::to_string(createMap));
    }
    void CloseOverlayScreens() override { Note("CloseOverlayScreens"); }
    void FriendRoomJoinFailed() override { Note("FriendRoomJoinFailed"); }
    void AccountReloading() override { Note("AccountReloading"); }
    void AccountReloadAsks() override { Note("AccountReloadAsks"); }
    void MatchDataReset() override { Note("MatchDataReset"); }

private:
    bool Note(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }
};

std::vector<std::string> s_scheduled;

void Schedule(int, const char* text, bool)
{
    s_scheduled.push_back(text ? text : "");
}

ReminderClock Morning()
{
    return {1'800'000'000, 8 * 3600};
}

class GameScreensNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::RegisterScreens({.game = &screens});
        game = new Game(nullptr, nullptr);
        s_scheduled.clear();
        savedChannel = _iap_pay_channel;
    }
    void TearDown() override
    {
        game->m_bagItems.clear();
        delete game;
        ui::ResetScreens();
        _iap_pay_channel = savedChannel;
        g_bPlayWithFriend = false;
        g_pLastDlg = nullptr;
        AppBridge_SetScheduleLocalNotificationHook(nullptr);
        SetReminderClockForTesting(nullptr);
    }
    // Drives the calls of the tests below once.
    void DriveAll()
    {
        for (int page = 1; page <= 5; ++page) {
            game->m_pendingLobbyPage = page;
            game->OpenPendingLobbyPage();
        }
        game->m_aquariumCapacity = 0;
        game->BuyCapacity(nullptr);
        _iap_pay_channel = "";
        ShowDlgRecharge(nullptr);
        game->QuickStartGame(true, false);
        game->JoinCertainGameRoom("friend", 0, false, false);
        RemindAboutTheCard();
    }
    void RemindAboutTheCard()
    {
        AppBridge_SetScheduleLocalNotificationHook(&Schedule);
        SetReminderClockForTesting(&Morning);
        if (!card.m_item)
            card.m_item = new Item();
        card.m_item->m_protoId = g_month_card_item_id;
        game->m_bagItems = {&card};
        RefreshLocalNotification();
    }

    testkit::UiStrings strings{2000, {{238, "%d more for %d"}, {239, "(%d for %s)"}, {1957, "Take the card's pearls."}}};
    RecordingGameScreens screens;
    Game* game = nullptr;
    GameRoomUserItem card;
    std::string savedChannel;
};

// Each lobby page that was due opens through its own notification; the hall and the contest list
// only when the screens say they can.
TEST_F(GameScreensNotifyTest, ThePendingLobbyPageOpensByItsNotification)
{
    const struct {
        int page;
        bool answer;
        std::vector<std::string> calls;
    } cases[] = {
        {1, true, {"OpenModePage"}},
        {3, true, {"OpenModePage"}},
        {2, true, {"HallPageClosed", "OpenHallPage"}},
        {2, false, {"HallPageClosed"}},
        {4, true, {"OpenContestListPage"}},
        {5, true, {"OpenWaitingRoomPage"}},
        {0, true, {}},
    };
    for (const auto& c : cases) {
        screens.calls.clear();
        screens.answer = c.answer;
        game->m_pendingLobbyPage = c.page;
        game->OpenPendingLobbyPage();
        EXPECT_EQ(c.calls, screens.calls) << c.page;
        EXPECT_EQ(0, game->m_pendingLobbyPage);
    }
}

// The capacity offer names its price, and comes only when the screens can take it.
TEST_F(GameScreensNotifyTest, TheCapacityOfferCarriesItsText)
{
    game->m_aquariumCapacity = 0;
    game->BuyCapacity(nullptr);
    ASSERT_EQ(2u, screens.calls.size());
    EXPECT_EQ("CanOfferCapacity", screens.calls[0]);
    EXPECT_EQ(0u, screens.calls[1].rfind("OfferCapacity ", 0)) << screens.calls[1];
    EXPECT_NE(std::string::npos, screens.calls[1].find("more for")) << screens.calls[1];

    screens.calls.clear();
    screens.answer = false;
    game->BuyCapacity(nullptr);
    EXPECT_EQ(std::vector<std::string>{"CanOfferCapacity"}, screens.calls);
}

// A lobby pay channel opens the lobby's recharge screen; a quick start hands its two choices on;
// a friend's room that cannot be joined closes the overlay first and brings the aquarium back.
TEST_F(GameScreensNotifyTest, RechargeQuickStartAndJoinReachTheirScreens)
{
    _iap_pay_channel = "";
    ShowDlgRecharge(nullptr);
    game->QuickStartGame(true, false);
    game->JoinCertainGameRoom("friend", 0, false, false);
    const std::vector<std::string> expected = {"OpenLobbyRecharge none hidden", "QuickStart 10", "CloseOverlayScreens",
                                               "FriendRoomJoinFailed"};
    EXPECT_EQ(expected, screens.calls);
}

// The monthly card's reminder goes out while the screens say today's reward is not taken.
TEST_F(GameScreensNotifyTest, TheCardReminderAsksWhetherTheRewardIsTaken)
{
    RemindAboutTheCard();
    EXPECT_EQ(std::vector<std::string>{"LoginRewardUntaken"}, screens.calls);
    EXPECT_EQ(std::vector<std::string>{"Take the card's pearls."}, s_scheduled);

    s_scheduled.clear();
    screens.answer = false;
    RefreshLocalNotification();
    EXPECT_EQ(std::vector<std::string>{""}, s_scheduled);
}

// Another account's data: the screens forget the last account's first and ask again for their own
// last; a match's data starting afresh is told apart.
TEST_F(GameScreensNotifyTest, AnAccountReloadForgetsFirstAndAsksLast)
{
    game->ResetDependAccountData();
    EXPECT_EQ((std::vector<std::string>{"AccountReloading", "AccountReloadAsks"}), screens.calls);
    screens.calls.clear();
    game->ResetInGameData();
    EXPECT_EQ(std::vector<std::string>{"MatchDataReset"}, screens.calls);
}

// Without an implementation every call reaches the defaults: nothing shows and nothing fails.
TEST_F(GameScreensNotifyTest, WithoutScreensTheCallsShowNothing)
{
    ui::ResetScreens();
    DriveAll();
    EXPECT_TRUE(screens.calls.empty());
    EXPECT_EQ(std::vector<std::string>{""}, s_scheduled);
    EXPECT_FALSE(game->IsDuringMakingTeamOrMatching());
}

} // namespace gamescreensnotify
