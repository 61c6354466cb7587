// The match as the server drives it: the state announcement in the waiting room and in the
// match, the score board and the HUD's rank, scores and coins, kills, pauses and the pause
// request.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "base/network/NetPacket.h"
#include "eng/os/Timer.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/BareModel.h"
#include "support/PacketRecordWriter.h"
#include "support/ScopedAppClock.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using testkit::BodyWriter;

uint32_t s_matchStateNow = 0;
uint32_t MatchStateClock()
{
    return s_matchStateNow;
}

class GameSessionMatchStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::os::Timer::setRealTimeSource(&MatchStateClock);
        s_matchStateNow = 500000;
        game = new Game(nullptr, nullptr);
        // After the game, whose start notes the clock's: the match clock reads the test's values.
        appClock.emplace(&MatchStateClock);
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->ClearAllObjects();
        server->AddClient(objects);
        ground = server->GetPlayGround();
        hero = testkit::PlaceTestHero({0, 0, 0}, MakeGuid(KIND_PLAYER, 1));
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        for (BaseMenu* menu : {static_cast<BaseMenu*>(IGM::s_instance.get()), static_cast<BaseMenu*>(LGM::s_instance.get())})
            if (menu)
                menu->Release();
        testkit::DropSingleton<IGM>();
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        appClock.reset();
        eng::os::Timer::setRealTimeSource(nullptr);
        RestoreMatchTuning();
        DlgHUD::s_bShowMatchTimer = false;
        g_bHasMatchTimeLimitMode = false;
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    DlgHUD* MakeHud()
    {
        IGM* igm = IGM::newInstance();
        auto* hud = new DlgHUD(igm, "hud");
        igm->SetDlg(IGM::DLG_HUD, hud);
        return hud;
    }
    // A member of the game room whose unit is the given GUID.
    void AddMember(const char* id, uint64_t guid, int team)
    {
        auto* user = new GameRoomUser();
        user->m_userId = id;
        user->m_guid = guid;
        user->m_accountValue4 = team;
        session->m_gameRoom.m_users.push_back(user);
    }
    static std::string State(uint8_t loading, uint8_t over, uint8_t counting, int countDown, int elapsed, int limit)
    {
        return BodyWriter().u8(loading).i32(7).u8(over).u8(counting).i32(countDown).i32(elapsed).i32(limit).u8(0).str();
    }

    std::optional<testkit::ScopedAppClock> appClock;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    PlayGround* ground = nullptr;
    Hero* hero = nullptr;
    std::vector<uint16_t> sent;
};

// Still in the waiting room, the announcement only reaches the waiting dialog; in the match it
// sets the arena's clock (a count-down flag of 0 ends the count-down at once) and the timer.
TEST_F(GameSessionMatchStateTest, TheStateGoesToTheWaitingRoomOrToTheArena)
{
    LGM* lgm = LGM::newInstance();
    auto* waiting = new DlgWaiting(lgm, "waiting", nullptr);
    lgm->SetDlg(29, waiting);
    waiting->m_state = 3;
    Receive(2412, State(0, 0, 1, 3000, 0, 60000));
    EXPECT_EQ(0, waiting->m_state);
    EXPECT_TRUE(waiting->IsRefreshRequested());
    EXPECT_EQ(0, ground->m_stateValue) << "the arena is not touched from the waiting room";
    // Back home in the aquarium room, a late state of the match left does not bring its room back.
    waiting->Show(false);
    waiting->m_state = 3;
    g_bInAquariumRoom = true;
    Receive(2412, State(0, 1, 0, 0, 9000, 60000));
    g_bInAquariumRoom = false;
    EXPECT_EQ(3, waiting->m_state) << "the room left was entered again";
    lgm->Release();
    testkit::DropSingleton<LGM>();

    DlgHUD* hud = MakeHud();
    const struct {
        uint8_t loading, counting;
        int countDown, limit;
        uint64_t end;
        bool timer, limited;
    } rows[] = {
        {0, 1, 3000, 60000, 503000, false, false},
        {0, 0, 3000, 60000, 500000, true, true},
        {0, 0, 0, 0, 500000, true, false},
        {1, 0, 0, 60000, 500000, false, false},
    };
    for (const auto& r : rows) {
        Receive(2412, State(r.loading, 0, r.counting, r.countDown, 1500, r.limit));
        EXPECT_EQ(7, ground->m_stateValue);
        EXPECT_EQ(r.end, ground->m_countDownEnd) << r.counting;
        EXPECT_EQ(r.counting ? r.countDown : 0, ground->m_countDown);
        EXPECT_EQ(r.loading != 0, ground->m_waitingCountDown);
        EXPECT_EQ(int64_t(500000 - 1500), ground->m_timeBegun);
        EXPECT_EQ(r.timer, DlgHUD::s_bShowMatchTimer);
        EXPECT_EQ(r.limited, g_bHasMatchTimeLimitMode);
    }
    // The limited row's 58.5 s left went to the timer's digits; the others leave them.
    EXPECT_EQ(5, hud->m_digits[0].second);
    EXPECT_EQ(9, hud->m_digits[1].second);
    EXPECT_EQ(-1, hud->m_digits[2].second);
}

