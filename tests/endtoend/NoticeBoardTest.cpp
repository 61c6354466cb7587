// The notice board in the real client: the portal lists two notices, the first with a picture it
// serves, the second with one it does not have. The home screen asks for the list; the board
// downloads the pictures one at a time, leaves the missing one out and opens by itself on the
// first notice with its picture drawn.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/app/GameThread.h"
#include "Game/engine/2d/NoticePictureName.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgNoticeBoard.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "base/io/ExternalFile.h"
#include "fplayer/src/fplayer/character.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

TEST(EndToEnd, TheNoticeBoardOpensByItselfOnAChangedListWithItsPicture)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("notices", "portal.notices = 2\n"));

    constexpr uint64_t kLastFrame = 1400;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    uint64_t openFrame = 0;
    bool captured = false, pictureStored = false, missingStored = true;
    std::string firstImage, secondImage;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (captured)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* board = testkit::OverlayDlg<DlgNoticeBoard>(CGM::DLG_NOTICE_BOARD);
        if (!board)
            return;
        if (!openFrame && board->IsShow())
            openFrame = now.number;
        if (!openFrame || now.number < openFrame + kSettleFrames)
            return;
        if (board->GetNotices().size() == 2) {
            firstImage = board->GetNotices()[0].image;
            secondImage = board->GetNotices()[1].image;
            pictureStored = IsExFileExist(NoticePictureName(firstImage).c_str(), EX_FILE_CACHES);
            missingStored = IsExFileExist(NoticePictureName(secondImage).c_str(), EX_FILE_CACHES);
        }
        captured = now.read(frame);
    });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(openFrame, 0u) << "the notice board never opened; the portal saw: "
                             << testkit::LineWith(run.ServerLines(), {"news.php"});
    ASSERT_TRUE(captured);
    EXPECT_TRUE(pictureStored) << firstImage;
    EXPECT_FALSE(missingStored) << "the 404 page was stored as the picture of " << secondImage;
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"GET /plus/api/news.php?", "action=get_notice", "-> 200"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"GET /plus/notice/banner.png", "-> 200"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"GET /plus/notice/missing.png", "-> 404"}), "");
    // The board's lists and picture alone (the stage at half size): the tank moves beside it and
    // the home screen's floating figures pass over its title.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(frame, 55, 66, 370, 229),
                                                         testkit::ReferencePath("notice_board.png"), "notice_board", 8,
                                                         0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// With no notice from the portal the home's banner still opens the board; a tap on its empty
// picture opens no portal page over the game, so the board closes and the hall the menu bar's
// submenu opens next is drawn.
TEST(EndToEnd, AnEmptyNoticeBoardsPictureOpensNothingAndTheNextScreenIsDrawn)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    const auto boardShown = [] {
        auto* board = testkit::OverlayDlg<DlgNoticeBoard>(CGM::DLG_NOTICE_BOARD);
        return board && board->IsShow() && !g_showReefGemPlus.load();
    };
    bool portalAsked = false;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::LobbyClip("LGM.moduleaquarium.bg_main.bg_gonggao.btn"); },
         ""},
        {"board", boardShown, [] { return testkit::OverlayClip("CGM.bggonggao.displaycallbackimage"); }, ""},
        {"picture tapped", boardShown, [] { return testkit::OverlayClip("CGM.bggonggao.btnWindowClose"); }, "",
         [&portalAsked](uint64_t frames) {
             portalAsked = portalAsked || g_showReefGemPlus.load();
             return frames >= 20;
         }},
        {"home again",
         [] {
             auto* board = testkit::OverlayDlg<DlgNoticeBoard>(CGM::DLG_NOTICE_BOARD);
             return testkit::HomeAtRest() && board && !board->IsShow();
         },
         [] { return testkit::LobbyClip("LGM.moduleaquarium.bgmenugroup.menubtn02.btn02"); }, ""},
        {"games", [] { return testkit::ClipShown(testkit::LobbyClip("LGM.modulemore")) && testkit::NoServerWait(); },
         [] { return testkit::LobbyClip("LGM.modulemore.btnscroll"); }, ""},
        {"hall",
         [] {
             auto* hall = testkit::LobbyDlg<DlgHall>(LGM::DLG_HALL);
             return hall && hall->IsShow() && testkit::NoServerWait();
         },
         nullptr, "hall_after_empty_notice_board"},
    });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_FALSE(portalAsked);
    EXPECT_EQ(road.CompareFrames(), "");
}

// A tap on a notice's picture opens its portal page over the paused game; Escape leaves the page as
// its close does: the board that opened it is drawn again, its close leads home, and the home's
// banner opens the board once more.
TEST(EndToEnd, EscapeLeavesTheNoticesPortalPageAndTheHomeScreenGoesOn)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("notice_page", "portal.notices = 1\n"));
    const auto boardShown = [] {
        auto* board = testkit::OverlayDlg<DlgNoticeBoard>(CGM::DLG_NOTICE_BOARD);
        return board && board->IsShow() && !board->GetNotices().empty() && !g_showReefGemPlus.load();
    };
    const auto key = [](bool down) { EndToEndRun::Key(down, SDLK_ESCAPE); };
    std::string pageUrl;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::LobbyClip("LGM.moduleaquarium.bg_main.bg_gonggao.btn"); },
         ""},
        {"board", boardShown, [] { return testkit::OverlayClip("CGM.bggonggao.displaycallbackimage"); }, ""},
        {"page",
         [&pageUrl] {
             if (!g_inReefGemPlus.load())
                 return false;
             pageUrl = g_webViewDelegate.ShownPage();
             return true;
         },
         nullptr, "",
         [&key](uint64_t frames) {
             if (frames == 0)
                 key(true);
             if (frames == 2)
                 key(false);
             return frames >= 2;
         }},
        {"board back",
         [&boardShown] {
             return !g_showReefGemPlus.load() && !g_inReefGemPlus.load() && !platform::PeripheryRenderDisabled() &&
                    boardShown();
         },
         [] { return testkit::OverlayClip("CGM.bggonggao.btnWindowClose"); }, "notice_board_after_portal_page"},
        {"home",
         [] {
             auto* board = testkit::OverlayDlg<DlgNoticeBoard>(CGM::DLG_NOTICE_BOARD);
             return testkit::HomeAtRest() && !(board && board->IsShow());
         },
         [] { return testkit::LobbyClip("LGM.moduleaquarium.bg_main.bg_gonggao.btn"); }, ""},
        {"board again", boardShown, nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_NE(pageUrl, "");
    EXPECT_EQ(road.CompareFrames(), "");
}

