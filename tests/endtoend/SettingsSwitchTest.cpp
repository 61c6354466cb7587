// A switch of the lobby's settings shows its state: from the home screen the player opens the
// settings by the settings button and its menu, taps the auto-move switch off, and the switch looks
// otherwise than it did (and again as at first once tapped back on).
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/DlgSetting.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

using testkit::EndToEndRun;

namespace settings_switch {

constexpr unsigned kSettingsSlot = 23;
constexpr uint64_t kLastFrame = 2400;
const std::string kSwitch = "LGM.moduleoption.bgoption01.bgctrl03";

// The switch's light, once the settings show at rest with the light on its last frame or its first.
fplayer::character* Light(bool on)
{
    auto* settings = testkit::LobbyDlg<DlgSetting>(kSettingsSlot);
    fplayer::character* light = testkit::ShownLobbyClip(kSwitch + ".bglight");
    if (!settings || !settings->IsShow() || !testkit::NoServerWait() || !light)
        return nullptr;
    const int frame = light->get_current_frame();
    return (on ? frame == light->get_frame_count() - 1 : frame == 0) ? light : nullptr;
}

fplayer::character* SwitchButton()
{
    return testkit::ShownLobbyClip(kSwitch + ".btnoperation");
}

// The light's pixels in a frame (the window is half the stage).
testkit::RgbaImage LightPixels(const testkit::RgbaImage& frame)
{
    constexpr int kX = 620 / 2, kY = 224 / 2, kW = 120 / 2, kH = 32 / 2;
    return testkit::cropImage(frame, kX, kY, kW, kH);
}

} // namespace settings_switch

TEST(EndToEnd, TheAutoMoveSwitchShowsItsStateWhenTapped)
{
    using namespace settings_switch;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::ShownLobbyClip("LGM.moduleaquarium.bg_main.btnset"); },
         ""},
        {"settings menu", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(0) != nullptr; },
         [] { return testkit::ShownSubmenuButton(0); }, ""},
        // Auto move starts on.
        {"on", [] { return Light(true) != nullptr; }, &SwitchButton, "switch_on"},
        {"off", [] { return Light(false) != nullptr; }, &SwitchButton, "switch_off"},
        {"on again", [] { return Light(true) != nullptr; }, nullptr, "switch_on_again"},
    });
    std::string screens;
    run.EachFrame(1, kLastFrame, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;

    const testkit::RgbaImage on = LightPixels(road.Frames()[3]), off = LightPixels(road.Frames()[4]),
                             onAgain = LightPixels(road.Frames()[5]);
    ASSERT_FALSE(on.pixels.empty());
    EXPECT_GT(testkit::compareImages(off, on, 8).share, 0.1) << "the switch looks the same off as on";
    EXPECT_LT(testkit::compareImages(onAgain, on, 8).share, 0.01) << "on again looks unlike on";
}
