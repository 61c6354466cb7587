// The match as the server drives it: the arena's sides and members, kills, combos, the end
// count-down, pauses and the pause request.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "eng/os/Timer.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/BareModel.h"
#include "support/PacketRecordWriter.h"
#include "support/ScopedAppClock.h"
#include "support/SessionPackets.h"
#include "support/MatchStateFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testkit::BodyWriter;

class GameSessionMatchStateTest : public testkit::MatchStateSession {};

// More sides than the arena holds: the first 64 are kept, the rest read past.
TEST_F(GameSessionMatchStateTest, SidesPastTheArenasTablesArePassedOver)
{
    const int roomSize = g_waitingroom_max_player_num;
    BodyWriter body;
    body.i32(0).i32(4).i32(0).i32(66);
    for (int t = 0; t < 66; ++t)
        body.i32(t).i32(t + 1).i32(t + 2).i32(t + 3);
    Receive(2380, body.str());
    EXPECT_EQ(63, ground->m_seatValues[63]);
    EXPECT_EQ(66, ground->m_seatKills[63]);
    EXPECT_EQ(4, g_waitingroom_max_player_num);
    // A count larger than the bytes stops at the end, and leaves the room's size as it was.
    Receive(2380, BodyWriter().i32(1000000).str());
    EXPECT_TRUE(ground->m_scoreBoard.empty());
    EXPECT_EQ(4, ground->m_maxPlayers);
    EXPECT_EQ(4, g_waitingroom_max_player_num);
    g_waitingroom_max_player_num = roomSize;
}

// A board longer than any room keeps its first 64 members, each looked up once, and still
// reads the room's size and the sides after the members it passed over.
TEST_F(GameSessionMatchStateTest, MembersPastAnyRoomArePassedOverAndTheTrailerStillRead)
{
    const int roomSize = g_waitingroom_max_player_num;
    AddMember("200", hero->GetGUID(), 1);
    const int members = 5000;
    BodyWriter body;
    body.i32(members);
    for (int i = 0; i < members; ++i)
        body.userId(i == members - 1 ? "200" : std::to_string(100000 + i)).i32(0).i32(1).i32(0).i32(i);
    body.i32(6).i32(0).i32(1).i32(41).i32(42).i32(43).i32(44);
    Receive(2380, body.str());
    EXPECT_EQ(64u, ground->m_scoreBoard.size());
    EXPECT_EQ("100063", std::string(ground->m_scoreBoard.back().userId.c_str()));
    EXPECT_EQ(6, ground->m_maxPlayers);
    EXPECT_EQ(41, ground->m_seatValues[0]);
    EXPECT_EQ(44, ground->m_seatKills[0]);
    g_waitingroom_max_player_num = roomSize;
}

// A kill whose killer is not a game unit still sends the victim into its fake death, as a kill
// by nobody; before play the victim only waits for it.
TEST_F(GameSessionMatchStateTest, AKillByAnythingButAGameUnitIsAKillByNobody)
{
    CNetPacket<16> none;
    auto* victim = dynamic_cast<Player*>(server->SpawnUnit(MakeGuid(KIND_PLAYER, 5), none, false));
    ASSERT_NE(nullptr, victim);
    victim->SetPlayGround(ground);
    Receive(2385, BodyWriter().guid(MakeGuid(KIND_ETHEREAL, 3)).guid(victim->GetGUID()).str());
    EXPECT_FALSE(victim->IsInFakeDeathCinematic());
    EXPECT_TRUE(victim->m_fakeDeathWhenPlaying);
    ground->m_waitingCountDown = false;
    ground->SetCountDown(false, 0);
    ASSERT_TRUE(ground->Playing());
    Receive(2385, BodyWriter().guid(MakeGuid(KIND_ETHEREAL, 3)).guid(victim->GetGUID()).i32(-1).u8(0).i32(0).i32(2).str());
    EXPECT_TRUE(victim->IsInFakeDeathCinematic());
    EXPECT_EQ(0u, victim->m_killerGuid);
    EXPECT_EQ(2, victim->m_rebirthsUsed);
}

