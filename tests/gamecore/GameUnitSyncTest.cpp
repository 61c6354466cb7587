// Units in step with the server: the move reports a turn or a start sends, and how a server
// position is taken over (a glide over one state interval, or a jump).
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace unit_sync_test {

using vec3 = GameUnit::vec3;

class GameUnitSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<Game>(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        CGameSession::s_instance = nullptr;
        delete session;
    }
    // A unit with a body that shows (no match runs, so it counts as seen).
    static void GiveBody(GameUnit& unit) { unit.m_pModel = new testkit::BareModel(); }
    static float X(const std::string& body, size_t at)
    {
        float v = 0;
        std::memcpy(&v, body.data() + at, 4);
        return v;
    }

    std::unique_ptr<Game> game;
    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
};

// The local fish reports a turn of more than 15 degrees or a change of its moving flag; a
// computer fish never reports.
TEST_F(GameUnitSyncTest, ATurnOverFifteenDegreesOrAStartReportsTheMove)
{
    const struct {
        float degrees;
        bool wasMoving, moving, ai;
        bool sends;
    } cases[] = {
        {14.99f, true, true, false, false}, {15.01f, true, true, false, true}, {30, true, true, false, true},
        {0, false, true, false, true},      {0, true, false, false, true},     {30, true, true, true, false},
        {0, true, true, false, false},
    };
    for (const auto& c : cases) {
        sent.clear();
        GameUnit fish(KIND_HERO);
        fish.SetU32Value(0, KIND_HERO);
        fish.m_isAI = c.ai;
        fish.m_moving = c.wasMoving;
        fish.m_lastSentDir = {0, 0, 1};
        const float rad = c.degrees / 57.2957763671875f;
        fish.MoveTo({10 * std::sin(rad), 0, 10 * std::cos(rad)}, false, c.moving, 0);
        ASSERT_EQ(c.sends ? 1u : 0u, sent.size()) << c.degrees << " " << c.moving << " ai " << c.ai;
        if (!c.sends)
            continue;
        EXPECT_EQ(2375, sent[0].code);
        ASSERT_EQ(30u, sent[0].body.size()) << "moving, position, direction, speed, move state";
        EXPECT_EQ(c.moving ? 1 : 0, sent[0].body[0]);
        EXPECT_NEAR(std::sin(rad), X(sent[0].body, 13), 1e-5f);
        EXPECT_EQ(fish.m_moveDir, fish.m_lastSentDir);
    }
}

TEST_F(GameUnitSyncTest, ASpeedChangeAloneIsNotReportedAndOtherFishNeverReport)
{
    GameUnit fish(KIND_HERO);
    fish.SetU32Value(0, KIND_HERO);
    fish.m_moving = true;
    fish.m_lastSentDir = {0, 0, 1};
    fish.SetUnitSpeed(9);
    fish.MoveTo({0, 0, 4}, false, true, 0);
    GameUnit other(KIND_PLAYER);
    other.SetU32Value(0, KIND_PLAYER);
    other.MoveTo({4, 0, 0}, false, true, 0);
    EXPECT_TRUE(sent.empty());
}

