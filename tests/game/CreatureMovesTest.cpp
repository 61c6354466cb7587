// Creatures on the server's paths: patrol, chase and fighting steps, long and short paths,
// formation behind a leader (a cycle of leaders included), and the facing requests.
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using V3 = eng::core::vector3d<float>;

// SetUp runs before each test, so serials such as 1 and 2 can be used again from test to test
// without meeting an earlier creature. Creatures enter through the server and are moved through
// packets, and the tests then read the public fields directly.
class CreatureMovesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
    }
    void TearDown() override { testkit::DropActorRegistries(); }

    // The position is set after the spawn because the packet is empty and carries none. The cast
    // is unchecked and rests on the guid being made with KIND_NPC. Within one test the serials
    // must differ, since the guid is built from them.
    GameNPC* Creature(uint32_t serial, V3 at = {})
    {
        CNetPacket<64> packet;
        auto* npc = static_cast<GameNPC*>(server->SpawnUnit(MakeGuid(KIND_NPC, serial), packet, false));
        npc->SetPosition(at);
        return npc;
    }
    // Writes the body to bytes and reads it back through the creature, so a test covers the order
    // of the packet's fields as well as the result. The return value is the creature's own: false
    // means that the move type was refused.
    static bool Move(NPC* npc, const testkit::NpcMoveBody& body)
    {
        const std::string bytes = testkit::WriteNpcMoveBody(body);
        CNetPacket<2048> packet;
        packet.Append(bytes.data(), bytes.size());
        return npc->LoadFromMovePacket(packet);
    }

    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
};

// The distance to the destination picks the outcome: 0.5 and 10.0 place the creature at once,
// while 0.6 and 9.9 let it glide. Combat changes the speed bonus of a glide from 2.0 to 0, but not
// the outcome: at 25 units a fighting creature is placed too.
TEST_F(CreatureMovesTest, FightingStepGlidesNearAndJumpsFar)
{
    const struct {
        float distance;
        bool inCombat;
        bool glides;
        float bonus;
    } rows[] = {
        {0.5f, false, false, 0},  {0.6f, false, true, 2.0f}, {0.6f, true, true, 0.0f},
        {9.9f, false, true, 2.0f}, {10.0f, false, false, 0}, {25.0f, true, false, 0},
    };
    uint32_t serial = 1;
    for (const auto& row : rows) {
        GameNPC* npc = Creature(serial++);
        // The flag has to be set before the packet is read, because the bonus is checked straight
        // after it with no update in between.
        if (row.inCombat)
            npc->m_unitFlags |= Unit::UF_IN_COMBAT;
        testkit::NpcMoveBody body;
        body.type = NPC::MOVE_FIGHT_STEP;
        body.destination = {row.distance, 0, 0};
        ASSERT_TRUE(Move(npc, body));
        SCOPED_TRACE(row.distance);
        EXPECT_EQ(row.glides, npc->m_moveToPosition);
        EXPECT_EQ(row.glides, npc->BlockDirChange());
        // Reading the packet only sets a glide going, so the creature still stands at the origin
        // here. The bonus of the rows that do not glide is a filler and is not checked.
        if (row.glides) {
            EXPECT_FLOAT_EQ(row.bonus, npc->GetFloatValue(UNIT_SPEED_BONUS));
            EXPECT_EQ(V3(0, 0, 0), npc->GetPosition());
        } else {
            EXPECT_EQ(body.destination, npc->GetPosition()) << "placed on the destination";
        }
        EXPECT_FALSE(npc->m_moveToTarget);
    }
}

