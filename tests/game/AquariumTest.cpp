// The home fish tank's model: filling it from fish lists, line-up order, pages, the recent
// fish kept in the settings file and the session's current fish.
#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/StartupIncludes.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Aquarium/TankRandom.h"
#include "Game/game/Game.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/GamepadMgr.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/UIWaitMgr.h"
#include "support/ModelTestFixture.h"
#include "authoring/PackWriter.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "eng/scene/ISceneNode.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/CurrentUser.h"
#include "support/DropSingleton.h"
#include "support/FakeLobby.h"
#include "support/GameDisplayFixture.h"
#include "support/NewcomerTasks.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/ScopedScreenSize.h"
#include "support/ScriptedTouchPad.h"
#include "support/SessionPackets.h"
#include "support/TempDir.h"
#include "support/TutorialScript.h"
#include "support/VkrnClientEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

// A tank fish's id is its small number with the fish kind's bits added. Tests compare whole ids,
// so a bare number would not match.
constexpr uint64_t Fish(uint32_t id)
{
    return Aquarium::kFishKind | id;
}

// A fish of a list: its id and its character entry (whose end is a position in the body, which
// the writer starts).
BodyWriter& AddRecord(BodyWriter& w, uint64_t id, uint32_t race = 1)
{
    testkit::CharacterEntry entry;
    entry.name = "fish";
    entry.bodyKind = int32_t(race);
    entry.value3 = 3;
    w.guid(id);
    // The entry is told its position in the body, so the size has to be read after the id was
    // written and before the entry is added. Returning the writer lets calls be nested to write
    // several fish.
    return w.raw(testkit::WriteCharacterEntry(entry, uint32_t(w.str().size())));
}

// Rebuilds the tank from a fish list of the body given.
bool RebuildTank(Aquarium& tank, const std::string& body)
{
    // Answers what the tank answers: false when the list claims more fish than its bytes hold,
    // although the fish that could be read are still created.
    CNetPacket<4096> p(38);
    p.Append(body.data(), body.size());
    return tank.InitAquariumFromCreatePacket(p);
}

// A fish list of these fish (and races), in this order, that claims `count` fish.
std::string FishList(const std::vector<uint64_t>& ids, uint32_t count, const std::vector<uint32_t>& races = {})
{
    // The count is passed separately from the ids so that a test can write a list that claims more
    // fish than it carries.
    return testkit::WriteFishList(ids, races, count);
}

GameUnit* TankUnit(uint64_t id)
{
    // Null when no unit has the id or when the unit is of another class, so callers check it
    // before use.
    return dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(id));
}

class AquariumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The document directory moves to the test's temporary folder and the loaded settings are
        // released, so the recent fish are kept there and none come over from an earlier test.
        // Both happen before the tank is created.
        Game::SetDocumentDirectory(dir.path());
        LGM::ReleaseLocalConfig();
        session = CGameSession::newInstance();
        ObjectMgr::newInstance();
        tank = Aquarium::newInstance();
    }
    void TearDown() override
    {
        // The tank goes first and the session last, the reverse of SetUp, so the tank can still
        // reach the units and the session while it is destroyed.
        testkit::DropSingleton<Aquarium>();
        testkit::DropSingleton<ObjectMgr>();
        testkit::DropSingleton<CGameSession>();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }
    // A fish list holding these fish, in this order.
    bool Fill(const std::vector<uint64_t>& ids, uint32_t count) { return Rebuild(FishList(ids, count)); }
    bool Fill(const std::vector<uint64_t>& ids) { return Fill(ids, static_cast<uint32_t>(ids.size())); }
    bool Rebuild(const std::string& body) { return RebuildTank(*tank, body); }
    // Reads the list through the index calls the screens would use. `own` chooses the player's own
    // list over the one being shown; the two differ while another tank is visited.
    std::vector<uint64_t> Shown(bool own = false) const
    {
        std::vector<uint64_t> ids;
        for (int i = 0; i < tank->GetFishNum(own); ++i)
            ids.push_back(tank->GetFishByIndex(i, own));
        return ids;
    }
    // Writes the settings a tank picks its recent fish from, so it belongs before Fill. Slots are
    // numbered from 1, RecentFish_01 to RecentFish_03, and 0 is an empty slot.
    static void SetRecent(uint64_t a, uint64_t b, uint64_t c)
    {
        const uint64_t slots[] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            LGM::SetLocalConfig(("RecentFish_0" + std::to_string(i + 1)).c_str(), std::to_string(slots[i]).c_str());
    }
    static std::string Stored(int slot)
    {
        // The buffer starts with a word that is no number, so a read that fills in nothing can be
        // told from a stored id.
        char value[32] = "<missing>";
        LGM::GetLocalConfig(("RecentFish_0" + std::to_string(slot)).c_str(), value);
        return value;
    }

    testkit::TempDir dir;
    CGameSession* session = nullptr;
    Aquarium* tank = nullptr;
};

TEST_F(AquariumTest, FishListsAreBoundedByTheirBytesAndListEachFishOnce)
{
    std::vector<uint64_t> ten;
    for (uint32_t i = 1; i <= 10; ++i)
        ten.push_back(Fish(i));
    // `complete` is the answer of the rebuild and `fish` the number that must exist afterwards. A
    // repeated id is a complete list with one fish fewer, 3 entries giving 2. A count of 1000 over
    // two entries is incomplete, yet both fish stay.
    const struct {
        const char* name;
        std::vector<uint64_t> ids;
        uint32_t count;
        bool complete;
        size_t fish;
    } cases[] = {
        {"empty", {}, 0, true, 0},
        {"one", {Fish(1)}, 1, true, 1},
        {"ten", ten, 10, true, 10},
        {"repeated id", {Fish(1), Fish(2), Fish(1)}, 3, true, 2},
        {"count past the end", {Fish(1), Fish(2)}, 1000, false, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.complete, Fill(c.ids, c.count)) << c.name;
        EXPECT_EQ(int(c.fish), tank->GetFishNum(false)) << c.name;
        EXPECT_EQ(int(c.fish), tank->GetFishNum(true)) << c.name;
        // All the cases share one tank, so the registry's count also shows that a rebuild removes
        // the units of the list before: ten become two, not twelve.
        EXPECT_EQ(c.fish, ObjectMgr::instance()->UnitCount()) << c.name;
    }
    // A list too short for its count creates nothing.
    EXPECT_TRUE(Rebuild(std::string("\x01\x00", 2)));
    // The two fish of the last case are gone, so an empty tank answers 0 for its first fish and
    // has no page to either side.
    EXPECT_EQ(0, tank->GetFishNum(false));
    EXPECT_EQ(0u, tank->GetFirstFish());
    EXPECT_FALSE(tank->IsHaveNextPage());
    EXPECT_FALSE(tank->IsHavePrePage());
}

TEST_F(AquariumTest, AddedFishThatIsListedAlreadyIsSkipped)
{
    Fill({Fish(1)});
    BodyWriter w;
    // The inner call runs first, so the body holds Fish(1), which the tank has already, and then
    // Fish(2) of race 7.
    AddRecord(AddRecord(w, Fish(1)), Fish(2), 7);
    CNetPacket<256> p(131);
    p.Append(w.str().data(), w.str().size());
    // Each call reads one record. The first skips the known fish but still succeeds, the second
    // adds the new one, and the third finds the packet used up and fails. The count is then 2,
    // with one fish of race 7.
    EXPECT_TRUE(tank->CreateFishFromPacket(p, nullptr));
    EXPECT_TRUE(tank->CreateFishFromPacket(p, nullptr));
    EXPECT_FALSE(tank->CreateFishFromPacket(p, nullptr));
    EXPECT_EQ(2, tank->GetFishNum(false));
    EXPECT_EQ(1, tank->GetFishNumByRaceId(7, true));
}

// A new tank's first fish stands where the tank's sequence puts it, after its speed, with its
// coordinates drawn x, y, z in this order whatever order the compiler gives a call's arguments.
TEST_F(AquariumTest, ANewTanksFirstFishStandsWhereTheSeededSequencePutsIt)
{
    tankrandom::Reseed();
    // The tank draws a fish's speed before its place, so one value is drawn and thrown away here
    // to keep the sequences in step. Without it x would get the number meant for the speed.
    tankrandom::Randf(0.75f, 1.25f);
    const float x = tankrandom::Randf(aquarium_min_x, aquarium_max_x);
    const float y = tankrandom::Randf(aquarium_min_y, aquarium_max_y);
    const float z = tankrandom::Randf(aquarium_min_z, aquarium_max_z);
    // Restarts the sequence after the expected values were drawn, so the tank draws the same
    // numbers again.
    tankrandom::Reseed();
    ASSERT_TRUE(Fill({Fish(1)}));
    GameUnit* fish = TankUnit(Fish(1));
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(Aquarium::Vec3(x, y, z), fish->GetPosition());
}

