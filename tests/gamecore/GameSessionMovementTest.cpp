// Movement from the wire: relayed moves predicted for drawn players and placed for the others,
// position corrections of units the registry knows, local teleports, facing locks and notices.
#include "Game/Network/CGameSession.h"
#include "Game/data/MoveInfo.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/BareModel.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

// Drives one session with raw packet bodies and reads the result off the units: position, heading,
// moving status and face target. SetUp joins two registries, the server's for units that are known
// and the object manager's for units that are drawn, and which of them holds a unit decides
// whether a move is predicted or placed. Receive passes a body to the session under an opcode,
// while the tap collects the opcodes the session sends in return. TearDown drops the registries
// before it deletes the session and the game.
class GameSessionMovementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        // Cleared before the delete, so the static does not keep the address of a dead session
        // into the next test.
        CGameSession::s_instance = nullptr;
        delete session;
        delete game;
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    // A player the registry knows; drawn when asked.
    Player* MakePlayer(uint32_t serial, bool drawn)
    {
        // The create body is empty, so the tests set whatever state they depend on themselves.
        CNetPacket<16> none;
        // The cast gives null if the spawned unit is no Player; callers assert on the result
        // before they use it.
        auto* player = dynamic_cast<Player*>(server->SpawnUnit(MakeGuid(KIND_PLAYER, serial), none, false));
        if (player && drawn)
            objects->AddUnit(player);
        return player;
    }
    static std::string Move(uint64_t guid, GameUnit::vec3 at, GameUnit::vec3 dir, float speed)
    {
        // The record is written by MoveInfo itself, so the bytes follow the layout of the real
        // structure instead of a copy kept here.
        MoveInfo info;
        info.unitId = guid;
        info.x = at.X;
        info.y = at.Y;
        info.z = at.Z;
        info.speed = speed;
        info.dirX = dir.X;
        info.dirY = dir.Y;
        info.dirZ = dir.Z;
        CNetPacket<64> p;
        info.write(p);
        // The size is passed explicitly because the record contains zero bytes, which would end a
        // C string early.
        return std::string(reinterpret_cast<const char*>(p.Data()), p.Size());
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    std::vector<uint16_t> sent;
};

// A drawn player swims towards where the record says it will be; the stop codes predict with
// speed 0, so it heads for the reported point itself.
TEST_F(GameSessionMovementTest, RelayedMovesPredictForDrawnPlayersAndStopsIgnoreTheSpeed)
{
    // Each code gets a new player with the code as its serial, so no heading is carried over from
    // the code before.
    for (uint16_t code = 336; code <= 344; ++code) {
        Player* player = MakePlayer(code, true);
        ASSERT_NE(nullptr, player);
        player->SetPosition(0, 0, 0);
        Receive(code, Move(player->GetGUID(), {10, 0, 0}, {0, 0, 1}, 100));
        const GameUnit::vec3 heading = player->GetSpeedDirection();
        // With speed 100 along Z, code 336 must give the heading a Z part; code 341 drops the
        // speed, so from the origin to (10, 0, 0) the heading has X only.
        const bool stop = code >= 340 && code <= 342;
        EXPECT_EQ(stop, heading.Z == 0.0f) << code;
        EXPECT_GT(heading.X, 0.0f) << code;
        EXPECT_EQ(GameUnit::vec3(0, 0, 0), player->GetPosition()) << "a drawn player is not placed";
    }
}

// Known but undrawn units land exactly on the reported point, with direction and speed leaving no
// trace in the position. The two packets for serial 99 have no assertion: they only have to be
// survived, the second with its body ending after X.
TEST_F(GameSessionMovementTest, UnitsKnownButNotDrawnArePlacedAndUnknownOnesIgnored)
{
    Player* hidden = MakePlayer(1, false);
    Player* drawn = MakePlayer(2, true);
    ASSERT_TRUE(hidden && drawn);
    Receive(336, Move(hidden->GetGUID(), {5, 1, 2}, {0, 0, 1}, 10));
    EXPECT_EQ(GameUnit::vec3(5, 1, 2), hidden->GetPosition());
    Receive(345, BodyWriter().guid(hidden->GetGUID()).f32(7).f32(0).f32(3).str());
    EXPECT_EQ(GameUnit::vec3(7, 0, 3), hidden->GetPosition());
    drawn->SetPosition(1, 1, 1);
    Receive(345, BodyWriter().guid(drawn->GetGUID()).f32(7).f32(0).f32(3).str());
    EXPECT_EQ(GameUnit::vec3(1, 1, 1), drawn->GetPosition()) << "a drawn unit keeps its own smoothing";
    Receive(336, Move(MakeGuid(KIND_PLAYER, 99), {5, 1, 2}, {0, 0, 1}, 10));
    Receive(345, BodyWriter().guid(MakeGuid(KIND_PLAYER, 99)).f32(7).str());
}

TEST_F(GameSessionMovementTest, ACorrectionReachesGameUnitsOnly)
{
    Player* player = MakePlayer(3, true);
    ASSERT_NE(nullptr, player);
    // Starts at rest, so that the moving status afterwards can only come from the correction.
    player->SetMovingStatus(false);
    Receive(2376, BodyWriter().u8(1).u8(1).guid(player->GetGUID()).f32(4).f32(0).f32(4).f32(1).f32(0).f32(0)
                      .f32(12).f32(12).str());
    EXPECT_TRUE(player->GetMovingStatus());
    // An ethereal GUID fails the game-unit test.
    Receive(2376, BodyWriter().u8(1).u8(0).guid(MakeGuid(KIND_ETHEREAL, 3)).str());
}

