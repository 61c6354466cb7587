// A game unit's own frame of movement: the step along its direction held at the arena's floor,
// what holds the step, the facing of computer creatures, the chase of a unit and the wandering
// of computer fish in the home tank.
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Aquarium/TankRandom.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace unit_steps_test {

using vec3 = GameUnit::vec3;

class GameUnitStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<Game>(nullptr, nullptr);
        savedFloor = _ground_y;
        savedOnGround = _b_spawn_ai_on_ground;
        _ground_y = -3;
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        _ground_y = savedFloor;
        _b_spawn_ai_on_ground = savedOnGround;
    }
    // A unit at (0, 5, 0) swimming along +x at 2 units a second on the arena (no collision
    // geometry here: computer fish would otherwise ask the absent physics for their move).
    static void Swimming(GameUnit& unit, PlayGround& ground)
    {
        unit.m_skipCollision = true;
        unit.SetPlayGround(&ground);
        unit.SetPosition(vec3(0, 5, 0));
        unit.m_moveDir = {1, 0, 0};
        unit.SetUnitSpeed(2);
        unit.SetMovingStatus(true);
    }

    std::unique_ptr<Game> game;
    float savedFloor = 0;
    bool savedOnGround = true;
};

// Every unit but a creature swims at the arena's floor; a computer creature only while the
// match keeps computer fish on the ground and the mode is not one of its open-water modes.
TEST_F(GameUnitStepsTest, TheStepHoldsUnitsAtTheFloorOfTheArena)
{
    const struct {
        uint32_t kind;
        bool ai;
        int mode;
        bool onGround;
        bool held;
    } cases[] = {
        {KIND_PLAYER, false, 1, true, true}, {KIND_UNIT, false, 27, false, true}, {KIND_NPC, false, 1, true, false},
        {KIND_NPC, true, 1, true, true},     {KIND_NPC, true, 27, true, false},   {KIND_NPC, true, 36, true, false},
        {KIND_NPC, true, 1, false, false},
    };
    PlayGround ground;
    for (const auto& c : cases) {
        game->SetGameModeID(c.mode);
        _b_spawn_ai_on_ground = c.onGround;
        GameUnit unit(c.kind);
        unit.m_isAI = c.ai;
        Swimming(unit, ground);
        unit.m_forceGroundUpdate = true;
        unit.UpdatePosition(500);
        EXPECT_FLOAT_EQ(1, unit.GetPosition().X) << std::hex << c.kind << std::dec << " ai " << c.ai;
        EXPECT_FLOAT_EQ(c.held ? -3.0f : 5.0f, unit.GetPosition().Y)
            << std::hex << c.kind << std::dec << " ai " << c.ai << " mode " << c.mode << " " << c.onGround;
        EXPECT_FALSE(unit.m_forceGroundUpdate);
        unit.SetPlayGround(nullptr);
    }
}

// A room match holds its units' frames until its play ground plays; other matches run them.
TEST_F(GameUnitStepsTest, ARoomMatchHoldsItsUnitsUntilThePlayGroundPlays)
{
    PlayGround ground; // counting down, not playing
    for (const bool roomMatch : {false, true}) {
        game->m_bRoomMatch = roomMatch;
        GameUnit unit(KIND_NPC);
        unit.SetPlayGround(&ground);
        unit.m_immortal = true;
        unit.m_immortalLeft = 1000;
        unit.Update(100);
        EXPECT_EQ(roomMatch ? 1000 : 900, unit.m_immortalLeft) << "room match " << roomMatch;
        unit.SetPlayGround(nullptr);
    }
}

