// The shop's stores as the server sends them, the results and rewards of a level and the packet's
// map reader: what reaches the session and the game, and what a cut or lying body leaves. The HUD's
// level goal is seen through a recording of the match screens' interface.
#include "Game/Network/CGameSession.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/AccountStoresFixture.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace accountstores {

using testkit::BodyWriter;
using namespace testkit::stores;

void LoadFrom(Store& s, const std::string& bytes)
{
    CNetPacket<4096> p;
    p.Append(bytes.data(), bytes.size());
    s.Load(p);
}

TEST(StoreLoadTest, AbsentOrCutRecordsKeepTheirDefaults)
{
    const Store defaults;
    EXPECT_EQ(1u, defaults.goodsCount);
    EXPECT_EQ(1u, defaults.priceCount);
    EXPECT_EQ(100u, defaults.pricePercent);
    EXPECT_EQ(1, defaults.goodsAmount[9]);
    for (int flag : {0, -1}) {
        Store s;
        LoadFrom(s, BodyWriter().i32(flag).u32(5).u32(2).str());
        EXPECT_EQ(Fields(defaults), Fields(s)) << flag;
    }
    // Every cut of a whole record reads what it holds and keeps the rest.
    const std::string whole = testkit::WriteStoreBody(SampleStore(44));
    Store full;
    LoadFrom(full, whole);
    EXPECT_EQ(Fields(SampleStore(44)), Fields(full));
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Store s;
        LoadFrom(s, whole.substr(0, cut));
        if (cut >= 8) {
            EXPECT_EQ(44u, s.id) << cut;
        }
        if (cut < whole.size() - 8) {
            EXPECT_EQ(0, s.moneyType1) << cut; // the price entry was not reached
        }
    }
}

// Goods past ten and prices past five are read past; the record after them is still in place.
TEST(StoreLoadTest, SurplusGoodsAndPricesArePassedOver)
{
    BodyWriter w;
    w.i32(1).u32(3).u32(12).i32(-6);
    for (int i = 0; i < 12; ++i) w.i32(100 + i).i32(200 + i).i32(300 + i);
    w.u32(7).text("x").u32(8).u32(7).u32(90).u32(9);
    for (int j = 0; j < 7; ++j) w.i32(j).u32(1000 + j).u32(2000 + j);
    const std::string next = testkit::WriteStoreBody(SampleStore(45));
    CNetPacket<4096> p;
    const std::string bytes = w.str() + next;
    p.Append(bytes.data(), bytes.size());
    Store s, after;
    s.Load(p);
    after.Load(p);
    EXPECT_EQ(10u, s.goodsCount);
    EXPECT_EQ(109, s.goodsKind[9]);
    EXPECT_EQ("x", s.picture);
    EXPECT_EQ(5u, s.priceCount);
    EXPECT_EQ(90u, s.pricePercent);
    EXPECT_EQ(4, s.moneyType5);
    EXPECT_EQ(1004u, s.price5);
    EXPECT_EQ(Fields(SampleStore(45)), Fields(after));

    // A lying count ends at the end of the record.
    Store hostile;
    LoadFrom(hostile, BodyWriter().i32(1).u32(3).u32(0xFFFFFFFF).i32(0).i32(1).str());
    EXPECT_EQ(10u, hostile.goodsCount);
}

// The HUD's level goal as the match screens' interface is told it.
class LevelTargetRecorder : public IMatchScreens {
public:
    void LevelTargetChanged(int value, int type) override
    {
        m_levelTargetValue = value;
        m_levelTargetType = type;
        m_levelTargetChanged = true;
    }

    bool m_levelTargetChanged = false;
    int m_levelTargetValue = 0;
    int m_levelTargetType = 0;
};

class AccountStoresTest : public testkit::AccountStoresFixture {
protected:
    void SetUp() override
    {
        ui::RegisterScreens({.match = &levelTarget});
        AccountStoresFixture::SetUp();
    }
    void TearDown() override
    {
        AccountStoresFixture::TearDown();
        ui::ResetScreens();
    }

    LevelTargetRecorder levelTarget;
};