TEST_F(AquariumTest, LineUpPutsTheRecentFishFirstThenTheNewestArrivals)
{
    // Slots 1 and 2 put Fish(3) and Fish(1) in front in slot order. Of the remaining two the later
    // arrival leads, giving 3, 1, 4, 2.
    SetRecent(Fish(3), Fish(1), 0);
    Fill({Fish(1), Fish(2), Fish(3), Fish(4)});
    EXPECT_EQ((std::vector<uint64_t>{Fish(3), Fish(1), Fish(4), Fish(2)}), Shown());
    EXPECT_EQ(Shown(), Shown(true));
}

TEST_F(AquariumTest, TenFishMakeTwoPagesTheSecondHoldingOne)
{
    std::vector<uint64_t> ten;
    for (uint32_t i = 1; i <= 10; ++i)
        ten.push_back(Fish(i));
    Fill(ten);
    tank->PlayerFishLineUp();
    EXPECT_EQ(2, tank->GetPageCount());
    // A page holds nine fish. With ten, page 0 has entries 0 to 8 and page 1 starts at entry 9
    // with a single fish.
    EXPECT_EQ(9, tank->GetPageSize());
    EXPECT_FALSE(tank->IsHavePrePage());
    tank->NextPage();
    EXPECT_EQ(1, tank->GetCurPage());
    EXPECT_EQ(9, tank->GetPageFirst());
    EXPECT_EQ(1, tank->GetPageSize());
    EXPECT_EQ(Aquarium::ST_PAGE_SLIDE, tank->GetStatus());
    // A slide is over only once more than 1000 ms have passed, so 1001 is the shortest single step
    // that ends it.
    tank->Update(1001);
    EXPECT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    // On the last page the call changes neither the page nor the status, so no slide starts
    // towards an empty page.
    tank->NextPage();
    EXPECT_EQ(1, tank->GetCurPage());
    EXPECT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    tank->PrePage();
    EXPECT_EQ(0, tank->GetCurPage());
    EXPECT_EQ(9, tank->GetPageSize());
    // No slide starts while one runs.
    tank->PrePage();
    EXPECT_EQ(0, tank->GetCurPage());
}

TEST_F(AquariumTest, SavingTheSelectedFishShiftsTheRecentSlots)
{
    // The saved fish goes into slot 1, the old slots 1 and 2 move back by one and the old slot 3
    // drops out. From 1, 2, 3 saving 2 gives 2, 1, 2: the shift does not remove the duplicate.
    // Saving the fish already in slot 1 shifts nothing, and Fish(9) is accepted though the tank
    // does not hold it.
    const struct {
        uint64_t saved;
        std::array<uint64_t, 3> after;
    } cases[] = {
        {Fish(2), {Fish(2), Fish(1), Fish(2)}},
        {Fish(1), {Fish(1), Fish(2), Fish(3)}},
        {Fish(9), {Fish(9), Fish(1), Fish(2)}},
    };
    for (const auto& c : cases) {
        SetRecent(Fish(1), Fish(2), Fish(3));
        Fill({Fish(1), Fish(2), Fish(3)});
        tank->SaveSelectedFish(c.saved);
        EXPECT_EQ(c.after, tank->GetRecentFish()) << c.saved;
        EXPECT_EQ(c.saved, session->m_characterGuid);
        // The first slot is read back from the settings as well, so the shift reached them and not
        // only the tank's copy.
        EXPECT_EQ(std::to_string(c.after[0]), Stored(1));
    }
    // Nothing selected and no id: nothing changes.
    session->m_characterGuid = 5;
    // An id of 0 stands for the selected fish. There is none, so the session keeps its 5.
    tank->SaveSelectedFish(0);
    EXPECT_EQ(5u, session->m_characterGuid);
}

// Choosing another fish than the current one is the newcomer step asking for it, while that step is
// current and the task screen exists: its completion goes to the server.
TEST_F(AquariumTest, ChoosingAnotherFishCompletesItsNewcomerTask)
{
    // Every row makes the same choice, Fish(2). What varies is the state before it, and just the
    // first row has all three: task 866 current, a task screen, and another fish as the current
    // one.
    const struct {
        const char* what;
        bool taskScreen;
        uint32_t currentTask;
        uint64_t currentFish;
        std::vector<uint32_t> completed;
    } rows[] = {
        {"another fish", true, 866, Fish(1), {866}},
        {"the current fish again", true, 866, Fish(2), {}},
        {"no current fish yet", true, 866, 0, {}},
        {"no task screen", false, 866, Fish(1), {}},
        {"another current task", true, 865, Fish(1), {}},
    };
    Game* game = new Game(nullptr, nullptr);
    auto* user = new GameRoomUser();
    user->m_userId = "10001";
    game->SetCurUser(user);
    std::vector<testkit::SentPacket> sent;
    // The tap collects what the session would send. It holds a reference to the local list, and
    // the session outlives this function, so the tap is removed before the end.
    session->m_sendTap = [&sent](const INetPacket& p) {
        sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
    };
    LGM* lgm = LGM::newInstance();
    testkit::NewcomerTasks newcomer;
    Fill({Fish(1), Fish(2)});
    for (const auto& r : rows) {
        sent.clear();
        // The finished tasks are kept in a global map. It is cleared for each row, so a completion
        // in the first row cannot keep a later one quiet.
        g_mapTaskFinish.clear();
        newcomer.Clear(game);
        newcomer.Add(*game, r.currentTask, false);
        lgm->SetDlg(LGM::DLG_TASK, r.taskScreen ? new DlgBase() : nullptr);
        session->m_characterGuid = r.currentFish;
        tank->SaveSelectedFish(Fish(2));
        // 103 is the opcode the completions are picked out by. The other packets of the choice do
        // not matter here.
        EXPECT_EQ(r.completed, testkit::SentIds(sent, 103)) << r.what;
        // The fish is chosen in every row, whether or not a task was completed by it.
        EXPECT_EQ(Fish(2), session->m_characterGuid) << r.what;
    }
    session->m_sendTap = nullptr;
    newcomer.Clear(game);
    g_mapTaskFinish.clear();
    testkit::DropSingleton<LGM>();
    delete game;
}

TEST_F(AquariumTest, RemovedRecentFishStaysOutAfterAReload)
{
    // Slot 2 names Fish(2), which the list below does not hold. Removing Fish(1) therefore passes
    // over slot 2, and Fish(3) becomes current and takes slot 1. Slot 2 keeps its id until it is
    // removed itself.
    SetRecent(Fish(1), Fish(2), 0);
    Fill({Fish(1), Fish(3)});
    // Slot 2's fish is gone, so the first other fish becomes the current one.
    tank->_RemoveRecentFish(Fish(1));
    EXPECT_EQ(Fish(3), session->m_characterGuid);
    EXPECT_EQ((std::array<uint64_t, 3>{Fish(3), Fish(2), 0}), tank->GetRecentFish());
    tank->_RemoveRecentFish(Fish(2));
    EXPECT_EQ("0", Stored(2));
    // Loads the settings again from their file, so what follows depends on what was written and
    // not on what was in memory. Fish(1) and Fish(2) are back in the tank but line up as ordinary
    // arrivals, the newest first after Fish(3).
    LGM::_LoadLocalConfig();
    Fill({Fish(1), Fish(2), Fish(3)});
    EXPECT_EQ((std::array<uint64_t, 3>{Fish(3), 0, 0}), tank->GetRecentFish());
    EXPECT_EQ((std::vector<uint64_t>{Fish(3), Fish(2), Fish(1)}), Shown());
    // A remaining slot that is still shown takes the place of the removed one.
    SetRecent(Fish(1), Fish(2), 0);
    Fill({Fish(1), Fish(2), Fish(3)});
    // Here slot 2's fish is in the tank, so it becomes the current one and Fish(3) is not
    // considered.
    tank->_RemoveRecentFish(Fish(1));
    EXPECT_EQ(Fish(2), session->m_characterGuid);
}

