// The game object's start-up, teardown and frame, without a display.
#include "Game/Network/CGameSession.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/ShellServices.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/game/GameWorld.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/Draw2dMsgMgr.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Entity.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/PortraitMgr.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/menu/gallery/CBreedMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "base/config/Config.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "base/thread/System.h"
#include "eng/os/Timer.h"
#include "support/ScopedScreenSize.h"
#include "support/TempDir.h"
#include "support/TestDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The time in milliseconds that FakeClock returns. It is a global because the game takes a plain
// function as its clock, which cannot carry state of its own; tests move time by changing it.
uint32_t s_fakeNow = 0;
uint32_t FakeClock()
{
    return s_fakeNow;
}

// Reads the settings store directly, past the game's own copy of the options. A missing key reads
// as "(none)", so it cannot be mistaken for an empty or zero value.
std::string Setting(const char* key)
{
    char value[32] = {};
    return LGM::GetLocalConfig(key, value, sizeof(value)) ? value : "(none)";
}

// The pointer is cleared after the delete, so a later call deletes null, which does nothing, and
// the next use of the configuration makes a new one.
void DropConfig()
{
    delete Singleton<Config>::s_instance.get();
    Singleton<Config>::s_instance = nullptr;
}

// A game made and initialised without a display; the settings live in a temporary directory.
class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is set before the settings are released, so that the next access reads
        // from the temporary directory and not from values an earlier test left in memory.
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
    }
    void TearDown() override
    {
        // Tests that delete the game themselves set the pointer to null, which makes this delete
        // harmless.
        delete game;
        // The marriage manager survives the game's destructor, so it has to be removed here. The
        // exchange empties the instance pointer before the object is destroyed.
        delete CMarriageMgr::s_instance.exchange(nullptr);
        // Start-up looks the sound banks up in the data tables, which made the table manager.
        delete DatabaseMgr::s_instance.exchange(nullptr);
        DropConfig();
        // Done while the temporary directory still exists: the fixture's members are destroyed
        // after TearDown.
        Game::SetDocumentDirectory("");
    }
    // Kept apart from SetUp because several tests must write settings or configuration first,
    // which the start-up then reads.
    void Start()
    {
        game = new Game(nullptr, nullptr);
        game->DoInit();
    }

    testkit::TempDir documents;
    Game* game = nullptr;
};

TEST_F(GameObjectTest, NoInstanceBeforeTheFirstConstruction)
{
    // This holds only if every earlier test in the process has deleted its game, as the instance
    // pointer is shared by all of them.
    EXPECT_EQ(Game::getInstance(), nullptr);
    EXPECT_FALSE(Game::IsHaveInstance());
    game = new Game(nullptr, nullptr);
    EXPECT_EQ(Game::getInstance(), game);
}

TEST_F(GameObjectTest, StartUpWritesTheOptionDefaultsIntoAnEmptyStore)
{
    Start();
    // Listed in the order of the option numbers; options 3 and 5 start switched on. The loop runs
    // to OPTION_COUNT, so a new option needs an entry here too.
    const char* expected[] = {"0", "0", "0", "1", "0", "1", "0"};
    for (int i = 0; i < Game::OPTION_COUNT; ++i) {
        EXPECT_EQ(Setting(Game::s_optionKeys[i]), expected[i]) << Game::s_optionKeys[i];
        // The store and the game's own copy are checked separately, since one could be right
        // without the other.
        EXPECT_EQ(game->GetGameOption(i), expected[i][0] == '1') << i;
    }
}

TEST_F(GameObjectTest, StoredOptionsWinAndANonNumberReadsAsOff)
{
    // Both values go against the defaults: option 4 starts off and option 3 starts on. A start-up
    // that ignored the store would therefore fail both checks.
    LGM::SetLocalConfig("ReverseY", "1");
    LGM::SetLocalConfig("DisplayLootMessage", "yes");
    Start();
    EXPECT_TRUE(game->GetGameOption(4));
    EXPECT_FALSE(game->GetGameOption(3));
    // The text is read as off but left in the store as it was, not replaced by a number.
    EXPECT_EQ(Setting("DisplayLootMessage"), "yes");
}

