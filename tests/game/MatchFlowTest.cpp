// A match walked frame by frame with stand-in peers: entry, loading, play and the exits.
#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/app/MatchScreens.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Entity.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "authoring/TerrainWorldWriter.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ActorPackets.h"
#include "support/FileContent.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/TempDir.h"

#include "vkrn_client/User.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

uint32_t s_matchNow = 0;
uint32_t MatchClock()
{
    return s_matchNow;
}

// The lobby's waiting room with a flag for its shown state (it has no clip here).
class FlagWaiting : public DlgWaiting {
public:
    using DlgWaiting::DlgWaiting;
    bool IsShow() override { return m_shown; }
    void Show(bool show) override { m_shown = show; }
    bool m_shown = false;
};

class MatchFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Game::UnloadCurrentWorld();
        SetApplicationResourceDir(content.path().c_str());
        Game::SetDocumentDirectory(documents.path());
        Game::SetClock(&MatchClock);
        s_matchNow = 50000;
        game = new Game(nullptr, nullptr);
        game->DoInit();
        session = CGameSession::s_instance.get();
        session->m_loginOk = true;
        // The game packets sent, by name; the hero's own once-a-second move report is left out.
        session->m_sendTap = [this](const INetPacket& p) {
            if (p.GetOpcode() == 2375)
                return;
            const std::map<int, const char*> names = {
                {41, "LogoutCharacter"}, {44, "LoadMapFinish"}, {2410, "CheckReady"}, {2413, "ReadyInPlayGround"},
                {2419, "PauseGame"}};
            const auto it = names.find(p.GetOpcode());
            sent.push_back(it != names.end() ? it->second : std::to_string(p.GetOpcode()));
        };
    }
    void TearDown() override
    {
        // The lobby's frames start the world introduction, which lasts until the server choice. Its
        // movie goes before the game, whose end frees the movie player's shared state.
        if (WGM* wgm = WGM::s_instance.get()) {
            WGM::s_instance = nullptr;
            delete wgm;
        }
        delete game;
        delete DatabaseMgr::s_instance.exchange(nullptr);
        // The match's target markers outlive the game; later tests expect none.
        DestroySingletonOf<CHudTargetMgr>();
        Game::SetClock(nullptr);
        Game::SetDocumentDirectory("");
        Game::UnloadCurrentWorld();
        Game::ReleaseWorldReader();
        SetApplicationResourceDir("");
        testkit::DropActorRegistries();
        g_bWaitOtherPlayerLoading = false;
    }
    // The local user watches (or plays) the match.
    void SetObserver(bool on) { session->m_client.GetCurUser().m_state = on ? UserInfo_V2::STATE_OBSERVER : 0; }
    CStateMachine* Machine() { return game->GetStateMachine(); }
    GS_GamePlay* Match() { return dynamic_cast<GS_GamePlay*>(Machine()->GetCurrentState()); }
    bool InMenu() { return dynamic_cast<GS_Menu*>(Machine()->GetCurrentState()) != nullptr; }
    void WriteWorld() { ASSERT_TRUE(testkit::WriteFileBytes(content.file("world/reef.wld"), authoring::WldFile().Bytes())); }
    void Frame(int dt = 33) { game->FrameUpdate(dt); }
    // What the session's map-load handler does.
    void EnterMatch(int mode)
    {
        game->m_gameInfo.m_attrs[2].m_type = 1;
        game->m_gameInfo.m_attrs[2].m_int = mode;
        ASSERT_TRUE(game->EnterGame(0xC80A00000001ull));
        std::snprintf(game->m_worldFile, sizeof(game->m_worldFile), "world/reef.wld");
        game->m_nextMapId = 7;
        Match()->SetSubstate(GS_GamePlay::SUB_START);
    }
    // Runs frames until the match state leaves sub-state `from` (at most `limit`).
    int FramesWhile(int from, int limit = 200)
    {
        int frames = 0;
        while (Match() && Match()->substate == from && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
    void WalkToPlay(int mode)
    {
        WriteWorld();
        EnterMatch(mode);
        testkit::PlaceTestHero({0, 0, 0}, 0xC80A00000001ull);
        for (int i = 0; i < 100 && Match()->substate != GS_GamePlay::SUB_PLAY; ++i)
            Frame();
        ASSERT_EQ(Match()->substate, GS_GamePlay::SUB_PLAY);
    }
    // One frame of the real frame, 33 ms after the last.
    void TimedFrame()
    {
        s_matchNow += 33;
        game->DoFrame();
    }
    std::vector<std::string> Sent() const { return sent; }

    char savedAppPath[1024] = {};
    testkit::TempDir content;
    testkit::TempDir documents;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::vector<std::string> sent;
};

TEST_F(MatchFlowTest, AMatchWalksFromTheLoadingScreenToPlay)
{
    // The game's font manager; the game takes it down with the other managers.
    FontMgr* fonts = Singleton<FontMgr>::newInstance();
    EnterMatch(21);
    EXPECT_EQ(Machine()->GetTop(), 1);
    ASSERT_NE(Match(), nullptr);
    Frame();
    EXPECT_NE(STOREM::s_instance.get(), nullptr);
    EXPECT_NE(LGM::s_instance.get(), nullptr);
    // The loading screen shows for a little over a second before the lobby's menus go.
    const int start = FramesWhile(GS_GamePlay::SUB_START) + 1;
    EXPECT_GE(start * 33, 1000);
    EXPECT_LE(start * 33, 1100);
    EXPECT_EQ(LGM::s_instance.get(), nullptr);
    EXPECT_EQ(game->GetLGM(), nullptr);
    ASSERT_NE(IGM::s_instance.get(), nullptr);
    EXPECT_EQ(game->GetIGM(), IGM::s_instance.get());
    EXPECT_TRUE(game->IsInGame());
    // Floating texts wait while the match loads.
    EXPECT_EQ(fonts->autoTextVisible, 0);

    // Without its world file the load is tried again every frame.
    Frame();
    Frame();
    EXPECT_EQ(Match()->substate, GS_GamePlay::SUB_LOAD);
    EXPECT_TRUE(Sent().empty());
    WriteWorld();
    Frame();
    EXPECT_EQ(Sent(), std::vector<std::string>{"LoadMapFinish"});
    EXPECT_EQ(game->m_curMapId, 7u);
    // Loaded, but the hero has not been made yet.
    Frame();
    EXPECT_EQ(Match()->substate, GS_GamePlay::SUB_LOAD);
    EXPECT_EQ(Sent().size(), 1u);

    testkit::PlaceTestHero({0, 0, 0}, 0xC80A00000001ull);
    Frame();
    EXPECT_EQ(Match()->substate, GS_GamePlay::SUB_LOADED);
    Frame();
    EXPECT_EQ(Match()->substate, GS_GamePlay::SUB_LOADED);
    Frame();
    EXPECT_EQ(Match()->substate, GS_GamePlay::SUB_PLAY);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"LoadMapFinish", "ReadyInPlayGround"}));
    EXPECT_EQ(game->m_touchIdleCountDown.load(), 60000);
    EXPECT_EQ(fonts->autoTextVisible, 1);

    // Play starts once the others have loaded: the loading screen goes.
    g_bWaitOtherPlayerLoading = true;
    Frame();
    EXPECT_FALSE(Match()->IsPlayStarted());
    EXPECT_NE(STOREM::s_instance.get(), nullptr);
    g_bWaitOtherPlayerLoading = false;
    Frame();
    EXPECT_TRUE(Match()->IsPlayStarted());
    EXPECT_EQ(STOREM::s_instance.get(), nullptr);
}

