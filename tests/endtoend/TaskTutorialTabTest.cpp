// The task screen's tutorial tab in the real client, on the local server's default account: from
// the home screen the player opens the tasks from the feature menu and taps the first tab. The egg
// steal is among the account's modes, so the tab lists its mode tutorial; the row's Go starts that
// tutorial, which leads to the mode choice.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace task_tutorial_e2e {

constexpr size_t kTaskButton = 4;
constexpr int kModeTutorial = 7;
const std::string kTask = "LGM.modeltask.";
const std::string kRow = kTask + "bgtaskgroup.bggroup01.";

fplayer::character* TaskButton() { return testkit::OpenFeatureMenuButton(kTaskButton); }

DlgTask* Tasks()
{
    auto* tasks = testkit::LobbyDlg<DlgTask>(LGM::DLG_TASK);
    return tasks && tasks->IsShow() ? tasks : nullptr;
}

bool OnTab(int tab)
{
    DlgTask* tasks = Tasks();
    return tasks && tasks->GetTab(tab).selected && testkit::NoServerWait();
}

bool ModeTutorialRuns()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    return tuition && tuition->IsCurTuitionType(kModeTutorial);
}

bool ModePageShown()
{
    auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    return modes && modes->IsShow();
}

} // namespace task_tutorial_e2e

TEST(EndToEnd, TheTaskScreensTutorialTabOffersTheModeTutorial)
{
    using namespace task_tutorial_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("task_tutorial", ""));
    std::string name, info, go;
    bool pageInTutorial = false, entered = false;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return TaskButton() != nullptr; }, &TaskButton, ""},
        {"tasks", [] { return Tasks() != nullptr && testkit::NoServerWait(); },
         [] { return testkit::ShownLobbyClip(kTask + "btnToptab01"); }, ""},
        {"tutorial tab",
         [&] {
             if (!OnTab(0) || !testkit::ShownLobbyClip(kRow + "btnAccept"))
                 return false;
             name = testkit::LobbyClipText(kRow + "txtTaskname");
             info = testkit::LobbyClipText(kRow + "txtTaskInfo");
             go = testkit::LobbyClipText(kRow + "btnAccept.text");
             return true;
         },
         [] { return testkit::ShownLobbyClip(kRow + "btnAccept"); }, "task_tutorial_tab"},
        {"mode tutorial", [&] { return ModeTutorialRuns() && entered; }, nullptr, ""},
    });
    std::string screens;
    run.EachFrame(1, 2400, [&](EndToEndRun::Frame&) {
        screens = testkit::ShownScreens();
        pageInTutorial = pageInTutorial || (ModeTutorialRuns() && ModePageShown());
        entered = pageInTutorial && !ModePageShown();
    });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;

    EXPECT_EQ("Mode tutorial", name);
    EXPECT_EQ("Learn a mode step by step.", info);
    EXPECT_EQ("Go", go);
    // The tutorial takes the player into the egg steal: the room search asks for mode 7.
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"CL_SEARCH_ROOM", "key=2 compare=1 type=1 value=7"}), "");
    const std::string frames = road.CompareFrames();
    EXPECT_TRUE(frames.empty()) << frames;
}