TEST_F(CreatureMovesTest, ChaseWithinHalfAUnitLandsOnTheDestination)
{
    GameNPC* npc = Creature(1);
    testkit::NpcMoveBody body;
    body.type = NPC::MOVE_CHASE;
    // The distance has to be taken across the ground: the square root of 0.09 + 0.09 is about
    // 0.42, under half a unit, while with the height of 5 counted it would be about 5.02 and the
    // creature would not land.
    body.destination = {0.3f, 5, 0.3f};
    body.moveMode = 1;
    body.speed = 4;
    body.speedBonus = 0.5f;
    body.home = {7, 8, 9};
    body.path = {{0, 0, 0}, {3, 0, 4}};
    ASSERT_TRUE(Move(npc, body));
    EXPECT_EQ(body.destination, npc->GetPosition());
    EXPECT_FALSE(npc->m_moveToPosition);
    EXPECT_TRUE(npc->m_moveToTarget) << "the move-mode byte keeps it chasing";
    EXPECT_FLOAT_EQ(4, npc->GetFloatValue(UNIT_SPEED));
    EXPECT_FLOAT_EQ(0.5f, npc->GetFloatValue(UNIT_SPEED_BONUS)) << "the packet's bonus wins over 2.0";
    EXPECT_EQ(V3(7, 8, 9), npc->GetSpawnPosition());
    EXPECT_EQ(0u, npc->GetTargetGuid()) << "no such target";
}

// A chase heads for the second point of its path first. With one point the index 1 is already past
// the end, so the combat position falls back to where the creature stands and not to {50, 0, 50}.
TEST_F(CreatureMovesTest, ChaseOfOnePointStartsPastItsEnd)
{
    GameNPC* npc = Creature(1, {1, 2, 3});
    testkit::NpcMoveBody body;
    body.type = NPC::MOVE_CHASE;
    body.destination = {1, 2, 3};
    body.path = {{50, 0, 50}};
    ASSERT_TRUE(Move(npc, body));
    EXPECT_EQ(1u, npc->m_combatIndex);
    EXPECT_EQ(V3(1, 2, 3), npc->GetCombatPosition());
}

TEST_F(CreatureMovesTest, ChaseClimbsBetweenItsPoints)
{
    GameNPC* npc = Creature(1);
    // The same speed of 2 is set on the creature and in the packet, so the expected rate holds
    // whichever of the two is in force when it is worked out.
    npc->SetF32Value(UNIT_SPEED, 2.0f);
    testkit::NpcMoveBody body;
    body.type = NPC::MOVE_CHASE;
    body.speed = 2;
    body.moveMode = 1;
    body.destination = {20, 0, 0};
    // 4 units across at 2 a second: 2 s for a climb of 6.
    body.path = {{0, 0, 0}, {4, 6, 0}, {4.05f, 9, 0}};
    ASSERT_TRUE(Move(npc, body));
    // The rate is height per millisecond: 6 units in 2000 ms give 0.003.
    EXPECT_NEAR(6 * 0.001f / 2.0f, npc->m_verticalRate, 1e-7f);
    EXPECT_EQ(V3(4, 6, 0), npc->GetCombatPosition());
    // The next leg is shorter than 0.1 across: no climb rate.
    npc->SetMoveToTarget(false, false);
    // With both arguments false the call means that a point was reached: the index goes from 1 to
    // 2 and the chase goes on. The next call runs past the three points and ends it. The last leg
    // climbs 3 but crosses only 0.05, so its rate is 0 instead of a very steep one.
    EXPECT_TRUE(npc->m_moveToTarget);
    EXPECT_EQ(2u, npc->m_combatIndex);
    EXPECT_EQ(0.0f, npc->m_verticalRate);
    npc->SetMoveToTarget(false, false);
    EXPECT_FALSE(npc->m_moveToTarget) << "the path is used up";
    EXPECT_EQ(npc->GetPosition(), npc->GetCombatPosition());
}

// A patrol aims at its first point, unlike a chase. Each unforced stop moves on to the next point,
// and with the second argument true the move ends although {3, 0, 0} is still ahead.
TEST_F(CreatureMovesTest, ForcedStopEndsAPathInTheMiddle)
{
    GameNPC* npc = Creature(1);
    testkit::NpcMoveBody body;
    body.path = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    ASSERT_TRUE(Move(npc, body));
    EXPECT_TRUE(npc->m_moveToPosition);
    EXPECT_EQ(V3(1, 0, 0), npc->m_moveToPoint);
    npc->SetMoveToPosition(false, false);
    EXPECT_TRUE(npc->m_moveToPosition);
    EXPECT_EQ(V3(2, 0, 0), npc->GetPatrolPosition());
    npc->SetMoveToPosition(false, true);
    EXPECT_FALSE(npc->m_moveToPosition);
}