// A seen unit, with a hero in the match, glides to where the server says it will be at the
// next state message, at the speed that closes the gap in that interval.
TEST_F(GameUnitSyncTest, AServerPositionIsGlidedToOverOneStateInterval)
{
    testkit::PlaceTestHero({0, 0, 0});
    GameUnit fish(KIND_PLAYER);
    fish.SetU32Value(0, KIND_PLAYER);
    GiveBody(fish);
    CNetPacket<8> bare(2376);
    fish.SyncPosition({4, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2, 0, false, bare);
    EXPECT_TRUE(fish.m_smoothing);
    EXPECT_EQ(vec3(0, 0, 0), fish.GetPosition()) << "not moved yet";
    EXPECT_EQ(vec3(6, 0, 0), fish.m_predictedPos) << "2 units a second for one second past the point";
    EXPECT_FLOAT_EQ(6, fish.m_unitSpeed);
    EXPECT_EQ(vec3(1, 0, 0), fish.m_moveDir);
    EXPECT_FLOAT_EQ(2, fish.m_unitServerSpeed);
    EXPECT_EQ(-1, fish.m_team) << "no trailing team id";

    // Stopping at the point (the move-state flag) and a sprint: the gap itself, over sprint.
    fish.SyncPosition({0, 0, 3}, {}, {1, 0, 0}, 2, 1.5f, true, bare);
    EXPECT_EQ(vec3(0, 0, 3), fish.m_predictedPos);
    EXPECT_FLOAT_EQ(2, fish.m_unitSpeed);
    EXPECT_EQ(vec3(0, 0, 1), fish.m_moveDir);
}

// Without a body, a hero, or while gone, the position is shown at once; so is a server position
// that is where the unit already stands.
TEST_F(GameUnitSyncTest, UnseenOrGoneUnitsJumpToTheServerPosition)
{
    const struct {
        bool body, hero, gone;
        vec3 at;
        bool glides;
    } cases[] = {
        {true, true, false, {0, 0, 5}, true},   {false, true, false, {0, 0, 5}, false},
        {true, false, false, {0, 0, 5}, false}, {true, true, true, {0, 0, 5}, false},
        {true, true, false, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        if (c.hero)
            testkit::PlaceTestHero({9, 9, 9});
        else
            testkit::DropActorRegistries();
        GameUnit fish(KIND_PLAYER);
        fish.SetU32Value(0, KIND_PLAYER);
        if (c.body)
            GiveBody(fish);
        fish.m_gone = c.gone;
        CNetPacket<8> packet(2376);
        packet << uint32_t(2);
        fish.SyncPosition(c.at, {1, 0, 0}, {0, 0, 1}, 0, 0, true, packet);
        EXPECT_EQ(c.glides, fish.m_smoothing) << c.body << c.hero << c.gone;
        EXPECT_EQ(c.glides ? vec3() : c.at, fish.GetPosition()) << c.body << c.hero << c.gone;
        EXPECT_EQ(2, fish.m_team);
        EXPECT_EQ(vec3(1, 0, 0), fish.GetDirectionTar());
    }
}

// A move towards a target: a player's fish more than 5 units off jumps; a glide shorter than
// one 33 ms frame, or at speed 0, jumps too.
TEST_F(GameUnitSyncTest, AMoveWithATargetJumpsWhenFarOffOrWithinAFrame)
{
    testkit::PlaceTestHero({9, 9, 9});
    const struct {
        uint32_t kind;
        vec3 at;
        float speed;
        bool glides;
    } cases[] = {
        {KIND_PLAYER, {0, 0, 5}, 10, true},     {KIND_PLAYER, {0, 0, 5.001f}, 10, false},
        {KIND_UNIT, {0, 0, 8}, 10, true},       {KIND_UNIT, {0, 0.5f, 0.98f}, 30, false},
        {KIND_UNIT, {0, 0, 1.0f}, 30, true},    {KIND_UNIT, {0, 0, 3}, 0, false},
    };
    for (const auto& c : cases) {
        GameUnit fish(c.kind);
        fish.SetU32Value(0, c.kind);
        CNetPacket<8> bare(2378);
        fish.SyncPositionWithTarget(c.at, {10, 0, 0}, c.speed, 0, bare);
        EXPECT_TRUE(fish.m_hasMoveTarget);
        EXPECT_EQ(c.glides, fish.m_smoothing) << c.at.Z << " at " << c.speed;
        EXPECT_EQ(c.glides ? vec3() : c.at, fish.GetPosition()) << c.at.Z << " at " << c.speed;
        EXPECT_EQ(vec3(1, 0, 0), fish.m_moveDir);
        EXPECT_EQ(c.at, fish.m_predictedPos);
    }
}

TEST_F(GameUnitSyncTest, OnlyTagThreeCarriesLevelEnergyAndTeam)
{
    const struct {
        uint32_t tag;
        size_t fields;
        int level, team;
        float energy;
    } cases[] = {{3, 3, 4, 7, 55}, {2, 3, 1, -1, 0}, {3, 2, 1, -1, 0}};
    for (const auto& c : cases) {
        GameUnit fish(KIND_UNIT);
        CNetPacket<32> packet(2378);
        packet << c.tag;
        const uint32_t values[] = {4, 55, 7};
        for (size_t i = 0; i < c.fields; ++i)
            packet << values[i];
        fish.SyncPositionWithTarget({0, 0, 1}, {0, 0, 2}, 1, 0, packet);
        EXPECT_EQ(c.level, fish.m_newLevel) << c.tag << "/" << c.fields;
        EXPECT_EQ(c.team, fish.m_team) << c.tag << "/" << c.fields;
        EXPECT_EQ(c.energy, fish.m_energyF) << c.tag << "/" << c.fields;
    }
}

// Frame by frame a remote fish covers the gap in about one state interval, then lands exactly on
// the predicted point and swims on with the server's own direction and speed.
TEST_F(GameUnitSyncTest, AGlideEndsOnThePredictedPointWithTheServersSpeed)
{
    testkit::PlaceTestHero({9, 9, 9});
    Player fish(KIND_PLAYER);
    fish.SetU32Value(0, KIND_PLAYER);
    GiveBody(fish);
    fish.m_moveState = 1; // the server's state differs: no collision until the glide ends
    fish.SetMovingStatus(true);
    CNetPacket<8> bare(2376);
    fish.SyncPosition({4, 0, 0}, {1, 0, 0}, {1, 0, 0}, 2, 0, false, bare);
    ASSERT_TRUE(fish.m_smoothing);
    ASSERT_TRUE(fish.m_skipCollision);
    int frames = 0;
    while (fish.m_smoothing && frames < 100) {
        fish.UpdateNormalMoving(33);
        ++frames;
    }
    EXPECT_NEAR(1000 / 33, frames, 1);
    EXPECT_FLOAT_EQ(6, fish.GetPosition().X);
    EXPECT_FLOAT_EQ(0, fish.GetPosition().Z);
    EXPECT_FLOAT_EQ(2, fish.m_unitSpeed);
    EXPECT_FALSE(fish.m_skipCollision);
}

// A player that stops slows to rest over the stop time, before its glide has covered the way to
// the server's point: once its speed has run out the glide ends there, rather than leaving the
// fish short of the point with its collisions off for good. Also for a fish at rest long since.
TEST_F(GameUnitSyncTest, AStoppedPlayersGlideEndsOnTheServersPointWhenItsSpeedRunsOut)
{
    testkit::PlaceTestHero({9, 9, 9});
    for (bool wasMoving : {true, false}) {
        Player fish(KIND_PLAYER);
        fish.SetU32Value(0, KIND_PLAYER);
        GiveBody(fish);
        fish.m_moveState = 1;
        fish.SetMovingStatus(wasMoving);
        fish.m_stopTimer = wasMoving ? 0 : int(stopTime) + 1;
        fish.SetSpeed(wasMoving ? 2.0f : 0.0f);
        CNetPacket<8> bare(2376);
        fish.SyncPosition({4, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0, 0, true, bare);
        fish.SetMovingStatus(false);
        ASSERT_TRUE(fish.m_smoothing) << wasMoving;
        for (int frames = 0; fish.m_smoothing && frames < 100; ++frames)
            fish.UpdateNormalMoving(33);
        EXPECT_FALSE(fish.m_smoothing) << wasMoving;
        EXPECT_FALSE(fish.m_skipCollision) << wasMoving;
        EXPECT_FLOAT_EQ(4, fish.GetPosition().X) << wasMoving;
    }
}

// A freezing or holding aura, or the no-movement status bits, stop both speeds.
TEST_F(GameUnitSyncTest, HeldUnitsHaveNoSpeed)
{
    for (int hold = 0; hold < 3; ++hold) {
        GameUnit fish(KIND_UNIT);
        fish.SetUnitSpeed(3);
        fish.SetUnitServerSpeed(4);
        if (hold < 2)
            fish.m_auraHold[hold] = true;
        else
            fish.SetU32Value(UNIT_STATE_FLAGS, 0x2);
        EXPECT_EQ(0, fish.GetUnitSpeed()) << hold;
        EXPECT_EQ(0, fish.GetUnitServerSpeed()) << hold;
    }
}

// A spawn jump: the local fish takes the focus and comes back into play.
TEST_F(GameUnitSyncTest, AResetPutsTheUnitBackInPlay)
{
    Hero* hero = testkit::PlaceTestHero({9, 9, 9});
    hero->m_gone = true;
    hero->m_smoothing = true;
    hero->ResetPosition({1, 0, 2}, {0, 0, 1}, {1, 0, 0}, 5);
    EXPECT_FALSE(hero->m_gone);
    EXPECT_FALSE(hero->m_smoothing);
    EXPECT_TRUE(hero->m_bFocus);
    EXPECT_EQ(hero, ObjectMgr::s_instance->GetFocusUnit());
    EXPECT_FLOAT_EQ(1, hero->GetPosition().X);
    EXPECT_EQ(vec3(1, 0, 0), hero->m_moveDir);
    EXPECT_FLOAT_EQ(5, hero->m_unitServerSpeed);
}

// Either server takeover stamps the time of the last position with the game's clock; a unit
// measures no delay of its own while a player keeps the one its create packet gave.
TEST_F(GameUnitSyncTest, TakeoversStampTheLastPositionTime)
{
    uint32_t now = 1000;
    Game::SetClock([&now] { return now; });
    GameUnit fish(KIND_UNIT);
    CNetPacket<8> bare(2376);
    fish.SyncPosition({0, 0, 1}, {}, {0, 0, 1}, 1, 0, false, bare);
    EXPECT_EQ(1000u, _last);
    now = 1733;
    fish.SyncPositionWithTarget({0, 0, 2}, {0, 0, 3}, 1, 0, bare);
    EXPECT_EQ(1733u, _last);
    Game::SetClock(nullptr);
    EXPECT_EQ(0, fish.GetPing());
    Player player(KIND_PLAYER);
    player.m_ping = 120;
    EXPECT_EQ(120, static_cast<GameUnit&>(player).GetPing());
}

// The hero's ping is half the round trip the platform client measured, not the delay a player
// packet carried: nothing measured yet is 0, no client at all the largest value.
TEST_F(GameUnitSyncTest, TheHerosPingComesFromThePlatformClientsRoundTrip)
{
    Hero hero(KIND_HERO);
    hero.m_ping = 120;
    EXPECT_EQ(0, static_cast<GameUnit&>(hero).GetPing()) << "no game-server round trip yet";
    CGameSession::s_instance = nullptr;
    EXPECT_EQ(0x7FFFFFFF, static_cast<GameUnit&>(hero).GetPing());
    CGameSession::s_instance = session;
}

// A wall slide, reported through the unit's base, turns its move, its server direction and its
// physics along the slide; a player's steering follows, a zero slide leaves a zero direction.
TEST_F(GameUnitSyncTest, AWallSlideTurnsTheMoveAlongTheSlide)
{
    const float halfPi = 1.5707964f;
    const struct {
        int kind;
        vec3 from, to;
        vec3 dir;
        bool steers;
    } cases[] = {
        {KIND_PLAYER, {2, 0, 2}, {2, 0, 6}, {0, 0, 1}, true},
        {KIND_PLAYER, {0, 0, 0}, {-3, 0, 0}, {-1, 0, 0}, true},
        {KIND_UNIT, {1, 0, 1}, {4, 0, 5}, {0.6f, 0, 0.8f}, false},
        {KIND_PLAYER, {1, 0, 1}, {1, 0, 1}, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<GameUnit> unit =
            c.kind == KIND_PLAYER ? std::make_unique<Player>(KIND_PLAYER) : std::make_unique<GameUnit>(c.kind);
        unit->m_steerAngle = 7;
        Unit& base = *unit;
        base.SetCollisionData(true, true, {1, 0, 0}, c.from, c.to);
        for (const vec3& got : {unit->m_moveDir, unit->m_serverMoveDir, unit->m_physics.speedDirection}) {
            EXPECT_NEAR(c.dir.X, got.X, 1e-6f) << c.to.X << "," << c.to.Z;
            EXPECT_NEAR(c.dir.Z, got.Z, 1e-6f) << c.to.X << "," << c.to.Z;
        }
        EXPECT_EQ(vec3(1, 0, 0), unit->m_collision.normal);
        EXPECT_EQ(c.to, unit->m_collision.reflected);
        const float steer = c.steers ? std::atan2(c.dir.X, c.dir.Z) - halfPi : 7.0f;
        EXPECT_FLOAT_EQ(steer, unit->m_steerAngle) << c.to.X << "," << c.to.Z;
    }
}

} // namespace unit_sync_test