// The own tank, once built, asks the lobby for the player's place on the board the trophy tip shows.
TEST_F(AquariumTest, TheBuiltTankAsksForTheOwnersPlaceOnTheTrophyTipsBoard)
{
    // The login starts the session's waits; they must not hold the next tests' touches back.
    struct DropWaits {
        // A destructor does this so that it also happens when an assertion leaves the test early.
        // Declared first, the object is destroyed last, after the lobby and the client
        // environment.
        ~DropWaits()
        {
            testkit::DropSingleton<UIWaitMgr>();
            testkit::DropSingleton<InterruptMgr>();
        }
    } dropWaits;
    testkit::FakeLobby lobby;
    testkit::ClientEnv env{lobby.Port()};
    std::vector<uint8_t> asked;
    // Set by the server thread and read by the pump on this one, hence atomic. `asked` needs no
    // such care, because it is read only after the join.
    std::atomic<bool> done{false};
    std::thread server([&] {
        testkit::LoginScript login;
        login.userId = "10001";
        if (lobby.Accept() && lobby.ServeLogin(login)) {
            testkit::wire::Packet p;
            // The lobby reads past other requests until the wanted one arrives. The loop also ends
            // when nothing comes within its 3000 ms wait, and `asked` then stays empty.
            while (lobby.Next(p, 3000))
                if (p.opcode == 0x1261) {
                    asked = p.body;
                    break;
                }
        }
        // Set on a failed login too, so the pump below does not sit out its full time for a server
        // that has already finished.
        done = true;
    });
    const auto pump = [this] { session->m_client.Update(); };
    const int started = session->m_client.Start("", "player", _UserId(), "pw", "", 0, true, false);
    // The pump is tried only after a successful start. The result is kept and not asserted yet,
    // because the server thread is still running.
    const bool loggedIn = started == 1 && testkit::PumpUntil(pump, [this] { return session->m_loginOk; }, 6000);
    if (loggedIn)
        tank->InitAquarium();
    // The client goes on updating while the server waits for the request.
    testkit::PumpUntil(pump, [&] { return done.load(); }, 6000);
    // The thread is joined before the first assertion. A failing assertion returns from the test,
    // and destroying a thread that was not joined would end the whole program.
    server.join();
    ASSERT_EQ(1, started);
    ASSERT_TRUE(loggedIn);
    // The request names board 42 and the id the player logged in with.
    EXPECT_EQ(authoring::LobbyBody().I32(42).U32(1).UserId("10001").U8(0).bytes(), asked);
}

TEST_F(AquariumTest, AutoSelectKeepsAnOwnedCurrentFish)
{
    // With no fish in the tank there is nothing to choose from, so even an id the player does not
    // own stays. Once the tank has fish, 77 is replaced by the first one shown, Fish(2), the
    // newest. A current fish that is in the tank is kept, whatever its position.
    session->m_characterGuid = 77;
    Fill({});
    tank->AutoSelectFish();
    EXPECT_EQ(77u, session->m_characterGuid);
    Fill({Fish(1), Fish(2)});
    tank->AutoSelectFish();
    EXPECT_EQ(Fish(2), session->m_characterGuid);
    session->m_characterGuid = Fish(1);
    tank->AutoSelectFish();
    EXPECT_EQ(Fish(1), session->m_characterGuid);
}

TEST_F(AquariumTest, AVisitedTankLeavesTheOwnListAlone)
{
    Fill({Fish(1), Fish(2)});
    auto game = std::make_unique<Game>(nullptr, nullptr);
    // The flag is set before the second fill, which therefore goes to the shown list only and
    // leaves the own list with its two fish.
    game->m_bVisitingOtherAquarium = true;
    Fill({Fish(8)});
    EXPECT_EQ((std::vector<uint64_t>{Fish(8)}), Shown());
    EXPECT_EQ((std::vector<uint64_t>{Fish(2), Fish(1)}), Shown(true));
    // 0 is the id of no fish, so it must not be found in a list that has entries.
    EXPECT_FALSE(tank->HasFish(0, true));
    // Removing the visited fish empties the shown list alone.
    tank->RemoveFish(Fish(8));
    EXPECT_EQ(0, tank->GetFishNum(false));
    EXPECT_EQ(2, tank->GetFishNum(true));
}

TEST_F(AquariumTest, TheTutorialLearnsTheChosenFishAndNeverKeepsAFishThatWent)
{
    // The parser keeps a plain pointer to the chosen unit, so the tank has to clear it whenever
    // that unit is deleted. The test goes through both ways a unit can go: one fish removed, and
    // the whole tank rebuilt.
    TuitionParser* parser = TuitionParser::newInstance();
    ASSERT_TRUE(Fill({Fish(1), Fish(2)}));
    GameUnit* second = TankUnit(Fish(2));
    tank->SelectFish(second);
    EXPECT_EQ(second, parser->m_selectedFish);
    tank->RemoveFish(Fish(2));
    EXPECT_EQ(nullptr, parser->m_selectedFish) << "a removed fish";
    tank->SelectFish(TankUnit(Fish(1)));
    ASSERT_TRUE(Fill({Fish(3)}));
    EXPECT_EQ(nullptr, parser->m_selectedFish) << "a rebuilt tank";
    testkit::DropSingleton<TuitionParser>();
}

TEST_F(AquariumTest, HermitePathsRunFromStartToEndAlongTheirTangents)
{
    using V = Aquarium::Vec3;
    Aquarium::AquariumFish f;
    f.startPoint = V(0, 0, 0);
    f.endPoint = V(8, 0, 4);
    f.startTangent = V(0, 8, 0);
    f.endTangent = V(0, 0, -8);
    const struct {
        float t;
        V position, tangent;
    } cases[] = {
        {0, f.startPoint, f.startTangent},
        {0.5f, V(4, 1, 3), V(12, -2, 8)},
        {1, f.endPoint, f.endTangent},
    };
    for (const auto& c : cases) {
        V position, tangent;
        Aquarium::_GetPointOnHermiteCurve(f, c.t, position, tangent);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR((&c.position.X)[axis], (&position.X)[axis], 1e-5f) << c.t << " axis " << axis;
            EXPECT_NEAR((&c.tangent.X)[axis], (&tangent.X)[axis], 1e-5f) << c.t << " axis " << axis;
        }
    }
}

TEST_F(AquariumTest, ScreenSlotsFollowThePageSize)
{
    // The screen size is global, so it is put back at the end. The checks between are
    // expectations, which carry on after a failure, so the restoring lines are reached.
    const int savedW = SCREEN_WIDTH, savedH = SCREEN_HEIGHT;
    SCREEN_WIDTH = 1200;
    SCREEN_HEIGHT = 600;
    std::vector<uint64_t> ids;
    // Eleven entries let every tested page size fit, the refused eleven included.
    for (uint32_t i = 1; i <= 11; ++i)
        ids.push_back(Fish(i));
    Fill(ids);
    const struct {
        int count, pageOffset;
        // A row of n fish splits the width into n + 1 equal parts, and the rows split the height
        // in the same way. Seven fish stand in rows of four and three: 1200 / 5 = 240 and 1200 / 4
        // = 300 apart, at heights 200 and 400. Ten stand in rows of three, four and three. A page
        // offset adds whole screen widths, so 400 becomes 1600 one page on and -800 one page back.
        std::vector<std::pair<float, float>> slots;
    } cases[] = {
        {1, 0, {{600, 300}}},
        {4, 0, {{400, 200}, {800, 200}, {400, 400}, {800, 400}}},
        {7, 0, {{240, 200}, {480, 200}, {720, 200}, {960, 200}, {300, 400}, {600, 400}, {900, 400}}},
        {10, 0, {{300, 150}, {600, 150}, {900, 150}, {240, 300}, {480, 300}, {720, 300}, {960, 300},
                 {300, 450}, {600, 450}, {900, 450}}},
        {2, 1, {{1600, 300}, {2000, 300}}},
        {2, -1, {{-800, 300}, {-400, 300}}},
    };
    for (const auto& c : cases) {
        tank->_CalculateScreenPosition(0, c.count, c.pageOffset);
        for (size_t k = 0; k < c.slots.size(); ++k) {
            EXPECT_NEAR(c.slots[k].first, tank->GetEntry(int(k)).screenX, 0.01f) << c.count << " slot " << k;
            EXPECT_NEAR(c.slots[k].second, tank->GetEntry(int(k)).screenY, 0.01f) << c.count << " slot " << k;
        }
    }
    // Eleven is no page size: no slot moves.
    tank->_CalculateScreenPosition(0, 1, 0);
    // The call before put slot 0 at the centre, 600. The check after this one still finds it
    // there.
    tank->_CalculateScreenPosition(0, 11, 0);
    EXPECT_NEAR(600, tank->GetEntry(0).screenX, 0.01f);
    // A first fish past the list sets nothing either.
    tank->_CalculateScreenPosition(20, 1, 0);
    SCREEN_WIDTH = savedW;
    SCREEN_HEIGHT = savedH;
}

TEST_F(AquariumTest, TheTenthFishWaitsOneScreenToTheRightAndSlidesIn)
{
    const int savedW = SCREEN_WIDTH, savedH = SCREEN_HEIGHT;
    SCREEN_WIDTH = 1200;
    SCREEN_HEIGHT = 600;
    std::vector<uint64_t> ten;
    for (uint32_t i = 1; i <= 10; ++i)
        ten.push_back(Fish(i));
    Fill(ten);
    tank->PlayerFishLineUp();
    // The tenth fish is alone on page 1: its centre place, 600, plus one screen width. Entry 0 is
    // the first of a row of three, at 1200 / 4 = 300.
    EXPECT_NEAR(1200 + 600, tank->GetEntry(9).screenX, 0.01f);
    EXPECT_NEAR(300, tank->GetEntry(0).screenX, 0.01f);
    // The line-up ends exactly at 1200 ms, in contrast to the slide below, which still runs at
    // 1000 and ends one millisecond later.
    tank->Update(1199);
    EXPECT_EQ(Aquarium::ST_LINING_UP, tank->GetStatus());
    tank->Update(1);
    EXPECT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    tank->NextPage();
    tank->Update(1000);
    EXPECT_EQ(Aquarium::ST_PAGE_SLIDE, tank->GetStatus());
    tank->Update(1);
    EXPECT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    // The slide moved every slot left by one width: 1800 became 600, and 300 became -900.
    EXPECT_NEAR(600, tank->GetEntry(9).screenX, 0.01f);
    EXPECT_NEAR(300 - 1200, tank->GetEntry(0).screenX, 0.01f);
    SCREEN_WIDTH = savedW;
    SCREEN_HEIGHT = savedH;
}

