// A fresh user directory: the world introduction comes first, its first page fades in, and three
// taps on its pages lead to the server selection.
#include "EndToEndRun.h"

#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgWorldView.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuWGM.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using testkit::EndToEndRun;

namespace {
namespace worldintroe2e {

constexpr uint64_t kLastFrame = 900;
// A page is still for this many frames before the next tap (a fade takes at most 800 ms).
constexpr uint64_t kStillFrames = 5;

TEST(EndToEnd, AFreshUserDirectoryStartsWithTheWorldIntroduction)
{
    EndToEndRun run;
    run.LeaveFirstStartKeysOut();
    ASSERT_TRUE(run.StartInEnglish());
    // Each page's frame, taken when it is still, before its tap.
    std::vector<testkit::RgbaImage> pages;
    int taps = 0;
    uint64_t stillSince = 0, tapUpAt = 0, serverSelectFrame = 0;
    bool introShown = false;
    run.PaceFrames(1, kLastFrame);
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (tapUpAt && now.number == tapUpAt) {
            EndToEndRun::Touch(false, 240, 160);
            tapUpAt = 0;
            return;
        }
        WGM* wgm = WGM::s_instance.get();
        auto* view = wgm ? dynamic_cast<DlgWorldView*>(wgm->GetDlg(0)) : nullptr;
        if (view && view->IsShow()) {
            introShown = true;
            if (view->IsTransitionRunning() || tapUpAt) {
                stillSince = 0;
                return;
            }
            if (!stillSince)
                stillSince = now.number;
            if (now.number < stillSince + kStillFrames)
                return;
            if (testkit::RgbaImage frame; now.read(frame))
                pages.push_back(std::move(frame));
            EndToEndRun::Touch(true, 240, 160);
            tapUpAt = now.number + 2;
            stillSince = 0;
            ++taps;
            return;
        }
        LGM* lgm = LGM::s_instance.get();
        DlgBase* select = lgm ? lgm->GetDlg(LGM::DLG_SERVER_SELECT) : nullptr;
        if (introShown && !serverSelectFrame && !g_bShowWorldView &&
            (g_bShowServerSelect || (select && select->IsShow())))
            serverSelectFrame = now.number;
    });
    run.StopWhen([&] { return serverSelectFrame != 0; }, 3);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(introShown) << "the world introduction never showed";
    EXPECT_EQ(3, taps) << "three pages, a tap each";
    EXPECT_NE(0u, serverSelectFrame) << "the last tap did not lead to the server selection";
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string name = "world_intro_page" + std::to_string(i + 1);
        const std::string mismatch = testkit::matchReference(pages[i], testkit::ReferencePath(name + ".png"), name, 8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}

// A client that ends while the world introduction shows takes its menu manager with it: left
// behind, its movie's player would outlive the menu layer, and the next client in the process
// would skip the introduction for a manager over a freed context.
TEST(EndToEnd, AClientEndedOnTheWorldIntroductionLeavesNoneBehind)
{
    EndToEndRun run;
    run.LeaveFirstStartKeysOut();
    ASSERT_TRUE(run.StartInEnglish());
    bool introShown = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame&) {
        WGM* wgm = WGM::s_instance.get();
        auto* view = wgm ? dynamic_cast<DlgWorldView*>(wgm->GetDlg(0)) : nullptr;
        introShown = introShown || (view && view->IsShow());
    });
    run.StopWhen([&] { return introShown; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_TRUE(introShown) << "the world introduction never showed";
    EXPECT_EQ(nullptr, WGM::s_instance.get()) << "the world introduction outlived its client";
}

} // namespace worldintroe2e
} // namespace
