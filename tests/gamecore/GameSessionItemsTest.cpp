// Game items from the wire: item ids checked before use, effects kept for units not drawn yet,
// rebirths, aura hints, thrown items reaching a unit, sprints and energy.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/HeroItemsFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "Game/game/TuitionParser.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

class GameSessionItemsTest : public testkit::HeroItemsFixture {
protected:
    std::vector<std::string> Lines()
    {
        std::vector<std::string> texts;
        for (const auto& line : testkit::SystemLines(*fonts))
            texts.push_back(line.text);
        return texts;
    }
};

// An item effect for a unit the server knows but that is not drawn waits for its model; an item
// id past the 256 items is dropped before any table sees it.
TEST_F(GameSessionItemsTest, EffectsWaitForUndrawnUnitsAndBadItemIdsAreDropped)
{
    GameUnit* waiting = Spawn(KIND_PLAYER, 2, false);
    ASSERT_NE(nullptr, waiting);
    for (uint32_t item : {256u, 0xFFFFFFFFu})
        Receive(2398, BodyWriter().guid(waiting->GetGUID()).u32(item).str());
    EXPECT_TRUE(waiting->TakePendingItemEffects().empty());
    Receive(2398, BodyWriter().guid(waiting->GetGUID()).u32(12).str());
    Receive(2398, BodyWriter().guid(waiting->GetGUID()).u32(255).str());
    EXPECT_EQ(waiting->TakePendingItemEffects(), (std::vector<int>{12, 255}));
    // The other item packets take the same check; unknown units are left alone.
    for (uint16_t code : {2394, 2395, 2404})
        Receive(code, BodyWriter().guid(hero->GetGUID()).u32(4096).guid(hero->GetGUID()).str());
    Receive(2398, BodyWriter().guid(MakeGuid(KIND_PLAYER, 404)).u32(3).str());
    EXPECT_EQ(-1, parser->m_itemHitType) << "no item hit a target";
}

// A rebirth of a drawn unit brings it back even with only its GUID; the hero's heartbeat starts
// over.
TEST_F(GameSessionItemsTest, ARebirthBringsTheDrawnUnitBack)
{
    GameUnit* fish = Spawn(KIND_PLAYER, 3);
    ASSERT_NE(nullptr, fish);
    fish->m_gone = fish->m_bDead = true;
    Receive(2382, BodyWriter().guid(fish->GetGUID()).str());
    EXPECT_FALSE(fish->m_gone);
    EXPECT_FALSE(fish->m_bDead);
    EXPECT_TRUE(fish->m_immortal);
    hero->m_heartbeatMs = 700;
    Receive(2382, BodyWriter().guid(hero->GetGUID()).u32(10).u32(3000).str());
    EXPECT_EQ(0, hero->m_heartbeatMs);
    GameUnit* hidden = Spawn(KIND_PLAYER, 4, false);
    hidden->m_gone = true;
    Receive(2382, BodyWriter().guid(hidden->GetGUID()).str());
    EXPECT_TRUE(hidden->m_gone) << "a unit not drawn is not reborn";
}

TEST_F(GameSessionItemsTest, AuraHintsStartOnDrawnGameUnitsOnly)
{
    GameUnit* drawn = Spawn(KIND_PLAYER, 2);
    GameUnit* hidden = Spawn(KIND_PLAYER, 3, false);
    ASSERT_TRUE(drawn && hidden);
    Receive(2405, BodyWriter().guid(drawn->GetGUID()).u32(1500).str());
    Receive(2405, BodyWriter().guid(hidden->GetGUID()).u32(1500).str());
    EXPECT_TRUE(drawn->m_auraHint);
    EXPECT_EQ(1500, drawn->m_auraDuration);
    EXPECT_FALSE(hidden->m_auraHint);
}

// A thrown item reaching a unit: the bullet named goes; the thrower (the focus player) sees the
// title and the tutorial counts the hit, except for the quiet items 9 and 63; a hit on nothing
// (GUID 0) or by another thrower shows nothing.
TEST_F(GameSessionItemsTest, BulletHitsShowTheThrowersTitleExceptForQuietItems)
{
    GameUnit* target = Spawn(KIND_PLAYER, 2);
    GameUnit* other = Spawn(KIND_PLAYER, 3);
    ASSERT_TRUE(target && other);
    NPCPrototype row;
    objects->AddGameItemBullet(new GameItemBullet(hero->GetGUID(), 7, {0, 0, 0}, {1, 1, 1}, {0, 0, 1}, &row, 41));
    ASSERT_NE(nullptr, objects->GetGameItemBullet(41));
    const struct {
        uint64_t hit;
        uint32_t item;
        uint64_t thrower;
        std::vector<std::string> lines;
        std::vector<int> counted;
    } rows[] = {
        {target->GetGUID(), 7, hero->GetGUID(), {"ui456"}, {7}},
        {target->GetGUID(), 9, hero->GetGUID(), {}, {9}},
        {target->GetGUID(), 63, hero->GetGUID(), {}, {63}},
        {0, 7, hero->GetGUID(), {}, {}},
        {target->GetGUID(), 7, other->GetGUID(), {}, {}},
    };
    for (const auto& r : rows) {
        fonts->ClearAllAutoText();
        parser->m_itemHitType = -1;
        Receive(2407, BodyWriter().guid(r.hit).u32(r.item).guid(r.thrower).u32(0).u32(41).str());
        EXPECT_EQ(r.lines, Lines()) << r.item;
        EXPECT_EQ(r.counted.empty() ? -1 : r.counted[0], parser->m_itemHitType) << r.item;
    }
    EXPECT_TRUE(objects->GetGameItemBullet(41)->m_serverEnded) << "the bullet named in the hit ends";
}

// The hero's sprint follows the server's value from an item; a value back at 1 ends it.
TEST_F(GameSessionItemsTest, TheHerosSprintFollowsTheServersValue)
{
    Receive(2387, BodyWriter().guid(hero->GetGUID()).f32(1.6f).u8(1).str());
    EXPECT_FLOAT_EQ(1.6f, hero->m_sprint);
    EXPECT_TRUE(hero->m_sprintOn);
    EXPECT_TRUE(hero->m_speedUpRunning);
    Receive(2387, BodyWriter().guid(hero->GetGUID()).f32(1.0f).u8(1).str());
    EXPECT_FALSE(hero->m_sprintOn);
    EXPECT_FALSE(hero->m_speedUpRunning);
    GameUnit* other = Spawn(KIND_PLAYER, 2);
    Receive(2387, BodyWriter().guid(other->GetGUID()).f32(2.0f).u8(0).str());
    EXPECT_FLOAT_EQ(2.0f, other->m_sprint);
    EXPECT_FALSE(other->m_sprintOn) << "only the hero's speed-up runs";
}

TEST_F(GameSessionItemsTest, EnergyFromTheServerIsTakenAsItStands)
{
    Receive(2440, BodyWriter().guid(hero->GetGUID()).u32(37).str());
    EXPECT_TRUE(hero->m_energyChanged);
    EXPECT_EQ(37.0f, hero->m_energy);
    EXPECT_EQ(37.0f, hero->m_energyF);
}

} // namespace