TEST_F(AquariumTest, LiningUpMovesEachFishAlongItsPath)
{
    Fill({Fish(1), Fish(2)});
    tank->PlayerFishLineUp();
    // Taken as a copy, so the path compared against is the one from before the update.
    const Aquarium::AquariumFish path = tank->GetEntry(0);
    // 600 ms is half of the 1200 ms a line-up takes, so the fish should stand at 0.5 on its curve.
    tank->Update(600);
    Aquarium::Vec3 expected, tangent;
    Aquarium::_GetPointOnHermiteCurve(path, 0.5f, expected, tangent);
    Unit* fish = ObjectMgr::FindUnit(path.objGuid);
    ASSERT_NE(nullptr, fish);
    EXPECT_NEAR(expected.X, fish->GetPosition().X, 1e-4f);
    EXPECT_NEAR(expected.Z, fish->GetPosition().Z, 1e-4f);
    // Swimming back from the line-up ends in free swim after the same time.
    tank->Update(600);
    tank->FishSwimBack();
    EXPECT_EQ(Aquarium::ST_SWIM_BACK, tank->GetStatus());
    EXPECT_EQ(0, tank->GetPageSize());
    tank->Update(1200);
    EXPECT_EQ(Aquarium::ST_FREE, tank->GetStatus());
}

TEST_F(AquariumTest, ASelectedFishSwimsBackToWhereItWasChosen)
{
    Fill({Fish(1)});
    auto* fish = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(Fish(1)));
    ASSERT_NE(nullptr, fish);
    const Aquarium::Vec3 home = fish->GetPosition();
    tank->SelectFish(fish);
    EXPECT_EQ(Fish(1), tank->GetSelectedIdleFish());
    // Moves the fish as if it had come forward. The way back must lead to the place noted when it
    // was selected, not to this one.
    fish->SetPosition(Aquarium::Vec3(95, 0, 60));
    tank->FishSwimBack();
    EXPECT_EQ(Aquarium::ST_SELECTED_RETURN, tank->GetStatus());
    // The fish counts as selected until the last millisecond of the return. At 1200 ms it is home,
    // the selection is cleared and the tank is free again.
    tank->Update(1199);
    EXPECT_EQ(Fish(1), tank->GetSelectedIdleFish());
    tank->Update(1);
    EXPECT_EQ(Aquarium::ST_FREE, tank->GetStatus());
    EXPECT_EQ(0u, tank->GetSelectedIdleFish());
    EXPECT_NEAR(home.X, fish->GetPosition().X, 1e-4f);
    EXPECT_NEAR(home.Z, fish->GetPosition().Z, 1e-4f);
}

TEST_F(AquariumTest, ThePanelArrowsWrapAndTheNextFishTakesTheChosenOnesPlace)
{
    Fill({Fish(1), Fish(2), Fish(3)});
    const std::vector<uint64_t> order = Shown();
    const auto unit = [](uint64_t id) { return dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(id)); };
    for (uint64_t id : order)
        ASSERT_NE(nullptr, unit(id));
    // Starting from the last of three makes the very first step wrap around.
    tank->SelectFish(unit(order[2]));
    // Both places are noted before the arrow is used, because the two fish trade them: the next
    // one comes to the chosen one's place and the chosen one goes to where the next one was.
    const Aquarium::Vec3 chosenAt = unit(order[2])->GetPosition(), firstAt = unit(order[0])->GetPosition();
    tank->NextSelectFish();
    EXPECT_EQ(order[0], tank->GetSelectedIdleFish()) << "after the last comes the first";
    EXPECT_EQ(chosenAt, unit(order[0])->GetPosition());
    EXPECT_EQ(firstAt, unit(order[2])->GetPosition());
    tank->PrevSelectFish();
    EXPECT_EQ(order[2], tank->GetSelectedIdleFish()) << "before the first comes the last";
    tank->PrevSelectFish();
    EXPECT_EQ(order[1], tank->GetSelectedIdleFish());
}

TEST_F(AquariumTest, TheReopenedPanelBringsBackTheFishAtTheChosenIndexWhereItWasLeft)
{
    Fill({Fish(1), Fish(2)});
    const std::vector<uint64_t> order = Shown();
    auto* second = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(order[1]));
    ASSERT_NE(nullptr, second);
    tank->SelectFish(second);
    const Aquarium::Vec3 left(96, 1, 70);
    // Stores the turn and place at which the panel left its fish. They belong to the panel and not
    // to one fish, which is why another fish can appear there below.
    tank->SetSelectFishRotateAndPos(eng::core::quaternion(), left);
    // Clears the selection, and the chosen index with it, so reopening brings the first fish and
    // not the second one that was chosen before.
    tank->ResetSelectedIdleFish();
    ASSERT_EQ(0u, tank->GetSelectedIdleFish());
    // The chosen index went back to 0 with the selection.
    tank->ResetSelectFish();
    EXPECT_EQ(order[0], tank->GetSelectedIdleFish());
    EXPECT_EQ(left, ObjectMgr::FindUnit(order[0])->GetPosition());
    // A fish already chosen stays.
    tank->ResetSelectFish();
    EXPECT_EQ(order[0], tank->GetSelectedIdleFish());
}