// A computer-driven creature killed during play enters its death scene like a player does,
// with its eater as the killer.
TEST_F(GameSessionMatchStateTest, AKilledCreatureEntersItsDeathScene)
{
    ground->m_waitingCountDown = false;
    ground->SetCountDown(false, 0);
    ASSERT_TRUE(ground->Playing());
    CNetPacket<16> none;
    auto* creature = dynamic_cast<GameUnit*>(server->SpawnUnit(MakeGuid(KIND_NPC, 8), none, false));
    ASSERT_NE(nullptr, creature);
    creature->SetPlayGround(ground);
    creature->m_pModel = new testkit::BareModel(); // a body in sight: it has a show to play
    creature->m_culled = false;
    Unit* eater = server->SpawnUnit(MakeGuid(KIND_NPC, 9), none, false);
    ASSERT_NE(nullptr, eater);
    Receive(2385, BodyWriter().guid(eater->GetGUID()).guid(creature->GetGUID()).i32(-1).u8(0).str());
    EXPECT_TRUE(creature->IsDead());
    EXPECT_TRUE(creature->m_gone);
    EXPECT_TRUE(creature->IsInFakeDeathCinematic());
    EXPECT_EQ(eater->GetGUID(), creature->m_fakeDeathKillerGuid);
}

// The focus player's combo shows as a line unless the mode has its own score texts (4, 38 to
// 41) or floats them over the target (21, 22); a hit kind without colours shows nothing.
TEST_F(GameSessionMatchStateTest, AComboShowsItsLineOutsideTheModesWithTheirOwnScoreTexts)
{
    FontMgr* fonts = Singleton<FontMgr>::newInstance();
    const struct {
        int mode;
        int32_t change, hitKind;
        size_t lines;
    } rows[] = {{1, 10, 0, 1}, {1, 0, 0, 0}, {4, 10, 0, 0}, {39, 10, 0, 0}, {21, 10, 7, 0}, {22, -3, 1, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " change " + std::to_string(r.change));
        fonts->ClearAllAutoText();
        game->SetGameModeID(r.mode);
        // combo 2, change, bonus 3; the focus player's combo score and coins; the target and hit kind
        Receive(2399, BodyWriter().guid(hero->GetGUID()).i32(r.change).i32(3).i32(2).i32(0).i32(0)
                          .guid(hero->GetGUID()).i32(r.hitKind).str());
        EXPECT_EQ(r.lines, testkit::SystemLines(*fonts).size());
    }
    testkit::DropSingleton<FontMgr>();
}

// A hero whose speed-up costs energy, so that ending it shows.
class CostlySpeedUpHero : public Hero {
public:
    CostlySpeedUpHero() : Hero(KIND_HERO) {}
    int GetEnergyCost() const override { return 30; }
};

// The end count-down with the hero: a start stores the time and caps the hero's death scene
// just past its stick; a stop clears the time only while the hero lies in its death scene.
TEST_F(GameSessionMatchStateTest, TheEndCountDownCapsTheHerosDeathSceneAndAStopClearsItInFakeDeath)
{
    const struct {
        const char* what;
        uint8_t start;
        bool fakeDeath;
        int cinematicBefore;
        int wantTime, wantCinematic;
    } rows[] = {
        {"start", 1, false, 5000, 8000, _stick_time + 1},
        {"start, the scene still early", 1, true, 200, 8000, 200},
        {"stop, alive", 0, false, 5000, 4321, 5000},
        {"stop, in its death scene", 0, true, 5000, 0, 5000},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        _end_game_count_time = 4321;
        hero->m_bFakeDeathCinematic = r.fakeDeath;
        hero->m_cinematicTimer = r.cinematicBefore;
        Receive(2427, BodyWriter().u8(r.start).i32(8000).str());
        EXPECT_EQ(r.wantTime, _end_game_count_time);
        EXPECT_EQ(r.wantCinematic, hero->m_cinematicTimer);
    }
    hero->m_bFakeDeathCinematic = false;
    _end_game_count_time = 0;
}

TEST_F(GameSessionMatchStateTest, OnlyAPauseRequestEndsTheHerosSpeedUp)
{
    // The session's own hero.
    auto* costly = new CostlySpeedUpHero();
    session->SetHero(std::unique_ptr<Hero>(costly));
    costly->m_speedUpRunning = true;
    session->SendPauseGame(0);
    EXPECT_TRUE(costly->m_speedUpRunning);
    session->SendPauseGame(1);
    EXPECT_FALSE(costly->m_speedUpRunning);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(2419, sent.front());
    Receive(2420, BodyWriter().u8(1).u8(1).str());
    EXPECT_TRUE(ground->m_paused);
    EXPECT_TRUE(ground->m_pauseWithSafeRing);
}

} // namespace
