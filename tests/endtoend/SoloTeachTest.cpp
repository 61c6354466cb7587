// The solo teaching match in the real client: a new player goes by Games to the solo tab, where
// the teaching tutorial begins and takes the player into the teaching mode; the match of mode 9
// comes on the teaching sea, its count-down hands over to the tutorial, which pauses, asks the
// server for the first lesson's coins and shows the joystick step: a round mask on the pad and
// the bubble beside it.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgSubmenu.h"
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
using testkit::ShownGamesButton;
using testkit::ShownSubmenuButton;

constexpr int kSoloTeach = 5;
constexpr int kEnterStep = 4;
// The road's stop at the joystick step.
constexpr size_t kJoystickStop = 5;
constexpr int kControlsStep = 6;
constexpr int kJoystickStep = 11;
// The submenu entry of Games that opens the solo tab.
constexpr int kSoloEntry = 0;

fplayer::character* TeachingBall()
{
    auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    if (!modes || !modes->IsShow())
        return nullptr;
    fplayer::character* ball = modes->GetBall(0).btnMode;
    return ClipShown(ball) ? ball : nullptr;
}

TuitionMgr* Tutorials()
{
    return TuitionMgr::s_instance.get();
}

bool TeachingAt(int step)
{
    TuitionMgr* tutorials = Tutorials();
    return tutorials && tutorials->IsCurTuitionType(kSoloTeach) && tutorials->GetCurTuitionStep() == step;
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

} // namespace soloteach_e2e

TEST(EndToEnd, TheSoloTeachingTutorialShowsTheJoystickStep)
{
    using namespace soloteach_e2e;
    EndToEndRun run;
    // The game room is the teaching mode's on the teaching sea; the match is the scripted teaching
    // match, with a short count-down and no time limit.
    ASSERT_TRUE(run.StartInEnglish("solo_teach", "rooms.game_mode = 9\ngame.map_id = 9\nmatch.teach = 1\n"
                                                 "match.countdown_ms = 1000\nmatch.time_limit_ms = 0\n"));
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &HomeAtRest, &ShownGamesButton, ""},
        {"games", [] { return NoServerWait() && ShownSubmenuButton(kSoloEntry) != nullptr; },
         [] { return ShownSubmenuButton(kSoloEntry); }, ""},
        // On the solo tab the newcomer's teaching tutorial begins as the mode choice begins it, at
        // the step that takes the player into the mode of the first ball.
        {"solo tab", [] { return NoServerWait() && TeachingBall() != nullptr; }, nullptr, "",
         [](uint64_t) {
             Tutorials()->StartTuition(kSoloTeach, false);
             Tutorials()->SetStep(kEnterStep);
             return true;
         }},
        // In the match the tutorial pauses and shows how the controls work; a tap goes on.
        {"controls", [] { return TeachingAt(kControlsStep) && !Tutorials()->IsClickForbidden() && OverlayButton(); },
         &OverlayButton, ""},
        {"joystick step", &JoystickTaught, nullptr, "solo_teach_joystick"},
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
        for (const char* path : {"CGM.modeltuition", "CGM.modeltuition.btn"}) {
            fplayer::character* clip = testkit::OverlayClip(path);
            screens += std::string(" ") + path + "=" + (clip ? std::to_string(clip->m_visible) : "none");
        }
    });
    run.StopWhen([&road] { return road.Done(); }, 2);
    ASSERT_EQ(run.RunClient(4000), 0);
    const std::vector<std::string> server = run.ServerLines();
    std::string log;
    for (const std::string& line : server)
        log += line + "\n";
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nserver:\n" << log;
    EXPECT_NE(testkit::LineWith(server, {"LOAD_MAP_FINISH", "map=9"}), "") << "not the teaching sea";
    // The tutorial paused the match for its lessons, asked for the first lesson's coins, and the
    // joystick step let it play on.
    EXPECT_NE(testkit::LineWith(server, {"PAUSE_GAME", "pause=1"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"CHANGE_DUNGEON_SCRIPT", "script=23"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"PAUSE_GAME", "pause=0"}), "") << log;
    for (const char* code : {"code=5104", "code=5108", "code=5110", "code=5111"})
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
