// The solo teaching match in the real client: a new player whose next newcomer task is the
// controls task opens the tasks and takes it on; the teaching tutorial brings the home screen
// back and points at its play button, then at the mode page's solo tab and at the teaching ball,
// which takes the player into the teaching mode; the match of mode 9 comes on the teaching sea,
// its count-down hands over to the tutorial, which pauses, asks the server for the first
// lesson's coins and shows the joystick step: a round mask on the pad, shown at its home for a
// player who chose no control type, and the bubble beside it; a press on the pad's knob goes on.
// The player swims to each lesson's coins and item, taps the speed-up button when it is pointed
// at, and the tutorial ends the match after its last words.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace soloteach_e2e {

using testkit::ClipShown;
using testkit::HomeAtRest;
using testkit::NoServerWait;

constexpr int kSoloTeach = 5;
// The road's stops at the joystick step and at the last words.
constexpr size_t kJoystickStop = 8;
constexpr size_t kEndStop = 14;
constexpr int kControlsStep = 6;
constexpr int kJoystickStep = 11;
// The feature menu's task button.
constexpr int kTaskButton = 4;
const std::string kTask = "LGM.modeltask.";
// The newcomer chain up to the controls task done and claimed; the controls task ahead, each task
// ahead with its two conditions (its own and the one before it); the online-time tasks claimed.
const char kScenario[] = "rooms.game_mode = 9\ngame.map_id = 9\nmatch.teach = 1\n"
                         "game.map_y = -2\nmatch.ground_y = -2\n" // the fish swim on the floor, where the coins lie
                         "match.countdown_ms = 1000\nmatch.time_limit_ms = 0\n"
                         "match.hero_energy = 1000\n" // full: the speed-up step waits for its button
                         "account.tasks = 3/3001/1/1,3/3002/1/1,3/3003/1/1,3/609/0/0/2,3/3005/0/0/2,3/3006/0/0/2,"
                         "3/3007/0/0/2,3/954/0/0/2,3/3008/0/0/2,3/3101/1/1,3/3102/1/1,3/3103/1/1\n";

TuitionMgr* Tutorials()
{
    return TuitionMgr::s_instance.get();
}

bool TeachingAt(int step)
{
    TuitionMgr* tutorials = Tutorials();
    return tutorials && tutorials->IsCurTuitionType(kSoloTeach) && tutorials->GetCurTuitionStep() == step;
}

fplayer::character* ShownTaskButton()
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
    if (!menu || menu->GetButtons().size() <= size_t(kTaskButton))
        return nullptr;
    fplayer::character* button = menu->GetButtons()[kTaskButton].btn;
    return ClipShown(button) ? button : nullptr;
}

bool TasksShown(const std::string& path)
{
    auto* tasks = testkit::LobbyDlg<DlgTask>(LGM::DLG_TASK);
    return tasks && tasks->IsShow() && NoServerWait() && ClipShown(testkit::LobbyClip(kTask + path));
}

// The newcomer panel offers its task to go and do.
fplayer::character* ShownGoButton()
{
    fplayer::character* button = testkit::LobbyClip(kTask + "bgnewcomertask.btnAccept");
    return TasksShown("bgnewcomertask") && !TasksShown("bgnewteachreward") && button &&
                   button->get_current_frame() == DlgTask::kBtnGo
               ? button
               : nullptr;
}

// The clip the tutorial's current step points at, once the step takes touches and the mask is on.
fplayer::character* Pointed(int step)
{
    TuitionMgr* tutorials = Tutorials();
    BaseTuition* tutorial = tutorials ? tutorials->GetCurTuition() : nullptr;
    tuition_data record;
    if (!TeachingAt(step) || tutorials->IsClickForbidden() || !tutorials->IsNeedDrawFocus() || !NoServerWait() ||
        !tutorial->getTuitionData(step, record))
        return nullptr;
    return ClipShown(record.focus.focusCh) ? record.focus.focusCh : nullptr;
}