TEST_F(GameObjectTest, CameraTuningIsScaledClampedAndReadInPairs)
{
    // The configuration must be in place before Start, because the start-up reads the camera
    // values once from it.
    Config::instance()->UpdateConfig("[cam]\ncameraAngle = 120\ncameraDistDefault = 3000\n"
                                     "cameraAngleModeList = 1,30,2,95,3\ncameraDistModeList = 5,40\n");
    // These maps are globals, so entries left by an earlier start would otherwise show up in the
    // comparison.
    _camAngleModeMap.clear();
    _camDistanceModeMap.clear();
    Start();
    // The 120 from the text is cut to the limit of 89 degrees. The default distance is given in
    // hundredths, so 3000 becomes 30.
    EXPECT_FLOAT_EQ(camAngle, 89.0f);
    EXPECT_FLOAT_EQ(_camDistDefault, 30.0f);
    // The text above names none of these three, so they show what the start-up yields when no
    // setting is given.
    EXPECT_FLOAT_EQ(_camDistScaleUnit, 3.1f);
    EXPECT_FLOAT_EQ(_camSpringFactor, 0.02f);
    EXPECT_FLOAT_EQ(camDist, 42.0f);
    // The list is read as pairs of mode and angle: 1 with 30, then 2 with 95, which is cut to 89.
    // The last 3 has no partner and is dropped.
    EXPECT_EQ(_camAngleModeMap, (std::map<uint32_t, float>{{1, 30.0f}, {2, 89.0f}}));
    // Distances in the mode list are taken as they stand, unlike the default distance, which is
    // divided by 100.
    EXPECT_EQ(_camDistanceModeMap, (std::map<uint32_t, float>{{5, 40.0f}}));
}

TEST_F(GameObjectTest, StartUpMakesTheMenuStateAndTheLobbySide)
{
    Start();
    ASSERT_NE(game->GetStateMachine(), nullptr);
    // The cast gives null both for a missing state and for a state of another type, so one check
    // covers the two.
    EXPECT_NE(dynamic_cast<GS_Menu*>(game->GetStateMachine()->GetCurrentState()), nullptr);
    EXPECT_EQ(game->GetLGM(), LGM::s_instance.get());
    // The start-up makes the lobby's menu manager but not the one for a match.
    EXPECT_EQ(game->GetIGM(), nullptr);
    EXPECT_NE(CGM::s_instance.get(), nullptr);
    EXPECT_NE(InterruptMgr::s_instance.get(), nullptr);
    EXPECT_NE(WaitingRoomViewModel::s_instance.get(), nullptr);
    EXPECT_EQ(game->m_curMapId, 3u);
    EXPECT_FALSE(game->IsInGame());
}