// An idle sign-out marks only the exit it caused: once the next match is played, the end of that
// match leads to its waiting room as any other, not to a ready check meant for a rejoin.
TEST_F(MatchFlowTest, AMatchPlayedAfterAnIdleSignOutForgetsIt)
{
    game->m_bIdleLoggedOut = true;
    EnterMatch(21);
    WriteWorld();
    testkit::PlaceTestHero({0, 0, 0}, 0xC80A00000001ull);
    for (int i = 0; i < 200 && !(Match() && Match()->substate == GS_GamePlay::SUB_PLAY); ++i)
        Frame();
    ASSERT_NE(Match(), nullptr);
    ASSERT_EQ(Match()->substate, GS_GamePlay::SUB_PLAY);
    EXPECT_FALSE(game->m_bIdleLoggedOut);
}

// The tower modes start paused unless the server paused the arena already or the player only
// watches; other modes only report that the player is ready.
TEST_F(MatchFlowTest, TowerModesAskForAPauseBeforeTheyReportReady)
{
    const struct {
        int mode;
        bool arena;
        bool pausedByServer;
        bool observer;
        bool pause;
    } cases[] = {
        {23, true, false, false, true},  {19, true, false, false, true},  {25, true, false, false, true},
        {21, true, false, false, false}, {23, true, true, false, false},
        {20, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        testkit::DropActorRegistries();
        if (c.arena)
            ObjectServer::instance()->GetPlayGround()->m_paused = c.pausedByServer;
        SetObserver(c.observer);
        WalkToPlay(c.mode);
        const std::vector<std::string> ready{"LoadMapFinish", "ReadyInPlayGround"};
        const std::vector<std::string> paused{"LoadMapFinish", "PauseGame", "ReadyInPlayGround"};
        EXPECT_EQ(Sent(), c.pause ? paused : ready);
        s_oldFrameTime = 33;
        game->m_lastFrameClock = (int)s_matchNow;
        game->SetReturnToRoom(false);
        for (int i = 0; i < 100 && !InMenu(); ++i)
            TimedFrame();
        ASSERT_TRUE(InMenu());
        sent.clear();
        SetObserver(false);
    }
}

TEST_F(MatchFlowTest, AStartedMatchInTheSameWorldIsNotLoadedAgain)
{
    WriteWorld();
    ASSERT_TRUE(game->LoadGameWorld("world/reef.wld"));
    std::remove(content.file("world/reef.wld").c_str());
    EnterMatch(21);
    FramesWhile(GS_GamePlay::SUB_START);
    Frame();
    // The world was already there: no load, yet the load is finished towards the server.
    EXPECT_TRUE(Match()->IsWorldLoaded());
    EXPECT_EQ(Sent(), std::vector<std::string>{"LoadMapFinish"});
}

TEST_F(MatchFlowTest, AnExitIsCarriedOutAfterASecondOfFrames)
{
    WalkToPlay(21);
    s_oldFrameTime = 33;
    game->m_lastFrameClock = (int)s_matchNow;
    for (int i = 0; i < 12; ++i)
        TimedFrame();
    game->SetReturnToRoom(false);
    EXPECT_EQ(Match()->substate, GS_GamePlay::SUB_LEAVING);
    EXPECT_NE(STOREM::s_instance.get(), nullptr);
    EXPECT_EQ(Sent().back(), "LogoutCharacter");
    EXPECT_TRUE(game->m_bStayInRoom);
    // 31 frames of 33 ms bring the wait to 1,023 ms; the next frame carries the exit out.
    for (int i = 0; i < 31; ++i) {
        TimedFrame();
        ASSERT_NE(Match(), nullptr) << "frame " << i;
    }
    TimedFrame();
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(Machine()->GetTop(), 0);
    EXPECT_EQ(Machine()->GetPending(), nullptr);
    EXPECT_EQ(IGM::s_instance.get(), nullptr);
    EXPECT_EQ(game->GetLGM(), LGM::s_instance.get());
    EXPECT_NE(game->GetLGM(), nullptr);
    EXPECT_EQ(STOREM::s_instance.get(), nullptr);
    EXPECT_FALSE(game->m_bReturnToRoom);
    EXPECT_EQ(game->m_curMapId, 3u);
}

// A matched match whose connection went during the exit second: the return is still carried out
// once, so the next return to the start is not ignored and the overlay is left alone.
TEST_F(MatchFlowTest, AReturnToTheRoomEndsEvenWhenTheSessionWentMeanwhile)
{
    WalkToPlay(21);
    game->SetMatchState(true);
    game->m_bMapLoadFlag = true;
    game->SetReturnToRoom(false);
    session->m_loginOk = false;
    for (int i = 0; i < 40 && !InMenu(); ++i)
        game->UpdateUnLoadGameplay(33);
    ASSERT_TRUE(InMenu());
    EXPECT_FALSE(game->m_bReturnToRoom);
    session->m_loginOk = true;
    session->m_gameRoom.m_roomId = 80;
    game->BackToGameStart(false);
    EXPECT_EQ(session->m_gameRoom.m_roomId, 0u) << "the return to the start was ignored";
}

// Back in the waiting room after a matched match, the last match's teams are gone.
TEST_F(MatchFlowTest, TheWaitingRoomAfterAMatchForgetsTheMatchTeams)
{
    auto* wait = new FlagWaiting(game->GetLGM(), "waiting");
    game->GetLGM()->SetDlg(29, wait);
    game->SetMatchState(true);
    game->m_gameInfo.m_attrs[2].m_int = 21;
    DataFromServer::instance()->m_matchTeams.resize(2);
    game->EnterWaitingRoom(true);
    EXPECT_TRUE(wait->IsShow());
    EXPECT_TRUE(DataFromServer::instance()->m_matchTeams.empty());
    game->GetLGM()->SetDlg(29, nullptr);
}

// An exit asked in the match's first loading second, while the lobby's menus still live, leaves the
// match all the same: the client does not stay on the loading screen.
TEST_F(MatchFlowTest, AnExitAskedBeforeTheLobbyMenusWentLeavesTheMatch)
{
    WriteWorld();
    EnterMatch(21);
    Frame();
    ASSERT_EQ(Match()->substate, GS_GamePlay::SUB_START);
    ASSERT_NE(game->GetLGM(), nullptr);
    game->SetLogout();
    for (int i = 0; i < 40 && !InMenu(); ++i)
        game->UpdateUnLoadGameplay(33);
    ASSERT_TRUE(InMenu());
    EXPECT_EQ(Machine()->GetTop(), 0);
    EXPECT_FALSE(game->m_bLogout);
    EXPECT_NE(game->GetLGM(), nullptr);
    EXPECT_EQ(game->GetLGM(), LGM::s_instance.get());
    EXPECT_EQ(STOREM::s_instance.get(), nullptr);
    // The loading screen of the leave was the match's own: the next match's shows both sides again.
    EXPECT_FALSE(game->m_bLoadingForLeave);
}

// The map-load packet's first flag byte, in a room entered through matching, makes the return
// from the match go back to the aquarium rather than to the waiting room.
TEST_F(MatchFlowTest, TheMapLoadsFirstFlagSendsAMatchedPlayerBackToTheAquarium)
{
    session->m_characterGuid = 0xC80A00000001ull;
    for (const uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        session->m_gameRoom.m_roomId = 80;
        game->SetMatchState(true);
        game->m_gameInfo.m_attrs[2].m_type = 1;
        game->m_gameInfo.m_attrs[2].m_int = 21;
        testkit::ReceivePacket(*session, 43,
                               testkit::BodyWriter().u16(7).f32(0).f32(0).f32(0).u8(flag).u8(0).str());
        ASSERT_NE(Match(), nullptr);
        EXPECT_EQ(game->m_bMapLoadFlag, flag != 0);
        testkit::PlaceTestHero({0, 0, 0}, session->m_characterGuid);
        for (int i = 0; i < 100 && Match()->substate != GS_GamePlay::SUB_PLAY; ++i)
            Frame();
        ASSERT_EQ(Match()->substate, GS_GamePlay::SUB_PLAY);
        g_bChooseFish = false;
        game->SetReturnToRoom(false);
        for (int i = 0; i < 40 && !InMenu(); ++i)
            game->UpdateUnLoadGameplay(33);
        ASSERT_TRUE(InMenu());
        EXPECT_FALSE(game->m_bReturnToRoom);
        EXPECT_EQ(g_bChooseFish, flag == 0) << "flag " << int(flag);
    }
}

// The answer to the hero's logout selects it again exactly when the return keeps it in the room
// the match was played in: not after a matched match, nor when the player leaves the room. Its
// login answer, which comes while the exit still waits, sends no ready check: the exit's entry
// into the room sends the one, once the match is unloaded.
TEST_F(MatchFlowTest, AHeroStayingInTheRoomIsSelectedAgainAndReadiesOnlyOnceTheMatchIsGone)
{
    const struct {
        bool matched;
        bool leaveRoom;
        bool selectedAgain;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "matched " << c.matched << ", leaving the room " << c.leaveRoom);
        WalkToPlay(17); // a solo mode: its room reports readiness at once
        game->SetMatchState(c.matched);
        session->m_characterGuid = 0xC80A00000001ull;
        sent.clear();
        game->SetReturnToRoom(c.leaveRoom);
        testkit::ReceivePacket(*session, 42, std::string());
        testkit::ReceivePacket(*session, 42, std::string()); // a repeated answer selects nothing more
        std::vector<std::string> expected = {"LogoutCharacter"};
        if (c.selectedAgain)
            expected.push_back("39");
        EXPECT_EQ(Sent(), expected);
        EXPECT_FALSE(game->m_bStayInRoom);
        testkit::ReceivePacket(*session, 40, testkit::BodyWriter().i32(16385).guid(0xC80A00000001ull).str());
        EXPECT_EQ(Sent(), expected) << "a ready check went out before the match was unloaded";
        for (int i = 0; i < 40 && !InMenu(); ++i)
            game->UpdateUnLoadGameplay(33);
        ASSERT_TRUE(InMenu());
        if (c.selectedAgain) {
            expected.push_back("CheckReady");
            EXPECT_EQ(Sent(), expected);
        }
        game->SetMatchState(false);
    }
}