TEST_F(AquariumTest, OnlyShortStillPressesAreTaps)
{
    // A tap lasts more than 0 and less than 600 ms and ends no more than 10 from where it began.
    // The distance is taken in a straight line: 6 and 8 make exactly 10 and still count, 11 along
    // either axis does not.
    const struct {
        int ms;
        float dx, dy;
        bool tap;
    } cases[] = {
        {599, 0, 0, true}, {600, 0, 0, false}, {0, 0, 0, false},
        {100, 6, 8, true}, {100, 10, 0, true}, {100, 11, 0, false}, {100, 0, -11, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tap, Aquarium::IsTap(c.ms, c.dx, c.dy)) << c.ms << " ms, " << c.dx << "," << c.dy;
}

// A fish roams the tank on its own, is held while it is chosen or lined up, and roams again
// once it is let go of.
TEST_F(AquariumTest, FishAreHeldWhileChosenOrLinedUpAndRoamAgainAfter)
{
    Fill({Fish(1), Fish(2)});
    const std::vector<uint64_t> order = Shown();
    for (uint64_t id : order)
        ASSERT_NE(nullptr, TankUnit(id));
    using Flags = std::array<bool, 3>;
    // Roaming, moving itself, turning to where it swims.
    const auto flags = [](uint64_t id) {
        const GameUnit* unit = TankUnit(id);
        return Flags{unit->m_isAI, unit->m_normalMoving, unit->m_freeMotion};
    };
    // A fish that was let go of differs from one that never was chosen in the third flag alone: it
    // now turns to where it swims.
    const Flags roams{true, true, false}, held{false, false, false}, letGo{true, true, true};
    for (uint64_t id : order) {
        EXPECT_EQ(roams, flags(id));
        EXPECT_TRUE(TankUnit(id)->GetMovingStatus());
        EXPECT_FLOAT_EQ(2.0f, TankUnit(id)->m_unitSpeed);
    }
    // The tank acts without the home screen while it shows another tank.
    tank->m_visiting = true;
    tank->SelectFish(TankUnit(order[0]));
    EXPECT_EQ((Flags{false, true, false}), flags(order[0])) << "coming forward";
    // The way forward takes a little over 1200 ms, and the fish is held on a frame after its
    // arrival, so a second, short update is needed before the flags settle.
    tank->Update(1201);
    tank->Update(16);
    EXPECT_EQ(held, flags(order[0])) << "arrived in front of the camera";
    EXPECT_EQ(roams, flags(order[1]));
    tank->FishSwimBack();
    EXPECT_EQ((Flags{false, true, true}), flags(order[0])) << "swimming back";
    tank->Update(1200);
    EXPECT_EQ(letGo, flags(order[0])) << "back in the tank";

    tank->PlayerFishLineUp();
    // Only the roaming flag is checked, as the fish still move along their paths to the slots at
    // this point.
    for (uint64_t id : order)
        EXPECT_FALSE(flags(id)[0]) << "lined-up fish stay in their slots";
    tank->Update(1200);
    ASSERT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    tank->FishSwimBack();
    tank->Update(1200);
    ASSERT_EQ(Aquarium::ST_FREE, tank->GetStatus());
    for (uint64_t id : order) {
        EXPECT_TRUE(flags(id)[0]);
        EXPECT_TRUE(flags(id)[1]);
    }

    // The panel's arrow lets the chosen fish go and holds the next one in its place.
    tank->SelectFish(TankUnit(order[0]));
    // No update runs after the arrow: the old fish is let go of and the new one held within the
    // call itself.
    tank->NextSelectFish();
    EXPECT_EQ(letGo, flags(order[0]));
    EXPECT_EQ(held, flags(order[1]));
    tank->ResetSelectedIdleFish();
    EXPECT_EQ(letGo, flags(order[1]));
}

// A fish let go of after it was chosen turns to where it swims; lined up, it is held like the
// others and faces the line-up's way, on the last path step and on every frame after.
TEST_F(AquariumTest, TheFishLetGoOfFacesTheLineUpsWayLikeTheOthers)
{
    Fill({Fish(1), Fish(2), Fish(3)});
    const std::vector<uint64_t> order = Shown();
    for (uint64_t id : order)
        ASSERT_NE(nullptr, TankUnit(id));
    tank->m_visiting = true;
    tank->SelectFish(TankUnit(order[1]));
    tank->Update(1201);
    tank->FishSwimBack();
    tank->Update(1200);
    // Makes sure the test is about the right case: one fish turns by itself at this point while
    // the others do not.
    ASSERT_TRUE(TankUnit(order[1])->m_freeMotion);
    // Swimming away from the camera, across the line-up's way.
    for (uint64_t id : order)
        TankUnit(id)->m_moveDir = Aquarium::Vec3(0, 0, 1);

    tank->PlayerFishLineUp();
    // No camera here: the line-up's way is the default fish direction, (-10, 0, 2), itself.
    const Aquarium::Vec3 way = Aquarium::Vec3(-10, 0, 2).normalize();
    const auto facesTheWay = [&](const char* when) {
        for (uint64_t id : order) {
            const Aquarium::Vec3 facing = TankUnit(id)->GetDirectionTar();
            EXPECT_NEAR(way.X, facing.X, 1e-4f) << when << ", fish " << std::hex << id;
            EXPECT_NEAR(way.Z, facing.Z, 1e-4f) << when << ", fish " << std::hex << id;
        }
    };
    // This one step ends the line-up, so the first check sees the facing set by the last path
    // step.
    tank->Update(1200);
    ASSERT_EQ(Aquarium::ST_LINED_UP, tank->GetStatus());
    facesTheWay("lined up");
    for (int frame = 0; frame < 3; ++frame) {
        // The units update before the tank. A fish still turning to where it swims would be turned
        // away here, and three frames give such a fault time to show.
        ObjectMgr::instance()->Update(33);
        tank->Update(33);
    }
    facesTheWay("after three frames");
}

// The tutorial's pointer over a tank seen by the home screen's camera.
// The lesson overlay of a running step: shown, so pointing does not open it afresh.
class PointingLesson : public DlgTuition {
public:
    using DlgTuition::DlgTuition;
    bool IsShow() override { return true; }
};

class AquariumPointerTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        // As in the plain tank test, the settings move to a temporary folder before any tank
        // exists.
        Game::SetDocumentDirectory(dir.path());
        LGM::ReleaseLocalConfig();
        game = new Game(nullptr, display);
        sceneMgr = new SceneMgr(display);
        game->SetSceneMgr(sceneMgr);
        // Beyond the tank's far side, looking back into it at the height of a pointer above y = -3.
        auto* camera = new EntityCamera(sceneMgr->m_rootEntity);
        eng::core::vector3d<float> eye(95, 1, 125), target(95, 1, 90);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        sceneMgr->SetActiveCamera(camera);
        sceneMgr->SetViewPort(eng::core::rect<int>(0, 0, 960, 640));
        session = CGameSession::newInstance();
        ObjectMgr::newInstance();
        tank = Aquarium::newInstance();
        cgm = CGM::newInstance();
        // Takes the place of the ordinary lesson overlay, so that pointing at a fish finds a step
        // already on screen.
        tuition = new PointingLesson(cgm, "modeltuition");
        cgm->SetDlg(CGM::DLG_TUITION, tuition);
    }
    void TearDown() override
    {
        // The dialogs and the tank go before the game, and the display of the base fixture is torn
        // down last.
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<Aquarium>();
        testkit::DropSingleton<ObjectMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        GameDisplayFixture::TearDown();
    }
    // Fish of these races, each drawn with a model and put where given.
    void Fill(const std::vector<uint64_t>& ids, const std::vector<uint32_t>& races,
              const std::vector<Aquarium::Vec3>& at)
    {
        // An assertion inside a helper leaves only the helper, so a failed rebuild shows as a
        // failure here while the test itself runs on.
        ASSERT_TRUE(RebuildTank(*tank, FishList(ids, uint32_t(ids.size()), races)));
        for (size_t i = 0; i < ids.size(); ++i) {
            GameUnit* unit = TankUnit(ids[i]);
            ASSERT_NE(nullptr, unit);
            // A bare model without a file is enough: pointing asks whether the fish is visible and
            // where it is. The places are matched to the ids by index, so both lists need the same
            // length.
            auto* model = new Model();
            model->SetVisible(true);
            unit->SetModel(model);
            unit->SetPosition(at[i]);
        }
    }

    // Movie points are half the screen's pixels.
    testkit::ScopedSwfScale swf{2.0f, 2.0f};
    testkit::TempDir dir;
    Game* game = nullptr;
    SceneMgr* sceneMgr = nullptr;
    CGameSession* session = nullptr;
    Aquarium* tank = nullptr;
    CGM* cgm = nullptr;
    DlgTuition* tuition = nullptr;
};

TEST_F(AquariumPointerTest, PointsAtTheFishNearestTheCentreAndMayPickItForTheTouch)
{
    // A under the screen's centre, B a little to its right, C of race 2 further left.
    const uint64_t a = Fish(1), b = Fish(2), c = Fish(3);
    // The camera looks along x = 95, so the fish are 0, 3 and 9 off its line. Their height of -3
    // plus the 4 added for the pointer is 1, the height of the camera.
    Fill({a, b, c}, {1, 1, 2}, {{95, -3, 90}, {98, -3, 90}, {86, -3, 90}});
    session->m_characterGuid = a;
    const eng::core::vector2d<float> offset(5, -7);
    // The rows build on one another. The last one finds no fish of race 3, and the target it
    // expects is the one the row before it picked.
    const struct {
        bool pick;
        int race;
        uint64_t pointed, target;
    } cases[] = {
        {false, 0, a, 0},  // the current fish may be pointed at
        {true, 2, c, c},   // only fish of the race
        {true, 0, b, b},   // the current fish is passed over
        {true, 3, 0, b},   // no fish of the race: nothing changes
    };
    for (const auto& k : cases) {
        // Starts at a point outside the screen, so a position that was not filled in cannot pass
        // the comparison.
        eng::core::vector2d<float> pos(-1, -1);
        EXPECT_EQ(k.pointed != 0, tank->DrawAnimOnFish(-1, offset, pos, k.pick, k.race)) << k.race;
        EXPECT_EQ(k.target, tank->m_tutorialTargetFish) << k.race;
        // Where nothing was pointed at there is no unit to project.
        if (!k.pointed) {
            continue;
        }
        eng::core::vector2d<float> screen;
        ASSERT_TRUE(Get2DPointFrom3DPosition(*sceneMgr, TankUnit(k.pointed)->GetPosition() + Aquarium::Vec3(0, 4, 0), screen));
        // The expected point is the fish's pixel position turned into movie points: divided by the
        // movie's scale, here 2, and less the movie's offset. With -1 as the animation, the offset
        // handed in is not part of it.
        EXPECT_NEAR(screen.X / scaling_X_swf - res_2_fullscreenres_offset_X_swf, pos.X, 1e-3f);
        EXPECT_NEAR(screen.Y / scaling_Y_swf - res_2_fullscreenres_offset_Y_swf, pos.Y, 1e-3f);
    }
    // An animation stands at the point moved by the offset; a hidden fish is passed over.
    TankUnit(a)->GetModel()->SetVisible(false);
    eng::core::vector2d<float> pos;
    ASSERT_TRUE(tank->DrawAnimOnFish(24, offset, pos, false, 0));
    eng::core::vector2d<float> screenB;
    ASSERT_TRUE(Get2DPointFrom3DPosition(*sceneMgr, TankUnit(b)->GetPosition() + Aquarium::Vec3(0, 4, 0), screenB));
    EXPECT_NEAR(screenB.X / scaling_X_swf - res_2_fullscreenres_offset_X_swf, pos.X, 1e-3f);
}

TEST_F(AquariumPointerTest, ALoneFishIsPickedEvenWhenItIsTheCurrentOne)
{
    Fill({Fish(1)}, {1}, {{95, -3, 90}});
    session->m_characterGuid = Fish(1);
    eng::core::vector2d<float> pos;
    EXPECT_TRUE(tank->DrawAnimOnFish(-1, {}, pos, true, 0));
    // The current fish is passed over only when there is another to choose. Alone it is still
    // pointed at, but no target is set.
    EXPECT_EQ(0u, tank->m_tutorialTargetFish) << "a lone fish is not made the only one to touch";
}