// Built and torn down twice (the sanitizer build checks for leaks and use after free).
TEST_F(GameObjectTest, TeardownEmptiesTheRegistriesWhileTheirUsersLiveAndCanRunTwice)
{
    // Managers the start-up makes and the teardown takes away again.
    const std::vector<std::pair<const char*, std::function<bool()>>> managers = {
        {"GalleryManager", [] { return GalleryManager::s_instance.get() != nullptr; }},
        {"TuitionParser", [] { return TuitionParser::s_instance.get() != nullptr; }},
        {"CGalExchangeMgr", [] { return CGalExchangeMgr::s_instance.get() != nullptr; }},
        {"CBreedMgr", [] { return CBreedMgr::s_instance.get() != nullptr; }},
        {"CRankMgr", [] { return CRankMgr::s_instance.get() != nullptr; }},
        {"UnlockFunctionMgr", [] { return UnlockFunctionMgr::s_instance.get() != nullptr; }},
        {"PortraitMgr", [] { return PortraitMgr::s_instance.get() != nullptr; }},
    };
    // The second round shows that the teardown leaves nothing behind that stops a new game from
    // starting in the same process.
    for (int round = 0; round < 2; ++round) {
        Start();
        for (const auto& manager : managers)
            EXPECT_TRUE(manager.second()) << manager.first << " made by the start-up";
        // These two are asserted rather than expected because the spawns below go through their
        // pointers.
        ASSERT_NE(ObjectServer::s_instance.get(), nullptr);
        ASSERT_NE(ObjectMgr::s_instance.get(), nullptr);
        EXPECT_NE(CombatLogMgr::s_instance.get(), nullptr);
        EXPECT_NE(Draw2dMsgMgr::s_instance.get(), nullptr);
        EXPECT_NE(game->m_pJpgWriter, nullptr);
        EXPECT_NE(DataFromServer::s_instance.get(), nullptr);
        EXPECT_NE(CMarriageMgr::s_instance.get(), nullptr);
        // Units held by both registries, one of them also near the hero: each is freed once.
        CNetPacket<64> empty;
        // As a client of the server registry, the object manager hears of each spawn. That is how
        // one unit comes to be held by both registries, and the teardown must not free it twice.
        ObjectServer::s_instance->AddClient(ObjectMgr::s_instance.get());
        ObjectServer::s_instance->SpawnUnit(MakeGuid(KIND_NPC, 7), empty, true);
        ObjectServer::s_instance->SpawnUnit(MakeGuid(KIND_PLAYER, 8), empty, false);
        delete game;
        // Without this, TearDown would delete the same game again if one of the later checks ended
        // the test.
        game = nullptr;
        EXPECT_EQ(ObjectServer::s_instance.get(), nullptr);
        EXPECT_EQ(ObjectMgr::s_instance.get(), nullptr);
        EXPECT_EQ(LGM::s_instance.get(), nullptr);
        EXPECT_EQ(CGM::s_instance.get(), nullptr);
        EXPECT_EQ(CGameSession::s_instance.get(), nullptr);
        EXPECT_EQ(Aquarium::s_instance.get(), nullptr);
        EXPECT_EQ(WaitingRoomViewModel::s_instance.get(), nullptr);
        EXPECT_EQ(CombatLogMgr::s_instance.get(), nullptr);
        EXPECT_EQ(Draw2dMsgMgr::s_instance.get(), nullptr);
        EXPECT_EQ(DataFromServer::s_instance.get(), nullptr);
        // Its play list named clips of the menus that went.
        EXPECT_EQ(SfxUI::s_instance.get(), nullptr);
        for (const auto& manager : managers)
            EXPECT_FALSE(manager.second()) << manager.first << " left after the teardown";
        // The marriage manager outlives the game: the static shut-down deletes it.
        EXPECT_NE(CMarriageMgr::s_instance.get(), nullptr);
        EXPECT_FALSE(Game::IsHaveInstance());
    }
}

// The shell may start a game object it made before (after clearAll): what the last account left
// in it is gone once the start-up has run.
TEST_F(GameObjectTest, TheStartUpEmptiesTheAccountSideAReusedGameKept)
{
    // The game is constructed but not started, so the leftovers below are in place before its
    // start-up runs.
    game = new Game(nullptr, nullptr);
    game->m_vecGameModes.resize(2);
    game->m_mapGameModes[1].resize(1);
    game->m_vecGateModes = {4, 5};
    game->m_vecMapInfo.resize(3);
    // The bag list gets the address of a local object. The start-up may therefore forget the entry
    // but must not delete what it points to.
    GameRoomUserItem item{};
    game->m_bagItems.push_back(&item);
    game->m_auraOwned[2] = true;
    game->m_userPower.modeCosts[7] = {};
    game->m_mapPassport[7] = {};
    game->m_mapChalngTimes[7] = {};
    game->m_mapInviteTime[_UserId("10002")] = 5;
    game->m_vecInviteOrder.push_back(_UserId("10002"));
    game->m_bTutorialLevel = true;
    // Together with the elapsed time this puts the item in the middle of its cool-down, so both
    // the running state and the progress have to be cleared.
    game->m_specialItem.startCD();
    game->m_specialItem.elapsed = 400;
    game->m_vecStrengthenInfo.resize(1);
    // The -1 stands in for a changed target. The start-up does not merely clear the targets; it
    // puts the modes from the PveTargetMode table back.
    game->m_pveTargets[0].mode = -1;
    game->SetLottoShellAndTypeNum(3, 2);
    // Set to false because a fresh game wants its lotto data refreshed; the check at the end looks
    // for true.
    game->SetLottoInfoNeedRefresh(false);
    game->SetCurUser(new GameRoomUser());
    game->GetCurUser()->m_level = 12;
    // This list is a global and not part of the game, yet it belongs to the last account and the
    // start-up must empty it as well.
    g_vecInterruptState = {5};
    game->DoInit();

    EXPECT_TRUE(game->m_vecGameModes.empty());
    EXPECT_TRUE(game->m_mapGameModes.empty());
    EXPECT_TRUE(game->m_vecGateModes.empty());
    EXPECT_TRUE(game->m_vecMapInfo.empty());
    EXPECT_TRUE(game->m_bagItems.empty());
    EXPECT_FALSE(game->m_auraOwned[2]);
    EXPECT_TRUE(game->m_userPower.modeCosts.empty());
    EXPECT_TRUE(game->m_mapPassport.empty());
    EXPECT_TRUE(game->m_mapChalngTimes.empty());
    EXPECT_TRUE(game->m_mapInviteTime.empty());
    EXPECT_TRUE(game->m_vecInviteOrder.empty());
    EXPECT_FALSE(game->m_bTutorialLevel);
    EXPECT_FALSE(game->m_specialItem.isDuringCD());
    EXPECT_EQ(game->m_specialItem.elapsed, 0);
    EXPECT_TRUE(game->m_vecStrengthenInfo.empty());
    EXPECT_EQ(game->m_pveTargets[0].mode, PveTargetMode[0]);
    EXPECT_EQ(game->m_lottoAskInfo.shellNum, 0);
    EXPECT_TRUE(game->IsLottoInfoNeedRefresh());
    ASSERT_NE(game->GetCurUser(), nullptr);
    // The level is compared with that of a newly made user, so the test still holds if the default
    // level changes.
    EXPECT_EQ(game->GetCurUser()->m_level, GameRoomUser().m_level);
    EXPECT_TRUE(g_vecInterruptState.empty());
}

