// The lottery screen in the real client: the home screen's feature menu opens it on its chest
// page, whose back button returns to the home screen.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace lottery_e2e {

constexpr uint64_t kSettleFrames = 15;
constexpr int kLotteryButton = 3;
const std::string kLottery = "LGM.modellottery.";
const char kScenario[] = "game.character_level = 12\n";

DlgLottery* Lottery()
{
    return testkit::LobbyDlg<DlgLottery>(LGM::DLG_LOTTERY);
}

DlgAquarium* Home()
{
    return testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
}

// From the home screen to the lottery's chest page by the feature menu, and back by its button.
struct BackRoad {
    testkit::QuickLoginHome home;
    testkit::FeatureMenuTap open;
    testkit::ClipTap back;
    uint64_t lotteryFrame = 0, homeAgainFrame = 0;
    bool chestPage = false, barBound = false;
    std::string backFrame;
    testkit::RgbaImage frame;
    bool captured = false;

    void Step(EndToEndRun::Frame& now)
    {
        if (!home.Login(now.number) || !home.AtHome(now.number, kSettleFrames))
            return;
        DlgAquarium* aquarium = Home();
        CFlexibleMenu* menu = aquarium ? aquarium->GetFlexibleMenu() : nullptr;
        if (!menu || !open.Step(now.number, *menu, kLotteryButton))
            return;
        DlgLottery* lottery = Lottery();
        if (!lotteryFrame && lottery && lottery->IsShow() && testkit::NoServerWait())
            lotteryFrame = now.number;
        if (!lotteryFrame || now.number < lotteryFrame + kSettleFrames)
            return;
        if (!captured) {
            chestPage = lottery->IsOnChestPage();
            barBound = lottery->GetMenuBar() != nullptr;
            captured = now.read(frame);
            return;
        }
        if (!back.Step(now.number, testkit::LobbyClip(kLottery + "btnback")))
            return;
        if (!homeAgainFrame && !lottery->IsShow() && aquarium->IsShow())
            homeAgainFrame = now.number;
    }
};

} // namespace lottery_e2e

TEST(EndToEnd, TheLotteryOpensFromTheHomeMenuAndItsBackButtonReturnsHome)
{
    using namespace lottery_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("lottery_back", kScenario));
    constexpr uint64_t kLastFrame = 1500;
    run.PaceFrames(1, kLastFrame);
    BackRoad road;
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&road] { return road.homeAgainFrame != 0; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.lotteryFrame, 0u) << "the lottery never opened; shown: " << testkit::ShownScreens();
    EXPECT_TRUE(road.chestPage);
    EXPECT_TRUE(road.barBound) << "the kit's lottery screen has no menu bar";
    ASSERT_TRUE(road.captured);
    const std::string mismatch =
        testkit::matchReference(road.frame, testkit::ReferencePath("lottery_chest_page.png"), "lottery_chest_page",
                                8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_NE(road.homeAgainFrame, 0u) << "the back button left the lottery shown; shown: "
                                       << testkit::ShownScreens();
}