// The overlay's catch button, which the controls step makes its way on.
fplayer::character* OverlayButton()
{
    fplayer::character* button = testkit::OverlayClip("CGM.modeltuition.btn");
    return ClipShown(button) ? button : nullptr;
}

// The joystick step is up: the overlay shows its bubble and the mask is drawn on the pad.
bool JoystickTaught()
{
    CGM* cgm = CGM::s_instance.get();
    DlgBase* overlay = cgm ? cgm->GetDlg(CGM::DLG_TUITION) : nullptr;
    TuitionMgr* tutorials = Tutorials();
    return TeachingAt(kJoystickStep) && overlay && overlay->IsShow() && tutorials->IsNeedDrawFocus();
}

// The pad's knob, which a press on takes the joystick lesson on.
fplayer::character* Knob()
{
    fplayer::character* knob = testkit::MatchClip("IGM.HUD_HMP.directpad.btnstick");
    return ClipShown(knob) ? knob : nullptr;
}

// The objects the swimming lessons bring (the server's GUIDs from each lesson's base): the small
// coins, the item whose effect the item lesson waits for, the big coins.
constexpr uint64_t kSmallCoins = 0x180A00000200ULL;
constexpr uint64_t kEffectItem = 0x180A00000210ULL;
constexpr uint64_t kBigCoins = 0x180A00000220ULL;
constexpr int kCoins = 4;
// The first coin lesson's middle coin, straight ahead of the hero (down the screen).
constexpr uint64_t kAheadCoin = kSmallCoins + 2;

// The nearest of `count` objects from `base` still in the sea, or null.
GameUnit* NearestOf(const Hero& hero, uint64_t base, int count)
{
    GameUnit* nearest = nullptr;
    float best = 0;
    for (int i = 0; i < count; ++i) {
        auto* unit = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(base + uint64_t(i)));
        if (!unit || unit->IsDead() || unit->m_gone)
            continue;
        const float d = (unit->GetPosition() - hero.GetPosition()).getLengthSQ();
        if (!nearest || d < best) {
            nearest = unit;
            best = d;
        }
    }
    return nearest;
}

// What the current lesson has the player swim to, or null.
GameUnit* LessonTarget(const Hero& hero)
{
    TuitionMgr* tutorials = Tutorials();
    if (!tutorials || !tutorials->IsCurTuitionType(kSoloTeach))
        return nullptr;
    switch (tutorials->GetCurTuitionStep()) {
    case 12:
    case 13: return NearestOf(hero, kSmallCoins, kCoins);
    case 23: return NearestOf(hero, kEffectItem, 1);
    // The big coins the lesson leaves in the sea are caught too while it says well done and its
    // last words, as a person would: where the swim then leads depends on the frame the server's
    // score came in, and a coin left behind would show its edge mark wherever that was.
    case 26:
    case 27:
    case 48: return NearestOf(hero, kBigCoins, kCoins);
    default: return nullptr;
    }
}

// A person's swim to what the lesson brings: a touch held on free water and dragged from where
// it went down towards the nearest object (the screen's right is the sea's +x, its down +z), let
// go and put down again for the next object, and let go between lessons.
struct Swimmer {
    static constexpr float kX = 300, kY = 120;
    uint64_t target = 0;
    int held = 0;

    void Frame()
    {
        Hero* hero = ObjectMgr::FindHero();
        GameUnit* next = hero ? LessonTarget(*hero) : nullptr;
        if (held > 0 && (!next || next->GetGUID() != target)) {
            EndToEndRun::Touch(false, kX, kY);
            held = 0;
            return;
        }
        if (!next)
            return;
        target = next->GetGUID();
        if (held++ == 0) {
            EndToEndRun::Touch(true, kX, kY);
            return;
        }
        eng::core::vector3d<float> way = next->GetPosition() - hero->GetPosition();
        way.Y = 0;
        way.normalize();
        const float reach = float(std::min(held, 8) * 8);
        EndToEndRun::TouchMoved(kX + way.X * reach, kY + way.Z * reach);
    }
};

