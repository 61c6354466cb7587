// The unit's own walk (a game unit's frame takes its own step instead) without collision
// geometry: speed from its values, walking to a point or its target, forced moves, the teleport
// acknowledgement, the movement record and water tests.
#include "Game/Network/CGameSession.h"
#include "Game/data/MoveInfo.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vec = eng::core::vector3d<float>;

// The movement state once the requests of this frame have become current.
int SettledMovement(GameUnit& unit)
{
    // Zero elapsed time lets requested states take effect without moving any timer on.
    unit.GetStateManager()->Update(0);
    return unit.GetStateManager()->GetState(STATE_TYPE_MOVEMENT);
}

// Gives the unit a base speed and a bonus of 1.0, which is added to one as a factor: 5 * (1 + 1) =
// 10 units a second. It returns the unit so that a caller can set a flag in the same statement.
GameUnit& Walker(GameUnit& unit, float speed)
{
    unit.SetF32Value(UNIT_SPEED, speed);
    unit.SetF32Value(UNIT_SPEED_BONUS, 1.0f); // doubles it
    return unit;
}

TEST(UnitMovementTest, AUnitWalksToAPointAtItsSpeedAndStops)
{
    GameUnit unit(KIND_NPC);
    Walker(unit, 5.0f);
    unit.m_moveToPosition = true;
    unit.m_unitFlags |= Unit::UF_IN_COMBAT; // in combat it walks to its move-to point
    unit.m_moveToPoint = {30, 0, 0};
    // The qualified call bypasses virtual dispatch, so the base class's walk runs and not the game
    // unit's own override.
    unit.Unit::UpdatePosition(1000);
    EXPECT_EQ(1, SettledMovement(unit));
    unit.Unit::UpdatePosition(1000);
    // X is 10 after two calls of a second each, so the first call only starts the walk. The three
    // calls that follow leave one to spare for the remaining 20 units.
    EXPECT_FLOAT_EQ(10.0f, unit.GetPosition().X) << "10 units a second";
    for (int i = 0; i < 3; ++i)
        unit.Unit::UpdatePosition(1000);
    EXPECT_EQ(vec(30, 0, 0), unit.GetPosition());
    EXPECT_FALSE(unit.m_moveToPosition) << "arrived";
    // Movement state 1 was seen while walking; 5 is the state after stopping, here and after a
    // forced move.
    EXPECT_EQ(5, SettledMovement(unit));
}

TEST(UnitMovementTest, OutOfControlUnitsAndUnitsThatMayNotMoveStayPut)
{
    GameUnit held(KIND_NPC), blocked(KIND_NPC);
    // This unit has both speed and direction, so only the 0x2 state flag can be what holds it.
    Walker(held, 5.0f).SetFlag(UNIT_STATE_FLAGS, 0x2);
    held.SetSpeedDirection({1, 0, 0});
    held.Unit::UpdatePosition(1000);
    EXPECT_EQ(vec(0, 0, 0), held.GetPosition());
    Walker(blocked, 5.0f).m_canMove = false;
    // With a home 50 away this unit would walk there, as the next test shows; m_canMove alone
    // prevents it.
    blocked.m_moveToTarget = true;
    blocked.SetSpawnPosition({50, 0, 0});
    blocked.Unit::UpdatePosition(1000);
    EXPECT_EQ(vec(0, 0, 0), blocked.GetPosition());
}

TEST(UnitMovementTest, WithoutATargetAUnitWalksHomeToItsSpawnPoint)
{
    GameUnit unit(KIND_NPC);
    Walker(unit, 5.0f);
    unit.SetSpawnPosition({0, 0, 15});
    unit.SetTargetGuid(MakeGuid(KIND_NPC, 99)); // gone
    unit.m_moveToTarget = true;
    // The way is 15 at 10 a second, so the last step must be cut short to end exactly on the spawn
    // point. The limit of four steps ends the loop if the unit never arrives.
    for (int i = 0; i < 4 && unit.m_moveToTarget; ++i)
        unit.Unit::UpdatePosition(1000);
    EXPECT_FALSE(unit.m_moveToTarget);
    EXPECT_EQ(vec(0, 0, 15), unit.GetPosition());
}

