// The tables the game keeps copies of or lets go: the creation info by race, and the text tables
// a language change drops.
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <gtest/gtest.h>

namespace gametables {

PlayerCreateInfo CreateRow(uint32_t id, uint32_t race, uint32_t speed)
{
    PlayerCreateInfo row;
    row.id = id;
    row.c1_5[0] = race;
    row.c10_20[2] = speed; // column 12
    return row;
}

class GameTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::GetTable<PlayerCreateInfo>(false, true);
        DatabaseMgr::GetTable<String_Item>(false, true);
        game = new Game(nullptr, nullptr);
    }
    void TearDown() override
    {
        delete game;
        DatabaseMgr::GetTable<PlayerCreateInfo>(false, true);
        DatabaseMgr::GetTable<String_Item>(false, true);
    }
    void AddCreateRows(std::vector<PlayerCreateInfo> rows)
    {
        for (PlayerCreateInfo& row : rows)
            DatabaseMgr::GetTable<PlayerCreateInfo>(false)->AddEntry(&row);
    }

    Game* game = nullptr;
};

// Rows are kept by their race (column 1), not their id; of two rows of one race the later in id
// order wins; a race without a row leaves the caller's record alone and adds no entry.
TEST_F(GameTablesTest, CreationInfoIsKeptByRaceAndTheLaterRowOfARaceWins)
{
    AddCreateRows({CreateRow(1, 7, 100), CreateRow(2, 8, 200), CreateRow(3, 7, 300)});
    game->InitCreateInfo();
    PlayerCreateInfo out;
    ASSERT_TRUE(game->GetCreateInfoItem(7, out));
    EXPECT_EQ(out.id, 3u);
    EXPECT_EQ(out.c10_20[2], 300u);
    ASSERT_TRUE(game->GetCreateInfoItem(8, out));
    EXPECT_EQ(out.c10_20[2], 200u);
    EXPECT_FALSE(game->GetCreateInfoItem(1, out)) << "a row id is not a race";
    EXPECT_EQ(out.c10_20[2], 200u) << "an unknown race leaves the record as it was";
    EXPECT_EQ(game->m_mapCreateInfo.size(), 2u);

    // Filled afresh: what a reused game kept of other rows goes.
    DatabaseMgr::GetTable<PlayerCreateInfo>(false, true);
    AddCreateRows({CreateRow(4, 9, 1)});
    game->InitCreateInfo();
    EXPECT_FALSE(game->GetCreateInfoItem(7, out));
    EXPECT_TRUE(game->GetCreateInfoItem(9, out));
}

// A language change drops the text tables, so their next use reads the new language's file;
// the other tables keep their rows.
TEST_F(GameTablesTest, ALanguageChangeDropsOnlyTheTextTables)
{
    AddCreateRows({CreateRow(1, 7, 100)});
    String_Item text;
    text.id = 5;
    text.text = "old language";
    DatabaseMgr::GetTable<String_Item>(false)->AddEntry(&text);
    EXPECT_TRUE(game->LoadClientStringTables(MULTILANG_FR, 3));
    EXPECT_EQ(DatabaseMgr::GetTable<String_Item>(false)->GetEntry(5), nullptr);
    EXPECT_NE(DatabaseMgr::GetTable<PlayerCreateInfo>(false)->GetEntry(1), nullptr);
}

} // namespace gametables
