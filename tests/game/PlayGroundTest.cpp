// The arena of a match: its mode tests, its clock from the count-down to play, the slow motion
// after game over and the road back to the menus on simulated time, its lists and records.
#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/SoundRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/DlgGameOver.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/os/Timer.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/ScopedAppClock.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Takes an arena through count-down, play, game over and the return to the menus by moving time by
// hand. ArenaClock feeds this variable to the application clock, and Run advances it together with
// the frame time given to Update, so a limit can be tested one millisecond before and at its end.
// The game, the session, the slow motion length and several flags are global state which the arena
// reads or writes. The fixture builds or saves them before each test and clears them after it, or
// one test's game over would leak into the next.
uint32_t s_arenaNow = 1000000;
uint32_t ArenaClock()
{
    return s_arenaNow;
}

// The wall clock stands still: the match counts on the run's clock alone.
uint32_t s_wallNow = 7000;
// SetUp does not put s_wallNow back, so a minute added by one test stays for the following ones.
// Use it for differences, not for fixed times.
uint32_t StandingWallClock()
{
    return s_wallNow;
}

// A creature of the match: a prototype row that lets it join the unit list.
class ArenaCreature : public GameUnit {
public:
    ArenaCreature() : GameUnit(KIND_NPC) { m_row.flags = 0; }
    // Points at the creature's own row, so a test can change the flags before Init reads them.
    const NPCPrototype* GetProto() const override { return &m_row; }
    NPCPrototype m_row;
};

// SetUp builds the globals in the order wall clock, game, application clock, session, hero.
// TearDown takes the actors away first, while the session, the game and the clock they may use
// still exist.
class PlayGroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::os::Timer::setRealTimeSource(&StandingWallClock);
        // Set back before the application clock is installed, so each test starts from the same
        // time.
        s_arenaNow = 1000000;
        game = new Game(nullptr, nullptr);
        appClock.emplace(&ArenaClock);
        session = CGameSession::newInstance();
        // Keeps the opcode of each packet the session sends, which lets a test count messages
        // without a server.
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        // The centre of an arena of default size, which reaches from 24 to 168.
        testkit::PlaceTestHero({96, 0, 96});
        savedSlowMotion = _i_client_camera_control_time;
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        if (CGameSession* s = CGameSession::s_instance.get()) {
            // Emptied before the delete, so nothing that runs during the session's destruction can
            // find it through the global handle.
            CGameSession::s_instance = nullptr;
            delete s;
        }
        // May be null here, because one test deletes the game itself; deleting null does nothing.
        delete game;
        appClock.reset();
        eng::os::Timer::setRealTimeSource(nullptr);
        _i_client_camera_control_time = savedSlowMotion;
        // These globals outlive the arena that set them. A test which stops in the middle of the
        // slow motion or the result wait would otherwise pass its state on.
        g_bStartGameOverTimerCount = false;
        s_frameTimeScale = 1.0f;
        // Play fills the item lists from the tables; later tests load their own.
        DatabaseMgr::GetTable<NPCPrototype>(false, true);
        DatabaseMgr::GetTable<SoundSolution>(false, true);
    }
    // Frames of dt on both clocks.
    void Run(PlayGround& ground, int ms, int dt = 33)
    {
        for (int t = 0; t < ms; t += dt) {
            // The last step is cut to what is left, so the total is exact: 3000 ms in steps of 33
            // make 90 full frames and one of 30. With ms 0 no frame runs at all, which is why some
            // tests add an Update(0).
            const int step = std::min(dt, ms - t);
            // The clock moves before Update, so the frame sees its own time as already passed.
            s_arenaNow += uint32_t(step);
            ground.Update(step);
        }
    }
    // Playing needs both steps: the wait for the count-down must be over and a count-down must
    // have been set. With a length of 0, play begins at the next Update.
    void StartPlaying(PlayGround& ground, int countDownMs)
    {
        ground.m_waitingCountDown = false;
        ground.SetCountDown(true, countDownMs);
    }
    bool Sent(uint16_t code) const { return std::find(sent.begin(), sent.end(), code) != sent.end(); }

    // Optional, so that SetUp and TearDown choose when the clock is installed and removed, not the
    // fixture's constructor and destructor.
    std::optional<testkit::ScopedAppClock> appClock;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::vector<uint16_t> sent;
    int savedSlowMotion = 0;
};

