// The menu bar's submenus in the real client. From the home screen the player opens the fold-out
// feature menu, taps its tech button, sees the tech entries (two locked behind level 13 for the
// level-12 account) and taps the enhancement entry, which opens the enhancement screen over the
// submenu. The home screen's gift button opens the gift entries, whose top-up entry opens the
// top-up ladder over the submenu, which stays.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace techsubmenu {

// The button of the fold-out menu that features.Step is told to tap.
constexpr int kTechButton = 8;

} // namespace techsubmenu

TEST(EndToEnd, TheTechSubmenuOpensEnhancement)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("home_tech", "game.extra_fish = 2\n"));

    constexpr uint64_t kLastFrame = 2400;
    // Serves for the home screen and again for the submenu: with the submenu first seen idle at
    // frame 600, its picture is read at 630 at the earliest.
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::FeatureMenuTap features;
    testkit::QuickLoginHome toHome;
    testkit::ClipTap entry;
    uint64_t shownFrame = 0;
    int entries = 0, menuType = -1;
    bool techTapped = false, captured = false, opened = false, submenuHidden = false, overSubmenu = false;
    // Both stay -1 when the slot has no state clip, which the frame checks at the end then report.
    int lockedFrame = -1, openFrame = -1;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!toHome.Login(now.number))
            return;
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        // Whether the menu exists is handed over as a further condition, because the tap below
        // dereferences it.
        if (!toHome.AtHome(now.number, kSettleFrames, 3, menu != nullptr))
            return;
        // A dialog of another type in this slot casts to null; the callback then does nothing on
        // every frame and the run ends with the tech tap missing.
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(70));
        auto* screen = dynamic_cast<DlgCharacterStrengthen*>(lgm->GetDlg(LGM::DLG_CHARACTER_STRENGTHEN));
        if (!submenu || !screen)
            return;
        // Returns even on the frame that completes the tap, so the submenu is looked at from the
        // next frame on.
        if (!techTapped) {
            techTapped = features.Step(now.number, *menu, techsubmenu::kTechButton);
            return;
        }
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        if (!captured) {
            // Being shown is not enough: an open wait would lie over the picture. A wait that
            // begins during the settling does not restart the count: shown at 600 and waiting from
            // 610 to 640, the picture is read at 641.
            if (!submenu->IsShow() || (waits && waits->IsWaiting()))
                return;
            if (!shownFrame)
                shownFrame = now.number;
            if (now.number < shownFrame + kSettleFrames)
                return;
            menuType = submenu->GetMenuType();
            entries = int(submenu->GetEntries().size());
            fplayer::character* pearl = submenu->GetSlot(2).stateClip;
            lockedFrame = pearl ? pearl->get_current_frame() : -1;
            // When the read fails, captured stays false and the same readings are taken again on
            // the next frame.
            captured = now.read(frame);
            return;
        }
        // The values are overwritten on each frame until the enhancement screen shows, so those
        // that remain belong to the frame it opened on. The entry's state is therefore the one
        // after the tap, not one from the middle of the press.
        if (!opened) {
            entry.Step(now.number, submenu->GetSlot(0).btn);
            opened = screen->IsShow();
            submenuHidden = !submenu->IsShow();
            overSubmenu = screen->GetLastDlg() == submenu;
            if (fplayer::character* state = submenu->GetSlot(0).stateClip)
                openFrame = state->get_current_frame();
        }
    });
    run.StopWhen([&] { return opened; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(techTapped) << "the feature menu never rested open after " << features.toggleTaps << " taps";
    ASSERT_TRUE(captured) << "the tech submenu never showed";
    EXPECT_EQ(DlgSubmenu::kTechType, menuType);
    EXPECT_EQ(7, entries) << "six entries and the fish cards";
    EXPECT_EQ(DlgSubmenu::kFrameLocked, lockedFrame) << "the pearl entry needs level 13";
    ASSERT_TRUE(opened) << "the enhancement entry did not open its screen";
    EXPECT_TRUE(submenuHidden);
    EXPECT_TRUE(overSubmenu) << "the enhancement screen goes back to the submenu";
    EXPECT_EQ(DlgSubmenu::kFrameNormal, openFrame) << "the release put the entry back to normal";
    // The panel: title, the six entries with their icons, labels, locks and new marks.
    const testkit::RgbaImage panel = testkit::cropImage(frame, 30, 40, 420, 250);
    // The comparison answers with a text that is empty on a match, so the text itself becomes the
    // failure message.
    const std::string mismatch =
        testkit::matchReference(panel, testkit::ReferencePath("tech_submenu.png"), "tech_submenu", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    // The fourth column (the fish cards) waits right of the panel until the list is dragged; the
    // panel's edge hides it, so the strip beside the panel shows the blue tank, not a brown card.
    int warm = 0, all = 0;
    // Covers 75 rows from column 456 to the right edge; a frame 480 wide gives 24 columns and 1800
    // pixels. The inner loop's step does the counting of all.
    for (int y = 120; y < 195; ++y)
        for (int x = 456; x < frame.width; ++x, ++all) {
            const uint8_t* p = frame.at(x, y);
            // A pixel counts as warm when its red exceeds its blue by more than 40: red 150 with
            // blue 60 counts, red 40 with blue 160 does not.
            warm += p[0] > p[2] + 40 ? 1 : 0;
        }
    // Fewer than half may be warm: of 1800 pixels, 899 pass and 900 fail. A frame too narrow to
    // have the strip fails as well, as 0 is not less than 0.
    EXPECT_LT(warm * 2, all) << warm << " of " << all << " pixels right of the panel are a card's";
}

TEST(EndToEnd, TheGiftSubmenuOpensTheTopUpLadder)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("home_gift", "game.extra_fish = 2\n"));

    constexpr uint64_t kLastFrame = 2000;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    testkit::ClipTap gift, entry;
    uint64_t shownFrame = 0;
    int menuType = -1, entries = 0;
    bool giftTapped = false, ladderOpen = false, submenuStays = false, overSubmenu = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        CGM* cgm = CGM::s_instance.get();
        // The order matters: nothing is stepped while cgm is null, and AtHome is not asked before
        // Login returns true.
        if (!cgm || !toHome.Login(now.number) || !toHome.AtHome(now.number, kSettleFrames, 3))
            return;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(70));
        auto* ladder = dynamic_cast<DlgFirstConsume*>(cgm->GetDlg(CGM::DLG_FIRST_CONSUME));
        if (!submenu || !ladder)
            return;
        if (!giftTapped) {
            giftTapped = gift.Step(now.number, lgm->GetMovie()->Find("LGM.moduleaquarium.btngift"));
            return;
        }
        // Only the first sighting needs the submenu on screen. Were it required on every frame, a
        // submenu that hid under the ladder would end the callback here, and submenuStays could
        // never be read as false.
        if (!submenu->IsShow() && !shownFrame)
            return;
        // The type and the number of entries are taken on the first frame the submenu shows,
        // before it settles; only the tap waits for that.
        if (!shownFrame) {
            shownFrame = now.number;
            menuType = submenu->GetMenuType();
            entries = int(submenu->GetEntries().size());
        }
        // Once the ladder is open the readings are frozen, so frames that still run before the
        // stop cannot change them.
        if (now.number < shownFrame + kSettleFrames || ladderOpen)
            return;
        entry.Step(now.number, submenu->GetSlot(2).btn);
        ladderOpen = ladder->IsShow();
        submenuStays = submenu->IsShow();
        // Compares the dialogs themselves: the ladder must hold this submenu as the screen it goes
        // back to.
        overSubmenu = ladder->GetLastDlg() == submenu;
    });
    run.StopWhen([&] { return ladderOpen; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(giftTapped) << "the home screen's gift button was not there";
    ASSERT_NE(shownFrame, 0u) << "the gift submenu never showed";
    EXPECT_EQ(8, menuType);
    EXPECT_EQ(5, entries);
    ASSERT_TRUE(ladderOpen) << "the top-up entry did not open the ladder";
    EXPECT_TRUE(submenuStays) << "the submenu stays under the ladder";
    EXPECT_TRUE(overSubmenu);
}

// The panel's back button takes the player back to the home screen, which a tap on the gift
// button opened it from.
TEST(EndToEnd, TheSubmenusBackButtonReturnsToTheHomeScreen)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("home_submenu_back", "game.extra_fish = 2\n"));

    constexpr uint64_t kLastFrame = 2000;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    testkit::ClipTap gift, back;
    uint64_t shownFrame = 0;
    bool giftTapped = false, closed = false, homeBack = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!toHome.Login(now.number))
            return;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(70));
        // Login is stepped first on each frame, and the gift button is left alone until the home
        // screen has settled and the submenu dialog exists.
        if (!toHome.AtHome(now.number, kSettleFrames, 3) || !submenu)
            return;
        if (!giftTapped) {
            giftTapped = gift.Step(now.number, lgm->GetMovie()->Find("LGM.moduleaquarium.btngift"));
            return;
        }
        // The frame on which the submenu appears is only noted; the back tap starts 30 frames
        // later.
        if (!shownFrame) {
            if (submenu->IsShow())
                shownFrame = now.number;
            return;
        }
        if (now.number < shownFrame + kSettleFrames || closed)
            return;
        back.Step(now.number, lgm->GetMovie()->Find("LGM.modulemore.btnback"));
        // Needs the finished tap as well as the hidden submenu, so a submenu that vanished by
        // itself before the release does not count as closed by the button.
        closed = back.released && !submenu->IsShow();
        // Read in the same frame as closed and not afterwards, so the home screen has to be back
        // by the time the submenu is seen hidden.
        homeBack = lgm->GetDlg(LGM::DLG_AQUARIUM)->IsShow();
    });
    run.StopWhen([&] { return closed; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(giftTapped) << "the home screen's gift button was not there";
    ASSERT_NE(shownFrame, 0u) << "the gift submenu never showed";
    // Checked apart from closed, to tell a tap that never finished from one that finished and left
    // the submenu open.
    EXPECT_TRUE(back.released) << "the submenu has no back button";
    EXPECT_TRUE(closed) << "the back button left the submenu open";
    EXPECT_TRUE(homeBack);
}