// The lesson's coins are all caught: none is left in the sea to be marked at the screen's edge.
bool BigCoinsCaught()
{
    const Hero* hero = ObjectMgr::FindHero();
    return hero && !NearestOf(*hero, kBigCoins, kCoins);
}

// The speed-up button the speed-up step points at.
fplayer::character* SpeedUpButton()
{
    return Pointed(17);
}

} // namespace soloteach_e2e

TEST(EndToEnd, TheSoloTeachingTutorialShowsTheJoystickStep)
{
    using namespace soloteach_e2e;
    EndToEndRun run;
    // The game room is the teaching mode's on the teaching sea; the match is the scripted teaching
    // match, with a short count-down and no time limit.
    ASSERT_TRUE(run.StartInEnglish("solo_teach", kScenario));
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", [] { return HomeAtRest() && ShownTaskButton() != nullptr; }, &ShownTaskButton, ""},
        // The tasks open on the stage's prize preview, which is put aside.
        {"preview", [] { return TasksShown("bgnewteachreward.btnAccept"); },
         [] { return testkit::LobbyClip(kTask + "bgnewteachreward.btnAccept"); }, ""},
        // The controls task is the next; going to do it begins the teaching tutorial.
        {"controls task", [] { return ShownGoButton() != nullptr; }, &ShownGoButton, ""},
        // The tutorial's own pointers: the home screen's play button, the solo tab, the teaching ball.
        {"play button", [] { return HomeAtRest() && Pointed(0) != nullptr; }, [] { return Pointed(0); }, ""},
        {"solo tab", [] { return Pointed(1) != nullptr; }, [] { return Pointed(1); }, ""},
        {"teaching ball", [] { return Pointed(2) != nullptr; }, [] { return Pointed(2); }, ""},
        // In the match the tutorial pauses and shows how the controls work; a tap goes on.
        {"controls", [] { return TeachingAt(kControlsStep) && !Tutorials()->IsClickForbidden() && OverlayButton(); },
         &OverlayButton, ""},
        {"joystick step", &JoystickTaught, &Knob, "solo_teach_joystick"},
        {"swimming", [] { return TeachingAt(12); }, nullptr, ""},
        {"coin eaten", [] { return TeachingAt(13); }, nullptr, ""},
        // All four coins caught: well done, and the speed-up button to tap.
        {"speed-up", [] { return SpeedUpButton() != nullptr; }, &SpeedUpButton, ""},
        // The item lesson: the item swum to takes effect; then the big coins, with their tip by
        // the speed-up button on the page.
        {"item lesson", [] { return TeachingAt(23); }, nullptr, ""},
        {"big coins", [] { return TeachingAt(26) && ClipShown(testkit::OverlayClip("CGM.modeltuition.bgtipgroup")); },
         nullptr, ""},
        // Well done again, and the last words before the end, once the coins left are caught.
        {"last words", [] { return TeachingAt(48) && NoServerWait() && BigCoinsCaught(); }, nullptr, "solo_teach_end"},
        {"end", [] { return Tutorials() && !Tutorials()->IsCurTuitionType(kSoloTeach); }, nullptr, ""},
    });
    constexpr uint64_t kFrames = 3000;
    std::string screens;
    run.PaceFrames(1, kFrames);
    run.EachFrame(1, kFrames, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.EachFrame(1, kFrames, [&screens](EndToEndRun::Frame&) {
        TuitionMgr* tutorials = Tutorials();
        screens = testkit::ShownScreens() + "\ntutorial " + std::to_string(tutorials ? tutorials->GetCurTuitionType() : -1) +
                  " step " + std::to_string(tutorials ? tutorials->GetCurTuitionStep() : -1) + " clicks forbidden " +
                  std::to_string(tutorials && tutorials->IsClickForbidden()) + " catch button " +
                  std::to_string(OverlayButton() != nullptr);
        if (Game* g = Game::getInstance()) {
            const AchievementRecord* first = g->GetFirstUnFinishedNewcomerTask();
            screens += " newcomer task " + std::to_string(first ? int(first->id) : -1);
        }
        fplayer::character* go = testkit::LobbyClip(kTask + "bgnewcomertask.btnAccept");
        screens += " task " + testkit::LobbyFieldText((kTask + "bgnewcomertask.txttaskname").c_str()) + " panel " +
                   std::to_string(ClipShown(testkit::LobbyClip(kTask + "bgnewcomertask"))) + " go " +
                   (go ? std::to_string(go->get_current_frame()) + "/" + std::to_string(ClipShown(go)) : "none");
        screens += " knob shown " + std::to_string(Knob() != nullptr);
        for (const char* path : {"CGM.modeltuition", "CGM.modeltuition.btn"}) {
            fplayer::character* clip = testkit::OverlayClip(path);
            screens += std::string(" ") + path + "=" + (clip ? std::to_string(clip->m_visible) : "none");
        }
        if (Hero* hero = ObjectMgr::FindHero())
            screens += " hero at " + std::to_string(hero->GetPosition().X) + "," + std::to_string(hero->GetPosition().Y) +
                       "," + std::to_string(hero->GetPosition().Z);
    });
    Swimmer swimmer;
    run.EachFrame(1, kFrames, [&swimmer](EndToEndRun::Frame&) { swimmer.Frame(); });
    run.StopWhen([&road] { return road.Done(); }, 2);
    ASSERT_EQ(run.RunClient(kFrames), 0);
    const std::vector<std::string> server = run.ServerLines();
    std::string log;
    for (const std::string& line : server)
        log += line + "\n";
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nserver:\n" << log;
    // The tutorial paused the match for its lessons, asked for the first lesson's coins, and the
    // joystick step let it play on.
    EXPECT_NE(testkit::LineWith(server, {"PAUSE_GAME", "pause=1"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"CHANGE_DUNGEON_SCRIPT", "script=23"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"PAUSE_GAME", "pause=0"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"LOAD_MAP_FINISH", "map=9"}), "") << "not the teaching sea";
    // The swim caught the coin ahead, and its score on the board took the lesson on.
    EXPECT_NE(testkit::LineWith(server, {"CLIENT_HIT", "eaten=" + std::to_string(kAheadCoin)}), "") << log;
    for (const char* code : {"code=5100", "code=5101", "code=5102", "code=5103", "code=5108", "code=5110", "code=5111"})
        EXPECT_NE(testkit::LineWith(server, {"ACTION_LOG", code}), "") << code << "\n" << log;
    // The end: the finished match on the server, newcomer task 609 completed.
    EXPECT_NE(testkit::LineWith(server, {"FINISH_GAME", "result=1"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"COMPLETE_NEWBIE_QUEST", "609"}), "") << log;
    for (const char* code : {"code=5114", "code=5117", "code=5123", "code=5126", "code=5127", "code=5148", "code=5149"})
        EXPECT_NE(testkit::LineWith(server, {"ACTION_LOG", code}), "") << code << "\n" << log;
    // The lower left of the frame: the pad in its mask hole and the bubble beside it. The coins
    // the lesson brings lie further along, where the follow camera's zoom on the clock moves them.
    const testkit::RgbaImage& frame = road.Frames()[kJoystickStop];
    ASSERT_FALSE(frame.pixels.empty());
    const std::string mismatch =
        testkit::matchReference(testkit::cropImage(frame, 0, 150, 300, 140),
                                testkit::ReferencePath("solo_teach_joystick.png"), "solo_teach_joystick", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    // The last words: the fish's bubble over the lower middle (the sea behind it moves with the
    // hero, wherever its swim took it; no coin is left to mark at the edge).
    const testkit::RgbaImage& end = road.Frames()[kEndStop];
    ASSERT_FALSE(end.pixels.empty());
    const std::string endMismatch = testkit::matchReference(
        testkit::cropImage(end, 92, 214, 338, 96), testkit::ReferencePath("solo_teach_end.png"), "solo_teach_end", 8, 0.01);
    EXPECT_TRUE(endMismatch.empty()) << endMismatch;
}