TEST_F(AccountStoresTest, LevelResultsReachOnlyALevelBeingPlayed)
{
    GameLevelMgr levels;
    game->m_pGameLevelMgr = &levels;
    LevelTargetRecorder* hud = &levelTarget;
    // No level: ignored.
    Receive(2438, BodyWriter().u8(2).str());
    Receive(2439, BodyWriter().i32(1).i32(0).i32(5).i32(6).i32(7).str());
    EXPECT_FALSE(hud->m_levelTargetChanged);

    GameLevelRecord row;
    row.id = 1;
    row.Col(GameLevelRecord::COL_STORY_TYPE) = 1;
    row.Col(GameLevelRecord::COL_SEQUENCE) = 1;
    DatabaseMgr::GetTable<GameLevel>(false, true);
    DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
    levels.InitGameLevel();
    levels.SetGameLevelStoryTypeAndIdx(1, 1);
    GameLevelRecord* level = levels.GetCurGameLevel();
    ASSERT_NE(nullptr, level);

    Receive(2438, BodyWriter().u8(2).str());
    EXPECT_EQ(2, level->result);
    EXPECT_TRUE(levels.m_bLastLevelWon);
    Receive(2438, BodyWriter().u8(0).str());
    EXPECT_FALSE(levels.m_bLastLevelWon) << "a level not won";
    // The first entry names the HUD's goal; slot 10 is read and changes nothing.
    Receive(2439, BodyWriter().i32(3).i32(4).i32(50).i32(41).i32(42).i32(10).i32(60).i32(1).i32(2).i32(9).i32(0).i32(91).i32(92).str());
    EXPECT_TRUE(hud->m_levelTargetChanged);
    EXPECT_EQ(50, hud->m_levelTargetValue);
    EXPECT_EQ(4, hud->m_levelTargetType);
    EXPECT_EQ(41, level->slotValue1[4]);
    EXPECT_EQ(42, level->slotValue2[4]);
    EXPECT_EQ(91, level->slotValue1[9]);
    EXPECT_EQ(92, level->slotValue2[9]);
    int touched = 0;
    for (int i = 0; i < GameLevelRecord::kResultSlots; ++i)
        touched += level->slotValue1[i] != 0;
    EXPECT_EQ(2, touched);
    DatabaseMgr::GetTable<GameLevel>(false, true);
}

TEST_F(AccountStoresTest, RewardsRefillTheListAndAnEmptyEntryRepeatsTheValuesBefore)
{
    game->m_vecBossResult.resize(3);
    BodyWriter w;
    w.i32(4);
    w.u8(0);
    w.u8(1).userId("2001").i32(30).u32(777).i32(40).u8(0);
    w.u8(0);
    w.u8(1).userId("2002").i32(50).u32(0).i32(60).u8(1).raw(testkit::WriteStoreBody(SampleStore(8)));
    Receive(2443, w.str());
    ASSERT_EQ(4u, game->m_vecBossResult.size());
    const auto& r = game->m_vecBossResult;
    EXPECT_EQ(0, r[0].valueA);
    EXPECT_EQ(std::string("2001"), r[1].player.m_id);
    EXPECT_EQ(30, r[1].valueA);
    EXPECT_EQ(40, r[1].valueB);
    EXPECT_EQ(0u, r[1].goods.id);
    EXPECT_EQ(std::string(""), r[2].player.m_id);
    EXPECT_EQ(30, r[2].valueA);
    EXPECT_EQ(40, r[2].valueB);
    EXPECT_EQ(Fields(SampleStore(8)), Fields(r[3].goods));
    EXPECT_EQ(60, r[3].valueB);

    Receive(2443, BodyWriter().i32(0).str());
    EXPECT_TRUE(game->m_vecBossResult.empty());
    // A count past the bytes reads what is there.
    Receive(2443, BodyWriter().i32(1000000).u8(0).u8(0).str());
    EXPECT_EQ(2u, game->m_vecBossResult.size());
}

TEST(PacketMapReaderTest, ARepeatedKeyKeepsTheLastValueAndAMissingValueIsZero)
{
    BodyWriter w;
    w.u32(4).u32(5).i32(1).u32(6).i32(2).u32(5).i32(3).u32(9);
    CNetPacket<256> p;
    p.Append(w.str().data(), w.str().size());
    std::map<unsigned, int> m{{1, 11}};
    p >> m;
    EXPECT_EQ((std::map<unsigned, int>{{1, 11}, {5, 3}, {6, 2}, {9, 0}}), m);
}

} // namespace accountstores
