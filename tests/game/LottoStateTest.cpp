// The lottery state the session fills: records by index, prize lists and their special counts,
// and the refresh flag.
#include "Game/game/Game.h"

#include <gtest/gtest.h>

namespace lottostate {

storeWithSpecial Prize(uint32_t id, bool special, uint32_t flags = 0)
{
    storeWithSpecial prize;
    prize.store.id = id;
    prize.store.flags = flags;
    prize.special = special;
    return prize;
}

class LottoStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        game->ResetLottoAskInfo();
        for (int i = 0; i < 3; ++i)
            game->SetLottoCurrencyInfo(i, 0, 6, 0, 0);
    }
    void TearDown() override { delete game; }
    _st_lotto_ask_info& Info() { return game->m_lottoAskInfo; }

    Game* game = nullptr;
};

TEST_F(LottoStateTest, IndexesPastTheRecordsChangeNothingButTheCurrencyAppends)
{
    game->SetLottoCurrencyLockInfo(5, true);
    game->SetUltimateLottoRetryInfo(3, 2, true);
    game->SetLottoCurrencyFragmentInfo(-1, 316, 4);
    for (const _st_lotto_currency_info& record : Info().currencyInfo) {
        EXPECT_FALSE(record.locked);
        EXPECT_EQ(0, record.retryCount);
        EXPECT_EQ(0u, record.fragmentItemId);
    }
    // Index 7 of three records is the fourth record, with its special count.
    game->SetLottoCurrencyInfo(7, 1, 2, 900, 480);
    ASSERT_EQ(4u, Info().currencyInfo.size());
    EXPECT_EQ(900u, Info().currencyInfo[3].prizeStoreId);
    EXPECT_EQ(480u, Info().currencyInfo[3].keyItemId);
    EXPECT_EQ(4u, Info().specialNum.size());
    game->SetLottoCurrencyLockInfo(1, true);
    EXPECT_TRUE(Info().currencyInfo[1].locked);
}

TEST_F(LottoStateTest, SpecialPrizesAreCountedOnTheListTheyJoin)
{
    game->SetLottoStores(0, Prize(11, true), true);
    game->SetLottoStores(0, Prize(12, true, _st_lotto_ask_info::kUnlistedPrize | 1), false);
    game->SetLottoStores(0, Prize(13, false), false);
    // An index past the lists opens the next one, and its special prize is counted there.
    game->SetLottoStores(7, Prize(21, true), true);
    game->SetLottoStores(-1, Prize(31, true), true);
    ASSERT_EQ(2u, Info().stores.size());
    EXPECT_EQ(3u, Info().stores[0].size());
    EXPECT_EQ(1, Info().specialNum[0]);
    EXPECT_EQ(1, Info().specialNum[1]);
    EXPECT_EQ(0, Info().specialNum[2]);
    EXPECT_FALSE(Info().storeFlags[0].at(12));
    EXPECT_TRUE(Info().storeFlags[1].at(21));
    // Writing a record's currency again clears its special count.
    game->SetLottoCurrencyInfo(0, 0, 6, 0, 0);
    EXPECT_EQ(0, Info().specialNum[0]);
}

TEST_F(LottoStateTest, AResetAsksAgainAndStartsTheListsAnew)
{
    game->SetLottoStores(0, Prize(11, true), true);
    game->SetLottoInfoNeedRefresh(false);
    game->SetWaitLottoId(900, 480);
    game->ResetLottoAskInfo();
    EXPECT_TRUE(game->IsLottoInfoNeedRefresh());
    EXPECT_TRUE(Info().currencyInfo.empty());
    EXPECT_TRUE(Info().specialNum.empty());
    // The waiting prize outlives the reset.
    EXPECT_EQ(900u, game->m_waitLotto[0]);
    game->SetLottoStores(0, Prize(12, false), false);
    ASSERT_EQ(1u, Info().stores.size());
    EXPECT_EQ(12u, Info().stores[0][0].store.id);
    // A packet of no types and no steps leaves the lists empty and asks no more.
    game->ResetLottoAskInfo();
    game->SetLottoShellAndTypeNum(0, 0);
    game->SetUlitimateLottoNum(0, 0);
    game->SetLottoInfoNeedRefresh(false);
    EXPECT_FALSE(game->IsLottoInfoNeedRefresh());
    EXPECT_TRUE(Info().stores.empty());
}

} // namespace lottostate
