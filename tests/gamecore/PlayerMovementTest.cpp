// Other players' fish: prediction from movement records, the slow-down after a stop, the
// speed trace of the dash modes, position syncs and the level fever time.
#include "Game/Network/CGameSession.h"
#include "Game/data/MoveInfo.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using vec = eng::core::vector3d<float>;

// PredictMove takes the record by reference and may change it: with no direction it sets the
// record's speed to 0. The heading is the sign of the way from the fish to the predicted point,
// and the record's height of 7 must not tilt it. In the last case the fish at z = 20 heads back to
// z = 0, which gives (0, 0, -1).
TEST(PlayerMovementTest, ARecordIsFollowedTowardsWhereItsFishWillBeOneHeartbeatLater)
{
    struct Case {
        float dirX, speed;
        vec at;
        vec expected;
        float recordSpeed;
    } cases[] = {
        // 10 + 500 x 1 s = 510: a fish at 300 swims on, one at 600 turns back.
        {1, 500, {300, 0, 0}, {1, 0, 0}, 500},
        {1, 500, {600, 0, 0}, {-1, 0, 0}, 500},
        // No direction: the fish is at rest where the record says.
        {0, 500, {10, 0, 20}, {0, 0, -1}, 0},
    };
    for (const Case& c : cases) {
        Player fish(KIND_PLAYER);
        fish.SetPosition(c.at);
        MoveInfo info;
        info.x = 10;
        info.y = 7;
        info.yaw = 1.5f;
        info.speed = c.speed;
        info.dirX = c.dirX;
        // The pitch starts off level so that its reset to 0 can be seen. The yaw is taken from the
        // record as it stands.
        fish.SetRotatePitch(0.3f);
        fish.PredictMove(info, 0);
        EXPECT_EQ(c.recordSpeed, info.speed) << c.at.X;
        EXPECT_EQ(c.expected, fish.m_physics.speedDirection) << c.at.X << " (height ignored)";
        EXPECT_EQ(1.5f, fish.GetRotationY());
        EXPECT_EQ(0.0f, fish.GetRotationPitch());
    }
}

// The speed falls in a straight line over 1000 ms: at 500 it is 10 x (1 - 500 / 1000) = 5. Past
// the end it stays at 0 and does not turn negative. A straight move ignores the timer, and state
// flag 0x4 stops the fish even with the timer at 0.
TEST(PlayerMovementTest, AStoppedFishSlowsDownOverStopTime)
{
    struct Case {
        int stopTimer;
        bool straight;
        unsigned stateFlags;
        float expected;
    } cases[] = {{0, false, 0, 10.0f},   {500, false, 0, 5.0f},  {1000, false, 0, 0.0f},
                 {1001, false, 0, 0.0f}, {1001, true, 0, 10.0f}, {0, false, 0x4, 0.0f}};
    for (const Case& c : cases) {
        Player fish(KIND_PLAYER);
        fish.SetUnitSpeed(10.0f);
        fish.m_stopTimer = c.stopTimer;
        fish.m_straightMove = c.straight;
        fish.SetU32Value(UNIT_STATE_FLAGS, c.stateFlags);
        EXPECT_FLOAT_EQ(c.expected, fish.GetUnitSpeed()) << c.stopTimer << " " << c.straight;
    }
}