// IsModeOf takes the mode as an argument and so needs no game. A mode can pass more than one test,
// as 9 does for teaching and solo, and numbers such as 0, -1 and 999 must answer false, not read
// outside a table.
TEST(PlayGroundModes, EachTestAnswersForItsModes)
{
    const struct {
        PlayGround::ModeTest test;
        int mode;
        bool is;
    } cases[] = {
        {PlayGround::MODE_TEAM, 38, false}, {PlayGround::MODE_TEAM, 39, true}, {PlayGround::MODE_TEAM, 41, true},
        {PlayGround::MODE_TEAM, 3, true},   {PlayGround::MODE_TEAM, 4, false}, {PlayGround::MODE_GOLD, 5, true},
        {PlayGround::MODE_GOLD, 7, false},  {PlayGround::MODE_PAIR, 33, true}, {PlayGround::MODE_PAIR, 14, false},
        {PlayGround::MODE_TEACH, 9, true},  {PlayGround::MODE_SOLO, 9, true},  {PlayGround::MODE_SOLO, 1, false},
        {PlayGround::MODE_TEAM, 0, false},  {PlayGround::MODE_SOLO, -1, false}, {PlayGround::MODE_TEAM, 999, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.is, PlayGround::IsModeOf(c.test, c.mode)) << c.test << " mode " << c.mode;
}

TEST_F(PlayGroundTest, TheCurrentModeIsTestedThroughTheGame)
{
    game->SetGameModeID(40);
    EXPECT_TRUE(PlayGround::IsTeamMode());
    game->SetGameModeID(9);
    EXPECT_TRUE(PlayGround::IsTeachMode());
    EXPECT_TRUE(PlayGround::IsSoloMode());
    EXPECT_FALSE(PlayGround::IsTeamMode());
    delete game;
    // Set to null so that TearDown does not delete the game a second time.
    game = nullptr;
    EXPECT_FALSE(PlayGround::IsTeamMode()) << "no game";
}

TEST_F(PlayGroundTest, TheArenaLiesAroundItsCentre)
{
    PlayGround ground;
    EXPECT_FLOAT_EQ(24, ground.m_minX);
    EXPECT_FLOAT_EQ(168, ground.m_maxZ);
    // The two sizes are the full width and depth, and the centre stays at 96: the least x is 96 -
    // 50 = 46 and the greatest z is 96 + 25 = 121.
    ground.SetPlayGroundSize(100, 50);
    EXPECT_FLOAT_EQ(46, ground.m_minX);
    EXPECT_FLOAT_EQ(121, ground.m_maxZ);
}

TEST_F(PlayGroundTest, PlayingNeedsTheCountDownOverAndTheMatchNotOver)
{
    // The second row stops one frame of 33 ms before the end of its count-down. The third is still
    // waiting although its count-down has run out, the fourth has had none set, and the last is
    // over before it begins.
    const struct {
        bool waiting;
        bool countDownSet;
        int countDownMs;
        int afterMs;
        bool over;
        bool playing;
    } cases[] = {
        {false, true, 3000, 3000, false, true},  {false, true, 3000, 2967, false, false},
        {true, true, 0, 100, false, false},      {false, false, 0, 100, false, false},
        {false, true, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        PlayGround ground;
        ground.m_waitingCountDown = c.waiting;
        if (c.countDownSet)
            ground.SetCountDown(true, c.countDownMs);
        // Written directly, because SetGameOver would also start the slow motion and the result
        // wait.
        ground.m_gameOver = c.over;
        Run(ground, c.afterMs);
        // A frame of no length brings the state up to date without moving the clock. The last case
        // needs it, as its Run of 0 ms makes no frame.
        ground.Update(0);
        EXPECT_EQ(c.playing, ground.Playing()) << c.countDownMs << " ms count-down after " << c.afterMs;
    }
}

TEST_F(PlayGroundTest, TheMatchCountsOnTheRunsClockNotTheWallClock)
{
    PlayGround ground;
    StartPlaying(ground, 3000);
    // Moves the wall clock far past the whole count-down; if the arena read that clock, the next
    // Update would end the count-down.
    s_wallNow += 60000;
    ground.Update(0);
    EXPECT_EQ(3000, ground.m_timeLeft) << "a minute of the wall clock moved the count-down";
    Run(ground, 3000);
    EXPECT_TRUE(ground.Playing());
}

TEST_F(PlayGroundTest, TheMatchBeginsOnceWhenTheCountDownEnds)
{
    PlayGround ground;
    ground.m_waitingCountDown = true;
    // While the arena waits, m_countDown falls by the frame time passed in: two frames of 50 ms
    // take 1000 down to 900. After StartPlaying the count-down runs on the application clock.
    ground.m_countDown = 1000;
    Run(ground, 100, 50);
    EXPECT_EQ(900, ground.m_countDown) << "the wait counts down by frame time";
    StartPlaying(ground, 3000);
    // Steps of 1 ms make the limit exact: at 2999 the match has not begun, at 3000 it has.
    Run(ground, 2999, 1);
    EXPECT_FALSE(ground.m_matchBegun);
    EXPECT_EQ(0, ground.m_playTime);
    Run(ground, 1, 1);
    EXPECT_TRUE(ground.m_matchBegun);
    EXPECT_TRUE(ground.Playing());
    EXPECT_EQ(111111, ground.m_temperSlots[0].sinceLastMs);
    // The start of the match writes 111111 here. The 5 is a marker that a second start would
    // overwrite.
    ground.m_temperSlots[0].sinceLastMs = 5;
    Run(ground, 500, 50);
    // The frame that ends the count-down already counts as play, so its 1 ms and the next 500 make
    // 501.
    EXPECT_EQ(501, ground.m_playTime);
    EXPECT_EQ(5, ground.m_temperSlots[0].sinceLastMs) << "begun only once";
}

TEST_F(PlayGroundTest, APauseStopsTheClock)
{
    PlayGround ground;
    StartPlaying(ground, 0);
    Run(ground, 100);
    ground.SetGamePauseState(true, false);
    // The clock goes on during the pause, but that second must not be caught up afterwards: play
    // time stays at 100 and then grows by just the 50 ms that follow.
    Run(ground, 1000);
    EXPECT_EQ(100, ground.m_playTime);
    ground.SetGamePauseState(false, false);
    Run(ground, 50);
    EXPECT_EQ(150, ground.m_playTime);
}

// No menu with a banner exists here, so the arena sets m_bReturnToRoom as soon as the slow motion
// ends.
TEST_F(PlayGroundTest, SlowMotionEasesBackToFullSpeedThenLeavesWithoutAResultScreen)
{
    _i_client_camera_control_time = 1000;
    PlayGround ground;
    StartPlaying(ground, 0);
    Run(ground, 33);
    ground.SetGameOver(true, true, 7, false);
    const struct {
        int runMs;
        // The scale follows 0.1 + 0.5 t², with t the elapsed share of the slow motion: half way
        // that is 0.1 + 0.125 = 0.225. At the end the curve would give 0.6, but the slow motion is
        // over then and the scale jumps to 1.
        float scale;
    } curve[] = {{0, 0.1f}, {250, 0.13125f}, {250, 0.225f}, {250, 0.38125f}, {250, 1.0f}};
    int at = 0;
    for (const auto& point : curve) {
        Run(ground, point.runMs, 250);
        at += point.runMs;
        // Works out the scale for the present moment; the first point, at 0 ms, has no frame from
        // Run to do it.
        ground.Update(0);
        EXPECT_NEAR(point.scale, s_frameTimeScale, 1e-5f) << at << " ms after game over";
        EXPECT_EQ(at >= 1000, game->m_bReturnToRoom) << at;
    }
}

// Counts the play ground's calls to show the banner.
class BannerSpy : public DlgGameOver {
public:
    using DlgGameOver::DlgGameOver;
    // Counts and does not call the base class, so nothing is really shown. Calls that hide the
    // banner are not counted.
    void Show(bool show) override { m_shows += show ? 1 : 0; }
    int m_shows = 0;
};

// After the slow motion the banner shows, once; the game over saved the hero's level and
// experience into the user's record for the result screens.
TEST_F(PlayGroundTest, TheBannerFollowsTheSlowMotionOnce)
{
    game->SetCurUser(new GameRoomUser());
    Hero* hero = ObjectMgr::FindHero();
    // Both values are set before the game over because SetGameOver copies them at once: value 3
    // goes to m_lastExp[2] and value 70 to m_lastExp[0], as the checks before the first frame
    // show.
    hero->SetU32Value(3, 12);
    hero->SetU32Value(70, 345);
    auto igm = std::make_unique<IGM>();
    auto* banner = new BannerSpy(igm.get(), "banner");
    // With a banner to show, the end of the slow motion no longer leads straight back to the room,
    // unlike in the test above.
    igm->SetDlg(IGM::DLG_GAME_OVER, banner);
    _i_client_camera_control_time = 500;
    PlayGround ground;
    ground.SetGameOver(true, true, 0, false);
    EXPECT_EQ(12, game->GetCurUser()->m_lastExp[2]);
    EXPECT_EQ(345, game->GetCurUser()->m_lastExp[0]);
    Run(ground, 499, 100);
    EXPECT_EQ(0, banner->m_shows);
    // The first of these ten frames reaches 599 ms and shows the banner; the other nine must not
    // show it again.
    Run(ground, 1000, 100);
    EXPECT_EQ(1, banner->m_shows);
    EXPECT_FALSE(game->m_bReturnToRoom);
}

TEST_F(PlayGroundTest, SlowMotionOfNoLengthEndsAtOnce)
{
    _i_client_camera_control_time = 0;
    PlayGround ground;
    ground.SetGameOver(true, false, 0, false);
    // Set by hand to a value the arena would not leave, so the 1 checked below must come from
    // Update. A length of 0 has no elapsed share to work out and has to count as finished.
    s_frameTimeScale = 0.5f;
    ground.Update(16);
    EXPECT_FLOAT_EQ(1.0f, s_frameTimeScale);
}

// A match that ends stops reading the device's motion: the fish steered by tilting sits out the
// results while the device is put down.
TEST_F(PlayGroundTest, GameOverStopsTheDeviceMotion)
{
    PlayGround ground;
    StartPlaying(ground, 0);
    // Switched on after play has started, so that the game over is what switches it off.
    g_isMotionUpdateEnabled = true;
    ground.SetGameOver(true, true, 0, false);
    EXPECT_FALSE(g_isMotionUpdateEnabled.load());
}

TEST_F(PlayGroundTest, WithoutAHeroTimeRunsAtFullSpeed)
{
    // Takes away the hero that SetUp placed. Update must then put back full speed and not return
    // to the room, even though the match is over.
    testkit::DropActorRegistries();
    PlayGround ground;
    ground.SetGameOver(true, false, 0, false);
    s_frameTimeScale = 0.3f;
    ground.Update(16);
    EXPECT_FLOAT_EQ(1.0f, s_frameTimeScale);
    EXPECT_FALSE(game->m_bReturnToRoom);
}

// After the result wait the match goes back to the room when the player can play the mode again;
// solo modes, watchers and players short of power go back to the menus instead.
TEST_F(PlayGroundTest, TheResultWaitEndsTheMatchByMode)
{
    // The first row can play again. Each other row changes one thing: a solo mode, a watcher, or a
    // player whose power is below the cost.
    const struct {
        int mode;
        bool observer;
        bool noPower;
        bool toRoom;
    } cases[] = {
        {1, false, false, true},
        {8, false, false, false},
        {1, true, false, false},
        {1, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        game->m_bReturnToRoom = false;
        game->SetGameModeID(c.mode);
        session->m_client.GetCurUser().m_state = c.observer ? UserInfo_V2::STATE_OBSERVER : 0;
        game->m_userPower.costsPower = c.noPower;
        // Both switches are on in the last row alone. There the cost of 5 is more than the power
        // of 0; in the other rows the same numbers must not matter.
        game->m_userPower.checkEnabled = c.noPower;
        game->m_userPower.curPower = 0;
        game->m_userPower.modeCosts[c.mode].costs = 1;
        game->m_userPower.modeCosts[c.mode].cost = 5;
        auto igm = std::make_unique<IGM>();
        igm->SetDlg(IGM::DLG_GAME_OVER, new DlgGameOver(igm.get(), "banner"));
        // Without slow motion, the 30 s result wait is the only delay measured here.
        _i_client_camera_control_time = 0;
        PlayGround ground;
        ground.SetGameOver(true, true, 0, false);
        // The wait is already started by SetGameOver, before any frame has run.
        ASSERT_TRUE(g_bStartGameOverTimerCount);
        // Makes 29 frames of 1000 ms and one of 999, which leaves the wait 1 ms short of its 30 s.
        Run(ground, 29999, 1000);
        EXPECT_TRUE(g_bStartGameOverTimerCount);
        EXPECT_FALSE(game->m_bReturnToRoom);
        Run(ground, 1, 1);
        EXPECT_FALSE(g_bStartGameOverTimerCount) << "the wait ends at 30 s";
        EXPECT_EQ(c.toRoom, game->m_bReturnToRoom);
        // The session is shared by all rows, so the watcher state is taken back before the next
        // one.
        session->m_client.GetCurUser().m_state = 0;
    }
}

TEST_F(PlayGroundTest, AShownTutorialHoldsTheMatchAfterTheResultWait)
{
    testkit::StartTutorial(9);
    game->SetGameModeID(1);
    _i_client_camera_control_time = 0;
    auto igm = std::make_unique<IGM>();
    igm->SetDlg(IGM::DLG_GAME_OVER, new DlgGameOver(igm.get(), "banner"));
    PlayGround ground;
    ground.SetGameOver(true, true, 0, false);
    // Ten seconds more than the wait needs, yet the timer flag stays set while the tutorial is
    // shown. The first frame after the tutorial stops ends the match.
    Run(ground, 40000, 1000);
    EXPECT_TRUE(g_bStartGameOverTimerCount);
    testkit::StopTutorial();
    Run(ground, 1, 1);
    EXPECT_TRUE(game->m_bReturnToRoom);
    // The tutorial manager is a singleton that the fixture does not clear, so the test which
    // started it removes it.
    testkit::DropSingleton<TuitionMgr>();
}

TEST_F(PlayGroundTest, LeavingReturnsAtOnceAndTheFinishCommandGoesOutOnce)
{
    PlayGround ground;
    // The last argument says that the player leaves: the return is set inside the call, with no
    // result wait and no frame needed.
    ground.SetGameOver(true, false, 0, true);
    EXPECT_TRUE(ground.m_leaving);
    EXPECT_TRUE(game->m_bReturnToRoom);
    EXPECT_FALSE(g_bStartGameOverTimerCount);
    // Each arena remembers whether it has sent the finish command, so a fresh one is used to show
    // that its second call sends nothing.
    PlayGround other;
    other.SendFinishGameCmdToServer();
    other.SendFinishGameCmdToServer();
    EXPECT_EQ(1, std::count(sent.begin(), sent.end(), uint16_t(2436)));
}

TEST_F(PlayGroundTest, AnUnchangedGameOverStateDoesNothing)
{
    PlayGround ground;
    ground.SetGameOver(false, true, 3, false);
    EXPECT_FALSE(g_bStartGameOverTimerCount);
    ground.SetGameOver(true, true, 3, false);
    // Cleared by hand, so that a second game over which started the wait again would be noticed.
    // The value must also stay 3 and not become 9.
    g_bStartGameOverTimerCount = false;
    ground.SetGameOver(true, false, 9, false);
    EXPECT_EQ(3, ground.m_gameOverValue);
    EXPECT_FALSE(g_bStartGameOverTimerCount);
    ground.SetGameOver(false, false, 0, false);
    EXPECT_FALSE(ground.m_gameOver);
}

TEST_F(PlayGroundTest, UnitsJoinAndLeaveTheLists)
{
    PlayGround ground;
    ArenaCreature creature;
    creature.SetPlayGround(&ground);
    // SetPlayGround alone does not put a unit on the list; Init does that, and so has to come
    // after it.
    creature.Init();
    Player player(KIND_PLAYER);
    player.SetPlayGround(&ground);
    player.Init();
    EXPECT_EQ(2u, ground.m_unitList.size());
    EXPECT_EQ(1u, ground.GetPlayerNum());
    // Counts creatures and not players, so it is 1 although two units are listed.
    EXPECT_EQ(1, ground.m_npcCounter);
    ground.RemoveUnit(&creature);
    // The counter may fall only if the unit was really on the list; otherwise this second call
    // would take it to -1.
    ground.RemoveUnit(&creature);
    EXPECT_EQ(0, ground.m_npcCounter) << "a unit removed twice counts once";
    ArenaCreature kept;
    // The flags must be set before Init, where the arena decides whether the creature joins.
    kept.m_row.flags = 0x4002;
    kept.SetPlayGround(&ground);
    kept.Init();
    EXPECT_EQ(1u, ground.m_unitList.size()) << "a prototype flagged 0x4002 stays out";
}

TEST_F(PlayGroundTest, UnitsForgetAnArenaThatGoes)
{
    auto ground = std::make_unique<PlayGround>();
    Player listed(KIND_PLAYER);
    listed.SetPlayGround(ground.get());
    listed.Init();
    // Knows the arena but is not on its unit list, since Init is not called. Its pointer must be
    // cleared as well, so walking m_unitList alone would not be enough when the arena is
    // destroyed.
    GameUnit unlisted(KIND_UNIT);
    unlisted.SetPlayGround(ground.get());
    ground.reset();
    EXPECT_EQ(nullptr, listed.m_pPlayGround);
    EXPECT_EQ(nullptr, unlisted.m_pPlayGround);
}

TEST_F(PlayGroundTest, ADeletedUnitLeavesItsArena)
{
    PlayGround ground;
    auto player = std::make_unique<Player>(KIND_PLAYER);
    player->SetPlayGround(&ground);
    player->Init();
    // Deleting the unit must take it out of both the unit list and the player count; a pointer
    // left behind would dangle.
    player.reset();
    EXPECT_TRUE(ground.m_unitList.empty());
    EXPECT_EQ(0u, ground.GetPlayerNum());
}

TEST_F(PlayGroundTest, SameRanksCountOnlyOnThePodium)
{
    // In mode 1 a rank shared by two seats counts from 1 to 3 wherever the seats are, while a
    // shared 4 does not, and 0 stands for no rank. Both mode 3 rows repeat ranks, but only the one
    // whose first two seats agree is a tie.
    const struct {
        int mode;
        std::vector<int> ranks;
        bool same;
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 8}, false}, {1, {1, 2, 2, 4, 5, 6, 7, 8}, true},
        {1, {1, 2, 3, 4, 4, 6, 7, 8}, false}, {1, {1, 2, 3, 4, 5, 6, 7, 3}, true},
        {1, {0, 0, 0, 0, 0, 0, 0, 0}, false}, {3, {1, 1, 2, 2, 0, 0, 0, 0}, true},
        {3, {1, 2, 1, 1, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        game->SetGameModeID(c.mode);
        PlayGround ground;
        std::copy(c.ranks.begin(), c.ranks.end(), ground.m_seatRanks.begin());
        EXPECT_EQ(c.same, ground.IsHaveSameRank()) << "mode " << c.mode << " ranks " << ::testing::PrintToString(c.ranks);
    }
}

TEST_F(PlayGroundTest, ARecordIsBrokenWhenTheSessionsBestRoseDuringTheMatch)
{
    // Set before the hero joins, since its Init copies the session's results into the arena as the
    // marks to beat.
    session->m_modeBestResults[5] = 100;
    session->m_modeBestResults[9] = 100;
    PlayGround ground;
    ObjectMgr::FindHero()->SetPlayGround(&ground);
    ObjectMgr::FindHero()->Init();
    EXPECT_EQ(100, ground.m_records[5]) << "copied when the hero joins";
    const struct {
        int mode;
        int best;
        // An equal result breaks nothing. Going from 100 to 120 does, and 120 then becomes the new
        // mark, so asking again with the same result answers false. Modes 9 and 0 keep no record,
        // however high the result.
        bool broken;
    } cases[] = {{5, 100, false}, {5, 120, true}, {5, 120, false}, {9, 500, false}, {0, 500, false}};
    for (const auto& c : cases) {
        game->SetGameModeID(c.mode);
        session->m_modeBestResults[size_t(c.mode)] = c.best;
        EXPECT_EQ(c.broken, ground.BreakRecord()) << "mode " << c.mode << " best " << c.best;
    }
    // The hero outlives this local arena, so it is detached before the arena is destroyed.
    ObjectMgr::FindHero()->SetPlayGround(nullptr);
}

TEST_F(PlayGroundTest, SafeRingsShowTheLevelDifferenceToTheFocus)
{
    PlayGround ground;
    Hero* hero = ObjectMgr::FindHero();
    hero->m_level = 2;
    hero->m_team = 1;
    hero->SetPlayGround(&ground);
    hero->Init();
    const struct {
        int level;
        int team;
        bool shown;
        // The state is the level difference to the hero plus one: against level 2, level 3 gives
        // 2, level 2 gives 1 and level 1 gives 0. The team mate gets no ring, and its state stays
        // 1 in spite of its two levels more.
        int state;
    } cases[] = {{3, 2, true, 2}, {2, 2, true, 1}, {1, 2, true, 0}, {4, 1, false, 1}};
    std::vector<std::unique_ptr<Player>> others;
    for (const auto& c : cases) {
        others.push_back(std::make_unique<Player>(KIND_PLAYER));
        others.back()->m_level = c.level;
        others.back()->m_team = c.team;
        others.back()->SetPlayGround(&ground);
        others.back()->Init();
    }
    ground.DrawUnitSafeRing();
    for (size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(cases[i].shown, others[i]->m_safeRingShown) << i;
        EXPECT_EQ(cases[i].state, others[i]->m_safeRingState) << i;
    }
    EXPECT_FALSE(hero->m_safeRingShown) << "the hero shows none to itself";
    hero->SetPlayGround(nullptr);
}

TEST_F(PlayGroundTest, ASpawnedCreatureIsNamedByTheCounterAndJoinsTheArena)
{
    ObjectServer* server = ObjectServer::instance();
    // The server's own arena is used, because the new creature is also registered with that server
    // and is looked up there below.
    PlayGround& ground = *server->GetPlayGround();
    NPCPrototype proto;
    proto.id = 10;
    // A creature needs two rows: its prototype, and the appearance the prototype names by id.
    // Creature 11 has neither and cannot be made.
    proto.appearanceId = 20;
    DatabaseMgr::GetTable<NPCPrototype>(false)->AddEntry(&proto);
    NPCAppearance look;
    look.id = 20;
    DatabaseMgr::GetTable<NPCAppearance>(false)->AddEntry(&look);
    ground.m_npcCounter = 4;

    GameUnit* spawned = ground.SpawnNPC({100, 0, 90}, 10);
    ASSERT_NE(nullptr, spawned);
    EXPECT_EQ(MakeGuid(KIND_NPC, 5), spawned->GetGUID());
    EXPECT_EQ(5, ground.m_npcCounter);
    EXPECT_EQ(1, std::count(ground.m_unitList.begin(), ground.m_unitList.end(), spawned));
    EXPECT_EQ(eng::core::vector3d<float>(100, 0, 90), spawned->GetPosition());
    EXPECT_EQ(-1, spawned->GetTeamId());
    EXPECT_EQ("Item", spawned->m_name);
    EXPECT_EQ(&ground, spawned->m_pPlayGround);

    // A failed spawn must leave no trace: neither the number of known creatures nor the counter
    // may change.
    const size_t known = server->CreatureCount();
    EXPECT_EQ(nullptr, ground.SpawnNPC({0, 0, 0}, 11)) << "no rows for creature 11";
    EXPECT_EQ(known, server->CreatureCount()) << "the half-made creature is gone again";
    EXPECT_EQ(5, ground.m_npcCounter);

    // After a removal the counter names a creature still there: the next free id is used.
    ground.m_npcCounter = 4;
    GameUnit* next = ground.SpawnNPC({0, 0, 0}, 10);
    ASSERT_NE(nullptr, next);
    // With the counter at 4 the first candidate is 5, which is taken, so 6 is used.
    EXPECT_EQ(MakeGuid(KIND_NPC, 6), next->GetGUID());
    EXPECT_EQ(spawned, server->GetUnit(MakeGuid(KIND_NPC, 5)));
    // The counter rises by one for each creature made and does not jump to the id chosen, so it
    // cannot be taken for the last id.
    EXPECT_EQ(5, ground.m_npcCounter);
    // TearDown drops the prototype table but not this one, so the test does it.
    DatabaseMgr::GetTable<NPCAppearance>(false, true);
}

} // namespace

// The items of a match are the prototypes not kept out (flag 2), numbered in id order; each
// item's record is read from its row, so a throw leads, scales and aims as its row says.
TEST_F(PlayGroundTest, TheItemRecordsComeFromTheItemRows)
{
    PlayGround ground;
    NPCPrototype bullet, costume, hidden, broken;
    for (NPCPrototype* row : {&bullet, &costume, &hidden, &broken}) {
        row->flags = 0;
        row->c41 = 0;
    }
    // The rows are added as 3, 7, 5, 9 but numbered by id: 3 becomes item 0, the hidden 5 takes no
    // number, 7 becomes item 1 and 9 item 2.
    bullet.id = 3;
    bullet.c41 = 800;
    bullet.c37_40[3] = 1;
    bullet.c34_35[1] = 150.0f;
    costume.id = 7;
    costume.c6_9[0] = 2;
    costume.c1_4[3] = 301;
    hidden.id = 5;
    hidden.flags = 2;
    broken.id = 9;
    // Far outside the range of an int, where C++ leaves the conversion from float undefined. The
    // value must be checked first, and the record gets 0.
    broken.c34_35[1] = -1e30f;
    // The table file is looked for (there is none), then the rows come.
    CTableCache<NPCPrototype>* table = DatabaseMgr::GetTable<NPCPrototype>();
    for (NPCPrototype* row : {&bullet, &costume, &hidden, &broken})
        table->AddEntry(row);
    // The list is built from the rows present at this call, so they have to be in the table before
    // it.
    ground.InitItemList();
    ASSERT_EQ(3u, ground.m_itemList.size());
    const struct {
        int item;
        GameItemRecord want;
    } rows[] = {{0, {0, 0, 800, 1, 150}}, {1, {2, 301, 0, 0, 0}}, {2, {0, 0, 0, 0, 0}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.item);
        const GameItemRecord* got = ground.GetItemRecord(r.item);
        ASSERT_NE(nullptr, got);
        EXPECT_EQ(r.want.kind, got->kind);
        EXPECT_EQ(r.want.equipItemId, got->equipItemId);
        EXPECT_EQ(r.want.flightSpeed, got->flightSpeed);
        EXPECT_EQ(r.want.directional, got->directional);
        EXPECT_EQ(r.want.sizePercent, got->sizePercent);
    }
    // Index 3 is one past the last item and has to give null, not read beyond the list.
    EXPECT_EQ(nullptr, ground.GetItemRecord(3));
}
