// The guide to free reefgems in the real client: the home screen's top-up button opens the
// recharge screen, whose recharge button opens the guide (its texts, the list shown, the opening
// logged with the game server); the guide's back button returns to the recharge screen, and the
// recharge screen's button opens the guide again.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgRecharge.h"
#include "Game/menu/DlgReefgemGuide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace guidee2e {

constexpr uint64_t kLastFrame = 1500;
// Frames between a screen's showing and the next tap: its opening has ended.
constexpr uint64_t kGuideSettleFrames = 15;

DlgBase* Lobby(int slot)
{
    return testkit::LobbyDlg<DlgBase>(slot);
}

bool Showing(int slot)
{
    DlgBase* dlg = Lobby(slot);
    return dlg && dlg->IsShow();
}

struct GuideRoad {
    testkit::ClipTap quick, topUp, toGuide, back, toGuideAgain;
    uint64_t homeFrame = 0, rechargeFrame = 0, guideFrame = 0, backFrame = 0, againFrame = 0;
    std::string title, backLabel, rechargeLabel;
    bool listShown = false, rechargeHidden = false, guideBackTarget = false;

    void Step(EndToEndRun::Frame& now)
    {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        if (!homeFrame && home && home->IsShow() && home->GetMenuBar())
            homeFrame = now.number;
        if (!homeFrame || now.number < homeFrame + kGuideSettleFrames)
            return;
        if (!topUp.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.btnchongzhi")))
            return;
        if (!rechargeFrame && Showing(LGM::DLG_RECHARGE))
            rechargeFrame = now.number;
        if (!rechargeFrame || now.number < rechargeFrame + kGuideSettleFrames)
            return;
        if (!toGuide.Step(now.number, testkit::LobbyClip("LGM.moduleprepaidgold.btnrecharge")))
            return;
        auto* guide = testkit::LobbyDlg<DlgReefgemGuide>(LGM::DLG_REEFGEM_GUIDE);
        if (!guideFrame && guide && guide->IsShow()) {
            guideFrame = now.number;
            title = testkit::LobbyFieldText("LGM.modelgetreefgem.txtlottery");
            backLabel = testkit::LobbyFieldText("LGM.modelgetreefgem.bgback.txtopenroom");
            rechargeLabel = testkit::LobbyFieldText("LGM.modelgetreefgem.btnrecharge.text");
            const fplayer::character* list = testkit::LobbyClip("LGM.modelgetreefgem.bgguang");
            listShown = list && list->m_visible;
            rechargeHidden = !Showing(LGM::DLG_RECHARGE);
            guideBackTarget = guide->GetLastDlg() == Lobby(LGM::DLG_RECHARGE);
        }
        if (!guideFrame || now.number < guideFrame + kGuideSettleFrames)
            return;
        if (!back.Step(now.number, testkit::LobbyClip("LGM.modelgetreefgem.btnshopback")))
            return;
        if (!backFrame && Showing(LGM::DLG_RECHARGE) && !Showing(LGM::DLG_REEFGEM_GUIDE))
            backFrame = now.number;
        if (!backFrame || now.number < backFrame + kGuideSettleFrames)
            return;
        if (!toGuideAgain.Step(now.number, testkit::LobbyClip("LGM.moduleprepaidgold.btnrecharge")))
            return;
        if (!againFrame && Showing(LGM::DLG_REEFGEM_GUIDE))
            againFrame = now.number;
    }
};

} // namespace guidee2e

TEST(EndToEnd, TheRechargeScreenOpensTheReefgemGuideAndItsBackButtonReturns)
{
    using namespace guidee2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    GuideRoad road;
    run.PaceFrames(1, kLastFrame);
    for (uint64_t f = 1; f < kLastFrame; ++f)
        run.At(f, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&] { return road.againFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(road.rechargeFrame, 0u) << "the recharge screen never showed";
    ASSERT_NE(road.guideFrame, 0u) << "the recharge button did not open the guide";
    EXPECT_TRUE(road.rechargeHidden);
    EXPECT_TRUE(road.guideBackTarget) << "the guide goes back to the recharge screen";
    EXPECT_EQ(road.title, "no cost");
    EXPECT_EQ(road.backLabel, "Back");
    EXPECT_EQ(road.rechargeLabel, "Pick a pack to buy");
    EXPECT_TRUE(road.listShown) << "the free-currency list shows with the guide";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"ACTION_LOG", "code=6"}), "") << "the guide's opening was not logged";
    ASSERT_NE(road.backFrame, 0u) << "the back button did not return to the recharge screen";
    EXPECT_NE(road.againFrame, 0u) << "the recharge screen could not open the guide again";
}