TEST(PlayerMovementTest, TheHeroReportsItsStopOnceWhenTheSlowDownEnds)
{
    CGameSession* session = CGameSession::newInstance();
    std::vector<uint16_t> sent;
    // Both fish report through this one tap, so a single entry in the list also proves that the
    // other player sent nothing.
    session->m_sendTap = [&](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
    Hero hero(KIND_HERO);
    hero.SetU32Value(0, KIND_HERO);
    Player other(KIND_PLAYER);
    other.SetU32Value(0, KIND_PLAYER);
    for (Player* fish : {static_cast<Player*>(&hero), &other}) {
        fish->m_stopTimer = 0;
        // 15 steps of 100 ms run 500 ms past the end of the slow-down, long enough for a repeated
        // report to show. The timer is held at 1000 from then on.
        for (int i = 0; i < 15; ++i)
            fish->UpdateNormalMoving(100);
    }
    EXPECT_EQ((std::vector<uint16_t>{2375}), sent) << "the hero only, once";
    EXPECT_EQ(1000, hero.m_stopTimer);
    // The pointer is cleared before the delete, and the two fish, destroyed later at the end of
    // the test, find no session.
    CGameSession::s_instance = nullptr;
    delete session;
}

TEST(PlayerMovementTest, ASpeedTraceHoldsTheFishThenDoublesItsSpeed)
{
    struct Case {
        int left;
        // With more than 250 ms left the fish is held at 0. From 250 down to 1 it moves at twice
        // its speed, 4 x 2 = 8, and at 0 the trace is over and the plain 4 returns.
        float expected;
    } cases[] = {{300, 0}, {251, 0}, {250, 8}, {200, 8}, {1, 8}, {0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Player::SpeedWithTrace(4.0f, c.left)) << c.left;
}

// Without a hero no glide starts: the server's position is taken at once.
TEST(PlayerMovementTest, APositionSyncRestartsTheCounterAndJumpsWithoutAHero)
{
    Player fish(KIND_PLAYER);
    fish.SetU32Value(0, KIND_PLAYER);
    // The speed starts at 10, so the 4 found afterwards must come from the sync.
    fish.SetUnitSpeed(10.0f);
    fish.SetSpeed(10.0f);
    CNetPacket<16> packet(2376);
    // SyncPosition reads the team id from the packet itself, after the values already passed as
    // arguments.
    packet << uint32_t(3);
    fish.SyncPosition({0.5f, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4.0f, 0, true, packet);
    EXPECT_EQ(0, fish.m_stopTimer);
    EXPECT_EQ(3, fish.m_team) << "the trailing team id";
    EXPECT_FALSE(fish.m_smoothing);
    EXPECT_EQ(vec(0.5f, 0, 0), fish.GetPosition());
    // The move direction comes from the third vector, not from the second.
    EXPECT_EQ(vec(0, 0, 1), fish.m_moveDir);
    EXPECT_EQ(4.0f, fish.m_unitSpeed);
}

TEST(PlayerMovementTest, TheLevelFeverTimeIsAPercentageOfTheTablesAndCountsDown)
{
    // The table is global, so the entry is put back at the end for the tests that follow.
    const int saved = _fever_time[2];
    _fever_time[2] = 30000;
    Player fish(KIND_PLAYER);
    fish.SetU32Value(0, KIND_PLAYER);
    // Field 31 is the percentage: 150 % of 30000 is 45000. For level 9 the result of 22500 means
    // 15000 in the table's last entry.
    fish.SetU32Value(31, 150);
    fish.SetLevel(2);
    EXPECT_EQ(45000, fish.GetLevelFeverTime());
    fish.SetLevel(9); // past the table: its last level
    EXPECT_EQ(22500, fish.GetLevelFeverTime());
    fish.Update(1000);
    EXPECT_EQ(21500, fish.GetLevelFeverTime());

    // A pause counts on unless it holds the units too.
    ObjectServer::instance()->ClearAllObjects();
    PlayGround* ground = ObjectServer::instance()->GetPlayGround();
    ASSERT_NE(nullptr, ground);
    // The second flag decides whether units are held as well. With false the fish loses another
    // 1000 ms; with true it stays at 20500. The fish was made before this ground was fetched and
    // is not handed it here.
    ground->SetGamePauseState(true, false);
    fish.Update(1000);
    EXPECT_EQ(20500, fish.GetLevelFeverTime());
    ground->SetGamePauseState(true, true);
    fish.Update(1000);
    EXPECT_EQ(20500, fish.GetLevelFeverTime());
    testkit::DropActorRegistries();
    _fever_time[2] = saved;
}

TEST(PlayerMovementTest, AStraightMoveStopsAtItsTarget)
{
    Player fish(KIND_PLAYER);
    fish.m_straightMove = true;
    fish.SetUnitSpeed(10.0f);
    // No move direction is given, only a target. The first second covers 10 units and the second
    // would end at 20, so the step has to be cut at 15.
    fish.m_moveTarget = {15, 0, 0};
    fish.UpdateNormalMoving(1000);
    EXPECT_EQ(vec(10, 0, 0), fish.GetPosition());
    fish.UpdateNormalMoving(1000);
    EXPECT_EQ(vec(15, 0, 0), fish.GetPosition()) << "not past it";
}

TEST(PlayerMovementTest, TheHeroFacesWhereItIsSteeredAndOtherFishKeepTheFacingTheirRecordsGive)
{
    // 720 degrees a second: a 30 ms frame turns at most 21.6 degrees.
    const float maxTurn = 21.6f * 0.017453292f + 1e-4f;
    struct Case {
        const char* name;
        vec facing, moveDir;
        bool moving;
        vec heroFaces, otherFaces;
    } cases[] = {
        {"at rest, never steered", {0, 0, 1}, {0, 0, 0}, false, {0, 0, 1}, {0, 0, 1}},
        {"at rest after a move", {1, 0, 0}, {1, 0, 0}, false, {1, 0, 0}, {1, 0, 0}},
        {"swimming sideways", {0, 0, 1}, {1, 0, 0}, true, {1, 0, 0}, {0, 0, 1}},
        {"swimming back", {0, 0, 1}, {0, 0, -1}, true, {0, 0, -1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        for (const int kind : {KIND_HERO, KIND_PLAYER}) {
            Player fish(kind);
            fish.SetU32Value(0, uint32_t(kind));
            // The starting facing is applied without a turn, so the first frame is measured from a
            // known angle.
            fish.SetDirectionAtOnce(c.facing);
            fish.m_moveDir = c.moveDir;
            fish.SetUnitSpeed(1.0f);
            fish.SetMovingStatus(c.moving);
            float before = fish.GetRotationY();
            // 60 frames of 30 ms are far more than needed: a half turn takes 180 / 21.6, so 9
            // frames. The rest would show a fish that overshoots or drifts.
            for (int frame = 0; frame < 60; ++frame) {
                fish.UpdateNormalMoving(30);
                fish.UpdateRotationY();
                float step = std::fabs(fish.GetRotationY() - before);
                // Angles wrap at a full circle. Going from 0.1 to 6.2 looks like a step of 6.1,
                // but the real turn is 6.283 - 6.1, about 0.18.
                step = std::min(step, 6.2831855f - step);
                EXPECT_LE(step, maxTurn) << c.name << " frame " << frame;
                before = fish.GetRotationY();
            }
            const vec expected = kind == KIND_HERO ? c.heroFaces : c.otherFaces;
            const vec d = fish.GetDirection();
            EXPECT_NEAR(expected.X, d.X, 1e-4f) << c.name << " kind " << kind;
            EXPECT_NEAR(expected.Z, d.Z, 1e-4f) << c.name << " kind " << kind;
        }
    }
}

// Another player's fish the server set on a chase turns to its quarry at each step, and drops the
// chase once the quarry is missing.
TEST(PlayerMovementTest, AChasingFishTurnsToItsQuarryUntilItIsMissing)
{
    // The quarry is looked up by its id, so it has to be a placed unit. It lies straight along z
    // from the fish, which starts out swimming along x.
    Hero* hero = testkit::PlaceTestHero({0, 0, 10});
    Player fish(KIND_PLAYER);
    fish.SetUnitSpeed(1.0f);
    fish.SetMovingStatus(true);
    fish.m_moveDir = {1, 0, 0};
    fish.m_chaseGuid = hero->GetGUID();
    fish.UpdateNormalMoving(30);
    EXPECT_EQ(hero->GetGUID(), fish.m_chaseGuid);
    // The tolerance leaves room for the order of moving and aiming: one step covers 0.03 units, a
    // sideways error of 0.003 over the distance of 10, which hardly changes Z.
    EXPECT_NEAR(1.0f, fish.m_moveDir.Z, 1e-3f);
    // No unit with this id was placed, so the lookup fails and the chase id goes back to 0.
    fish.m_chaseGuid = MakeGuid(KIND_PLAYER, 77);
    fish.UpdateNormalMoving(30);
    EXPECT_EQ(0u, fish.m_chaseGuid);
    testkit::DropActorRegistries();
}

} // namespace