TEST_F(MatchFlowTest, ALogoutEndsTheSession)
{
    WalkToPlay(21);
    game->SetLogout();
    for (int i = 0; i < 40 && !InMenu(); ++i)
        game->UpdateUnLoadGameplay(33);
    ASSERT_TRUE(InMenu());
    EXPECT_FALSE(game->m_bLogout);
    EXPECT_NE(game->GetLGM(), nullptr);
}

// The return to the start from a match played in a game room leaves the room and the match:
// the room record goes at once, the match through the exit. Outside a game room the match stays.
TEST_F(MatchFlowTest, TheReturnToTheStartLeavesAMatchPlayedInAGameRoom)
{
    WalkToPlay(21);
    game->BackToGameStart(true);
    EXPECT_EQ(Match()->substate, GS_GamePlay::SUB_PLAY) << "no game room: nothing to leave";
    EXPECT_FALSE(game->m_bLogout);
    session->m_gameRoom.m_roomId = 80;
    game->BackToGameStart(true);
    EXPECT_EQ(session->m_gameRoom.m_roomId, 0u);
    EXPECT_TRUE(game->m_bLogout);
    EXPECT_EQ(Match()->substate, GS_GamePlay::SUB_LEAVING);
    for (int i = 0; i < 40 && !InMenu(); ++i)
        game->UpdateUnLoadGameplay(33);
    ASSERT_TRUE(InMenu());
    EXPECT_EQ(session->GetHero(), nullptr);
}

