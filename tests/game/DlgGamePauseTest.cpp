// The pause panel between rounds on a match movie of its clips: the round titles, the stars
// revealed in order with their sounds, the enemy models in their slots (and freed), the play
// button of a player and of an observer, and the close when the server resumes.
#include "Game/menu/DlgGamePause.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/CreatureRows.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/GamepadMgr.h"
#include "Game/app/MatchScreens.h"
#include "Game/menu/IGM.h"
#include "Game/menu/SoundUIDefine.h"
#include "support/ModelTestFixture.h"
#include "authoring/PackWriter.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/SessionPackets.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pausetest {

// Every clip of the panel hangs under this name, so the movie builder and the fixture's Clip()
// must both use it for a lookup to succeed.
const std::string kPause = "moudlepause";
// Length of each star group's timeline. The star test derives its number of steps from it, so
// changing it stretches both together.
constexpr int kStarFrames = 6;

std::string PauseMovie()
{
    testkit::ClipTreeMovie m("IGM");
    const std::string p = kPause;
    m.Box(p, 100, 100, 860, 540);
    m.Text(p + ".txttitle", 300, 110).Text(p + ".bgstart.txtstart", 300, 500);
    m.Box(p + ".bgfinish", 200, 200, 760, 400).Text(p + ".bgfinish.text", 220, 300).Text(p + ".bgfinish.text01", 220, 330);
    // The observer test expects the play button at frame 3, counted from 0, so this clip needs the
    // 4 given here.
    m.Box(p + ".btnstop", 700, 480, 760, 520, 2).Box(p + ".btnplay", 780, 480, 840, 520, 4);
    m.Box(p + ".bgenemy", 200, 200, 760, 400);
    for (int i = 1; i <= 3; ++i) {
        const std::string group = p + ".bgstaredge0" + std::to_string(i) + ".bgstargroup";
        m.Timeline(group, kStarFrames).Box(group + ".animstar", 200 + i * 60, 220, 250 + i * 60, 270, 2);
    }
    for (int g = 1; g <= 2; ++g) {
        // The two groups give seven slots in one numbering: 0 to 3 are bgfish01 to bgfish04 of
        // bggroup01, and 4 to 6 are bgfish01 to bgfish03 of bggroup02.
        const int slots = g == 1 ? 4 : 3;
        for (int i = 1; i <= slots; ++i) {
            // The longest path, such as "moudlepause.bggroup01.bgfish01", is 30 characters plus
            // the terminator, so it fits; a longer panel name would be cut by snprintf and the
            // clip misnamed.
            char slot[48];
            std::snprintf(slot, sizeof slot, "%s.bggroup0%d.bgfish%02d", p.c_str(), g, i);
            m.Box(std::string(slot) + ".displaycallback", 200 + i * 100, 250, 280 + i * 100, 330);
            m.Text(std::string(slot) + ".text", 200 + i * 100, 340);
        }
    }
    return m.Bytes();
}

