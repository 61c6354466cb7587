// The controls teaching screen in the real client: from the home screen through the settings
// menu and the settings' help link; its first page's frame; the next arrow pages through the
// three pages, and the back button of the last leads back to the settings.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/NewbieTasks.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgSetting.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/DlgTeach.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace teach_screen_e2e {

using testkit::ClipShown;
using testkit::EndToEndRun;
using testkit::HomeAtRest;
using testkit::NoServerWait;
using testkit::ShownLobbyClip;
using testkit::ShownSubmenuButton;

constexpr unsigned kSettingsSlot = 23;
constexpr uint64_t kLastFrame = 2400;
// The road's stop on the first page.
constexpr size_t kFirstPageStop = 4;

bool SettingsShown()
{
    auto* settings = testkit::LobbyDlg<DlgSetting>(kSettingsSlot);
    return settings && settings->IsShow() && NoServerWait();
}

// The help link of whichever link row the settings show.
fplayer::character* HelpLink()
{
    for (const char* row : {"LGM.moduleoption.bggroup01.btnoption01", "LGM.moduleoption.bggroup02.btnoption01"})
        if (fplayer::character* link = ShownLobbyClip(row))
            return link;
    return nullptr;
}

DlgTeach* Teach()
{
    auto* teach = testkit::OverlayDlg<DlgTeach>(CGM::DLG_TEACH);
    return teach && teach->IsShow() ? teach : nullptr;
}

fplayer::character* NextArrow()
{
    fplayer::character* next = testkit::OverlayClip("CGM.DlgTeach.btntab02");
    return ClipShown(next) ? next : nullptr;
}

// The last page has no next arrow: its way out is the back button.
fplayer::character* BackButton()
{
    fplayer::character* back = testkit::OverlayClip("CGM.DlgTeach.btnback");
    return ClipShown(back) ? back : nullptr;
}

bool OnPage(int page)
{
    DlgTeach* teach = Teach();
    return teach && teach->GetPage() == page && NextArrow();
}

TEST(EndToEnd, TheControlsTeachingScreenPagesFromTheSettingsHelpBackToTheSettings)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    bool taskMarked = false;
    testkit::TapRoad road({
        {"login", [] { return testkit::OfferedQuickLogin() != nullptr; }, &testkit::OfferedQuickLogin, ""},
        {"home", &HomeAtRest, [] { return ShownLobbyClip("LGM.moduleaquarium.bg_main.btnset"); }, ""},
        {"settings menu", [] { return NoServerWait() && ShownSubmenuButton(0) != nullptr; },
         [] { return ShownSubmenuButton(0); }, ""},
        {"settings", [] { return SettingsShown() && HelpLink(); }, &HelpLink, ""},
        {"first page", [] { return OnPage(0); }, &NextArrow, "teach_controls_page1"},
        {"second page", [] { return OnPage(1); }, &NextArrow, ""},
        {"last page",
         [&taskMarked] {
             auto done = g_mapTaskFinish.find(DlgTeach::kNewcomerTask);
             taskMarked = done != g_mapTaskFinish.end() && done->second;
             DlgTeach* teach = Teach();
             return teach && teach->GetPage() == 2 && BackButton() && !NextArrow();
         },
         &BackButton, ""},
        {"settings again", [] { return !Teach() && SettingsShown(); }, nullptr, ""},
    });
    run.PaceFrames(1, kLastFrame);
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    std::string screens;
    run.EachFrame(1, kLastFrame, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    run.StopWhen([&road] { return road.Done(); }, 3);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
    // The last page latches the newcomer task and the task rules spend the latch at once: the
    // task is not the account's current newcomer task, so no completion goes out for it.
    EXPECT_FALSE(taskMarked) << "a latch left standing";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("COMPLETE_NEWBIE_QUEST") != std::string::npos;
    }));
    // Below the title: the home's rising reward text is drawn over every menu, when its timing
    // brings it.
    const testkit::RgbaImage& page1 = road.Frames()[kFirstPageStop];
    ASSERT_FALSE(page1.pixels.empty());
    const std::string mismatch = testkit::matchReference(testkit::cropImage(page1, 0, 50, 480, 270),
                                                         testkit::ReferencePath("teach_controls_page1.png"),
                                                         "teach_controls_page1", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

} // namespace teach_screen_e2e