// The level manager finds its levels' achievements in the game's own list of level achievements.
TEST_F(GameObjectTest, TheLevelManagerFindsItsLevelsAchievementsInTheGamesList)
{
    Start();
    // Cleared after the start-up, so that the row added below is the only level the manager can
    // find.
    DatabaseMgr::GetTable<GameLevel>(false, true);
    GameLevelRecord row;
    row.id = 3001;
    // Story type and sequence form the key that GetGameLevelAch(3, 1) looks up at the end.
    row.Col(GameLevelRecord::COL_STORY_TYPE) = 3;
    row.Col(GameLevelRecord::COL_SEQUENCE) = 1;
    row.Col(GameLevelRecord::COL_PARENT) = -1;
    // Must equal the id given to the achievement below; the level refers to it by this number.
    row.Col(GameLevelRecord::COL_ACHIEVEMENT) = 77;
    DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
    GameLevelMgr* levels = game->GetGameLevelMgr();
    ASSERT_NE(nullptr, levels);
    // The start-up made the manager before this row existed, so it has to be reset to take the row
    // in.
    levels->Reset();
    auto* ach = new AchievementRecord();
    ach->id = 77;
    game->PushBackGameLevel(ach);
    EXPECT_EQ(ach, levels->GetGameLevelAch(3, 1));
    DatabaseMgr::GetTable<GameLevel>(false, true);
}

// A game made again in the same process (the end-to-end runs) starts afresh: the last world and
// the start road's progress go with the game that had them.
TEST_F(GameObjectTest, ANewGameFindsNoWorldAndTheStartRoadAtItsBeginning)
{
    Start();
    // The world and its file name are static members of the game class, so they would outlast the
    // object if its destructor did not clear them.
    Game::m_pWorld = new CGameWorld();
    std::strcpy(Game::m_loadedWorldName, "aquarium.wld");
    // Each of the five flags is set to the opposite of its starting value, so the checks after the
    // delete can tell a reset flag from an untouched one.
    g_bHasCheckNetwork = true;
    g_showLocalAquarium = true;
    g_bInAquariumRoom = true;
    g_beforeLogin = false;
    g_bShowConnectServerOnly = false;
    delete game;
    game = nullptr;
    EXPECT_EQ(Game::m_pWorld, nullptr);
    // The name was stored without a directory but is asked for with one, as a caller loading the
    // file would do.
    EXPECT_FALSE(Game::IsWorldLoaded("world/aquarium.wld"));
    EXPECT_FALSE(g_bHasCheckNetwork);
    EXPECT_FALSE(g_showLocalAquarium);
    EXPECT_FALSE(g_bInAquariumRoom);
    EXPECT_TRUE(g_beforeLogin);
    EXPECT_TRUE(g_bShowConnectServerOnly);
}