// A tap on a fish drawn by its own model, seen by a camera straight in front of it.
class AquariumTapTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        // The fish's files have to be written before LoadModel asks for them below.
        WriteFish();
        Game::SetDocumentDirectory(dir.path());
        LGM::ReleaseLocalConfig();
        session = CGameSession::newInstance();
        ObjectMgr::newInstance();
        tank = Aquarium::newInstance();
        tuition = TuitionMgr::newInstance();
        unlocks = UnlockFunctionMgr::newInstance();
        // The old value is kept because the flag is global; TearDown puts it back.
        canPlay = _canPlay;
        _canPlay = true;
        ASSERT_TRUE(RebuildTank(*tank, FishList({Fish(1)}, 1)));
        fish = TankUnit(Fish(1));
        ASSERT_NE(nullptr, fish);
        ASSERT_TRUE(fish->LoadModel("model/fish/shark_h.bdae", nullptr, false, false));
        fish->SetPosition({0, 0, 0});
        // The unit and its model are placed separately, since no unit update runs between here and
        // the tap.
        fish->GetModel()->SetPosition({0, 0, 0});
        fish->GetModel()->SetVisible(true);
    }
    void TearDown() override
    {
        _canPlay = canPlay;
        // The click flag is static and one of the cases sets it, so it is cleared for whatever
        // test comes next.
        GameNPC::s_bNpcClicked = false;
        testkit::DropSingleton<UnlockFunctionMgr>();
        testkit::DropSingleton<TuitionMgr>();
        testkit::DropSingleton<TuitionParser>();
        testkit::DropSingleton<Aquarium>();
        testkit::DropSingleton<ObjectMgr>();
        testkit::DropSingleton<CGameSession>();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        ModelTestFixture::TearDown();
    }
    // The unit a short tap on the screen's centre picks.
    GameUnit* TapCentre()
    {
        testkit::ScriptedTouchPad pad;
        pad.Press(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2);
        // 100 ms without any movement is well inside the limits of a tap, so a case that picks
        // nothing was held back by something else.
        pad.Lift(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2, 100);
        return tank->_HandleTargetSelect();
    }

    CGameSession* session = nullptr;
    Aquarium* tank = nullptr;
    TuitionMgr* tuition = nullptr;
    UnlockFunctionMgr* unlocks = nullptr;
    GameUnit* fish = nullptr;
    bool canPlay = false;
};

TEST_F(AquariumTapTest, ATapReachesTheFishUnlessSomethingHoldsTouchesBack)
{
    // Each row switches on at most one reason, so a failure names its cause. A step that asks for
    // a fish is the tutorial case that lets the tap through.
    const struct {
        const char* what;
        bool fishStep, freshStep, cannotPlay, npcClicked, unlockTip;
        bool picks;
    } cases[] = {
        {"nothing holds it back", false, false, false, false, false, true},
        {"a tutorial step asking for a fish", true, false, false, false, false, true},
        {"a tutorial step just begun", false, true, false, false, false, false},
        {"play not allowed", false, false, true, false, false, false},
        {"a menu creature took the click", false, false, false, true, false, false},
        {"an unlock tip shows", false, false, false, false, true, false},
    };
    for (const auto& k : cases) {
        // Ends the tutorial of the row before. The other three conditions are assigned anew in
        // every row and need no clearing.
        testkit::StopTutorial();
        if (k.fishStep)
            testkit::StartFishChoiceStep();
        // A step time of 0 marks the step as just begun.
        if (k.freshStep)
            testkit::StartTutorial(9)->m_stepTime = 0;
        _canPlay = !k.cannotPlay;
        GameNPC::s_bNpcClicked = k.npcClicked;
        // -1 means that no unlock tip shows; 0 is already the first tip.
        unlocks->m_tipIndex = k.unlockTip ? 0 : -1;
        EXPECT_EQ(k.picks ? fish : nullptr, TapCentre()) << k.what;
    }
}

// The same tank under a lobby movie: a full-screen screen drawn over the tank with a button over
// its centre. Touches go through the touch pad to the menu, as the running game's do.
class AquariumMenuTouchTest : public AquariumTapTest {
protected:
    void SetUp() override
    {
        AquariumTapTest::SetUp();
        testkit::ClipTreeMovie movie("LGM");
        // The button spans 420 to 540 by 280 to 360, which takes in the movie's centre at 480,
        // 320, where the fish is tapped. The cover around it fills the whole screen.
        movie.Box("bgcover", 0, 0, 960, 640).Box("bgcover.btnmore", 420, 280, 540, 360, 3);
        authoring::PackWriter pack;
        pack.add("ui/LGM.swf", movie.Bytes());
        const std::string path = dir.file("menus.zip");
        ASSERT_TRUE(pack.write(path));
        // The archive must be part of the file system before the menu's Init, which loads the
        // movie from it.
        ASSERT_TRUE(device->getFileSystem()->addZipFileArchive(path.c_str(), true, false));
        GamepadMgr::newInstance();
        // The captured touches are static. They are cleared before the menu starts and again in
        // TearDown, so no test inherits a finger from another.
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        lgm = LGM::newInstance();
        lgm->Init(0);
        game->SetLGM(lgm);
        ASSERT_NE(nullptr, lgm->GetMovie());
        tank->m_bFocus = false;
    }
    void TearDown() override
    {
        // The game lets go of the menu before the menu is dropped, so it is not left with a
        // pointer to a deleted one.
        game->SetLGM(nullptr);
        lgm->Release();
        testkit::DropSingleton<LGM>();
        delete GamepadMgr::s_instance.get();
        GamepadMgr::s_instance = nullptr;
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        RoradeVO::Finalize();
        AquariumTapTest::TearDown();
    }
    // A short tap at (x, y) as the frames see it: the menu replays the touch, then the tank runs
    // its touch step. Answers the fish the tap chose (0 for none) and forgets it again.
    uint64_t TapAt(int x, int y)
    {
        {
            // The scripted pad lives only in this inner block, so it is gone before the choice is
            // read. Press, hold and lift each get a frame, as a real tap spans several.
            testkit::ScriptedTouchPad pad;
            pad.Press(x, y);
            Frame();
            pad.Hold(50);
            Frame();
            pad.Lift(x, y);
            Frame();
        }
        // Read before the reset, which would set it to 0. The reset leaves each tap to start with
        // nothing chosen.
        const uint64_t chosen = tank->GetSelectedIdleFish();
        tank->ResetSelectedIdleFish();
        return chosen;
    }
    void Frame()
    {
        // The menu goes first, so it can claim the touch before the tank looks at it. In the other
        // order the tank would choose a fish under a button.
        lgm->DoUpdate(16);
        BaseMenu::ResetReleaseCaptured();
        tank->_UpdateGamePad(16);
    }
    void SetButtonShown(bool shown)
    {
        lgm->GetMovie()->Find("LGM.bgcover.btnmore")->m_visible = shown;
    }

    LGM* lgm = nullptr;
};

// The screen's own drawing over the tank does not hold a touch, a button does; a button clicked
// before holds nothing once the finger is off it; the tutorial's focus mask leaves the choice to
// its target fish.
TEST_F(AquariumMenuTouchTest, ATapOverAMenuButtonStaysWithTheMenuAndATapOnTheBareTankChoosesTheFish)
{
    const int cx = SCREEN_WIDTH / 2, cy = SCREEN_HEIGHT / 2;
    // A shown button takes the tap and no fish is chosen. Under the mask the same button is shown,
    // but the target fish is the one that may be touched.
    const struct {
        const char* what;
        bool buttonShown, tutorialMask;
        uint64_t chosen;
    } cases[] = {
        {"the button over the fish", true, false, 0},
        {"the bare tank under the screen", false, false, Fish(1)},
        {"the button under the tutorial's mask", true, true, Fish(1)},
    };
    for (const auto& k : cases) {
        SetButtonShown(k.buttonShown);
        testkit::StopTutorial();
        if (k.tutorialMask)
            testkit::StartMaskedStep(480, 320);
        // The target goes with the mask and is set back to 0 in rows without one, so it cannot
        // leak into the next.
        tank->m_tutorialTargetFish = k.tutorialMask ? Fish(1) : 0;
        EXPECT_EQ(k.chosen, TapAt(cx, cy)) << k.what;
    }
    testkit::StopTutorial();
    tank->m_tutorialTargetFish = 0;

    // The button keeps the focus its click left; the next press on the bare tank drops it.
    SetButtonShown(true);
    EXPECT_EQ(0u, TapAt(cx, cy));
    // The focus must really be left on the button, or the next tap would prove nothing about
    // dropping it.
    EXPECT_NE(nullptr, lgm->GetMovie()->GetFocus(0));
    SetButtonShown(false);
    EXPECT_EQ(Fish(1), TapAt(cx, cy));
}

