// Combat from the wire: targets and attacks, hits kept as combat logs for the focus side only,
// deaths on the ground, rebirth prices, rescues, team-mate deaths and the hero's item counts.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/PacketRecordWriter.h"
#include "support/UiStringsFixture.h"
#include "support/MatchSessionFixture.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::BodyWriter;

class GameSessionCombatTest : public testkit::MatchSessionFixture {
protected:
    void SetUp() override
    {
        MatchSessionFixture::SetUp();
        logs = CombatLogMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<CombatLogMgr>();
        MatchSessionFixture::TearDown();
    }
    static std::string Hit(uint64_t unit, uint64_t source, uint64_t target, int type, int value)
    {
        return BodyWriter().guid(unit).guid(source).guid(target).guid(0).i32(type).i32(value).u32(0).u32(0).str();
    }

    testkit::UiStrings strings{600};
    CombatLogMgr* logs = nullptr;
};

// A new target is taken and the attack starts; the same target again only starts the attack; a
// select of GUID 0 forgets the target and every enemy.
TEST_F(GameSessionCombatTest, AttacksTakeTheirTargetAndASelectOfNoneForgetsIt)
{
    GameUnit* attacker = Spawn(KIND_PLAYER, 1);
    GameUnit* target = Spawn(KIND_NPC, 2);
    ASSERT_TRUE(attacker && target);
    // Only a unit the server marked as a target (bit 0 of its object flags) is taken.
    Receive(514, BodyWriter().guid(attacker->GetGUID()).guid(target->GetGUID()).str());
    EXPECT_EQ(0u, attacker->GetTargetGuid());
    EXPECT_EQ(1, attacker->m_attackState) << "the attack starts all the same";
    target->SetU32Value(1, 0x1);
    Receive(514, BodyWriter().guid(attacker->GetGUID()).guid(target->GetGUID()).str());
    EXPECT_EQ(target->GetGUID(), attacker->GetTargetGuid());
    EXPECT_EQ(1, attacker->m_attackState);
    Receive(516, BodyWriter().guid(attacker->GetGUID()).str());
    EXPECT_EQ(0, attacker->m_attackState);
    Receive(514, BodyWriter().guid(attacker->GetGUID()).guid(target->GetGUID()).str());
    EXPECT_EQ(1, attacker->m_attackState) << "the current target still attacks";
    attacker->AddEnemy(target);
    Receive(517, BodyWriter().guid(attacker->GetGUID()).guid(0).str());
    EXPECT_EQ(0u, attacker->GetTargetGuid());
    EXPECT_EQ(0u, attacker->EnemyCount());
    // An unknown target leaves the current one.
    Receive(517, BodyWriter().guid(attacker->GetGUID()).guid(target->GetGUID()).str());
    Receive(517, BodyWriter().guid(attacker->GetGUID()).guid(MakeGuid(KIND_NPC, 77)).str());
    EXPECT_EQ(target->GetGUID(), attacker->GetTargetGuid());
    Receive(522, BodyWriter().guid(MakeGuid(KIND_NPC, 78)).str());
}

// A hit's log is kept when the focus hero is its target or source, or the unit is on the focus
// hero's side; any other log is dropped at once.
TEST_F(GameSessionCombatTest, HitsAreLoggedForTheFocusSideOnly)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0}, MakeGuid(KIND_PLAYER, 1));
    GameUnit* mate = Spawn(KIND_PLAYER, 2);
    GameUnit* other = Spawn(KIND_PLAYER, 3);
    ASSERT_TRUE(hero && mate && other);
    hero->m_team = 1;
    mate->m_team = 1;
    other->m_team = 2;
    const uint64_t h = hero->GetGUID(), m = mate->GetGUID(), o = other->GetGUID();
    const struct {
        std::string body;
        size_t kept;
    } rows[] = {
        {Hit(o, o, h, 1, -5), 1},  // the hero is hit
        {Hit(o, h, o, 1, -5), 2},  // the hero hits
        {Hit(m, o, m, 1, -5), 3},  // a team mate is hit
        {Hit(o, m, o, 0, 4), 3},   // another side's unit, neither hero
        {Hit(MakeGuid(KIND_NPC, 9), h, o, 1, 0), 3},  // an unknown unit
    };
    for (const auto& r : rows) {
        Receive(518, r.body);
        EXPECT_EQ(r.kept, logs->Count());
    }
    // A defended hit is kept only for the hero, whatever the side.
    Receive(520, Hit(m, o, m, 1, -5));
    EXPECT_EQ(3u, logs->Count());
    Receive(520, Hit(o, h, o, 1, -5));
    EXPECT_EQ(4u, logs->Count());
}

// A death puts the unit where it died (on the ground there, without a terrain: as sent) and
// marks it dead once.
// A launch aims at a drawn target only; a body without its speed factor still launches.
TEST_F(GameSessionCombatTest, ARangedLaunchShootsAtADrawnTargetOnly)
{
    GameUnit* archer = Spawn(KIND_NPC, 1);
    GameUnit* hidden = Spawn(KIND_NPC, 2, false);
    GameUnit* target = Spawn(KIND_NPC, 3);
    ASSERT_TRUE(archer && hidden && target);
    const auto shooting = [&] {
        return archer->GetStateManager()->GetNextState(STATE_TYPE_ACTION) == ACTION_STATE_RANGE_SHOOT;
    };
    Receive(519, BodyWriter().guid(archer->GetGUID()).guid(hidden->GetGUID()).u32(85).f32(2).str());
    EXPECT_FALSE(shooting()) << "an undrawn target";
    Receive(519, BodyWriter().guid(archer->GetGUID()).guid(target->GetGUID()).u32(85).str());
    EXPECT_TRUE(shooting());
    Receive(519, BodyWriter().guid(MakeGuid(KIND_NPC, 404)).guid(target->GetGUID()).u32(85).str());
}

