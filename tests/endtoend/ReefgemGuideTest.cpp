// The guide to free reefgems in the real client: the home screen's top-up button opens the
// recharge screen, whose recharge button opens the guide (its texts, the list shown, the opening
// logged with the game server); the guide's back button returns to the recharge screen, and the
// recharge screen's button opens the guide again.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Common/web/LocalUrlOpener.h"
#include "Game/app/UiDispatcher.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgRecharge.h"
#include "Game/menu/DlgReefgemGuide.h"
#include "Game/platform/linux/OfferWallBridge.h"
#include "fplayer/src/fplayer/character.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace guidee2e {

// Both tests pace and script frames 1 to this one and pass it to RunClient; StopWhen ends a run
// sooner once its road is through. A road that gets stuck leaves its later frame fields at 0, and
// the assertions after the run name the step from that.
constexpr uint64_t kLastFrame = 1500;
// Frames between a screen's showing and the next tap: its opening has ended.
constexpr uint64_t kGuideSettleFrames = 15;

// The slot's dialog through its base class, enough for IsShow and for comparing addresses. It can
// be null, so callers check before using it.
DlgBase* Lobby(int slot)
{
    return testkit::LobbyDlg<DlgBase>(slot);
}

// A slot without a dialog counts as not showing, so a road simply waits on it.
bool Showing(int slot)
{
    DlgBase* dlg = Lobby(slot);
    return dlg && dlg->IsShow();
}

// Home, the top-up button, the recharge screen, its button to the guide.
struct ToGuide {
    // One ClipTap for each button, kept between frames. The finished taps are stepped again on
    // every later frame, and the road relies on them answering true from then on.
    testkit::ClipTap quick, topUp, toGuide;
    // 0 means not reached yet, which is free because the scripted frames start at 1. Each is set
    // once and then kept.
    uint64_t homeFrame = 0, rechargeFrame = 0, guideFrame = 0;

    // True from the frame the guide shows on.
    bool Step(EndToEndRun::Frame& now)
    {
        // The result is not used: what moves the road on is the home screen showing, whether or
        // not this tap has ended.
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        if (!homeFrame && home && home->IsShow() && home->GetMenuBar())
            homeFrame = now.number;
        // With home first seen at frame 200, the top-up button is not tapped before frame 215.
        if (!homeFrame || now.number < homeFrame + kGuideSettleFrames)
            return false;
        if (!topUp.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.btnchongzhi")))
            return false;
        // Kept once set: the recharge screen is hidden again when the guide opens, and later
        // frames must still get past this step.
        if (!rechargeFrame && Showing(LGM::DLG_RECHARGE))
            rechargeFrame = now.number;
        if (!rechargeFrame || now.number < rechargeFrame + kGuideSettleFrames)
            return false;
        if (!toGuide.Step(now.number, testkit::LobbyClip("LGM.moduleprepaidgold.btnrecharge")))
            return false;
        if (!guideFrame && Showing(LGM::DLG_REEFGEM_GUIDE))
            guideFrame = now.number;
        // Stays true after the guide closes, which GuideRoad needs while it is back on the
        // recharge screen.
        return guideFrame != 0;
    }
};

// Goes on from ToGuide: reads the guide once, taps back, waits for the recharge screen and taps
// through to the guide again. Every frame walks the steps from the top, and an early return holds
// the road at the first unfinished one.
struct GuideRoad {
    ToGuide opening;
    testkit::ClipTap back, toGuideAgain;
    uint64_t backFrame = 0, againFrame = 0;
    std::string title, backLabel, rechargeLabel;
    bool listShown = false, rechargeHidden = false, guideBackTarget = false, seen = false;