// Runs the real dialog inside an IGM whose movie is the one built above. Tests drive it through
// its setters, Show and Update, then read the results back from the movie's clips, the sound queue
// and the kept packets.
class DlgGamePauseTest : public testkit::ModelTestFixture {
protected:
    // The archive has to be mounted before InitIGM, as the menus take their movie from it. A
    // failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        GamepadMgr::newInstance();
        authoring::PackWriter pack;
        pack.add("ui/IGM.swf", PauseMovie());
        ASSERT_TRUE(pack.write(dir.file("ui.zip")));
        ASSERT_TRUE(device->getFileSystem()->addZipFileArchive(dir.file("ui.zip").c_str(), true, false));
        Write("model/fish/shark_h.bdae", authoring::ModelFileBytes(authoring::ModelFileSpec()));
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        igm = new IGM();
        igm->InitIGM();
        pause = dynamic_cast<DlgGamePause*>(igm->GetDlg(IGM::DLG_GAME_PAUSE));
        ASSERT_NE(nullptr, pause);
        // The flag is global and the observer test changes it, so the old value is kept for
        // TearDown to put back.
        savedObserver = g_bObserverMode;
        g_bObserverMode = false;
    }
    // The menus go first, while the singletons and tables they were built on still exist, and the
    // base fixture goes last. The pause dialog belongs to the IGM and is not deleted on its own.
    void TearDown() override
    {
        g_bObserverMode = savedObserver;
        delete igm;
        testkit::DropSingleton<CHudTargetMgr>();
        testkit::DropActorRegistries();
        testkit::DropSingleton<CGameSession>();
        // These are the four tables Creature() fills; dropping them keeps its rows from reaching a
        // later test in the same process.
        for (auto drop : {&DropTable<NPCPrototype>, &DropTable<NPCAppearance>, &DropTable<CreatureDisplayInfo>,
                          &DropTable<CreatureModelData>})
            drop();
        // exchange clears the global pointer before the object is destroyed, so nothing can pick
        // up a dangling instance.
        delete GamepadMgr::s_instance.exchange(nullptr);
        RoradeVO::Finalize();
        ModelTestFixture::TearDown();
    }
    template <class T>
    static void DropTable()
    {
        DatabaseMgr::GetTable<T>(false, true);
    }
    // A creature prototype whose preview loads the fish file.
    static void Creature(int proto)
    {
        // The preview is found through a chain of ids: prototype 3 leads to appearance 103,
        // display 203 and then model 7. The offsets must agree between the rows or the chain
        // breaks.
        NPCPrototype row;
        row.id = uint32_t(proto);
        row.appearanceId = uint32_t(proto + 100);
        DatabaseMgr::GetTable<NPCPrototype>(false)->AddEntry(&row);
        NPCAppearance appearance;
        appearance.id = uint32_t(proto + 100);
        appearance.displayId = uint32_t(proto + 200);
        DatabaseMgr::GetTable<NPCAppearance>(false)->AddEntry(&appearance);
        CreatureDisplayInfo display;
        display.id = uint32_t(proto + 200);
        display.c1_2[0] = 7;
        DatabaseMgr::GetTable<CreatureDisplayInfo>(false)->AddEntry(&display);
        CreatureModelData model;
        // All creatures share this model row. Repeated calls add it again with the same content.
        model.id = 7;
        model.c1 = 1;
        // Must be the path SetUp writes the model file to.
        model.c2_15[0] = "model/fish/shark_h.bdae";
        DatabaseMgr::GetTable<CreatureModelData>(false)->AddEntry(&model);
    }
    fplayer::character* Clip(const std::string& path) { return igm->GetMovie()->Find(("IGM." + kPause + "." + path).c_str()); }
    // Reads the clip's own flag only, not its parents'. A clip that is not found also counts as
    // not visible.
    bool Visible(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    std::string Text(const std::string& path)
    {
        const char* text = RoradeVO::GetText(Clip(path));
        // A std::string must not be built from a null pointer, so missing text reads as empty.
        return text ? text : "";
    }
    // On first use there is no play ground yet; ClearAllObjects is what brings one into being.
    PlayGround* Ground()
    {
        ObjectServer* server = ObjectServer::instance();
        if (!server->GetPlayGround())
            server->ClearAllObjects();
        return server->GetPlayGround();
    }
    // Advances the dialog alone, not the movie; Frames(1, 3000) is a single step of 3 s.
    void Frames(int count, int dt)
    {
        for (int i = 0; i < count; ++i)
            pause->Update(dt);
    }

    struct Sent {
        uint16_t code;
        std::string body;
    };
    // 1085 titles a coming round and 1086 a finished one. An index not listed reads as "ui" and
    // its number, which is why the star texts are expected as "ui1090" and the like.
    testkit::UiStrings strings{2100, {{1085, "Round %d"}, {1086, "Round %d done"}}};
    testkit::UiSoundTable sounds;
    CGameSession* session = nullptr;
    IGM* igm = nullptr;
    DlgGamePause* pause = nullptr;
    std::vector<Sent> sent;
    bool savedObserver = false;
};

// The finished round's stars: their text by count, and each star group revealed in order with
// its sound once the one before has played.
TEST_F(DlgGamePauseTest, TheRoundsStarsAreRevealedInOrderWithTheirSounds)
{
    const struct {
        int stars;
        const char* text;
        std::vector<int> sounds;
    } rows[] = {{0, "ui1090", {}}, {1, "ui1089", {75}}, {3, "ui1087", {75, 76, 77}}};
    for (const auto& r : rows) {
        // Empties the queue so that sounds left from the previous row are not counted in this one.
        testkit::UiSoundTable::TakeQueued();
        pause->setNumRound(2);
        pause->setStarResult(r.stars);
        pause->Show(true);
        EXPECT_EQ(r.text, Text("bgfinish.text")) << r.stars;
        EXPECT_EQ("Round 2 done", Text("txttitle"));
        std::vector<int> played;
        // The movie has to be stepped along with the dialog, since a group is revealed only when
        // the one before has played. There are 30 steps for the 18 frames of three groups.
        for (int f = 0; f < 5 * kStarFrames; ++f) {
            pause->Update(16);
            igm->GetMovie()->Update(16, true);
            for (int index : testkit::UiSoundTable::TakeQueued())
                played.push_back(index);
        }
        EXPECT_EQ(r.sounds, played) << r.stars;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(i <= r.stars, Visible("bgstaredge0" + std::to_string(i) + ".bgstargroup")) << r.stars << i;
        pause->Show(false);
    }
}

