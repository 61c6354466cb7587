// Buying reefgems in the real client: the home screen's top-up button opens the recharge screen,
// which lists the purchase API's products priced by the local platform store with the first pack
// picked; a tap on the buy button buys it, the store approves, the purchase is reported to the purchase API, confirmed, and
// the message box says what came; the lobby's user record then holds the credited total. A
// report the purchase API does not answer stays saved and goes out once at the next start.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgRecharge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using testkit::EndToEndRun;

namespace rechargee2e {

constexpr uint64_t kLastFrame = 1500;
// Frames between a screen's showing and the next step: its opening has ended.
constexpr uint64_t kSettleFrames = 15;
// What the purchase API credits for the first pack, over the account's 500.
constexpr uint32_t kCreditedTotal = 560;

// One run of the client along the purchase road, frame by frame.
struct PurchaseRoad {
    bool buy = true; // false: log in and wait, as at a start after an unanswered purchase
    testkit::ClipTap quick, topUp, sure;
    uint64_t homeFrame = 0, shelfFrame = 0, boxFrame = 0, creditedFrame = 0;
    std::string message, barReefgems;
    bool captured = false;
    testkit::RgbaImage frame;

    void Step(EndToEndRun::Frame& now)
    {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        if (!homeFrame && home && home->IsShow() && home->GetMenuBar())
            homeFrame = now.number;
        CGameSession* session = CGameSession::s_instance.get();
        if (!creditedFrame && session && session->m_client.GetCurUser().m_currency1 == kCreditedTotal)
            creditedFrame = now.number;
        auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        if (!boxFrame && (sure.released || !buy) && box && box->IsShow() && !box->GetQueue().empty()) {
            boxFrame = now.number;
            message = box->GetQueue().back().text;
        }
        // The picture waits for both: the credit reaches the lobby's record after the box shows.
        if (boxFrame && creditedFrame && !captured &&
            now.number >= std::max(boxFrame, creditedFrame) + kSettleFrames) {
            barReefgems = testkit::LobbyFieldText("LGM.moduleprepaidgold.bghallbar.bgreefgem.textreefgem");
            captured = now.read(frame);
        }
        if (!buy || !homeFrame || now.number < homeFrame + kSettleFrames)
            return;
        if (!topUp.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.btnchongzhi")))
            return;
        auto* recharge = testkit::LobbyDlg<DlgRecharge>(LGM::DLG_RECHARGE);
        if (!shelfFrame && recharge && recharge->IsShow() && !DlgRecharge::m_vecReefgem.empty() &&
            !recharge->NeedsRefresh())
            shelfFrame = now.number;
        // The first pack is picked as the shelf opens; the buy button buys it.
        if (shelfFrame && now.number >= shelfFrame + kSettleFrames)
            sure.Step(now.number, testkit::LobbyClip("LGM.moduleprepaidgold.btnSure"));
    }
};

// Scripts every frame of the runs with `road` (a test that runs the client again resets it).
void Follow(EndToEndRun& run, PurchaseRoad& road)
{
    run.PaceFrames(1, kLastFrame);
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
}

// The purchase reports the server saw.
std::vector<std::string> Reports(const std::vector<std::string>& lines)
{
    std::vector<std::string> reports;
    for (const std::string& line : lines)
        if (line.find("POST /plus/api/iap.php") != std::string::npos &&
            line.find("action=purchase") != std::string::npos)
            reports.push_back(line);
    return reports;
}

} // namespace rechargee2e

TEST(EndToEnd, ThePlayerBuysReefgemsAndTheLobbyCreditsThem)
{
    using namespace rechargee2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    PurchaseRoad road;
    Follow(run, road);
    run.StopWhen([&] { return road.captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(road.shelfFrame, 0u) << "the recharge screen never showed its products; the server saw: "
                                   << testkit::LineWith(run.ServerLines(), {"iap.php"});
    ASSERT_TRUE(road.sure.released);
    const std::vector<std::string> reports = Reports(run.ServerLines());
    ASSERT_EQ(reports.size(), 1u) << "the purchase was not reported once";
    // The saved purchase's fields, in their order, then the request's own.
    EXPECT_NE(reports[0].find("body=pid=com.reef.gem60&receipt="), std::string::npos) << reports[0];
    for (const char* next : {"&ggi=", "&uid=", "&transid=", "&transdate=", "&quantity=1&udid=", "&action=purchase"})
        EXPECT_NE(reports[0].find(next), std::string::npos) << next << " in " << reports[0];
    EXPECT_NE(reports[0].find("-> 200"), std::string::npos) << reports[0];
    EXPECT_EQ("You got 60 reefgems.", road.message);
    EXPECT_NE(road.creditedFrame, 0u) << "the lobby's user record never showed the credited total";
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"CL_REFRESH_USER_INFO"}), "");
    ASSERT_TRUE(road.captured);
    EXPECT_EQ("560", road.barReefgems) << "the recharge screen's bar";
    // The message box over the shelf, and the screen's bar with the credited total; the home's
    // rising reward figure passes between them.
    const struct {
        const char* name;
        int x, y, width, height;
    } parts[] = {{"recharge_purchase", 90, 78, 300, 165}, {"recharge_bar", 278, 2, 110, 42}};
    for (const auto& part : parts) {
        const std::string mismatch =
            testkit::matchReference(testkit::cropImage(road.frame, part.x, part.y, part.width, part.height),
                                    testkit::ReferencePath(std::string(part.name) + ".png"), part.name, 8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}

TEST(EndToEnd, AnUnansweredPurchaseIsReportedOnceAtTheNextStart)
{
    using namespace rechargee2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("iap_down", "iap.purchase_status = 500\n"));
    PurchaseRoad road;
    Follow(run, road);
    run.StopWhen([&] { return road.boxFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_TRUE(road.sure.released) << "the buy button was never tapped";
    EXPECT_EQ("The purchase could not be confirmed (500). It will be sent again.", road.message);
    EXPECT_FALSE(Reports(run.ServerLines()).empty());
    run.StopServer();

    // The next start, with the purchase API answering: the saved purchase goes out by itself.
    ASSERT_TRUE(run.StartInEnglish());
    road = PurchaseRoad{};
    road.buy = false;
    constexpr uint64_t kQuietFrames = 150;
    run.StopWhen([&] { return road.creditedFrame && road.boxFrame; }, kQuietFrames);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    EXPECT_EQ(Reports(run.ServerLines()).size(), 1u) << "reported once, then never again";
    EXPECT_EQ("Your earlier purchase arrived: 60 Reefgems.", road.message);
    EXPECT_NE(road.creditedFrame, 0u) << "the lobby's user record never showed the credited total";
}

// The server frozen as the buy is tapped: the report's answer never comes, the player is told it
// will be sent again, and the client ends. Thawed, the server takes the report it held; the next
// start sends the saved purchase with its transaction again, which is answered as done: credited
// once, told once.
TEST(EndToEnd, APurchaseWhoseServerFrozeAtTheBuyIsCreditedOnceAndToldOnceAtTheNextStart)
{
    using namespace rechargee2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    struct Thaw {
        EndToEndRun& run;
        ~Thaw() { run.FreezeServer(false); }
    } thaw{run};
    PurchaseRoad road;
    // The report's bound is real time: frozen frames give it that time.
    constexpr uint64_t kFrozenLastFrame = 6000;
    bool frozen = false, thawed = false;
    uint32_t lastTotal = 0;
    size_t mostToldAtOnce = 0;
    // The script of both runs (a run keeps the script of the one before).
    run.PaceFrames(1, kFrozenLastFrame);
    run.EachFrame(1, kFrozenLastFrame, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        // Frozen at the press: by the frame after the release a loaded machine may already
        // have carried the report there and back.
        if (!frozen && road.sure.pressed)
            frozen = run.FreezeServer(true);
        if (frozen && !thawed)
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (CGameSession* session = CGameSession::s_instance.get())
            lastTotal = session->m_client.GetCurUser().m_currency1;
        if (auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX); thawed && box) {
            const auto& queue = box->GetQueue();
            const size_t told = size_t(std::count_if(queue.begin(), queue.end(), [](const auto& shown) {
                return shown.text.find("earlier purchase") != std::string::npos;
            }));
            mostToldAtOnce = std::max(mostToldAtOnce, told);
        }
    });
    run.StopWhen([&] { return road.boxFrame != 0; });
    ASSERT_EQ(run.RunClient(kFrozenLastFrame), 0);
    ASSERT_TRUE(frozen) << "the buy button was never tapped";
    EXPECT_EQ(road.creditedFrame, 0u);
    EXPECT_NE(road.message.find("could not be confirmed"), std::string::npos) << road.message;
    EXPECT_NE(road.message.find("It will be sent again."), std::string::npos) << road.message;

    ASSERT_TRUE(run.FreezeServer(false));
    thawed = true;
    // The held report reaches the server now, and is credited.
    const std::vector<std::string> held = run.ServerLinesOnceOneHolds({"action=purchase", "-> 200"});
    const size_t reportsBefore = Reports(held).size();
    ASSERT_GE(reportsBefore, 1u) << "the held report never reached the server";

    road = PurchaseRoad{};
    road.buy = false;
    constexpr uint64_t kQuietFrames = 150;
    run.StopWhen([&] { return road.creditedFrame && road.boxFrame; }, kQuietFrames);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    EXPECT_EQ(Reports(run.ServerLines()).size(), reportsBefore + 1) << "the saved purchase was sent once";
    EXPECT_EQ("Your earlier purchase arrived: 60 Reefgems.", road.message);
    EXPECT_EQ(mostToldAtOnce, 1u) << "the arrival is told once";
    EXPECT_NE(road.creditedFrame, 0u) << "the lobby's user record never showed the credited total";
    EXPECT_EQ(lastTotal, kCreditedTotal) << "credited more than once";
}