// A list longer than the board's rows, whose banner is a notice far down it: the board opens by
// itself at the top and is closed; the home's banner then opens it at that notice, which shows
// the picture the portal gave it and its details button.
TEST(EndToEnd, TheHomesBannerOpensANoticeFarDownTheListWithItsPicture)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("notice_far", "portal.notices = 12\nportal.notice_banner = 11\n"));
    const auto board = [] { return testkit::OverlayDlg<DlgNoticeBoard>(CGM::DLG_NOTICE_BOARD); };
    const auto shownAt = [&board](const char* id) {
        DlgNoticeBoard* b = board();
        if (!b || !b->IsShow() || b->GetNotices().size() != 12 || b->GetState() != DlgNoticeBoard::STATE_IDLE)
            return false;
        const int slot = b->GetCurIndex();
        return slot >= 0 && slot < DlgNoticeBoard::kRows && b->GetSlot(slot).id == id;
    };
    bool detailsShown = false, pictureReady = false;
    testkit::RoadStop far{"far notice", [&shownAt] { return shownAt("11"); }, nullptr, "notice_board_far_notice",
                          [&](uint64_t) {
                              DlgNoticeBoard* b = board();
                              pictureReady = b->GetSlot(b->GetCurIndex()).imageReady;
                              fplayer::character* details = testkit::OverlayClip("CGM.bggonggao.btnxiangxixinxi");
                              detailsShown = details && details->m_visible;
                              return true;
                          }};
    far.crop = {55, 66, 370, 229};
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"board by itself", [&shownAt] { return shownAt("1"); },
         [] { return testkit::OverlayClip("CGM.bggonggao.btnWindowClose"); }, ""},
        {"home",
         [&board] { return testkit::HomeAtRest() && !(board() && board()->IsShow()); },
         [] { return testkit::LobbyClip("LGM.moduleaquarium.bg_main.bg_gonggao.btn"); }, ""},
        far,
    });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_TRUE(pictureReady) << "the far notice's stored picture was not looked up";
    EXPECT_TRUE(detailsShown);
    EXPECT_EQ(road.CompareFrames(), "");
}

// A notice's portal page left by Escape keeps the notice's parameters; the profile's home page
// opened next is the player's own, with no notice id along.
TEST(EndToEnd, TheProfilesHomePageAfterANoticesPageCarriesNoNoticeId)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("notice_then_home_page", "portal.notices = 1\n"));
    const auto boardShown = [] {
        auto* board = testkit::OverlayDlg<DlgNoticeBoard>(CGM::DLG_NOTICE_BOARD);
        return board && board->IsShow() && !board->GetNotices().empty() && !g_showReefGemPlus.load();
    };
    const auto escape = [](uint64_t frames) {
        if (frames == 0)
            EndToEndRun::Key(true, SDLK_ESCAPE);
        if (frames == 2)
            EndToEndRun::Key(false, SDLK_ESCAPE);
        return frames >= 2;
    };
    const auto pageShown = [](std::string& url) {
        return [&url] {
            if (!g_inReefGemPlus.load())
                return false;
            url = g_webViewDelegate.ShownPage();
            return !url.empty();
        };
    };
    const auto portalLeft = [] {
        return !g_showReefGemPlus.load() && !g_inReefGemPlus.load() && !platform::PeripheryRenderDisabled();
    };
    std::string noticeUrl, homeUrl;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::LobbyClip("LGM.moduleaquarium.bg_main.bg_gonggao.btn"); },
         ""},
        {"board", boardShown, [] { return testkit::OverlayClip("CGM.bggonggao.displaycallbackimage"); }, ""},
        {"notice page", pageShown(noticeUrl), nullptr, "", escape},
        {"board back", [&] { return portalLeft() && boardShown(); },
         [] { return testkit::OverlayClip("CGM.bggonggao.btnWindowClose"); }, ""},
        testkit::HomeToInformationStop(),
        {"information", [] { return testkit::NoServerWait() && testkit::ShownLobbyClip("LGM.bginformation.btngeren"); },
         [] { return testkit::ShownLobbyClip("LGM.bginformation.btngeren"); }, ""},
        {"home page", pageShown(homeUrl), nullptr, "", escape},
        {"information back", [&] { return portalLeft() && testkit::ShownLobbyClip("LGM.bginformation.btngeren"); },
         nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_NE(noticeUrl.find("&id=1&"), std::string::npos) << noticeUrl;
    EXPECT_NE(homeUrl.find("page=home"), std::string::npos) << homeUrl;
    EXPECT_EQ(homeUrl.find("&id=1&"), std::string::npos) << "the notice id went along: " << homeUrl;
}
