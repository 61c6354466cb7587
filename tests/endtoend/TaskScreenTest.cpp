// The task screen in the real client, against a scenario whose newcomer chain has its first two
// tasks done and not claimed (the first pays gold, the second a fin). From the home screen the
// player opens the tasks from the feature menu, puts the stage's prize preview aside, claims the
// first task (the reward request goes out, the reward reply comes back) and is shown the reward
// panel; its OK brings the next task, whose item reward opens the obtained-avatar pop-up. Opened
// the same way, the screen's camera shares a shot of it.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Game.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgObtainAvatar.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace task_screen_e2e {

constexpr uint64_t kLastFrame = 1800;
constexpr uint64_t kSettleFrames = 15;
constexpr int kTaskButton = 4;
const std::string kTask = "LGM.modeltask.";

// The chain: 3001 and 3002 done and not claimed, the rest ahead; the online-time tasks claimed.
const char kScenario[] = "game.character_level = 12\n"
                         "account.tasks = 3/3001/1/0,3/3002/1/0,3/3003/0/0,3/609/0/0,3/3005/0/0,3/3006/0/0,"
                         "3/3007/0/0,3/954/0/0,3/3008/0/0,3/3101/1/1,3/3102/1/1,3/3103/1/1\n";

DlgTask* Tasks()
{
    return testkit::LobbyDlg<DlgTask>(LGM::DLG_TASK);
}

bool Shown(const std::string& path)
{
    return testkit::ClipShown(testkit::LobbyClip(kTask + path));
}

struct TaskRoad {
    testkit::QuickLoginHome home;
    testkit::FeatureMenuTap open;
    testkit::ClipTap dismiss, claim, sure, claimItem;
    uint64_t previewFrame = 0, panelFrame = 0, rewardFrame = 0, itemFrame = 0, popUpFrame = 0;
    std::string firstName, rewardTitle, rewardLine, itemName;
    testkit::RgbaImage frame;
    bool captured = false;

    // The newcomer panel at rest showing a claimable task.
    static bool ClaimableShown()
    {
        const fplayer::character* button = testkit::LobbyClip(kTask + "bgnewcomertask.btnAccept");
        return Shown("bgnewcomertask") && button && button->get_current_frame() == DlgTask::kBtnDisabled &&
               testkit::NoServerWait();
    }

    void Step(EndToEndRun::Frame& now)
    {
        if (!home.Login(now.number) || !home.AtHome(now.number, kSettleFrames))
            return;
        auto* aquarium = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        CFlexibleMenu* menu = aquarium ? aquarium->GetFlexibleMenu() : nullptr;
        if (!menu || !open.Step(now.number, *menu, kTaskButton))
            return;
        DlgTask* tasks = Tasks();
        if (!previewFrame && tasks && tasks->IsShow() && Shown("bgnewteachreward"))
            previewFrame = now.number;
        if (!previewFrame || now.number < previewFrame + kSettleFrames)
            return;
        if (!dismiss.Step(now.number, testkit::LobbyClip(kTask + "bgnewteachreward.btnAccept")))
            return;
        if (!panelFrame && ClaimableShown()) {
            panelFrame = now.number;
            firstName = testkit::LobbyFieldText((kTask + "bgnewcomertask.txttaskname").c_str());
        }
        if (!panelFrame || now.number < panelFrame + kSettleFrames)
            return;
        if (!claim.Step(now.number, testkit::LobbyClip(kTask + "bgnewcomertask.btnAccept")))
            return;
        if (!rewardFrame && Shown("bgSure") && testkit::NoServerWait())
            rewardFrame = now.number;
        if (!rewardFrame || now.number < rewardFrame + kSettleFrames)
            return;
        if (!captured) {
            rewardTitle = testkit::LobbyFieldText((kTask + "bgSure.txttip01").c_str());
            rewardLine = testkit::LobbyFieldText((kTask + "bgSure.txttip02").c_str());
            captured = now.read(frame);
            return;
        }
        if (!sure.Step(now.number, testkit::LobbyClip(kTask + "bgSure.btnSure")))
            return;
        if (!itemFrame && !Shown("bgSure") && ClaimableShown()) {
            itemFrame = now.number;
            itemName = testkit::LobbyFieldText((kTask + "bgnewcomertask.txttaskname").c_str());
        }
        if (!itemFrame || now.number < itemFrame + kSettleFrames)
            return;
        if (!claimItem.Step(now.number, testkit::LobbyClip(kTask + "bgnewcomertask.btnAccept")))
            return;
        auto* popUp = testkit::OverlayDlg<DlgObtainAvatar>(CGM::DLG_OBTAIN_AVATAR);
        if (!popUpFrame && popUp && popUp->IsShow())
            popUpFrame = now.number;
    }
};

} // namespace task_screen_e2e

