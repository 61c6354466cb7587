// The home screen's fold-out feature menu in the real client: the player walks the start road
// to the home screen and taps the menu's toggle until its window rests on the fully open stage.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/MenuLGM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

// Works as a small state machine run once per frame: wait for the home screen, let it settle,
// press the toggle, lift the finger, wait out the window's animation, then either press again or
// take the picture. The checks after the run read only what the frames left in the locals.
TEST(EndToEnd, TheHomeFeatureMenuOpensFullyFromItsToggle)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("home",
                                   "game.extra_fish = 2\ngame.character_display = 99\n"
                                   "game.character_body = 99\ngame.extra_fish_display = 99\n"));

    constexpr uint64_t kLastFrame = 1200;
    constexpr uint64_t kSettleFrames = 30;
    // Once these taps are used up the callback only waits, so a menu that never opens fails at the
    // captured check.
    constexpr int kMaxTaps = 3;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    uint64_t homeFrame = 0, toggleDown = 0, restFrame = 0;
    float tapX = 0, tapY = 0;
    int taps = 0;
    int windowFrame = -1, toggleFrame = -1;
    bool captured = false, boundClips = false;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        Aquarium* tank = Aquarium::s_instance.get();
        // Set once and then kept; frames count from 1, so 0 can mean the home screen was not seen
        // yet.
        if (!homeFrame && menu && home->IsShow() && tank && tank->GetFishNum(false) == 3 &&
            testkit::HomeTopUpOfferShown())
            homeFrame = now.number;
        // With the home screen first seen on frame 200, nothing below runs before frame 230.
        if (!homeFrame || now.number < homeFrame + kSettleFrames || captured)
            return;
        // The size is tested first so that index 9 is never read from a shorter list.
        boundClips = menu->GetButtons().size() == 10 && menu->GetButtons()[9].btn && menu->GetToggle();
        fplayer::character* window = menu->GetWindow();
        // A press on frame 100 is held through 101 and lifted on 102 at the same point; the window
        // is looked at again from 103.
        if (toggleDown && now.number == toggleDown + 2) {
            EndToEndRun::Touch(false, tapX, tapY);
            return;
        }
        if (toggleDown && now.number < toggleDown + 2)
            return;
        if (menu->IsWindowAnimPlaying())
            return;
        // Resting on another frame means the menu is not fully open, and control falls through to
        // another tap.
        if (window && window->get_current_frame() == 18) {
            if (!restFrame)
                restFrame = now.number;
            // First at rest on frame 300, the window is pictured on 305; a failed read leaves
            // captured false, so the next frame tries again.
            if (now.number >= restFrame + 5) {
                windowFrame = window->get_current_frame();
                toggleFrame = menu->GetToggle() ? menu->GetToggle()->get_current_frame() : -1;
                captured = now.read(frame);
            }
            return;
        }
        if (taps < kMaxTaps && menu->GetToggle()) {
            EndToEndRun::ScreenPointOf(menu->GetToggle(), tapX, tapY);
            EndToEndRun::Touch(true, tapX, tapY);
            toggleDown = now.number;
            ++taps;
        }
    });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(homeFrame, 0u) << "the home screen never showed with its feature menu";
    EXPECT_TRUE(boundClips) << "the kit's menu lacks its buttons or toggle";
    ASSERT_TRUE(captured) << "the menu never rested fully open after " << taps << " taps";
    EXPECT_EQ(windowFrame, 18);
    EXPECT_EQ(toggleFrame, 1) << "the toggle shows the open stage";
    const std::string mismatch = testkit::matchReference(frame, testkit::ReferencePath("home_feature_menu.png"),
                                                         "home_feature_menu", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