TEST(UnitMovementTest, AForcedMoveArrivesOrGivesUpWhenStuck)
{
    GameUnit runner(KIND_NPC);
    // 100 units at speed 50 take two seconds; the third call leaves room for the arrival.
    runner.SetForceMoveToPosition({100, 0, 0}, 50.0f, 7);
    for (int i = 0; i < 3; ++i)
        runner.Unit::UpdatePosition(1000);
    EXPECT_FALSE(runner.IsForceMoving());
    EXPECT_EQ(5, SettledMovement(runner));

    GameUnit stuck(KIND_NPC);
    stuck.SetForceMoveToPosition({100, 0, 0}, 50.0f, 7);
    // Something holds it where it is.
    int elapsed = 0;
    // Only the forced-move update is called, so the position never changes and the stuck time
    // grows by 20 a call. Five calls make 100, which is not yet more than 100; the sixth gives up
    // at 120. The bound of 1000 keeps a failure from looping forever.
    while (stuck.IsForceMoving() && elapsed < 1000) {
        stuck.UpdateForceMoveToPosition(20);
        elapsed += 20;
    }
    EXPECT_FALSE(stuck.IsForceMoving());
    EXPECT_EQ(120, elapsed) << "more than 100 ms stuck";
    EXPECT_EQ(vec(1, 0, 0), stuck.GetDirectionTar()) << "turning to its target";
}

TEST(UnitMovementTest, WaterDepthDecidesSwimmingAndDiving)
{
    const struct {
        uint32_t kind;
        int waterType;
        float y;
        bool swimming;
        // The water surface is at 10. A player 0.5 deep swims, and at 2 deep also dives; an NPC 8
        // deep swims without diving. Water type 2, or a position above the surface, gives neither.
        bool diving;
    } rows[] = {{KIND_PLAYER, 4, 9.5f, true, false}, {KIND_PLAYER, 4, 8.0f, true, true},
                {KIND_NPC, 4, 2.0f, true, false},    {KIND_PLAYER, 2, 2.0f, false, false},
                {KIND_PLAYER, 4, 11.0f, false, false}};
    for (const auto& row : rows) {
        GameUnit unit(static_cast<int>(row.kind));
        unit.m_water = {row.waterType, 10.0f, 0};
        unit.SetPosition({0, row.y, 0});
        EXPECT_EQ(row.swimming, unit.IsSwimming()) << row.kind << " " << row.y;
        EXPECT_EQ(row.diving, unit.IsDiving()) << row.kind << " " << row.y;
    }
}

TEST(UnitMovementTest, ATeleportIsAcknowledgedWithTheUnitsGuid)
{
    CGameSession* session = CGameSession::newInstance();
    std::vector<std::pair<uint16_t, std::string>> sent;
    // The bytes are copied out during the call, so the checks do not depend on how long the packet
    // lives.
    session->m_sendTap = [&](const INetPacket& p) {
        sent.push_back({p.GetOpcode(), std::string(reinterpret_cast<const char*>(p.Data()), p.Size())});
    };
    GameUnit unit(KIND_PLAYER);
    unit.SetGUID(MakeGuid(KIND_PLAYER, 3));
    unit.SetUnitTeleported();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1537, sent[0].first);
    uint64_t guid = 0;
    // The payload is the guid and nothing else; stopping here on another size keeps the copy below
    // within the data.
    ASSERT_EQ(8u, sent[0].second.size());
    std::memcpy(&guid, sent[0].second.data(), 8);
    EXPECT_EQ(unit.GetGUID(), guid);
    EXPECT_TRUE(unit.m_teleported);
    CGameSession::s_instance = nullptr;
    delete session;
}

TEST(UnitMovementTest, TheMovementRecordCarriesTheHerosSteeringOnlyWithAHero)
{
    GameUnit unit(KIND_PLAYER);
    unit.SetGUID(42);
    unit.SetPosition({1, 2, 3});
    unit.m_physics.yaw = 0.5f;
    unit.SetSpeedDirection({0, 0, 1});
    MoveInfo info;
    unit.InitMoveInfo(info);
    EXPECT_EQ(42u, info.unitId);
    EXPECT_EQ(3.0f, info.z);
    // With no hero present the direction holds the marker -1000 and dirZ stays 0, although the
    // unit has a direction set.
    EXPECT_EQ(-1000.0f, info.heroDirection);
    EXPECT_EQ(0.0f, info.dirZ);
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->m_steerAngle = 1.25f;
    hero->SetSpeed(6.0f);
    // The same record is filled again for the same unit: steering angle and speed now come from
    // the hero, not from the unit.
    unit.InitMoveInfo(info);
    EXPECT_EQ(1.25f, info.heroDirection);
    EXPECT_EQ(6.0f, info.speed);
    EXPECT_EQ(1.0f, info.dirZ);
    EXPECT_EQ(1.73f, hero->GetClimbFactor());
    EXPECT_EQ(3.0f, unit.GetClimbFactor());
    // A hero left in the registries would be found by later tests that count on there being none.
    testkit::DropActorRegistries();
}

TEST(UnitMovementTest, AUnitStandingStillMakesNoCollisionQuery)
{
    GameUnit unit(KIND_NPC);
    // No terrain or physics is set up in this test, so a unit at rest has to return before it
    // needs either.
    EXPECT_FALSE(unit.UpdateCollision(true, false));
    EXPECT_FALSE(unit.m_forceCollision);
}

} // namespace
