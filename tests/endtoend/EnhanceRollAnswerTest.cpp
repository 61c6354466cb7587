// A roll in the real client's enhancement screen whose answer names a fish the client does not
// list: the roll fails at once with the failure tip, the wait ends and the screen takes taps
// again, rather than blocking input until the wait's time-out ends the connection.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace enhancerolle2e {

// Index of the button that the feature menu tap presses to bring up the tech submenu.
constexpr int kTechButton = 8;
constexpr uint64_t kSettleFrames = 30;
// Frames after the roll's tap by which the answer has long been handled.
constexpr uint64_t kAnswerFrames = 60;

} // namespace enhancerolle2e

// Walks one road, a stage at a time: log in, settle at home, tap the tech button, open the
// enhancement screen, open the roll window, roll, then look. The per-frame callback returns early
// until the current stage is finished, so later stages can rely on what earlier ones reached.
TEST(EndToEnd, ARollAnsweredForAnUnlistedFishFailsAtOnce)
{
    using namespace enhancerolle2e;
    EndToEndRun run;
    // The extra scenario line makes the server's roll answer name fish 99, which the client's list
    // lacks.
    ASSERT_TRUE(run.StartInEnglish("roll_unlisted", "game.roll_answer_fish = 99\n"));

    constexpr uint64_t kLastFrame = 2400;
    run.PaceFrames(1, kLastFrame);
    testkit::FeatureMenuTap features;
    testkit::QuickLoginHome toHome;
    testkit::ClipTap entry, slot, roll;
    bool techTapped = false, opened = false, windowOpen = false, rolled = false, captured = false;
    uint64_t rolledFrame = 0;
    // These start at the failing values, so a look that never happened cannot pass for a good
    // result.
    bool waiting = true, failedTip = false, rollOpenAgain = false;
    int state = -1;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        // Only past this gate is lgm dereferenced, so it has to stay ahead of the dialog lookups.
        if (!toHome.Login(now.number))
            return;
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        // The menu's presence goes into this gate because the tech tap below dereferences the
        // pointer without a test of its own.
        if (!toHome.AtHome(now.number, kSettleFrames, 0, menu != nullptr))
            return;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(70));
        auto* screen = dynamic_cast<DlgCharacterStrengthen*>(lgm->GetDlg(LGM::DLG_CHARACTER_STRENGTHEN));
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        if (!submenu || !screen || !waits)
            return;
        if (!techTapped) {
            techTapped = features.Step(now.number, *menu, kTechButton);
            return;
        }
        // The screen being shown ends this stage, not the tap's return value; the tap is stepped
        // only while the submenu shows and no wait is up.
        if (!opened) {
            if (submenu->IsShow() && !waits->IsWaiting())
                entry.Step(now.number, submenu->GetSlot(0).btn);
            opened = screen->IsShow();
            return;
        }
        st_strengthen_window& window = screen->Window();
        if (!windowOpen) {
            // The slot is tapped only once the screen has entries and no wait is running.
            if (!screen->Entries().empty() && !waits->IsWaiting())
                slot.Step(now.number, testkit::LobbyClip("LGM.modelGrowup.bgattributegroup.group.bgattributeoptions01"));
            windowOpen = window.isVisible();
            return;
        }
        if (!rolled) {
            rolled = roll.Step(now.number, testkit::LobbyClip("LGM.modelGrowup.bgwindow.btn02"));
            // Rewritten on each frame of the tap, so it ends up holding the frame on which the tap
            // finished. If that is 700, the first look comes on frame 760.
            rolledFrame = now.number;
            return;
        }
        if (captured || now.number < rolledFrame + kAnswerFrames)
            return;
        // Asks for the roll's own wait by its id, where the checks above ask whether there is one
        // at all.
        waiting = waits->IsWaiting(197);
        state = window.m_state;
        auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        failedTip = box && box->IsShow() && !box->GetQueue().empty();
        fplayer::character* rollButton = testkit::LobbyClip("LGM.modelGrowup.bgwindow.btn02");
        rollOpenAgain = rollButton && rollButton->get_current_frame() == 0;
        // Set last, since it stops the run; if the frame could not be read, the next frame repeats
        // the whole look.
        captured = now.read(frame);
    });
    run.StopWhen([&] { return captured; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    // Checked in road order, so the first failure names the stage where the run got stuck.
    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(opened) << "the tech submenu's enhancement entry did not open its screen";
    ASSERT_TRUE(windowOpen) << "a tap on the first slot did not open the roll window";
    ASSERT_TRUE(rolled);
    ASSERT_TRUE(captured);
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"ENHANCE_CHARACTER_ATTR"}), "");
    // From here the checks don't abort, so one run reports every symptom of a stuck roll together.
    EXPECT_FALSE(waiting) << "the roll's wait still blocks the screen";
    EXPECT_EQ(st_strengthen_window::STATE_IDLE, state) << "the window is not back at rest";
    EXPECT_TRUE(failedTip) << "no failure tip";
    EXPECT_TRUE(rollOpenAgain) << "the roll button is still disabled";
    // The failure tip over the roll window (the stage at half size).
    const std::string mismatch = testkit::matchReference(testkit::cropImage(frame, 60, 30, 360, 290),
                                                         testkit::ReferencePath("enhance_roll_unlisted.png"),
                                                         "enhance_roll_unlisted", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