// Of the 40 points 33 are kept, with indexes 0 to 32. The other 7 must still be read and thrown
// away, or the speed, bonus and flags would be taken from the bytes of the leftover points.
TEST_F(CreatureMovesTest, LongPathKeeps33PointsAndReadsWhatFollows)
{
    GameNPC* npc = Creature(1);
    testkit::NpcMoveBody body;
    for (int i = 0; i < 40; ++i)
        body.path.push_back({float(i), 0, 0});
    body.speed = 3.5f;
    body.speedBonus = 0.25f;
    body.moveMode = 1;
    body.noFaceTarget = 1;
    ASSERT_TRUE(Move(npc, body));
    EXPECT_EQ(NPC::kPathPoints, npc->m_patrolCount);
    EXPECT_EQ(V3(32, 0, 0), npc->m_patrolPath[32]);
    EXPECT_FLOAT_EQ(3.5f, npc->GetFloatValue(UNIT_SPEED));
    EXPECT_FLOAT_EQ(0.25f, npc->GetFloatValue(UNIT_SPEED_BONUS));
    EXPECT_TRUE(npc->m_moveMode);
    EXPECT_TRUE(npc->m_noFacing);

    GameNPC* chaser = Creature(2, {100, 0, 100});
    testkit::NpcMoveBody chase;
    chase.type = NPC::MOVE_CHASE;
    chase.path = std::vector<V3>(40, {1, 1, 1});
    chase.home = {5, 6, 7};
    chase.speed = 9;
    ASSERT_TRUE(Move(chaser, chase));
    EXPECT_EQ(V3(5, 6, 7), chaser->GetSpawnPosition());
    EXPECT_FLOAT_EQ(9, chaser->GetFloatValue(UNIT_SPEED));
}

TEST_F(CreatureMovesTest, ACountBeyondTheBytesEndsTheReadCleanly)
{
    GameNPC* npc = Creature(1);
    testkit::NpcMoveBody body;
    body.path = {{1, 2, 3}};
    // The count claims over four billion points while the bytes hold one. The kept count is still
    // cut to kPathPoints, and the fields behind the point are used up as path data, so the speed
    // of 7 is lost and reads as 0.
    body.count = 0xFFFFFFFFu;
    body.speed = 7;
    ASSERT_TRUE(Move(npc, body));
    EXPECT_EQ(NPC::kPathPoints, npc->m_patrolCount);
    EXPECT_EQ(V3(1, 2, 3), npc->m_patrolPath[0]);
    EXPECT_EQ(0.0f, npc->GetFloatValue(UNIT_SPEED)) << "nothing left to read";
}

TEST_F(CreatureMovesTest, OtherMoveTypesAreIgnoredAndAnEmptyBodyPatrols)
{
    GameNPC* npc = Creature(1, {4, 0, 4});
    testkit::NpcMoveBody body;
    body.type = 34;
    EXPECT_FALSE(Move(npc, body));
    CNetPacket<16> empty;
    // An empty packet is accepted, unlike type 34. It leaves a patrol of no points, and the patrol
    // position is then the creature's own.
    EXPECT_TRUE(npc->LoadFromMovePacket(empty));
    EXPECT_EQ(0u, npc->m_patrolCount);
    EXPECT_EQ(V3(4, 0, 4), npc->GetPatrolPosition());
}