TEST_F(GameSessionMovementTest, ALocalTeleportIsImmediateWithoutTheCinematicFlag)
{
    Player* player = MakePlayer(4, true);
    ASSERT_NE(nullptr, player);
    player->SetMovingStatus(true);
    Receive(2388, BodyWriter().guid(player->GetGUID()).f32(20).f32(0).f32(-5).u8(0).f32(1).f32(0).f32(0).str());
    EXPECT_EQ(GameUnit::vec3(20, 0, -5), player->GetPosition());
    EXPECT_FALSE(player->GetMovingStatus());
    // The timer stands one past stopTime, here 1 ms or unit beyond the limit and not on it.
    EXPECT_EQ(int(stopTime) + 1, player->m_stopTimer);
    EXPECT_EQ(GameUnit::vec3(1, 0, 0), player->GetSpeedDirection());
    EXPECT_TRUE(sent.empty()) << "only the hero answers a teleport";
    // Without the optional bytes the flag defaults to the cinematic, which ends on the target;
    // a unit that is not the hero keeps moving meanwhile.
    player->SetMovingStatus(true);
    // Without a model there is nothing to play, so the target is reached within this one call.
    Receive(2388, BodyWriter().guid(player->GetGUID()).f32(1).f32(1).f32(1).str());
    EXPECT_EQ(GameUnit::vec3(1, 1, 1), player->GetPosition());
    EXPECT_TRUE(player->GetMovingStatus());
    EXPECT_EQ(GameUnit::vec3(1, 0, 0), player->GetSpeedDirection()) << "the cinematic keeps the heading";
    // With a model the cinematic runs and places the unit half-way through.
    player->m_pModel = new testkit::BareModel();
    Receive(2388, BodyWriter().guid(player->GetGUID()).f32(8).f32(0).f32(8).str());
    EXPECT_TRUE(player->m_inFakeTeleport);
    EXPECT_EQ(GameUnit::vec3(1, 1, 1), player->GetPosition()) << "not yet there";
    EXPECT_TRUE(player->GetMovingStatus());
    // Ending the cinematic early must still deliver the unit to (8, 0, 8), not leave it at (1, 1,
    // 1).
    player->ForceExitLocalTeleport();
    EXPECT_EQ(GameUnit::vec3(8, 0, 8), player->GetPosition());
}

TEST_F(GameSessionMovementTest, TheHerosImmediateTeleportIsAnsweredAndReported)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    ASSERT_NE(nullptr, hero);
    // The body ends after the flag, which is why the heading below is the default one.
    Receive(2388, BodyWriter().guid(hero->GetGUID()).f32(3).f32(4).f32(5).u8(0).str());
    EXPECT_EQ(GameUnit::vec3(3, 4, 5), hero->GetPosition());
    EXPECT_EQ(GameUnit::vec3(0, 0, -1), hero->GetSpeedDirection()) << "the default direction";
    // Asserted, not expected, because front() on an empty vector is undefined.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(2389, sent.front());
}

// The target GUID 77 is stored as it came, though no such unit was spawned. The player is not
// drawn, so being known to the server is enough. The last two packets, one for an ethereal GUID
// and one for an unknown player without a target, only have to be survived.
TEST_F(GameSessionMovementTest, AFacingLockReachesGameUnitsOnly)
{
    Player* player = MakePlayer(5, false);
    ASSERT_NE(nullptr, player);
    Receive(2441, BodyWriter().guid(player->GetGUID()).guid(77).str());
    EXPECT_TRUE(player->m_faceTarget);
    EXPECT_EQ(77u, player->m_faceTargetGuid);
    Receive(2441, BodyWriter().guid(MakeGuid(KIND_ETHEREAL, 5)).guid(78).str());
    Receive(2441, BodyWriter().guid(MakeGuid(KIND_PLAYER, 404)).str());
}

TEST_F(GameSessionMovementTest, TheSpeedUpNoticeShowsOnlyInItsModeWhenItIsCurrent)
{
    auto* fonts = Singleton<FontMgr>::newInstance();
    // Row 16, 16 shows that agreement between the two modes is not enough, and row 0, 17 that the
    // announcement alone is not either.
    const struct {
        int current;
        uint32_t announced;
        bool shown;
    } rows[] = {{17, 17, true}, {17, 16, false}, {16, 16, false}, {0, 17, false}};
    for (const auto& r : rows) {
        // Cleared per row, or the line from the first row would be counted again in the next.
        fonts->ClearAllAutoText();
        game->SetGameModeID(r.current);
        Receive(2429, BodyWriter().u32(r.announced).str());
        const auto lines = testkit::SystemLines(*fonts);
        EXPECT_EQ(r.shown, lines.size() == 1) << r.current << " " << r.announced;
        // The second test keeps a missing line a plain failure above instead of an index into an
        // empty vector.
        if (r.shown && !lines.empty()) {
            EXPECT_EQ(0xFF00FFFFu, lines[0].colour);
        }
    }
    FontMgr::s_instance = nullptr;
    delete fonts;
}

} // namespace