    void Step(EndToEndRun::Frame& now)
    {
        if (!opening.Step(now))
            return;
        auto* guide = testkit::LobbyDlg<DlgReefgemGuide>(LGM::DLG_REEFGEM_GUIDE);
        // Read once, before the back tap. A later reading would find the recharge screen showing
        // again and overwrite rechargeHidden with false.
        if (!seen && guide) {
            seen = true;
            title = testkit::LobbyFieldText("LGM.modelgetreefgem.txtlottery");
            backLabel = testkit::LobbyFieldText("LGM.modelgetreefgem.bgback.txtopenroom");
            rechargeLabel = testkit::LobbyFieldText("LGM.modelgetreefgem.btnrecharge.text");
            const fplayer::character* list = testkit::LobbyClip("LGM.modelgetreefgem.bgguang");
            listShown = list && list->m_visible;
            rechargeHidden = !Showing(LGM::DLG_RECHARGE);
            guideBackTarget = guide->GetLastDlg() == Lobby(LGM::DLG_RECHARGE);
        }
        if (now.number < opening.guideFrame + kGuideSettleFrames)
            return;
        if (!back.Step(now.number, testkit::LobbyClip("LGM.modelgetreefgem.btnshopback")))
            return;
        // Both conditions are needed, so that a frame with the two screens showing together does
        // not count as the return.
        if (!backFrame && Showing(LGM::DLG_RECHARGE) && !Showing(LGM::DLG_REEFGEM_GUIDE))
            backFrame = now.number;
        if (!backFrame || now.number < backFrame + kGuideSettleFrames)
            return;
        // The same button as in ToGuide, but with a tap of its own, since that one is already
        // spent.
        if (!toGuideAgain.Step(now.number, testkit::LobbyClip("LGM.moduleprepaidgold.btnrecharge")))
            return;
        // The guide was seen hidden at backFrame, so its showing now means it was opened a second
        // time.
        if (!againFrame && Showing(LGM::DLG_REEFGEM_GUIDE))
            againFrame = now.number;
    }
};

} // namespace guidee2e

// Walks GuideRoad to its last step. The road is captured by reference and outlives RunClient, so
// its fields can be checked once the client has ended.
TEST(EndToEnd, TheRechargeScreenOpensTheReefgemGuideAndItsBackButtonReturns)
{
    using namespace guidee2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    GuideRoad road;
    run.PaceFrames(1, kLastFrame);
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&] { return road.againFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    // Asserted in the order of the road, so the first failure names the step where it stopped.
    ASSERT_NE(road.opening.homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(road.opening.rechargeFrame, 0u) << "the recharge screen never showed";
    ASSERT_NE(road.opening.guideFrame, 0u) << "the recharge button did not open the guide";
    EXPECT_TRUE(road.rechargeHidden);
    EXPECT_TRUE(road.guideBackTarget) << "the guide goes back to the recharge screen";
    EXPECT_EQ(road.title, "Free");
    EXPECT_EQ(road.backLabel, "Back");
    EXPECT_EQ(road.rechargeLabel, "Pick a pack to buy");
    EXPECT_TRUE(road.listShown) << "the free-currency list shows with the guide";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"ACTION_LOG", "code=6"}), "") << "the guide's opening was not logged";
    ASSERT_NE(road.backFrame, 0u) << "the back button did not return to the recharge screen";
    EXPECT_NE(road.againFrame, 0u) << "the recharge screen could not open the guide again";
}

namespace guidee2e {

constexpr const char* kGuideRows = "LGM.modelgetreefgem.bgguang.bggroup.bgreefgem";

// The path of a row or of a clip inside it: row 2 with ".btnexecution" ends in
// "bgreefgem02.btnexecution", and an empty part names the row itself. The fixed "0" fits rows 1 to
// 9.
fplayer::character* RowPart(int row, const char* part)
{
    const std::string path = std::string(kGuideRows) + "0" + std::to_string(row) + part;
    return testkit::LobbyClip(path.c_str());
}

// The offer wall the shell opened, read on the UI thread: its network's calls.
std::vector<std::string> OpenedOfferWallCalls()
{
    std::vector<std::string> calls;
    UiDispatcher::Instance().RunAndWait(
        [&calls] {
            // Without an open wall of this type the list stays empty, and the test's search for
            // "request" fails.
            if (auto* wall = dynamic_cast<ImmobWallDelegate*>(g_adPowerWall.get()); wall && g_bInAdWall.load())
                calls = wall->Component().calls;
        },
        3000);
    return calls;
}

// Opens the guide, records its four rows and a picture, then opens and leaves the wall of row 2
// before tapping the link of row 3.
struct FreeListRoad {
    ToGuide opening;
    testkit::ClipTap toWall, toLink;
    uint64_t wallAskedFrame = 0, escapeFrame = 0, wallClosedFrame = 0, linkFrame = 0;
    std::vector<std::string> rowTexts, wallCalls;
    std::vector<bool> rowsShown;
    testkit::RgbaImage frame;
    bool captured = false;
    size_t urlsBefore = 0;