TEST_F(CreatureMovesTest, FollowersAimAtTheirLeaderAndACycleDoesNotRecurse)
{
    GameNPC* a = Creature(1, {0, 0, 0});
    GameNPC* b = Creature(2, {10, 0, 0});
    testkit::NpcMoveBody lead;
    lead.path = {{0, 0, 5}};
    lead.hasLeader = true;
    lead.leader = b->GetGUID();
    lead.leaderOffset = {-10, 0, 0};
    // Both creatures exist before either packet is read, because a leader that cannot be found is
    // not taken over. After the second packet each one leads the other, so following the leaders'
    // leaders would never end.
    ASSERT_TRUE(Move(a, lead));
    testkit::NpcMoveBody follow;
    follow.path = {{10, 0, 5}};
    follow.hasLeader = true;
    follow.leader = a->GetGUID();
    follow.leaderOffset = {10, 0, 0};
    ASSERT_TRUE(Move(b, follow));
    // Each stands on its place in the formation: it aims where the other is walking.
    EXPECT_EQ(V3(0, 0, 5), a->GetPatrolPosition());
    EXPECT_EQ(V3(10, 0, 5), b->GetPatrolPosition());
    // Out of place, it aims at its place beside the leader.
    b->SetPosition({30, 0, 0});
    // The leader stands at {0, 0, 0} and the offset is {10, 0, 0}, so the place is {10, 0, 0},
    // while b itself is at 30.
    EXPECT_EQ(V3(10, 0, 0), b->GetPatrolPosition());

    // An unknown leader keeps the one before; a leader that left is forgotten.
    testkit::NpcMoveBody stranger = follow;
    stranger.leader = MakeGuid(KIND_NPC, 99);
    ASSERT_TRUE(Move(b, stranger));
    EXPECT_EQ(a->GetGUID(), b->m_leaderGuid);
    // An eaten leader is out of play before the server removes it: it leads no one.
    a->m_gone = true;
    // Asking for the position is what clears the leader, so this check must come before the one on
    // the guid. The answer is where b stands, not its own path point {10, 0, 5}.
    EXPECT_EQ(V3(30, 0, 0), b->GetPatrolPosition());
    EXPECT_EQ(0u, b->m_leaderGuid);
    a->m_gone = false;
    // Clearing m_gone does not bring the link back, so the packet is read again before the removal
    // by the server is tried.
    ASSERT_TRUE(Move(b, follow));
    ASSERT_EQ(a->GetGUID(), b->m_leaderGuid);
    server->DeleteCreature(a->GetGUID());
    EXPECT_EQ(V3(30, 0, 0), b->GetPatrolPosition());
    EXPECT_EQ(0u, b->m_leaderGuid);
}

TEST_F(CreatureMovesTest, FacingRequestsWaitForAStandingCreature)
{
    GameNPC* npc = Creature(1, {0, 0, 0});
    GameNPC* other = Creature(2, {0, 0, -4});
    // This is the direction that a request with a null target turns back to.
    npc->SetOriginDirection({1, 0, 0});
    // The server's lock onto a unit gives way to the facing asked for.
    npc->m_faceTarget = true;
    npc->m_faceTargetGuid = MakeGuid(KIND_NPC, 7);
    npc->FaceTowards(other);
    EXPECT_FALSE(npc->m_faceTarget);
    EXPECT_EQ(0u, npc->m_faceTargetGuid);
    // FaceTowards only records the request, and the update applies it. The other creature is at
    // {0, 0, -4}, which gives the unit direction {0, 0, -1}.
    npc->UpdateClientElements(33);
    EXPECT_EQ(V3(0, 0, -1), npc->GetDirectionTar());

    npc->FaceTowards(nullptr);
    EXPECT_EQ(3000, npc->m_faceTurnTime);
    npc->m_moveToPosition = true;
    npc->UpdateClientElements(33);
    // The request is not kept for when the creature stops, so it has to be made again below.
    EXPECT_FALSE(npc->m_pendingFace) << "dropped while moving";
    EXPECT_EQ(V3(0, 0, -1), npc->GetDirectionTar());

    npc->m_moveToPosition = false;
    npc->FaceTowards(nullptr);
    npc->UpdateClientElements(33);
    EXPECT_EQ(V3(1, 0, 0), npc->GetDirectionTar());

    npc->OnDead();
    npc->FaceTowards(other);
    EXPECT_FALSE(npc->m_pendingFace) << "the dead turn to no one";
}

} // namespace
