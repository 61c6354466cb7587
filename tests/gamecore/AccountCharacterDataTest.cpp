// The character data the fish screens read: the exchange recipes, the order of the enhanced fish
// and their pearls.
#include "Game/data/SpellRows.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/AccountResetFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace accountreset {

// Runs the fish data code by direct calls on the game's own containers and tables. The sort takes
// no argument and reorders the game's list in place, while pearls and exchange results meet in one
// map entry per fish id. Recipes are looked up by id in a DatabaseMgr table that the test fills
// itself.
class AccountResetTest : public testkit::AccountResetFixture {};

// Ordering values 3, 5 and 5, families 2 and 1 for the fives: (5, 1), (5, 2), (3); a record
// whose race is known keeps it.
TEST_F(AccountResetTest, EnhancedFishSortByDetailThenFamilyThenRace)
{
    auto record = [](uint32_t id, uint32_t race, uint32_t family, uint32_t detailed) {
        Game::st_strengthen_info info;
        info.characterId = id;
        info.word1 = race;
        info.word2 = family;
        info.detailedCount = detailed;
        return info;
    };
    // The records go in reverse of the expected order, so a sort that does nothing fails. Records
    // 3 and 4 tie on 5 and family 1; race 6 before 7 puts 4 first.
    game->m_vecStrengthenInfo = {record(1, 9, 9, 3), record(2, 8, 2, 5), record(3, 7, 1, 5), record(4, 6, 1, 5)};
    SortStrengthenCharacter();
    std::vector<uint32_t> ids;
    for (const auto& info : game->m_vecStrengthenInfo)
        ids.push_back(info.characterId);
    EXPECT_EQ((std::vector<uint32_t>{4, 3, 2, 1}), ids);
    EXPECT_EQ(9u, game->m_vecStrengthenInfo.back().word1);
}

TEST_F(AccountResetTest, PearlsAndExchangeResultsShareTheFishsEntry)
{
    // Starting at 7 proves that the lookup of an unknown fish writes the zeros itself.
    unsigned a = 7, b = 7;
    game->GetPearlByFish(12, a, b);
    EXPECT_EQ(0u, a);
    EXPECT_EQ(0u, b);
    // Counted before the next line, whose operator[] would insert a missing entry.
    EXPECT_EQ(1u, game->m_mapExchangeInfo.count(12));
    EXPECT_TRUE(game->m_mapExchangeInfo[12].stateFlag);
    game->setExchangeResult(12, 4, 5);
    // Adding pearls after the results must leave 4 and 5 in the shared entry.
    game->AddFishPearl(12, 30, 40, 50);
    game->GetPearlByFish(12, a, b);
    EXPECT_EQ(30u, a);
    EXPECT_EQ(40u, b);
    EXPECT_EQ(4u, game->m_mapExchangeInfo[12].result1);
    EXPECT_EQ(5u, game->m_mapExchangeInfo[12].result2);
}

TEST_F(AccountResetTest, ExchangeRecipesComeFromTheirRowOrNothing)
{
    DatabaseMgr::GetTable<SpellCreation>(false, true);
    SpellCreation row;
    row.id = 41;
    row.c1_62[1] = 5;
    DatabaseMgr::GetTable<SpellCreation>(false)->AddEntry(&row);
    const SpellCreation* found = GetSpell(41);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(5u, found->c1_62[1]);
    EXPECT_EQ(nullptr, GetSpell(42));
    DatabaseMgr::GetTable<SpellCreation>(false, true);
}

} // namespace accountreset
