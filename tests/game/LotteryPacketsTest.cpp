// The lottery's packets as its screen takes them: its types and prizes (ordered special first,
// then fish by their stars, then by id), a draw whose prizes come in more than one reply, a chest's
// pick, and the free draws that the 20:00 reminders read.
#include "Game/app/AppBridges.h"
#include "Game/game/LocalReminders.h"
#include "Game/menu/CCardLottery.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "support/LotteryPacketsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lotterypackets {

using testkit::BodyWriter;

class ShownLottery : public DlgLottery {
public:
    using DlgLottery::DlgLottery;
    bool IsShow() override { return true; }
};

int s_reminderCalls = 0;
void CountReminder(int, const char*, bool)
{
    ++s_reminderCalls;
}
ReminderClock Noon()
{
    return {1'800'000'000, 12 * 3600};
}

class LotteryPacketsTest : public LotteryPacketsFixture {
protected:
    void SetUp() override
    {
        LotteryPacketsFixture::SetUp();
        waits = UIWaitMgr::newInstance();
        lgm = LGM::newInstance();
        lottery = new ShownLottery(lgm, "modellottery");
        lgm->SetDlg(LGM::DLG_LOTTERY, lottery);
        lottery->InitCardPages();
        g_show_menubar_key_tip = false;
    }
    void TearDown() override
    {
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<UIWaitMgr>();
        LotteryPacketsFixture::TearDown();
    }
    void Wait(int key) { waits->StartWait(key, 30000, "", nullptr, nullptr, nullptr, nullptr, false); }

    UIWaitMgr* waits = nullptr;
    LGM* lgm = nullptr;
    ShownLottery* lottery = nullptr;
};

// Two ordinary types (the second without prizes gets one empty prize) and two ultimate steps
// (the first without prizes); then each type's lock, fragments and trailing values.
TEST_F(LotteryPacketsTest, TheLotteryInformationFillsEveryTypeInOrder)
{
    Wait(113);
    BodyWriter w;
    w.u32(3).u32(2);
    // Type 0's prizes, out of order: by id, a fish of 4 half stars, a special one by id, a
    // special fish of 8 half stars, a fish of 8, the empty-id prizes by kind.
    w.u32(1).u32(6).raw(Prizes({Prize(101, 2, 30, 0), Prize(102, 1, 5, 2), Prize(103, 3, 9, 4), Prize(104, 0, 0, 0),
                                Prize(105, 1, 6, 6), Prize(106, 2, 0, 0), Prize(107, 1, 6, 0), Prize(108, 2, 12, 0)}));
    w.u32(2).u32(7).u32(0);
    w.u32(40).u32(2);
    w.u32(1).u32(2).u32(3).u32(4).u32(0).i32(0);
    w.u32(5).u32(6).u32(7).u32(8).raw(Prizes({Prize(301, 2, 1, 6)})).i32(2);
    w.u32(0).u32(1).u32(0).u32(0);                   // locks
    for (uint32_t j = 0; j < 4; ++j) w.u32(480 + j).u32(j); // fragments
    for (uint32_t j = 0; j < 4; ++j) w.u32(10 + j).u32(20 + j).u8(j % 2);
    Receive(113, w.str());

    EXPECT_EQ(3, Info().shellNum);
    EXPECT_EQ(2, Info().typeNum);
    EXPECT_EQ(40, Info().ultimateCurStep);
    EXPECT_EQ(2, Info().ultimateStepNum);
    ASSERT_EQ(4u, Info().currencyInfo.size());
    ASSERT_EQ(4u, Info().stores.size());
    EXPECT_EQ((std::vector<uint32_t>{105, 103, 107, 102, 104, 106, 108, 101}), Ids(Info().stores[0]));
    EXPECT_EQ(2, Info().specialNum[0]);
    EXPECT_TRUE(Info().storeFlags[0].at(102));
    EXPECT_TRUE(Info().storeFlags[0].at(105));
    EXPECT_FALSE(Info().storeFlags[0].at(103));
    EXPECT_EQ((std::vector<uint32_t>{0}), Ids(Info().stores[1]));
    // The step without prizes keeps its place: the next step's prize is on its own list.
    EXPECT_TRUE(Info().stores[2].empty());
    EXPECT_EQ((std::vector<uint32_t>{301}), Ids(Info().stores[3]));
    EXPECT_EQ(1, Info().specialNum[3]);
    const _st_lotto_currency_info& step = Info().currencyInfo[3];
    EXPECT_EQ((std::vector<int64_t>{5, 6, 8, 7, 2}), (std::vector<int64_t>{step.currencyKind, step.currencyType,
                                                                            step.keyItemId, step.prizeStoreId, step.retryCount}));
    EXPECT_TRUE(step.canRetry);
    EXPECT_FALSE(Info().currencyInfo[2].canRetry);
    EXPECT_TRUE(Info().currencyInfo[1].locked);
    EXPECT_FALSE(Info().currencyInfo[0].locked);
    EXPECT_EQ(483u, step.fragmentItemId);
    EXPECT_EQ(3, step.fragmentNum);
    EXPECT_EQ(13, step.freeDrawLimit);
    EXPECT_EQ(23, step.freeValue);
    EXPECT_TRUE(step.freeFlag);
    EXPECT_FALSE(game->IsLottoInfoNeedRefresh());
    // The shown screen took the data: a chest kind is open, so its book holds the chest page.
    EXPECT_EQ(2, lottery->GetKindBook().m_itemCount);
    EXPECT_TRUE(g_show_menubar_key_tip);
    EXPECT_FALSE(waits->IsWaiting(113));

    // A short reply: the types it names are there, their later values at their defaults.
    Receive(113, BodyWriter().u32(1).u32(1).u32(1).u32(6).u32(0).str());
    ASSERT_EQ(1u, Info().currencyInfo.size());
    EXPECT_FALSE(Info().currencyInfo[0].locked);
    EXPECT_EQ(0, Info().currencyInfo[0].freeDrawLimit);
    EXPECT_EQ((std::vector<uint32_t>{0}), Ids(Info().stores[0]));
}

// A draw of more prizes than a draw keeps reads the rest past, so its last word is still the
// luck flag.
TEST_F(LotteryPacketsTest, ADrawPastTheCapStillEndsOnItsLuckFlag)
{
    BodyWriter w;
    w.u8(1).u32(257);
    for (int i = 0; i < 256; ++i) w.u32(0);
    w.u32(1).raw(testkit::WriteStoreBody(Priceless(7))).u32(0);
    lottery->m_luckWait = true;
    Wait(115);
    Receive(115, w.str());
    EXPECT_TRUE(lottery->m_rewardArrived);
    EXPECT_TRUE(lottery->m_prizes.empty());
    EXPECT_FALSE(waits->IsWaiting(115)) << "the last word is 0: no further reply follows";
}

TEST_F(LotteryPacketsTest, ADrawsPrizesMayComeInSeveralRepliesAndAFailureEndsTheWait)
{
    Wait(115);
    const Store row = Priceless(7);
    BodyWriter first;
    first.u8(1).u32(3).u32(1).raw(testkit::WriteStoreBody(row)).u32(0).u32(1).raw(testkit::WriteStoreBody(row)).u32(1);
    Receive(115, first.str());
    EXPECT_EQ(2u, lottery->m_prizes.size());
    EXPECT_TRUE(lottery->m_rewardArrived);
    // A chest draw never waits for the card luck animation, whatever the reply asks.
    EXPECT_FALSE(waits->IsWaiting(115));
    Wait(115);
    lottery->m_luckWait = true;
    Receive(115, first.str());
    EXPECT_TRUE(waits->IsWaiting(115)) << "a card draw waits for its luck animation";
    lottery->m_luckWait = false;
    // The last part ends the wait; a failed draw ends it too and tells the screen.
    Receive(115, BodyWriter().u8(1).u32(0).u32(0).str());
    EXPECT_FALSE(waits->IsWaiting(115));
    EXPECT_TRUE(lottery->m_prizes.empty()) << "the reply's rows replace the last ones";
    Wait(115);
    Receive(115, BodyWriter().u8(0).u32(9).str());
    EXPECT_FALSE(waits->IsWaiting(115));

    // A chest's pick: seven bytes change nothing, eight set the pair waited for.
    Receive(156, BodyWriter().u32(900).u16(1).u8(0).str());
    EXPECT_EQ(0u, game->m_waitLotto[0]);
    Receive(156, BodyWriter().u32(900).u32(480).str());
    EXPECT_EQ(900u, game->m_waitLotto[0]);
    EXPECT_EQ(480u, game->m_waitLotto[1]);
}

// A draw reply cut inside its prizes fails as a whole: no prize reaches the screen and the wait
// ends. Cut only where the prizes end (the luck flag missing), the draw stands.
TEST_F(LotteryPacketsTest, ADrawReplyCutInsideAPrizeFails)
{
    Store row = Priceless(7);
    row.goodsCount = 1;
    row.picture = "chest.png";
    row.priceCount = 1;
    const std::string record = testkit::WriteStoreBody(row);
    // Offsets in the record: its flag, id, goods count and name (16 bytes), one goods entry (12),
    // the description (4), the picture (2 + 9), flags, price count, percent and level (16), a price (12).
    const size_t entry = 1 + 4 + 4; // the second entry's record starts after its presence word
    const size_t second = entry + record.size();
    const std::string full = BodyWriter().u8(1).u32(2).u32(1).raw(record).u32(1).raw(record).u32(0).str();
    struct Cut {
        const char* where;
        size_t at;
    };
    const Cut cuts[] = {
        {"inside the count", 3},
        {"before the first entry", 5},
        {"inside a presence word", 7},
        {"before the record's own flag", entry},
        {"inside the record's id", entry + 6},
        {"inside a goods entry", entry + 20},
        {"inside the picture's length", entry + 33},
        {"inside the picture", entry + 38},
        {"inside the price count", entry + 50},
        {"inside the price", entry + record.size() - 4},
        {"before the second entry", second},
        {"inside the second record", second + 4 + record.size() - 1},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        ASSERT_LT(cut.at, full.size() - 4);
        lottery->m_prizes.assign(1, Priceless(99));
        lottery->m_rewardArrived = false;
        Wait(115);
        Receive(115, full.substr(0, cut.at));
        EXPECT_FALSE(waits->IsWaiting(115));
        EXPECT_FALSE(lottery->m_rewardArrived);
        ASSERT_EQ(1u, lottery->m_prizes.size());
        EXPECT_EQ(99u, lottery->m_prizes[0].id);
    }
    // A store announcing more prices than it holds is cut too, past the ones a store keeps.
    Store over = row;
    over.priceCount = Store::kMaxPrices + 1;
    Wait(115);
    Receive(115, BodyWriter().u8(1).u32(1).u32(1).raw(testkit::WriteStoreBody(over)).str());
    EXPECT_FALSE(lottery->m_rewardArrived);

    Wait(115);
    Receive(115, full.substr(0, full.size() - 4));
    EXPECT_TRUE(lottery->m_rewardArrived);
    ASSERT_EQ(2u, lottery->m_prizes.size());
    EXPECT_EQ(7u, lottery->m_prizes[1].id);
    EXPECT_EQ("chest.png", lottery->m_prizes[1].picture);
    EXPECT_FALSE(waits->IsWaiting(115));
}

// Records of version 1 (17 bytes), 2 (18 bytes, with extras) and 0 (the version alone) each
// keep their reader in step; the entries land by id and the reminders are scheduled anew.
TEST_F(LotteryPacketsTest, FreeDrawsLandByIdAndRescheduleTheReminders)
{
    s_reminderCalls = 0;
    AppBridge_SetScheduleLocalNotificationHook(&CountReminder);
    SetReminderClockForTesting(&Noon);
    game->m_mapFreeLotto[9] = {1, 1, true};
    BodyWriter w;
    w.u32(3);
    w.u32(3).i32(1).put(uint64_t(1'800'000'500)).u8(1).u32(2).u8(0);
    w.u32(4).i32(2).put(uint64_t(1'800'000'900)).u8(0).u32(5).u8(1).u8(1).u32(11).u32(12);
    w.u32(5).i32(0).u8(0);
    Receive(232, w.str());
    SetReminderClockForTesting(nullptr);
    AppBridge_SetScheduleLocalNotificationHook(nullptr);

    ASSERT_EQ(4u, game->m_mapFreeLotto.size());
    const _st_free_lotto_data& three = game->m_mapFreeLotto.at(3);
    EXPECT_EQ(1'800'000'500u, three.nextFreeTime);
    EXPECT_EQ(2, three.usedCount);
    EXPECT_TRUE(three.freeNow);
    EXPECT_FALSE(three.hasExtra);
    const _st_free_lotto_data& four = game->m_mapFreeLotto.at(4);
    EXPECT_EQ(5, four.usedCount);
    EXPECT_TRUE(four.freeFlag2);
    EXPECT_TRUE(four.hasExtra);
    EXPECT_EQ(11u, four.extra1);
    EXPECT_EQ(12u, four.extra2);
    EXPECT_EQ(0u, game->m_mapFreeLotto.at(5).nextFreeTime);
    EXPECT_TRUE(game->m_mapFreeLotto.at(9).freeNow);
    EXPECT_GE(s_reminderCalls, 1);
    ASSERT_NE(nullptr, lottery->GetCardLottery());
    EXPECT_TRUE(lottery->GetCardLottery()->RefreshPending()) << "the card page refills its cards";
}

} // namespace lotterypackets