// No arena, its pause, the dying and teleport shows, a unit that does not move by itself, a stop
// and a gone unit each hold the step; a sprint speeds it up.
TEST_F(GameUnitStepsTest, WhatHoldsTheStep)
{
    enum Hold { NONE, NO_ARENA, PAUSED, DYING, TELEPORT, NOT_NORMAL, STOPPED, GONE, SPRINT };
    const struct {
        Hold hold;
        float x;
    } cases[] = {{NONE, 1},       {NO_ARENA, 0},   {PAUSED, 0}, {DYING, 0}, {TELEPORT, 0},
                 {NOT_NORMAL, 0}, {STOPPED, 0},    {GONE, 0},   {SPRINT, 3}};
    PlayGround ground;
    for (const auto& c : cases) {
        GameUnit unit(KIND_PLAYER);
        Swimming(unit, ground);
        ground.SetGamePauseState(c.hold == PAUSED, c.hold == PAUSED);
        if (c.hold == NO_ARENA)
            unit.SetPlayGround(nullptr);
        unit.m_bFakeDeathCinematic = c.hold == DYING;
        unit.m_inFakeTeleport = c.hold == TELEPORT;
        unit.m_normalMoving = c.hold != NOT_NORMAL;
        unit.m_gone = c.hold == GONE;
        if (c.hold == STOPPED)
            unit.SetMovingStatus(false);
        if (c.hold == SPRINT)
            unit.m_sprint = 3;
        unit.UpdatePosition(500);
        EXPECT_FLOAT_EQ(c.x, unit.GetPosition().X) << c.hold;
        unit.SetPlayGround(nullptr);
    }
    ground.SetGamePauseState(true, false);
    GameUnit unit(KIND_PLAYER);
    Swimming(unit, ground);
    unit.UpdatePosition(500);
    EXPECT_FLOAT_EQ(1, unit.GetPosition().X) << "a pause that keeps the safe rings away moves on";
    unit.SetPlayGround(nullptr);
}

// A computer creature keeps facing the unit the server locked it onto, in the horizontal plane,
// except while a one-shot animation plays; any other unit faces its way.
TEST_F(GameUnitStepsTest, AComputerCreatureFacesItsLockedUnit)
{
    ObjectServer::instance()->AddClient(ObjectMgr::instance());
    CNetPacket<8> empty;
    const uint64_t quarryGuid = MakeGuid(KIND_PLAYER, 41);
    Unit* quarry = ObjectServer::instance()->SpawnUnit(quarryGuid, empty, true);
    ASSERT_NE(nullptr, quarry);
    quarry->SetPosition(vec3(10, 7, 9));
    const struct {
        uint32_t kind;
        bool ai, locked, oneShot;
        vec3 facing;
    } cases[] = {
        {KIND_NPC, true, true, false, vec3(9, 0, 9).normalize()},
        {KIND_NPC, true, true, true, {0, 0, 1}},
        {KIND_NPC, true, false, false, {0, 0, 1}},
        {KIND_NPC, false, true, false, {1, 0, 0}},
        {KIND_PLAYER, true, true, false, {1, 0, 0}},
    };
    PlayGround ground;
    for (const auto& c : cases) {
        GameUnit unit(c.kind);
        unit.m_isAI = c.ai;
        Swimming(unit, ground);
        unit.SetDirection({0, 0, 1}, 0);
        unit.m_faceTarget = c.locked;
        unit.m_faceTargetGuid = quarryGuid;
        unit.m_primPlaying = c.oneShot;
        unit.UpdateNormalMoving(500);
        const vec3 faced = unit.GetDirectionTar();
        EXPECT_NEAR(c.facing.X, faced.X, 1e-5f) << std::hex << c.kind << std::dec << c.ai << c.locked << c.oneShot;
        EXPECT_NEAR(c.facing.Z, faced.Z, 1e-5f) << std::hex << c.kind << std::dec << c.ai << c.locked << c.oneShot;
        unit.SetPlayGround(nullptr);
    }
}

// A chase turns the unit towards its quarry each step; it ends once the quarry is missing, gone
// or dead.
TEST_F(GameUnitStepsTest, AChaseFollowsItsQuarryUntilItIsOutOfPlay)
{
    enum Quarry { THERE, MISSING, GONE, DEAD };
    PlayGround ground;
    for (Quarry q : {THERE, MISSING, GONE, DEAD}) {
        Hero* hero = testkit::PlaceTestHero({0, 5, 11});
        hero->m_gone = q == GONE;
        hero->m_bDead = q == DEAD;
        GameUnit unit(KIND_NPC);
        Swimming(unit, ground);
        unit.m_chaseGuid = q == MISSING ? MakeGuid(KIND_PLAYER, 77) : hero->GetGUID();
        // Along x to (1, 5, 0), then it turns to the quarry.
        unit.UpdateNormalMoving(500);
        EXPECT_EQ(q == THERE ? hero->GetGUID() : 0u, unit.m_chaseGuid) << q;
        const vec3 way = q == THERE ? vec3(-1, 0, 11).normalize() : vec3(1, 0, 0);
        EXPECT_NEAR(way.X, unit.m_moveDir.X, 1e-5f) << q;
        EXPECT_NEAR(way.Z, unit.m_moveDir.Z, 1e-5f) << q;
        unit.m_chaseGuid = 0;
        unit.SetPlayGround(nullptr);
        testkit::DropActorRegistries();
    }
    GameUnit unit(KIND_NPC);
    Swimming(unit, ground);
    unit.m_chaseGuid = MakeGuid(KIND_PLAYER, 77);
    unit.m_escapeGuid = MakeGuid(KIND_PLAYER, 78);
    unit.UpdateNormalMoving(500);
    EXPECT_NE(0u, unit.m_chaseGuid) << "an escape comes first";
    unit.SetPlayGround(nullptr);
}