// The podium with the owner's trophy and the ring bottle, drawn by their own models in a tank of
// one fish. Honour levels 0, 1, 2 carry trophies 501, 502, 503; the groups start at levels 0 and 2.
class AquariumDecorationsTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        WriteFish();
        DatabaseMgr::newInstance();
        authoring::ModelFileSpec podium;
        // The two models spell their mount differently, "dummy001" on the podium and "Dummy001" on
        // the bottle, and the names have to match what the tank looks up.
        podium.dummies = {{"dummy001", {0, 1, 0}}};
        AddCreature(230, "model/deco/podium.bdae", podium);
        authoring::ModelFileSpec bottle;
        bottle.dummies = {{"Dummy001", {0, 1, 0}}};
        AddCreature(346, "model/deco/bottle.bdae", bottle);
        for (uint32_t trophy : {501u, 502u, 503u})
            AddCreature(trophy, "model/deco/trophy" + std::to_string(trophy) + ".bdae", {});
        Write("model/deco/anim/idle.bdae", authoring::AnimationFileBytes(1000));
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        effects = EffectManager::newInstance();
        WriteEffect("Effects/didiver/item/trophy.beff", 300);
        Game::SetDocumentDirectory(dir.path());
        LGM::ReleaseLocalConfig();
        session = CGameSession::newInstance();
        ObjectServer::newInstance();
        // Level 20 opens both the rank feature and the one behind the bottle, so the decorations
        // show unless a test lowers it.
        testkit::SetCurUserLevel(*game, 20);
        ObjectMgr::newInstance();
        CRankMgr::newInstance();
        tank = Aquarium::newInstance();
        // The index in this list is the honour level: level 1 gives trophy 502. The groups list
        // the level each one starts with, so group 0 has levels 0 and 1, and group 1 begins at 2.
        game->m_honour.levels = {{501, 0}, {502, 10}, {503, 20}};
        game->m_honour.groups = {0, 2};
        chooseAquarium = g_bChooseAquarium;
        // The global is set before the tank is filled, as the decorations show only in the
        // free-swim view.
        g_bChooseAquarium = true;
        ASSERT_TRUE(RebuildTank(*tank, FishList({Fish(1)}, 1)));
    }
    void TearDown() override
    {
        g_bChooseAquarium = chooseAquarium;
        testkit::DropSingleton<Aquarium>();
        testkit::DropSingleton<CRankMgr>();
        testkit::DropActorRegistries();
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<EffectManager>();
        delete DatabaseMgr::s_instance.exchange(nullptr);
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        ModelTestFixture::TearDown();
    }
    template <class T>
    static void AddRow(T row)
    {
        DatabaseMgr::GetTable<T>(false)->AddEntry(&row);
    }
    // Creature `kind`: its prototype, appearance, display and model rows, all numbered by it.
    void AddCreature(uint32_t kind, const std::string& file, const authoring::ModelFileSpec& spec)
    {
        Write(file, authoring::ModelFileBytes(spec));
        NPCPrototype proto;
        proto.id = kind;
        // The lookups form a chain: the prototype names the appearance, that names the display,
        // the display names the model row, and the model row names the file. One number serves for
        // all four, so a creature is known by a single id.
        proto.appearanceId = kind;
        AddRow(proto);
        NPCAppearance look;
        look.id = kind;
        look.displayId = kind;
        AddRow(look);
        CreatureDisplayInfo display;
        display.id = kind;
        display.c1_2[0] = kind;
        display.scale = 100;
        AddRow(display);
        CreatureModelData model;
        model.id = kind;
        model.c1 = 1;
        model.c2_15[0] = file;
        AddRow(model);
    }
    void SetHonour(int level)
    {
        // The honour level is read from attribute 34 of the current user. The tank notices a
        // change at its next update.
        session->m_client.GetCurUser().m_attrs[34] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(level));
    }
    // 0 stands for no unit or one without a prototype, so an expected 0 means that nothing stands
    // there.
    static int KindOf(const GameUnit* unit) { return unit && unit->GetProto() ? int(unit->GetProto()->id) : 0; }
    // A unit without a model counts as hidden, just like one whose model is switched off.
    static bool Shown(const GameUnit* unit) { return unit && unit->GetModel() && unit->GetModel()->IsVisible(); }

    EffectManager* effects = nullptr;
    CGameSession* session = nullptr;
    Aquarium* tank = nullptr;
    bool chooseAquarium = false;
};

TEST_F(AquariumDecorationsTest, TheTrophyStandsOnThePodiumAndIsRebuiltOnlyWhenItsIdChanges)
{
    // Honour level 1 asks for trophy 502. The decorations are built during the update, so nothing
    // can be fetched before it.
    SetHonour(1);
    tank->Update(16);
    GameUnit* podium = tank->GetTrophyPodiumNpc3D();
    ASSERT_NE(nullptr, podium);
    EXPECT_EQ(230, KindOf(podium));
    EXPECT_TRUE(Shown(podium));
    EXPECT_EQ(_aquarium_trophy_pos, podium->GetPosition());
    GameUnit* trophy = tank->GetTrophyNpc3D();
    ASSERT_NE(nullptr, trophy);
    EXPECT_EQ(502, KindOf(trophy));
    EXPECT_EQ(podium->GetModel()->FindNamedNode("dummy001"), trophy->GetModel()->GetRootNode()->getParent())
        << "the trophy hangs on the podium's mount";
    EXPECT_EQ(nullptr, trophy->GetAnimationStateManager()) << "it keeps its pose";
    EXPECT_TRUE(tank->IsDecoration(podium->GetGUID()));
    EXPECT_TRUE(tank->IsDecoration(trophy->GetGUID()));
    const int effect = tank->GetTrophyEffect();
    EXPECT_TRUE(effects->IsAlive(effect));

    // The id is kept and not the pointer: the old trophy gets deleted, and a new one could lie at
    // the same address.
    const uint64_t first = trophy->GetGUID();
    for (int frame = 0; frame < 3; ++frame)
        tank->Update(16);
    EXPECT_EQ(first, tank->GetTrophyNpc3D()->GetGUID()) << "unchanged honour rebuilds nothing";

    SetHonour(2);
    tank->Update(16);
    trophy = tank->GetTrophyNpc3D();
    ASSERT_NE(nullptr, trophy);
    EXPECT_EQ(503, KindOf(trophy));
    // The old id must be unknown to the registry and must no longer count as a decoration, or a
    // tap could still lead to it.
    EXPECT_EQ(nullptr, ObjectServer::FindUnit(first)) << "the old trophy is deleted";
    EXPECT_FALSE(tank->IsDecoration(first));
    EXPECT_EQ(podium, tank->GetTrophyPodiumNpc3D()) << "the podium stays";
    EXPECT_EQ(effect, tank->GetTrophyEffect()) << "a replaced trophy plays no second effect";
}

TEST_F(AquariumDecorationsTest, TheTrophysPoseShowsTheLevelInsideItsHonourGroup)
{
    // Level 1 is the second of group 0 (34 ms a level), level 2 the first of group 1.
    const struct {
        // The pose starts at 1 ms and adds 34 for each level inside the group: level 1 is one step
        // into group 0, 1 + 34 = 35, and level 2 is at the start of group 1, so 1.
        int level;
        int poseMs;
    } cases[] = {{1, 35}, {2, 1}};
    for (const auto& c : cases) {
        SetHonour(c.level);
        tank->Update(16);
        const GameUnit* trophy = tank->GetTrophyNpc3D();
        ASSERT_NE(nullptr, trophy) << c.level;
        EXPECT_EQ(c.poseMs, trophy->GetModel()->GetAnimCtrlTime()) << c.level;
    }
}

// With week trophies switched on, an owner ranked on this week's trophy board gets the model of
// the rule that covers the rank (while the honour level is low enough); unranked, the honour trophy.
TEST_F(AquariumDecorationsTest, AWeekTrophyTakesThePodiumWhileTheHonourLevelAllowsIt)
{
    CRankMgr* ranks = CRankMgr::s_instance.get();
    LBReward week;
    week.lb_ids = {42};
    // The rules are tried in order, each with the trophy at its own index: rank 1 alone gives 503,
    // ranks 1 to 10 give 501. Rank 1 fits both and gets the first. Rank 0 is unranked and falls
    // back to the honour trophy, 502.
    week.rules = {{1, 1, {}}, {1, 10, {}}};
    ranks->SetData({week});
    ranks->m_weekTrophyIds = {503, 501};
    // The rank counts only for the user it was fetched for, so the session's user and the
    // ranking's user get the same id.
    session->m_client.GetCurUser().m_userId = "10001";
    ranks->m_myTrophyUser = _UserId("10001");
    SetHonour(1);
    const struct {
        bool on;
        int rank;
        int kind;
    } cases[] = {{false, 4, 502}, {true, 4, 501}, {true, 1, 503}, {true, 0, 502}};
    for (const auto& c : cases) {
        ranks->m_bShowWeekTrophy = c.on;
        ranks->m_myTrophyRank = c.rank;
        tank->Update(16);
        EXPECT_EQ(c.kind, KindOf(tank->GetTrophyNpc3D())) << c.on << " " << c.rank;
    }
}