// Leaving a waiting room goes back to the aquarium room: the search for it starts and its wait
// runs, although the game room's record went when the room was left.
TEST_F(MatchFlowTest, LeavingAWaitingRoomRejoinsTheAquarium)
{
    auto* wait = new FlagWaiting(game->GetLGM(), "waiting");
    game->GetLGM()->SetDlg(29, wait);
    wait->Show(true);
    session->m_gameRoom.m_roomId = 80;
    game->BackToGameStart(false);
    EXPECT_EQ(session->m_gameRoom.m_roomId, 0u);
    EXPECT_FALSE(game->m_bLogout) << "a waiting room is no match to leave";
    EXPECT_TRUE(UIWaitMgr::instance()->IsWaiting(37)) << "the aquarium rejoin was not started";
    // Outside any room nothing is rejoined.
    UIWaitMgr::instance()->CancelAll();
    wait->Show(true);
    game->BackToGameStart(false);
    EXPECT_FALSE(UIWaitMgr::instance()->IsWaiting(37));
    game->GetLGM()->SetDlg(29, nullptr);
}

TEST_F(MatchFlowTest, ALostConnectionWhileLoadingIsQueuedOnceAndReplayed)
{
    auto* interrupts = InterruptMgr::s_instance.get();
    ASSERT_NE(interrupts, nullptr);
    // In the lobby nothing is queued.
    game->OnLostConnect();
    EXPECT_TRUE(g_vecInterruptState.empty());
    EXPECT_EQ(interrupts->m_lastState, 5);

    EnterMatch(21);
    game->OnLostConnect();
    game->OnLostConnect();
    game->CatchLoadingInterrupt(6);
    EXPECT_EQ(g_vecInterruptState, (std::vector<int>{5, 6}));
    EXPECT_TRUE(g_bLoadingInterrupt.load());
    // The match state replays one code per frame.
    Frame();
    EXPECT_EQ(interrupts->m_state, 5);
    Frame();
    EXPECT_EQ(interrupts->m_state, 6);
    EXPECT_FALSE(g_bLoadingInterrupt.load());
    EXPECT_TRUE(g_vecInterruptState.empty());
}

