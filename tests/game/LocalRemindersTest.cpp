// The 20:00 reminders: free lottery draws due by then and the monthly card's daily reward, each
// a local notification at 20:00, the first cancelling the older ones.
#include "Game/app/AppBridges.h"
#include "Game/game/Game.h"
#include "Game/game/LocalReminders.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace localreminders {

struct Scheduled {
    int seconds;
    std::string text;
    bool cancelPast;
    bool operator==(const Scheduled&) const = default;
};

std::vector<Scheduled> s_scheduled;
ReminderClock s_clock;

void Record(int seconds, const char* text, bool cancelPast)
{
    s_scheduled.push_back({seconds, text ? text : "", cancelPast});
}

ReminderClock Clock()
{
    return s_clock;
}

constexpr int64_t kNow = 1'800'000'000;

class LocalRemindersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_scheduled.clear();
        AppBridge_SetScheduleLocalNotificationHook(&Record);
        SetReminderClockForTesting(&Clock);
        game = new Game(nullptr, nullptr);
        game->ResetLottoAskInfo();
        for (int i = 0; i < 6; ++i)
            game->SetLottoCurrencyInfo(i, 0, 6, 0, 0);
        cgm = CGM::newInstance();
        rewards = new DlgReward(cgm, "moduleconsume");
        cgm->SetDlg(CGM::DLG_REWARD, rewards);
        rewards->Init();
        card.m_item = new Item();
        card.m_item->m_protoId = g_month_card_item_id;
    }
    void TearDown() override
    {
        game->m_bagItems.clear();
        delete game;
        testkit::DropSingleton<CGM>();
        SetReminderClockForTesting(nullptr);
        AppBridge_SetScheduleLocalNotificationHook(nullptr);
    }
    void At(int secondsOfDay) { s_clock = {kNow, secondsOfDay}; }
    void Free(int index, int64_t next, int used, bool now, int limit)
    {
        game->m_mapFreeLotto[index] = {uint64_t(next), used, now};
        game->m_lottoAskInfo.currencyInfo[size_t(index)].freeDrawLimit = limit;
    }

    testkit::UiStrings strings{2000, {{1846, "Coral chest"}, {1847, "Kelp chest"}, {1848, "Pearl chest"},
                                      {1956, "A free draw of the %s waits."}, {1957, "Take your card's pearls."}}};
    Game* game = nullptr;
    CGM* cgm = nullptr;
    DlgReward* rewards = nullptr;
    GameRoomUserItem card;
};

// Type 3 is free now; type 4's next free draw comes before 20:00 with no limit; type 5's comes
// before 20:00 but its draws are used up. With the monthly card held and today's reward not
// taken, three reminders go out at 20:00.
TEST_F(LocalRemindersTest, EveryDueReminderIsScheduledForEightOClock)
{
    At(71'999);
    Free(3, kNow + 5000, 0, true, 0);
    Free(4, kNow + 1, 3, false, -1);
    Free(5, kNow - 10, 2, false, 2);
    game->m_bagItems.push_back(&card);
    RefreshLocalNotification();
    EXPECT_EQ(s_scheduled, (std::vector<Scheduled>{{1, "A free draw of the Coral chest waits.", true},
                                                    {1, "A free draw of the Kelp chest waits.", false},
                                                    {1, "Take your card's pearls.", false}}));
    // Type 4's draw after 20:00 is not due; the card's reward taken today leaves no reminder. The
    // login state refreshes the reminders itself.
    s_scheduled.clear();
    At(20 * 3600 - 100);
    Free(4, kNow + 101, 3, false, -1);
    rewards->SetCurrentDailyLoginReward({}, 0, {}, true);
    EXPECT_EQ(s_scheduled, (std::vector<Scheduled>{{100, "A free draw of the Coral chest waits.", true}}));
}

TEST_F(LocalRemindersTest, NothingDueCancelsAndAfterEightNothingChanges)
{
    At(3600);
    Free(3, kNow + 90'000, 0, false, -1);
    RefreshLocalNotification();
    EXPECT_EQ(s_scheduled, (std::vector<Scheduled>{{-1, "", true}}));
    s_scheduled.clear();
    At(72'000);
    Free(3, 0, 0, true, -1);
    RefreshLocalNotification();
    EXPECT_TRUE(s_scheduled.empty());
}

} // namespace localreminders
