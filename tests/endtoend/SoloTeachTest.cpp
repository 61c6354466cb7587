// The solo teaching match in the real client: a new player whose next newcomer task is the
// controls task opens the tasks and takes it on; the teaching tutorial brings the home screen
// back and points at its play button, then at the mode page's solo tab and at the teaching ball,
// which takes the player into the teaching mode; the match of mode 9 comes on the teaching sea,
// its count-down hands over to the tutorial, which pauses, asks the server for the first
// lesson's coins and shows the joystick step: a round mask on the pad, shown at its home for a
// player who chose no control type, and the bubble beside it; a press on the pad's knob goes on.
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

#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace soloteach_e2e {

using testkit::ClipShown;
using testkit::HomeAtRest;
using testkit::NoServerWait;

constexpr int kSoloTeach = 5;
// The road's stop at the joystick step.
constexpr size_t kJoystickStop = 8;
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

// The first coin lesson's middle coin, straight ahead of the hero (down the screen).
constexpr uint64_t kAheadCoin = 0x180A00000202ULL;

// A person's swipe down free water while the swimming step waits for a catch: the touch goes
// down, moves down the screen over a few frames and is held until the coin is caught.
void SwimToTheCoin(int& held)
{
    if (!TeachingAt(12)) {
        if (held > 0)
            testkit::EndToEndRun::Touch(false, 300, 200);
        held = 0;
        return;
    }
    Hero* hero = ObjectMgr::FindHero();
    auto* coin = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(kAheadCoin));
    if (!hero || !coin)
        return;
    if (held == 0)
        testkit::EndToEndRun::Touch(true, 300, 120);
    else if (held < 8)
        testkit::EndToEndRun::TouchMoved(300, float(120 + held * 10));
    ++held;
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
    });
    std::string screens;
    run.PaceFrames(1, 4000);
    run.EachFrame(1, 4000, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.EachFrame(1, 4000, [&screens](EndToEndRun::Frame&) {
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
    });
    int held = 0;
    run.EachFrame(1, 4000, [&held](EndToEndRun::Frame&) { SwimToTheCoin(held); });
    run.StopWhen([&road] { return road.Done(); }, 2);
    ASSERT_EQ(run.RunClient(4000), 0);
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
    // The lower left of the frame: the pad in its mask hole and the bubble beside it. The coins
    // the lesson brings lie further along, where the follow camera's zoom on the clock moves them.
    const testkit::RgbaImage& frame = road.Frames()[kJoystickStop];
    ASSERT_FALSE(frame.pixels.empty());
    const std::string mismatch =
        testkit::matchReference(testkit::cropImage(frame, 0, 150, 300, 140),
                                testkit::ReferencePath("solo_teach_joystick.png"), "solo_teach_joystick", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