TEST_F(MatchFlowTest, TheWaitingRoomIsShownOrReadinessReportedByRoomAndMode)
{
    const struct {
        const char* name;
        bool forMatching;
        bool observer;
        int mode;
        bool afterMatch;
        bool ready;   // the ready check is sent
        int state;    // the waiting room's state afterwards (-1 untouched)
        bool shown;
    } cases[] = {
        {"matching, after a match", true, false, 21, true, false, 1, true},
        {"matching, waiting room not shown", true, false, 21, false, false, -1, false},
        {"matching, mode 24", true, false, 24, false, false, -1, false},
        {"ready-at-once mode", false, false, 8, false, true, -1, false},
        {"ready-at-once mode, observer", false, true, 8, false, false, 0, true},
        {"room, after a match", false, false, 21, true, false, 0, true},
        {"room, mode 24", false, false, 24, false, true, -1, false},
    };
    for (const auto& c : cases) {
        auto* wait = new FlagWaiting(game->GetLGM(), "waiting");
        wait->m_state = -1;
        game->GetLGM()->SetDlg(29, wait);
        game->SetMatchState(c.forMatching);
        SetObserver(c.observer);
        game->m_gameInfo.m_attrs[2].m_int = c.mode;
        sent.clear();
        game->EnterWaitingRoom(c.afterMatch);
        EXPECT_EQ(!Sent().empty() && Sent().back() == "CheckReady", c.ready) << c.name;
        EXPECT_EQ(wait->m_state, c.state) << c.name;
        EXPECT_EQ(wait->IsShow(), c.shown) << c.name;
        game->GetLGM()->SetDlg(29, nullptr);
    }
}

TEST_F(MatchFlowTest, CancellingTheMainMenuQuestionShowsTheAskingDialogAgain)
{
    FlagWaiting asking(game->GetLGM(), "asking");
    g_bAcceptInvite = true;
    g_strInviteName = "friend";
    g_roomId = 12;
    game->ShowBackToMMDlg(&asking, false);
    int cancel = 0;
    game->CallbackBackToMM(&cancel);
    EXPECT_TRUE(asking.IsShow());
    EXPECT_FALSE(g_bAcceptInvite);
    EXPECT_TRUE(g_strInviteName.empty());
    EXPECT_EQ(g_roomId, 0);
}

} // namespace
