// The flower page in the real client: from the home screen the friends' submenu opens the friend
// screen, a tap on a friend his card, and the card's flowers button his flower page with the
// portal's offers; the first offer is confirmed and sent, and the portal's refusal (a level too
// low) shows in the popup with the level that may send. The player's own page, from his
// information screen, switches its givers' tabs, opens a giver's card and the portal's ranking.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Common/web/LocalWebView.h"
#include "Game/app/GameThread.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgSendFlowers.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace sendflowers {

constexpr int kFriendButton = 6;
const char* const kPage = "CGM.modesendflower";

std::string PagePath(const std::string& below)
{
    return std::string(kPage) + "." + below;
}

} // namespace sendflowers

TEST(EndToEnd, AFlowerSendRefusedForTheLevelShowsTheLevelThatMaySend)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("send_flowers", "social.friends = 20002:Coral:30\n"
                                                   "portal.flower_result = 20502\n"
                                                   "portal.flower_level_limit = 15\n"));

    constexpr uint64_t kLastFrame = 3000;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::FeatureMenuTap features;
    testkit::QuickLoginHome toHome;
    testkit::ClipTap entry, friendTap, flowersTap, offerTap, yesTap;
    uint64_t listFrame = 0, cardFrame = 0, pageFrame = 0, refusedFrame = 0;
    bool captured = false;
    std::string target, offerCount, refusal;
    testkit::RgbaImage image;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (captured || !toHome.Login(now.number))
            return;
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(DlgAquarium::kSubmenuSlot));
        auto* list = testkit::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST);
        auto* card = testkit::OverlayDlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK);
        auto* page = testkit::OverlayDlg<DlgSendFlowers>(CGM::DLG_SEND_FLOWERS);
        if (!menu || !submenu || !list || !card || !page || !toHome.AtHome(now.number, kSettleFrames))
            return;
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        if (!list->IsShow() && !listFrame) {
            if (submenu->IsShow()) {
                if (!(waits && waits->IsWaiting()))
                    entry.Step(now.number, submenu->GetSlot(0).btn);
                return;
            }
            features.Step(now.number, *menu, sendflowers::kFriendButton);
            return;
        }
        if (!listFrame)
            listFrame = now.number;
        if (now.number < listFrame + kSettleFrames)
            return;
        if (!cardFrame) {
            if (card->IsShow())
                cardFrame = now.number;
            else
                friendTap.Step(now.number, testkit::OverlayClip("CGM.DlgFriendList.group.animegroup.Item01.bg02.bgItem"));
            return;
        }
        if (now.number < cardFrame + kSettleFrames)
            return;
        // The card's flowers button (the eighth of the normal set).
        if (!pageFrame) {
            if (page->IsShow()) {
                pageFrame = now.number;
                target = page->GetTarget().c_str();
            } else {
                flowersTap.Step(now.number, testkit::OverlayClip("CGM.dlgPlayerLink.allgroup.btn08"));
            }
            return;
        }
        // The offers arrive from the portal and fill the send buttons.
        if (offerCount.empty()) {
            offerCount = testkit::OverlayFieldText(sendflowers::PagePath("btnsend01.txtnumber").c_str());
            return;
        }
        if (now.number < pageFrame + kSettleFrames)
            return;
        if (!testkit::ClipShown(testkit::OverlayClip(sendflowers::PagePath("bgpopbox").c_str()))) {
            offerTap.Step(now.number, testkit::OverlayClip(sendflowers::PagePath("btnsend01").c_str()));
            return;
        }
        if (!yesTap.released) {
            yesTap.Step(now.number, testkit::OverlayClip(sendflowers::PagePath("bgpopbox.bggroup.btnYes").c_str()));
            return;
        }
        if (!refusedFrame) {
            refusedFrame = now.number;
            refusal = testkit::OverlayFieldText(sendflowers::PagePath("bgpopbox.txtinfo").c_str());
        }
        if (now.number < refusedFrame + kSettleFrames)
            return;
        captured = now.read(image);
    });
    run.StopWhen([&] { return captured; }, 30);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(listFrame, 0u) << "the friend screen never opened (" << features.toggleTaps << " toggle taps)";
    ASSERT_NE(cardFrame, 0u) << "a tap on a friend opened no card";
    ASSERT_NE(pageFrame, 0u) << "the card's flowers button opened no flower page";
    EXPECT_EQ("20002", target);
    EXPECT_EQ("1", offerCount) << "the portal's first offer is one flower";
    ASSERT_NE(refusedFrame, 0u) << "the send was never confirmed";
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"flower.php", "send_flower"}), "")
        << "the portal saw no send";
    EXPECT_EQ("You can send flowers from level 15.", refusal);
    ASSERT_TRUE(captured);
    const std::string mismatch =
        testkit::matchReference(image, testkit::ReferencePath("send_flowers.png"), "send_flowers", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

namespace sendflowers {

DlgSendFlowers* ShownPage()
{
    auto* page = testkit::OverlayDlg<DlgSendFlowers>(CGM::DLG_SEND_FLOWERS);
    return page && page->IsShow() && testkit::NoServerWait() ? page : nullptr;
}

fplayer::character* PageClip(const std::string& below)
{
    return ShownPage() ? testkit::OverlayClip(PagePath(below).c_str()) : nullptr;
}

// The givers' names the rows show, comma-separated, with the number of each row.
std::string GiverRows()
{
    std::string rows;
    for (int i = 1; i <= 4; ++i) {
        const std::string row = "bgsend0" + std::to_string(i);
        if (!testkit::ClipShown(testkit::OverlayClip(PagePath(row).c_str())))
            continue;
        rows += (rows.empty() ? "" : ",") + testkit::OverlayFieldText(PagePath(row + ".txtrank").c_str()) + " " +
                testkit::OverlayFieldText(PagePath(row + ".txtsend").c_str());
    }
    return rows;
}

int FrameOf(const std::string& below)
{
    const fplayer::character* clip = testkit::OverlayClip(PagePath(below).c_str());
    return clip ? clip->get_current_frame() : -1;
}

} // namespace sendflowers

// The player's own flower page as a person opens it from his information screen: the portal's
// flower record shows its counts and the main givers; the recent-givers tab shows the others, a
// giver's row opens his player card, and the charm ranking button opens the portal's ranking page.
TEST(EndToEnd, TheOwnFlowerPageSwitchesItsGiversAndOpensAGiversCard)
{
    using namespace sendflowers;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    std::string count, week, mainRows, recentRows, cardUser;
    int tabsOnMain[2] = {-1, -1}, tabsOnRecent[2] = {-1, -1};
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        testkit::HomeToInformationStop(),
        testkit::InformationToFlowersStop(),
        {"main givers",
         [&] {
             if (!ShownPage() || GiverRows().empty())
                 return false;
             count = testkit::OverlayFieldText(PagePath("txtnumber").c_str());
             week = testkit::OverlayFieldText(PagePath("txtnumber01").c_str());
             mainRows = GiverRows();
             tabsOnMain[0] = FrameOf("tab01");
             tabsOnMain[1] = FrameOf("tab02");
             return true;
         },
         [] { return PageClip("tab02.btn"); }, "flowers_own_main"},
        {"recent givers",
         [&] {
             if (!ShownPage() || GiverRows() == mainRows)
                 return false;
             recentRows = GiverRows();
             tabsOnRecent[0] = FrameOf("tab01");
             tabsOnRecent[1] = FrameOf("tab02");
             return true;
         },
         [] { return PageClip("bgsend01.btn"); }, "flowers_own_recent"},
        {"giver's card",
         [&] {
             auto* card = testkit::OverlayDlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK);
             if (!card || !card->IsShow())
                 return false;
             cardUser = card->GetUserId().c_str();
             return true;
         },
         nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nrows: " << mainRows << " / " << recentRows;
    EXPECT_EQ("21", count);
    EXPECT_EQ("6", week);
    EXPECT_EQ("1 Marina,2 Finn", mainRows);
    EXPECT_EQ("1 Shelly,2 Marina,3 Finn", recentRows);
    EXPECT_EQ(1, tabsOnMain[0]);
    EXPECT_EQ(0, tabsOnMain[1]);
    EXPECT_EQ(0, tabsOnRecent[0]);
    EXPECT_EQ(1, tabsOnRecent[1]);
    EXPECT_EQ("21003", cardUser) << "the first recent giver's card";
    const std::string mismatch = road.CompareFrames();
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The charm ranking button of a flower page opens the portal's ranking page of its board.
namespace sendflowers {

// From the login to the portal's ranking opened from the player's flower page; the run ends on
// the portal. The portal's first loaded address in `portalUrl`.
void WalkToTheRankingPortal(EndToEndRun& run, std::string& portalUrl)
{
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        testkit::HomeToInformationStop(),
        testkit::InformationToFlowersStop(),
        {"page", [] { return ShownPage() && !GiverRows().empty(); }, [] { return PageClip("btn_rank"); }, ""},
        {"portal",
         [&] {
             portalUrl = testkit::PortalPageLoaded();
             return !portalUrl.empty();
         },
         nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked();
}

} // namespace sendflowers

TEST(EndToEnd, TheFlowerPagesRankingButtonOpensThePortalsRanking)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    std::string portalUrl;
    sendflowers::WalkToTheRankingPortal(run, portalUrl);
    EXPECT_NE(std::string::npos, portalUrl.find("page=ranking&")) << portalUrl;
    EXPECT_NE(std::string::npos, portalUrl.find("id=charm")) << portalUrl;
}

// A client that ended on the portal leaves the next client in the process off it: that one logs
// in and reaches the home screen.
TEST(EndToEnd, AClientEndedOnThePortalLeavesTheNextOneOffIt)
{
    {
        EndToEndRun first;
        ASSERT_TRUE(first.StartInEnglish());
        std::string portalUrl;
        sendflowers::WalkToTheRankingPortal(first, portalUrl);
        ASSERT_FALSE(portalUrl.empty());
    }
    EndToEndRun second;
    ASSERT_TRUE(second.StartInEnglish());
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, nullptr, ""},
    });
    ASSERT_EQ(second.WalkRoad(road, 2000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked();
    EXPECT_FALSE(g_inReefGemPlus.load()) << "the second client opened on the first one's portal";
}