// One to four kinds of enemies fill their slots (the odd counts the group of three, the even the
// group of four); five kinds show none. A second list frees the models of the first.
TEST_F(DlgGamePauseTest, EnemyKindsGoToTheirSlotsAndANewListReplacesTheModels)
{
    for (int proto = 1; proto <= 5; ++proto)
        Creature(proto);
    const struct {
        int kinds;
        std::vector<int> slots;
        bool fourGroup;
    } rows[] = {{1, {5}, false}, {2, {1, 2}, true}, {3, {4, 5, 6}, false}, {4, {0, 1, 2, 3}, true}, {5, {}, false}};
    for (const auto& r : rows) {
        std::map<int, int> enemies;
        // The map is ordered by prototype, so prototype 1 with its count of 10 takes the first
        // used slot, whose text is then "x 10".
        for (int proto = 1; proto <= r.kinds; ++proto)
            enemies[proto] = proto * 10;
        pause->SetEnemyFishModelList(enemies);
        for (int slot = 0; slot < DlgGamePause::kSlots; ++slot) {
            const bool used = std::find(r.slots.begin(), r.slots.end(), slot) != r.slots.end();
            EXPECT_EQ(used, pause->GetSlotModel(slot) != nullptr) << r.kinds << " kinds, slot " << slot;
        }
        if (!r.slots.empty()) {
            EXPECT_EQ(r.fourGroup, Visible("bggroup01")) << r.kinds;
            EXPECT_EQ(!r.fourGroup, Visible("bggroup02")) << r.kinds;
            const int first = r.slots.front();
            // Turns the slot number back into a clip name: slot 1 is bggroup01.bgfish02, slot 5 is
            // bggroup02.bgfish02.
            const std::string slot = first < 4 ? "bggroup01.bgfish0" + std::to_string(first + 1)
                                               : "bggroup02.bgfish0" + std::to_string(first - 3);
            EXPECT_EQ("x 10", Text(slot + ".text")) << r.kinds;
        }
    }
    // Hiding lets the models go.
    std::map<int, int> two = {{1, 1}, {2, 2}};
    // The last row, five kinds, left every slot empty, so new models are needed for the hiding to
    // free.
    pause->SetEnemyFishModelList(two);
    pause->Show(false);
    for (int slot = 0; slot < DlgGamePause::kSlots; ++slot)
        EXPECT_EQ(nullptr, pause->GetSlotModel(slot));
}

// The play button asks the server to resume; an observer's shows frame 3 and sends nothing.
TEST_F(DlgGamePauseTest, PlayAsksToResumeButAnObserverSendsNothing)
{
    for (bool observer : {false, true}) {
        sent.clear();
        g_bObserverMode = observer;
        pause->Show(true);
        EXPECT_EQ(observer ? 3 : 0, Clip("btnplay")->get_current_frame());
        EXPECT_EQ(!observer, pause->onClicked(nullptr, Clip("btnplay"), 0, RoradeVO::Cursor()));
        // Fatal on purpose, because sent[0] is read next.
        ASSERT_EQ(observer ? 0u : 1u, sent.size());
        if (!observer) {
            EXPECT_EQ(2419, sent[0].code);
            // Four zero bytes, built by count because a literal would end at its first zero.
            EXPECT_EQ(std::string(4, '\0'), sent[0].body);
        }
        pause->Show(false);
    }
}

// The coming round's enemies are titled with the next round; after a round's result the panel
// waits 3 s, then shows the pending enemies, or closes when none are pending. While the enemies
// show it closes once the server resumes the match.
TEST_F(DlgGamePauseTest, TheResultGivesWayToTheEnemiesAndTheServersResumeCloses)
{
    PlayGround* ground = Ground();
    ground->SetGamePauseState(true, false);
    std::map<int, int> none;
    pause->setNumRound(0);
    // Even an empty list counts as pending enemies. The last part of this test makes no such call
    // and gets the other outcome.
    pause->SetEnemyFishModelList(none);
    pause->Show(true);
    EXPECT_EQ("Round 1", Text("txttitle"));

    pause->setNumRound(2);
    pause->setStarResult(1);
    pause->SetEnemyFishModelList(none);
    pause->Show(true);
    // The wait must be exceeded, not just reached: 3,000 ms keeps the result, and the next 16 ms
    // end it.
    Frames(1, 3000);
    EXPECT_TRUE(Visible("bgfinish")) << "3 s is not yet past";
    Frames(1, 16);
    EXPECT_FALSE(Visible("bgfinish"));
    EXPECT_TRUE(Visible("bgenemy"));
    EXPECT_EQ("Round 3", Text("txttitle"));
    Frames(5, 16);
    EXPECT_TRUE(pause->IsShow()) << "still paused";
    ground->SetGamePauseState(false, false);
    Frames(1, 16);
    EXPECT_FALSE(pause->IsShow());

    // The earlier list has been shown and no new one is set, so nothing is pending behind this
    // result.
    pause->setStarResult(3);
    pause->Show(true);
    // Paused again, so the close below can come only from the result's wait running out and not
    // from a resumed match.
    ground->SetGamePauseState(true, false);
    Frames(1, 3001);
    EXPECT_FALSE(pause->IsShow()) << "nothing pending: the result closes";
}

} // namespace pausetest