TEST_F(AquariumDecorationsTest, TheDecorationsHideWhereTheTankDoesNotShowThem)
{
    SetHonour(0);
    tank->Update(16);
    ASSERT_TRUE(Shown(tank->GetTrophyPodiumNpc3D()));
    ASSERT_TRUE(Shown(tank->GetRingBottleNpc3D()));
    EXPECT_EQ(346, KindOf(tank->GetRingBottleNpc3D()));
    EXPECT_EQ(0, tank->GetCurRingItem()) << "no ring in the own tank of an unmarried player";
    // The podium decides again when the honour's trophy changes.
    const struct {
        const char* what;
        bool lineUp, focus, inGame;
        int level, honour;
        bool podium, bottle;
    } cases[] = {
        {"the free-swim view", false, false, false, 20, 0, true, true},
        {"lined up", true, false, false, 20, 0, false, false},
        {"a fish comes forward", false, true, false, 20, 0, false, false},
        {"in a game", false, false, true, 20, 0, false, false},
        {"the rank feature locked", false, false, false, 11, 1, false, true},
        {"both features locked", false, false, false, 9, 2, false, false},
    };
    for (const auto& c : cases) {
        // Lining up shows itself to the decorations as this flag being off; the fish need not
        // actually line up.
        g_bChooseAquarium = !c.lineUp;
        tank->m_bFocus = c.focus;
        // Any room id other than 0 means that the player is in a game.
        session->m_gameRoom.m_roomId = c.inGame ? 7 : 0;
        testkit::SetCurUserLevel(*game, c.level);
        SetHonour(c.honour);
        tank->Update(16);
        EXPECT_EQ(c.podium, Shown(tank->GetTrophyPodiumNpc3D())) << c.what;
        EXPECT_EQ(c.bottle, Shown(tank->GetRingBottleNpc3D())) << c.what;
    }
}

// The bottle holds the ring the partner gave: in the own tank the other spouse's proposal type,
// while visiting the owner's ring kind (attribute 38, counted from 1). Rings are 7001, 7002, 7003.
class AquariumRingTest : public AquariumDecorationsTest {
protected:
    void SetUp() override
    {
        AquariumDecorationsTest::SetUp();
        // The ring table is global. It is saved whole and zeroed, so a lookup that strays to a
        // slot not set here gives 0 and not a real ring.
        std::copy(std::begin(_iProposalCostItem), std::end(_iProposalCostItem), savedRings.begin());
        std::fill(std::begin(_iProposalCostItem), std::end(_iProposalCostItem), 0);
        _iProposalCostItem[0] = 7001;
        _iProposalCostItem[1] = 7002;
        _iProposalCostItem[2] = 7003;
        // The last slot gets a ring of its own, so the test can tell the end of the table from the
        // slot beyond it.
        _iProposalCostItem[kMarriageConfigSlots - 1] = 7064;
        marriage = CMarriageMgr::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        SetHonour(0);
    }
    void TearDown() override
    {
        game->m_bVisitingOtherAquarium = false;
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CMarriageMgr>();
        // The table is restored before the base fixture takes down the tank and the session.
        std::copy(savedRings.begin(), savedRings.end(), std::begin(_iProposalCostItem));
        AquariumDecorationsTest::TearDown();
    }

    std::array<int, kMarriageConfigSlots> savedRings{};
    CMarriageMgr* marriage = nullptr;
};

TEST_F(AquariumRingTest, TheOwnTankShowsTheRingThePartnerGave)
{
    // The ring comes from the other spouse's type, used as an index from 0. A player who is first
    // gets the second type, 2, and so 7003; a player who is second gets the first type, 1, and so
    // 7002. A type below 0 or past the last slot gives no ring.
    const struct {
        const char* what;
        bool married;
        const char* first;
        const char* second;
        int32_t firstType, secondType;
        int ring;
    } cases[] = {
        {"the player is the first spouse", true, "10001", "20002", 0, 2, 7003},
        {"the player is the second spouse", true, "20002", "10001", 1, 2, 7002},
        {"not married", false, "10001", "20002", 0, 2, 0},
        {"a proposal type past the ring table", true, "10001", "20002", 0, kMarriageConfigSlots, 0},
        {"a negative proposal type", true, "20002", "10001", -1, 2, 0},
        {"the last slot of the ring table", true, "10001", "20002", 0, kMarriageConfigSlots - 1, 7064},
    };
    for (const auto& c : cases) {
        MarriageInfo info;
        std::snprintf(info.name1, sizeof info.name1, "%s", c.first);
        std::snprintf(info.name2, sizeof info.name2, "%s", c.second);
        info.proposalType[0] = c.firstType;
        info.proposalType[1] = c.secondType;
        marriage->SetMarriageInfo(info);
        marriage->m_state = c.married ? CMarriageMgr::kMarried : 0;
        tank->Update(16);
        EXPECT_EQ(c.ring, tank->GetCurRingItem()) << c.what;
        // The bottle itself stays visible in every case; only its content depends on the marriage.
        EXPECT_TRUE(Shown(tank->GetRingBottleNpc3D())) << c.what;
    }
}

TEST_F(AquariumRingTest, AVisitedTankShowsTheOwnersRingKind)
{
    LGM* lgm = LGM::newInstance();
    auto* visit = new DlgOtherAquarium(lgm, "visit");
    lgm->SetDlg(LGM::DLG_OTHER_AQUARIUM, visit);
    // The visited tank's owner is taken from this screen, so its id has to match the user put into
    // the cache below.
    visit->m_ownerGuid = "20002";
    game->m_bVisitingOtherAquarium = true;
    // The player's own marriage does not count while visiting.
    MarriageInfo own;
    std::snprintf(own.name1, sizeof own.name1, "10001");
    // With this type the player's own marriage would show 7002. The first check expects 0, so it
    // would catch the wrong marriage being used.
    own.proposalType[1] = 1;
    marriage->SetMarriageInfo(own);
    marriage->m_state = CMarriageMgr::kMarried;

    UserInfo_V2 owner;
    owner.m_userId = "20002";
    // The owner has to be in the client's cache, since the ring kind is an attribute of that
    // cached user.
    session->m_client.GetUserCache().UpdateUser(owner, vkrn::USER_MASK_ALL);
    vkrn::User* user = session->m_client.GetUser(_UserId("20002"), false);
    ASSERT_NE(nullptr, user);
    tank->Update(16);
    EXPECT_EQ(0, tank->GetCurRingItem()) << "an owner without a ring kind";
    // The kind counts from 1, so kind 1 is slot 0 and the highest valid kind equals the number of
    // slots. 0, negative kinds and one past the end give no ring. The valid kind at the end shows
    // that the tank recovers after a refused one.
    const struct {
        int kind;
        int ring;
    } cases[] = {{1, 7001}, {3, 7003}, {0, 0}, {kMarriageConfigSlots, 7064}, {kMarriageConfigSlots + 1, 0}, {-4, 0}, {2, 7002}};
    for (const auto& c : cases) {
        user->m_attrs[38] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(c.kind));
        tank->Update(16);
        EXPECT_EQ(c.ring, tank->GetCurRingItem()) << c.kind;
    }
}

TEST_F(AquariumDecorationsTest, ATapPicksAShownDecorationBeforeTheFishBehindIt)
{
    SetHonour(0);
    tank->Update(16);
    GameUnit* podium = tank->GetTrophyPodiumNpc3D();
    ASSERT_NE(nullptr, podium);
    GameUnit* fish = TankUnit(Fish(1));
    ASSERT_NE(nullptr, fish);
    ASSERT_TRUE(fish->LoadModel("model/fish/shark_h.bdae", nullptr, false, false));
    fish->GetModel()->SetVisible(true);
    // The fish just behind the podium, both under the screen's centre.
    fish->GetModel()->SetPosition(_aquarium_trophy_pos + eng::core::vector3d<float>(0, 0, -4));
    // The camera stands 10 in front of the podium and the fish 4 behind it, so the ray through the
    // centre meets both, and the order of the checks decides.
    PlaceCamera(_aquarium_trophy_pos + eng::core::vector3d<float>(0, 0, 10), _aquarium_trophy_pos);
    const bool canPlay = _canPlay;
    _canPlay = true;
    // The same short, still tap each time. No tank update runs between the taps, so the visibility
    // and flags set here by hand are what the tap sees.
    const auto tap = [this] {
        testkit::ScriptedTouchPad pad;
        pad.Press(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2);
        pad.Lift(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2, 100);
        return tank->_HandleTargetSelect();
    };
    EXPECT_EQ(podium, tap());
    g_bChooseAquarium = false;
    EXPECT_EQ(fish, tap()) << "lined up, the decorations are not touched";
    g_bChooseAquarium = true;
    podium->GetModel()->SetVisible(false);
    EXPECT_EQ(fish, tap()) << "a hidden podium is not touched";
    // The play flag is global and this fixture does not restore it, so the test does.
    _canPlay = canPlay;
}

} // namespace