    void Step(EndToEndRun::Frame& now)
    {
        if (!opening.Step(now) || now.number < opening.guideFrame + kGuideSettleFrames)
            return;
        if (!captured) {
            for (int row = 1; row <= 4; ++row) {
                const fplayer::character* clip = RowPart(row, "");
                rowsShown.push_back(clip && clip->m_visible);
                rowTexts.push_back(testkit::LobbyFieldText((std::string(kGuideRows) + "0" + std::to_string(row) +
                                                           ".txtcontent").c_str()));
            }
            captured = now.read(frame);
            // Counted before any row is tapped, so that a longer list later means the link row
            // opened an address.
            urlsBefore = LocalUrlOpener::Opened().size();
            return;
        }
        // Row 2 is offer wall 3: the shell opens it; the test closes it as the player would.
        if (!toWall.Step(now.number, RowPart(2, ".btnexecution")))
            return;
        if (!wallClosedFrame) {
            if (!wallAskedFrame && g_bInAdWall.load())
                wallAskedFrame = now.number;
            // Runs once. The calls are read before Escape is sent, because OpenedOfferWallCalls
            // gives nothing once the wall's flag is cleared.
            if (wallAskedFrame && !escapeFrame) {
                // The desktop shows no wall page: the player leaves the wall with Escape.
                wallCalls = OpenedOfferWallCalls();
                EndToEndRun::Key(true, SDLK_ESCAPE);
                EndToEndRun::Key(false, SDLK_ESCAPE);
                escapeFrame = now.number;
            }
            if (escapeFrame && !g_bInAdWall.load())
                wallClosedFrame = now.number;
            return;
        }
        // The flag is checked again so that the link is not tapped while a wall is open.
        if (now.number < wallClosedFrame + kGuideSettleFrames || g_bInAdWall.load())
            return;
        // Row 3 is the share link for the browser.
        if (!toLink.Step(now.number, RowPart(3, ".btnexecution")))
            return;
        if (!linkFrame && LocalUrlOpener::Opened().size() > urlsBefore)
            linkFrame = now.number;
    }
};

} // namespace guidee2e

// Walks FreeListRoad until the link is opened, then checks the recorded rows, the picture, the
// wall's calls and the server's log.
TEST(EndToEnd, TheGuidesFreeListOpensAnOfferWallAndABrowserLink)
{
    using namespace guidee2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    FreeListRoad road;
    run.PaceFrames(1, kLastFrame);
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&] { return road.linkFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.opening.guideFrame, 0u) << "the guide never opened";
    ASSERT_TRUE(road.captured);
    // The portal's purchase entry and its disabled review are left out.
    EXPECT_EQ(road.rowsShown, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(road.rowTexts, (std::vector<std::string>{"Invite a friend: 5 reefgems", "More offers: 20 reefgems",
                                                       "Share the game with friends", ""}));
    // Only the list's part of the frame is compared; an empty result means it matched.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 30, 50, 420, 250),
                                                         testkit::ReferencePath("reefgem_free_list.png"),
                                                         "reefgem_free_list", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    ASSERT_NE(road.wallAskedFrame, 0u) << "the offer-wall row opened no wall";
    EXPECT_NE(std::find(road.wallCalls.begin(), road.wallCalls.end(), "request"), road.wallCalls.end())
        << "the wall's network was not asked for its offers";
    ASSERT_NE(road.wallClosedFrame, 0u) << "Escape did not close the offer wall";
    ASSERT_NE(road.linkFrame, 0u) << "the link row opened no browser";
    // linkFrame is set only when the list of opened addresses has grown, so back() has an entry to
    // return.
    const std::string url = LocalUrlOpener::Opened().back();
    EXPECT_NE(url.find("api/show.php?page=share&from=guide&uid="), std::string::npos) << url;
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"GET /plus/api/recharge_guide.php?"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"ACTION_LOG", "code=103"}), "") << "the share link was not logged";
    // LineWith gives an empty string when no line holds all the parts, so this checks that the
    // entry is absent.
    EXPECT_EQ(testkit::LineWith(lines, {"ACTION_LOG", "code=101"}), "") << "no invite was tapped";
}