TEST(EndToEnd, TheTaskScreenClaimsARewardAndShowsIt)
{
    using namespace task_screen_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("task_screen", kScenario));
    run.PaceFrames(1, kLastFrame);
    TaskRoad road;
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&road] { return road.popUpFrame != 0; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.previewFrame, 0u) << "the task screen never opened on its stage preview; shown: "
                                     << testkit::ShownScreens();
    ASSERT_NE(road.panelFrame, 0u) << "the newcomer panel never offered the first claim";
    EXPECT_EQ(road.firstName, "First steps (Claimed)");
    ASSERT_NE(road.rewardFrame, 0u) << "no reward panel; the server saw: "
                                    << testkit::LineWith(run.ServerLines(), {"GET_NORMAL_QUEST_REWARD"});
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"GET_NORMAL_QUEST_REWARD", "3001"}), "");
    EXPECT_EQ(road.rewardTitle, "Reward claimed");
    EXPECT_EQ(road.rewardLine.rfind("You got ", 0), 0u) << road.rewardLine;
    ASSERT_TRUE(road.captured);
    const std::string mismatch =
        testkit::matchReference(road.frame, testkit::ReferencePath("task_reward.png"), "task_reward", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    ASSERT_NE(road.itemFrame, 0u) << "the item task never came up after the reward panel";
    EXPECT_EQ(road.itemName, "A fin of your own (Claimed)");
    EXPECT_NE(road.popUpFrame, 0u) << "the item reward opened no pop-up; shown: " << testkit::ShownScreens();
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"GET_NORMAL_QUEST_REWARD", "3002"}), "");
}

namespace task_screen_e2e {

// The tasks from the feature menu, then the camera under the list.
struct CameraRoad {
    testkit::QuickLoginHome home;
    testkit::FeatureMenuTap open;
    testkit::ClipTap camera;
    uint64_t shownFrame = 0;
    bool tapped = false;

    void Step(EndToEndRun::Frame& now)
    {
        if (!home.Login(now.number) || !home.AtHome(now.number, kSettleFrames))
            return;
        auto* aquarium = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        CFlexibleMenu* menu = aquarium ? aquarium->GetFlexibleMenu() : nullptr;
        if (!menu || !open.Step(now.number, *menu, kTaskButton))
            return;
        DlgTask* tasks = Tasks();
        if (!shownFrame && tasks && tasks->IsShow() && Shown("bgcamera.btncamera") && testkit::NoServerWait())
            shownFrame = now.number;
        if (!shownFrame || now.number < shownFrame + kSettleFrames)
            return;
        tapped = camera.Step(now.number, testkit::LobbyClip(kTask + "bgcamera.btncamera"));
    }
};

} // namespace task_screen_e2e

// The camera shares a shot of the screen: the share is logged to the lobby, the portal gives the
// share text, and the shot is written where the share picks it up.
TEST(EndToEnd, TheTaskScreensCameraSharesAShot)
{
    using namespace task_screen_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("task_camera", "game.character_level = 30\n"));
    run.PaceFrames(1, kLastFrame);
    CameraRoad road;
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&run] { return testkit::LineWith(run.ServerLines(), {"ACTION_LOG code=107"}) != ""; }, 10);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.shownFrame, 0u) << "the task screen never showed its camera; shown: " << testkit::ShownScreens();
    ASSERT_TRUE(road.tapped);
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"ACTION_LOG code=107"}), "") << "the share was not logged";
    EXPECT_NE(testkit::LineWith(lines, {"share_text"}), "") << "the portal was not asked for the share text";
    const std::string shot = Game::ScreenShotPath();
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_regular_file(shot, error) && std::filesystem::file_size(shot, error) > 0)
        << "no shot at " << shot;
}