TEST_F(GameSessionCombatTest, ADeathIsTakenOnce)
{
    GameUnit* fish = Spawn(KIND_PLAYER, 5);
    ASSERT_NE(nullptr, fish);
    Receive(1538, BodyWriter().guid(fish->GetGUID()).f32(4).f32(2).f32(6).str());
    EXPECT_TRUE(fish->IsDead());
    EXPECT_EQ(GameUnit::vec3(4, 2, 6), fish->GetPosition());
    Receive(1538, BodyWriter().guid(fish->GetGUID()).f32(40).f32(2).f32(60).str());
    EXPECT_EQ(GameUnit::vec3(4, 2, 6), fish->GetPosition()) << "a dead unit is left as it is";
    Receive(1538, BodyWriter().guid(MakeGuid(KIND_PLAYER, 404)).f32(1).str());
}

TEST_F(GameSessionCombatTest, ARebirthWithOnlyTheGuidKeepsItsPriceAndWait)
{
    GameUnit* fish = Spawn(KIND_PLAYER, 4);
    ASSERT_NE(nullptr, fish);
    _reborn_cost_num = 5;
    _fake_death_time = 6;
    Receive(2382, BodyWriter().guid(fish->GetGUID()).str());
    EXPECT_EQ(5, _reborn_cost_num);
    EXPECT_EQ(6, _fake_death_time);
    Receive(2382, BodyWriter().guid(fish->GetGUID()).u32(30).str());
    EXPECT_EQ(5, _reborn_cost_num) << "four bytes are not both values";
    Receive(2382, BodyWriter().guid(fish->GetGUID()).u32(30).u32(4000).str());
    EXPECT_EQ(30, _reborn_cost_num);
    EXPECT_EQ(4000, _fake_death_time);
}

// Team-mate deaths name human and computer players apart; other kinds show nothing.
TEST_F(GameSessionCombatTest, TeamMateDeathsShowTheLineOfThePlayersKind)
{
    const struct {
        uint32_t kind;
        const char* text;
        uint32_t colour;
    } rows[] = {{KIND_PLAYER, "ui471", 0xFFFFE664}, {KIND_HERO, "ui472", 0xFF00FFFF}, {KIND_NPC, nullptr, 0}};
    for (const auto& r : rows) {
        fonts->ClearAllAutoText();
        Receive(2426, BodyWriter().guid(MakeGuid(r.kind, 1)).str());
        const auto lines = testkit::SystemLines(*fonts);
        if (!r.text) {
            EXPECT_TRUE(lines.empty()) << r.kind;
            continue;
        }
        ASSERT_EQ(1u, lines.size()) << r.kind;
        EXPECT_EQ(r.text, lines[0].text);
        EXPECT_EQ(r.colour, lines[0].colour);
    }
}

// A computer player rescuing a team mate names the rescued; a human rescuing a computer player
// names the rescuer; two humans, or two sides, show nothing.
TEST_F(GameSessionCombatTest, RescuesNameTheComputerPlayersPartner)
{
    GameUnit* human = Spawn(KIND_PLAYER, 1);
    GameUnit* robot = Spawn(KIND_HERO, 2);
    GameUnit* human2 = Spawn(KIND_PLAYER, 3);
    ASSERT_TRUE(human && robot && human2);
    human->m_name = "Ann";
    robot->m_name = "Bot";
    human->m_team = robot->m_team = human2->m_team = 1;
    const struct {
        GameUnit* rescuer;
        GameUnit* rescued;
        const char* line;
    } rows[] = {{robot, human, "ui476"}, {human, robot, "ui475"}, {human, human2, nullptr}};
    for (const auto& r : rows) {
        fonts->ClearAllAutoText();
        Receive(2425, BodyWriter().guid(r.rescuer->GetGUID()).guid(r.rescued->GetGUID()).str());
        const auto lines = testkit::SystemLines(*fonts);
        EXPECT_EQ(r.line ? 1u : 0u, lines.size());
        if (r.line && !lines.empty()) {
            EXPECT_EQ(r.line, lines[0].text);
        }
    }
    robot->m_team = 2;
    fonts->ClearAllAutoText();
    Receive(2425, BodyWriter().guid(robot->GetGUID()).guid(human->GetGUID()).str());
    EXPECT_TRUE(testkit::SystemLines(*fonts).empty()) << "another side";
}

TEST_F(GameSessionCombatTest, OnlyTheHerosItemCountsAreTakenOutsideObserving)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0}, MakeGuid(KIND_PLAYER, 1));
    GameUnit* other = Spawn(KIND_PLAYER, 2);
    ASSERT_TRUE(hero && other);
    Receive(2391, BodyWriter().guid(other->GetGUID()).u32(2).i32(5).i32(6).str());
    EXPECT_EQ(0, hero->GetItemSlotNum());
    Receive(2391, BodyWriter().guid(hero->GetGUID()).u32(2).i32(5).i32(6).str());
    EXPECT_EQ(2, hero->GetItemSlotNum());
    EXPECT_EQ(6, hero->GetIteamsInfo()[1]);
}

} // namespace