// A computer fish of the home tank that is outside the tank heads for a point inside it at a
// speed of about one; inside it keeps its course. Creatures of a match never wander.
TEST_F(GameUnitStepsTest, ComputerFishWanderInsideTheHomeTank)
{
    const struct {
        uint32_t kind;
        vec3 at;
        bool wanders;
    } cases[] = {
        {KIND_PLAYER, {0, 0, 0}, true},
        {KIND_PLAYER, {95, aquarium_max_y - 0.5f, 90}, false},
        {KIND_PLAYER, {95, aquarium_max_y + 1, 90}, true},
        {KIND_NPC, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        for (int draw = 0; draw < 20; ++draw) {
            GameUnit fish(c.kind);
            fish.m_isAI = true;
            fish.SetPosition(c.at);
            fish.m_moveDir = {0, 0, -1};
            fish.SubUpdate(33);
            if (!c.wanders) {
                EXPECT_EQ(vec3(0, 0, -1), fish.m_moveDir) << c.at.X << " " << c.at.Y;
                EXPECT_FALSE(fish.GetMovingStatus());
                break;
            }
            EXPECT_TRUE(fish.GetMovingStatus());
            EXPECT_GE(fish.m_unitSpeed, 0.75f);
            EXPECT_LE(fish.m_unitSpeed, 1.25f);
            const vec3 point = fish.GenerateAIPatrol();
            EXPECT_GT(point.X, aquarium_min_x);
            EXPECT_LT(point.X, aquarium_max_x);
            EXPECT_GT(point.Z, aquarium_min_z);
            EXPECT_LT(point.Z, aquarium_max_z);
            EXPECT_GE(point.Y, aquarium_min_y + 0.1f);
            EXPECT_LE(point.Y, aquarium_max_y - 0.1f);
            if (c.at.Y > aquarium_min_y && c.at.Y < aquarium_max_y) {
                EXPECT_LE(std::fabs(point.Y - c.at.Y), 2.0f) << "within two of its own height";
            }
        }
    }
}

// A patrol point takes the tank's numbers height first, then x, then z, on every compiler.
TEST_F(GameUnitStepsTest, APatrolPointDrawsItsHeightThenItsXThenItsZ)
{
    GameUnit fish(KIND_PLAYER);
    fish.SetPosition({95, 1, 90});
    tankrandom::Reseed();
    const float y = std::clamp(1 + tankrandom::Randf(-2.0f, 2.0f), aquarium_min_y + 0.1f, aquarium_max_y - 0.1f);
    const float x = tankrandom::Randf(aquarium_min_x + 0.1f, aquarium_max_x - 0.1f);
    const float z = tankrandom::Randf(aquarium_min_z + 0.1f, aquarium_max_z - 0.1f);
    tankrandom::Reseed();
    EXPECT_EQ(vec3(x, y, z), fish.GenerateAIPatrol());
}

// The shown safe-status ring stands at the unit, a little smaller than it.
TEST_F(GameUnitStepsTest, TheShownSafeRingFollowsTheUnit)
{
    PlayGround ground;
    GameUnit unit(KIND_PLAYER);
    Swimming(unit, ground);
    unit.m_appliedScale = 2;
    testkit::BareModel shown, hidden;
    unit.m_safeRingModels[1] = &shown;
    unit.m_safeRingModels[2] = &hidden;
    unit.m_safeRingState = 1;
    unit.ShowSafeStatusRing(true);
    unit.UpdatePosition(500);
    EXPECT_EQ(vec3(1, -3, 0), shown.GetPosition());
    EXPECT_FLOAT_EQ(1.6f, shown.GetScale().X);
    EXPECT_EQ(vec3(), hidden.GetPosition());
    unit.m_safeRingModels[1] = unit.m_safeRingModels[2] = nullptr;
    unit.SetPlayGround(nullptr);
}

} // namespace unit_steps_test