// The rank: the member's place and score; its kills in a kill-count match; rank 1 and the first
// side's value in the side-value modes. Without the focus player on the board the HUD is left.
TEST_F(GameSessionMatchStateTest, TheScoreBoardRanksTheFocusPlayer)
{
    DlgHUD* hud = MakeHud();
    AddMember("201", MakeGuid(KIND_PLAYER, 9), 2);
    AddMember("200", hero->GetGUID(), 1);
    const auto board = [](const char* second) {
        return BodyWriter().i32(2).userId("201").i32(0).i32(5).i32(0).i32(900).userId(second).i32(0).i32(3).i32(0)
            .i32(400).i32(8).i32(0).i32(1).i32(77).i32(1).i32(2).i32(3).str();
    };
    const struct {
        int mode;
        int killsToFinish;
        int rank, value;
    } rows[] = {{1, 0, 2, 400}, {1, 2, 2, 3}, {11, 0, 1, 77}};
    for (const auto& r : rows) {
        game->SetGameModeID(r.mode);
        _i_kill_fish_times_to_finish_game = r.killsToFinish;
        Receive(2380, board("200"));
        EXPECT_EQ(r.rank, hud->m_rank) << r.mode;
        EXPECT_EQ(2, hud->m_rankMembers);
        EXPECT_EQ(r.value, hud->m_rankValue) << r.mode;
    }
    ASSERT_EQ(2u, ground->m_scoreBoard.size());
    EXPECT_EQ(2, ground->m_scoreBoard[0].side);
    EXPECT_EQ(400, g_hero_newest_score);
    EXPECT_EQ(8, ground->m_maxPlayers);
    hud->m_rank = -1;
    Receive(2380, board("999"));
    EXPECT_EQ(-1, hud->m_rank) << "no focus player on the board";
}

// Following another player, the HUD's rank line takes that player's place and figure from the
// board the server last sent; a player not on the board leaves the line as it was.
TEST_F(GameSessionMatchStateTest, TheFollowedPlayersRankComesFromTheLastBoard)
{
    DlgHUD* hud = MakeHud();
    Player watched(KIND_PLAYER);
    watched.SetGUID(MakeGuid(KIND_PLAYER, 9));
    Player stranger(KIND_PLAYER);
    stranger.SetGUID(MakeGuid(KIND_PLAYER, 12));
    AddMember("200", hero->GetGUID(), 1);
    AddMember("201", watched.GetGUID(), 2);
    Receive(2380, BodyWriter().i32(3).userId("200").i32(0).i32(5).i32(0).i32(900).userId("555").i32(0).i32(1).i32(0)
                      .i32(600).userId("201").i32(0).i32(3).i32(0).i32(400).i32(8).i32(0).i32(1).i32(77).i32(1)
                      .i32(2).i32(3).str());
    const struct {
        int mode;
        int killsToFinish;
        int rank, value;
    } rows[] = {{1, 0, 3, 400}, {1, 2, 3, 3}, {11, 0, 1, 77}, {33, 4, 1, 77}};
    for (const auto& r : rows) {
        game->SetGameModeID(r.mode);
        _i_kill_fish_times_to_finish_game = r.killsToFinish;
        hud->m_rank = -1;
        hero->SyncFocusHeroScore(&watched);
        EXPECT_EQ(r.rank, hud->m_rank) << r.mode;
        EXPECT_EQ(3, hud->m_rankMembers) << r.mode;
        EXPECT_EQ(r.value, hud->m_rankValue) << r.mode << " " << r.killsToFinish;
    }
    hud->m_rank = -1;
    hero->SyncFocusHeroScore(&stranger);
    hero->SyncFocusHeroScore(nullptr);
    EXPECT_EQ(-1, hud->m_rank) << "a player off the board, or none";
    // A focus switch brings the line along.
    game->SetGameModeID(1);
    _i_kill_fish_times_to_finish_game = 0;
    hero->SyncFocusHeroInfo(hero);
    EXPECT_EQ(1, hud->m_rank);
    EXPECT_EQ(900, hud->m_rankValue);
}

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

TEST_F(GameSessionMatchStateTest, ScoreChangesBringTheFocusPlayersCoins)
{
    DlgHUD* hud = MakeHud();
    Receive(2399, BodyWriter().guid(MakeGuid(KIND_PLAYER, 7)).i32(10).i32(0).i32(0).i32(3).i32(55).str());
    EXPECT_EQ(0, hero->m_coins) << "another player's change";
    Receive(2399, BodyWriter().guid(hero->GetGUID()).i32(10).i32(0).i32(0).i32(3).i32(55).str());
    EXPECT_EQ(55, hero->m_coins);
    EXPECT_EQ(55, hud->m_coins);
    EXPECT_EQ(3, hud->m_comboScore);
    Receive(2400, BodyWriter().u32(0).i32(60).str());
    EXPECT_EQ(60, hero->m_coins);
    EXPECT_EQ(60, hud->m_coins);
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

// Level experience reaches each listed member's drawn player; the focus player's also shows on
// the target panel. Members not in the room, or not drawn, are passed over; a cut entry ends it.
TEST_F(GameSessionMatchStateTest, LevelExperienceReachesDrawnMembersAndTheFocusPlayersPanel)
{
    IGM* igm = IGM::newInstance();
    auto* target = new DlgHudTarget(igm, "target");
    igm->SetDlg(IGM::DLG_HUD_TARGET, target);
    AddMember("200", hero->GetGUID(), 1);
    AddMember("201", MakeGuid(KIND_PLAYER, 9), 2);  // in the room, never drawn
    const std::string body = BodyWriter().i32(4).userId("201").i32(1).i32(2).userId("999").i32(3).i32(4)
                                 .userId("200").i32(30).i32(120).userId("200").i32(5).str();
    Receive(2381, body);
    EXPECT_EQ(120, hero->GetLevelUpExp());
    EXPECT_EQ(30, target->GetExpLevel());
    EXPECT_EQ(120, target->GetExp());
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
