// The contest price texts: the entry fee, the winner's and the loser's rewards, with their
// currency pictures, goods and items by name.
#include "Game/data/GameMatch.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/menu/MenuDialogs.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

const std::string kOpen(1, '\x12'), kClose(1, '\x13');
const std::string kGold = kOpen + "img src='texture/2d/symbol/gold.png'/" + kClose;
const std::string kPremium = kOpen + "img src='texture/2d/symbol/reefgem.png'/" + kClose;
const std::string kKeys = kOpen + "img src='texture/2d/symbol/keys.png'/" + kClose;
const std::string kMedals = kOpen + "img src='texture/2d/symbol/medal.png'/" + kClose;

class ContestPricesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTables();
        Store shell;
        shell.id = 42;
        shell.nameId = 900;
        DatabaseMgr::GetTable<Store>(false)->AddEntry(&shell);
        String_Store shellName;
        shellName.id = 900;
        shellName.text = "Shell";
        DatabaseMgr::GetTable<String_Store>(false)->AddEntry(&shellName);
        ItemPrototype pearl;
        pearl.id = 316;
        pearl.nameId = 8316;
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&pearl);
        String_Item pearlName;
        pearlName.id = 8316;
        pearlName.text = "Pearl";
        DatabaseMgr::GetTable<String_Item>(false)->AddEntry(&pearlName);
    }
    void TearDown() override { ResetTables(); }
    static void ResetTables()
    {
        DatabaseMgr::GetTable<Store>(false, true);
        DatabaseMgr::GetTable<String_Store>(false, true);
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        DatabaseMgr::GetTable<String_Item>(false, true);
    }
    static GameMatchRound Round(std::initializer_list<std::pair<int, int32_t>> values)
    {
        GameMatchRound round;
        for (const auto& [index, value] : values)
            round.values[index] = value;
        return round;
    }

    testkit::UiStrings strings{2200, {{1478, "%d guild gold"}}};
};

// The fee's parts follow one another: gold, premium currency, keys, then the fee items that
// have a row, each named with its count.
TEST_F(ContestPricesTest, TheFeeListsItsMoneyThenItsItems)
{
    const struct {
        GameMatchRound round;
        std::string text;
    } rows[] = {
        {Round({}), ""},
        {Round({{0, 100}, {1, 5}, {2, 2}}), "100" + kGold + "5" + kPremium + "2" + kKeys},
        {Round({{1, 5}, {3, 316}, {6, 2}, {4, 999}, {7, 1}}), "5" + kPremium + "Pearlx2"},
    };
    for (const auto& r : rows) {
        std::string text;
        DlgContestList::ShowCostPrice(r.round, text);
        EXPECT_EQ(r.text, text);
    }
}

// Rewards are parted by single spaces; a guild-bound contest (kind 2) names its gold with its
// own text; goods without a row and zero amounts are left out; a loser's reward that comes to
// nothing reads text 1394. Texts are appended to what the caller gave.
TEST_F(ContestPricesTest, RewardsArePartedBySpacesAndAnEmptyLosersRewardIsNamed)
{
    const GameMatchRound round = Round({{9, 300}, {11, 1}, {12, 4}, {13, 42}, {16, 3}, {14, 77}, {17, 1},
                                        {20, 8}, {23, 42}, {26, 1}});
    std::string text;
    DlgContestList::ShowRewardPrice(round, text, 0);
    EXPECT_EQ("300" + kGold + " 1" + kKeys + " 4" + kMedals + " Shellx3", text);
    text.clear();
    DlgContestList::ShowRewardPrice(round, text, 2);
    EXPECT_EQ("300 guild gold 1" + kKeys + " 4" + kMedals + " Shellx3", text);
    text = "Win:";
    DlgContestList::ShowLoserRewardPrice(round, text, 0);
    EXPECT_EQ("Win: 8" + kPremium + " Shellx1", text);

    text.clear();
    DlgContestList::ShowLoserRewardPrice(Round({{9, 300}}), text, 0);
    EXPECT_EQ("ui1394", text);
    text.clear();
    DlgContestList::ShowRewardPrice(Round({}), text, 0);
    EXPECT_EQ("", text) << "the winner's empty reward stays empty";
}

} // namespace
