// Escape and Enter on the desktop keyboard, as a person uses them: Escape leaves the recharge screen
// as its back button does and changes nothing on the home screen, which has no way back; Enter
// confirms the message box the recharge's purchase shows, and Escape answers it as the box's back key does.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/MenuLGM.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
namespace test_MenuKeysRun {

using testkit::EndToEndRun;

bool Shown(unsigned slot)
{
    DlgBase* dlg = testkit::LobbyDlg(slot);
    return dlg && dlg->IsShow();
}

bool HomeOnly()
{
    return testkit::HomeAtRest() && !Shown(LGM::DLG_RECHARGE) && !testkit::ShownMessageButton();
}

bool RechargeUp()
{
    return Shown(LGM::DLG_RECHARGE) && testkit::NoServerWait() && !testkit::ShownMessageButton();
}

// A key pressed on the stop's first frame and let go two frames later.
std::function<bool(uint64_t)> Press(int sdlKey)
{
    return [sdlKey](uint64_t frames) {
        if (frames == 0)
            EndToEndRun::Key(true, sdlKey);
        if (frames < 2)
            return false;
        EndToEndRun::Key(false, sdlKey);
        return true;
    };
}

fplayer::character* RechargeButton()
{
    return testkit::ShownLobbyClip("LGM.moduleaquarium.btnchongzhi");
}

TEST(EndToEnd, EscapeLeavesAScreenByItsBackAndEnterConfirmsTheMessageBox)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        // The home screen has no way back: Escape leaves it as it is.
        {"home", &HomeOnly, nullptr, "", Press(SDLK_ESCAPE)},
        {"home kept", &HomeOnly, &RechargeButton, ""},
        {"recharge", &RechargeUp, nullptr, "", Press(SDLK_ESCAPE)},
        {"home again", &HomeOnly, &RechargeButton, ""},
        {"recharge again", &RechargeUp, [] { return testkit::ShownLobbyClip("LGM.moduleprepaidgold.btnSure"); }, ""},
        {"message", [] { return testkit::ShownMessageButton() != nullptr; }, nullptr, "", Press(SDLK_RETURN)},
        {"confirmed", [] { return RechargeUp(); }, [] { return testkit::ShownLobbyClip("LGM.moduleprepaidgold.btnSure"); },
         ""},
        // A box with no back or close button of its own: Escape answers it as its back key does.
        {"message again", [] { return testkit::ShownMessageButton() != nullptr; }, nullptr, "", Press(SDLK_ESCAPE)},
        {"answered by Escape", [] { return RechargeUp(); }, nullptr, ""},
    });
    constexpr uint64_t kFrames = 1500;
    run.PaceFrames(1, kFrames);
    std::string screens;
    run.EachFrame(1, kFrames, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        screens = testkit::ShownScreens();
    });
    run.StopWhen([&] { return road.Done(); });
    ASSERT_EQ(run.RunClient(kFrames), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
}

} // namespace test_MenuKeysRun
} // namespace