// The new value is seven parts old time and one part measured time. A measured 500 counts like
// 132: (7 x 33 + 132) / 8 = 45.375, which gives 45. A negative time is raised too: without that,
// -20 would pull 33 down to about 26 instead of 29.
TEST(FrameTimeTest, TheMeasuredTimeIsClampedAndWeightedOneEighth)
{
    const struct {
        int old, measured, smoothed;
    } cases[] = {{33, 500, 45}, {33, 132, 45}, {33, 33, 33}, {33, -20, 29}, {45, 0, 39}};
    for (const auto& c : cases)
        EXPECT_EQ(SmoothFrameTime(c.old, c.measured), c.smoothed) << c.old << " " << c.measured;
}

// The game here is constructed but never started, so a test makes for itself the managers it
// needs. Time comes from the fake clock, and the touch pad is the static one shared by all tests.
class GameInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the game is made, so that even its constructor would see the fake time.
        Game::SetClock(&FakeClock);
        s_fakeNow = 100000;
        game = new Game(nullptr, nullptr);
        CTouchPad::Init();
        CTouchPad::Start();
        CTouchPad::ResetForInterrupt();
    }
    void TearDown() override
    {
        CTouchPad::ResetForInterrupt();
        CTouchPad::Stop();
        delete game;
        // The clock is static. Left in place, it would give later tests a time that stands still.
        Game::SetClock(nullptr);
    }

    Game* game = nullptr;
    testkit::ScopedScreenSize screen{960, 640};
};

TEST_F(GameInputTest, ADoubleTapIsASecondPressWithin500Ms)
{
    const struct {
        const char* name;
        // The times are relative to the step before, so in the third case the presses fall at 0,
        // 100 and 200 ms. The third press is no double tap because the second has already used up
        // the first; it starts a new pair.
        std::vector<std::pair<char, uint32_t>> steps; // 'p' press, 'd' drag, after that many ms
        bool lastIsDouble;
    } cases[] = {
        {"499 ms apart", {{'p', 0}, {'p', 499}}, true},
        {"500 ms apart", {{'p', 0}, {'p', 500}}, false},
        {"a third press soon after", {{'p', 0}, {'p', 100}, {'p', 100}}, false},
        {"a drag between", {{'p', 0}, {'d', 50}, {'p', 50}}, false},
    };
    for (const auto& c : cases) {
        // Ten seconds between cases, and a cleared press time, keep the first press of a case from
        // pairing with the last press of the case before.
        s_fakeNow += 10000;
        Game::m_lastTouchPressTime = 0;
        for (const auto& [kind, after] : c.steps) {
            s_fakeNow += after;
            if (kind == 'p') {
                // A release comes before each press so that the pointer is up again when the next
                // press arrives.
                game->OnPointerReleased(1, 10, 10);
                game->OnPointerPressed(1, 10, 10);
            } else {
                // The drag moves the pointer by two pixels, and that is enough to break the pair
                // even though the two presses are just 100 ms apart.
                game->OnPointerDragged(1, 12, 10);
            }
        }
        // The pointer id passed in is 1, but the touch pad is asked about its touch 0.
        EXPECT_EQ(CTouchPad::IsDoubleTap(0), c.lastIsDouble) << c.name;
        game->OnPointerReleased(1, 10, 10);
    }
}

TEST_F(GameInputTest, ServerTimeIsTheLocalClockPlusTheOffset)
{
    game->SetServerTimeOffset(-5000);
    // The clock stands at 100000 from SetUp, so 100000 - 5000 gives 95000; a negative offset is
    // valid.
    EXPECT_EQ(game->GetServerTime(), 95000);
}

TEST_F(GameInputTest, OrientationIsKeptOnlyWithScreenRotationOn)
{
    // The option is still off in a game that was not started, so the first call is ignored, not
    // remembered for later.
    game->SetOrientation(true);
    EXPECT_FALSE(game->m_orientation);
    game->m_gameOptions[Game::OPTION_SCREEN_ROTATE] = true;
    game->SetOrientation(true);
    EXPECT_TRUE(game->m_orientation);
}

// A dialog without a clip whose shown state is a flag.
class FlagDlg : public TestDlg {
public:
    using TestDlg::TestDlg;
    // Showing and hiding change nothing but the flag, so the overlay rule can be tested without a
    // movie clip.
    bool IsShow() override { return m_shown; }
    void Show(bool show) override { m_shown = show; }
    bool m_shown = false;
};

// Draws nothing; logs its Render calls.
template <class Menu>
class RenderLog : public Menu {
public:
    // The log is held by reference and shared by all four menus, so it records the order in which
    // they are drawn. It must outlive them.
    RenderLog(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    void Render() override { m_log.push_back(m_name); }

private:
    std::vector<std::string>& m_log;
    const char* m_name;
};

TEST_F(GameInputTest, AFullScreenOverlayHidesTheLobbyAndMatchMenus)
{
    std::vector<std::string> log;
    // These two live on the stack, so the game must be told to forget them before the test
    // returns; TearDown deletes the game later.
    RenderLog<IGM> igm(log, "IGM");
    RenderLog<LGM> lgm(log, "LGM");
    // The game is never handed these two, yet RenderUI draws them, so making them is enough. The
    // test owns them and deletes them at the end.
    auto* wgm = new RenderLog<WGM>(log, "WGM");
    auto* cgm = new RenderLog<CGM>(log, "CGM");
    game->SetIGM(&igm);
    game->SetLGM(&lgm);
    const struct {
        // The number under which the dialog is registered decides whether it counts as full
        // screen; the dialog itself is the same in every case.
        unsigned dlg;
        bool fullScreen;
    } cases[] = {{3, true}, {2, true}, {15, true}, {16, true}, {17, true}, {4, false}, {10, false}};
    for (const auto& c : cases) {
        auto* dlg = new FlagDlg(cgm, "overlay");
        cgm->SetDlg(c.dlg, dlg);
        dlg->Show(true);
        ASSERT_TRUE(dlg->IsShow());
        log.clear();
        game->RenderUI();
        // The order counts as well: the menus drawn later lie on top, so the overlay manager comes
        // last.
        const std::vector<std::string> all{"IGM", "LGM", "WGM", "CGM"};
        const std::vector<std::string> overlayOnly{"WGM", "CGM"};
        EXPECT_EQ(log, c.fullScreen ? overlayOnly : all) << c.dlg;
        // The manager deletes the dialog it gives up.
        cgm->SetDlg(c.dlg, nullptr);
    }
    // Without a shown overlay dialog everything is drawn.
    log.clear();
    game->RenderUI();
    EXPECT_EQ(log.size(), 4u);
    game->SetIGM(nullptr);
    game->SetLGM(nullptr);
    delete cgm;
    delete wgm;
}

TEST_F(GameInputTest, PowerRecoveryEndsItsCountDownWhenDueOrFull)
{
    CGameSession* session = CGameSession::newInstance();
    std::vector<std::pair<uint16_t, std::string>> sent;
    // Records the opcode and body of each packet, so the test can see what was asked of the
    // server. The list is captured by reference, so the session is destroyed before the test
    // returns.
    session->m_sendTap = [&sent](const INetPacket& p) {
        sent.emplace_back(p.GetOpcode(), std::string((const char*)p.Data(), p.Size()));
    };
    // The due times are built from the real clock and not from the fake one. A minute of margin
    // keeps a slow run from reaching them.
    const uint32_t now = uint32_t(eng::os::Timer::getRealTime());
    const struct {
        uint32_t power, maxPower;
        // Milliseconds from now. The -1 turns into the largest unsigned value, and the addition
        // wraps round to one millisecond ago, which is already due.
        int32_t dueIn;
        bool stillActive;
        // The third case is not a recovery: with 5 of 5 power the count-down just stops, the due
        // time is left alone and nothing is sent.
        bool recovered; // the recovery time is cleared and the power asked for again
    } cases[] = {{3, 5, 60000, true, false}, {3, 5, -1, false, true}, {5, 5, 60000, false, false}};
    for (const auto& c : cases) {
        sent.clear();
        _st_user_power& p = game->m_userPower;
        p.costsPower = 1;
        p.countdownActive = 1;
        p.curPower = c.power;
        p.maxPower = c.maxPower;
        p.nextRecoverTime = now + uint32_t(c.dueIn);
        game->UpdatePowerRecovery();
        EXPECT_EQ(p.countdownActive != 0, c.stillActive) << c.power << " " << c.dueIn;
        EXPECT_EQ(p.nextRecoverTime == 0, c.recovered) << c.power << " " << c.dueIn;
        // Asking for the power again is a single packet with opcode 136 and one zero byte as its
        // body.
        const std::vector<std::pair<uint16_t, std::string>> sync{{136, std::string(1, '\0')}};
        EXPECT_EQ(sent, c.recovered ? sync : decltype(sent){}) << c.power << " " << c.dueIn;
    }
    DestroySingletonOf<CGameSession>();
}

TEST_F(GameInputTest, TheSpecialItemCoolDownDrivesTheHudAndEnds)
{
    IGM* igm = IGM::newInstance();
    auto* hud = new DlgHUD(igm, "hud");
    igm->SetDlg(IGM::DLG_HUD, hud);
    // The cool-down is given in seconds and the update in milliseconds, so 1000 of 2000 ms leaves
    // the animation at 0.5.
    _special_item_cd[0] = 2;
    game->m_specialItem.startCD();
    game->UpdateSpecialItemCoolDown(1000);
    EXPECT_FLOAT_EQ(hud->m_specialItemAnimFrame, 0.5f);
    EXPECT_TRUE(game->m_specialItem.isDuringCD());
    // The second step reaches the full 2000 ms. That ends the cool-down and sets the elapsed time
    // back to zero, ready for the next start.
    game->UpdateSpecialItemCoolDown(1000);
    EXPECT_FALSE(game->m_specialItem.isDuringCD());
    EXPECT_EQ(game->m_specialItem.elapsed, 0);
    // Not running: nothing advances.
    game->UpdateSpecialItemCoolDown(1000);
    EXPECT_EQ(game->m_specialItem.elapsed, 0);
    // The cool-down table is a global, so its value is put back for the tests that follow.
    _special_item_cd[0] = 0;
    igm->Release();
    delete igm;
    IGM::s_instance = nullptr;
}

TEST_F(GameInputTest, TheResumeCheckIsMadeOnlyWhenANetworkCheckTakesIt)
{
    // Nobody to hand the check to: no callback is made (the sanitizer would see a leak).
    game->OnShow();
    // OnShow just notes the return to the foreground; the next frame takes the note and clears it,
    // even when there is no one to do the check.
    game->DoFrame();
    EXPECT_FALSE(game->m_bResumePending.load());

    auto* check = UINetCheck::newInstance();
    auto* interrupts = InterruptMgr::newInstance();
    const bool savedBeforeLogin = g_beforeLogin;
    // The value is saved first and restored at the end because it is a global that other tests
    // read.
    g_beforeLogin = false;
    unsigned flags = UINetCheck::kReachable;
    ShellViewHooks hooks;
    // The hook reads the local variable by reference, so changing flags later changes the answer.
    // For the same reason the hooks must be replaced before the test returns.
    hooks.reachabilityFlags = [&flags] { return flags; };
    SetShellViewHooks(hooks);
    game->OnShow();
    game->DoFrame();
    // With the network reachable, the resume raises no interrupt and the last state keeps its
    // initial -1.
    EXPECT_EQ(interrupts->m_lastState, -1);
    flags = 0;
    game->OnShow();
    game->DoFrame();
    // With no reachability flag set, the same resume reports state 5 to the interrupt manager.
    EXPECT_EQ(interrupts->m_lastState, 5);
    // The callback handed to the network check is gone once it has run, so nothing is left over
    // for a later check.
    EXPECT_EQ(check->m_pCallback, nullptr);
    SetShellViewHooks(ShellViewHooks());
    g_beforeLogin = savedBeforeLogin;
    delete interrupts;
    InterruptMgr::s_instance = nullptr;
    delete check;
    UINetCheck::s_instance = nullptr;
}

} // namespace
