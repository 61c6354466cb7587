// The notice board in the real client: the portal lists two notices, the first with a picture it
// serves, the second with one it does not have. The home screen asks for the list; the board
// downloads the pictures one at a time, leaves the missing one out and opens by itself on the
// first notice with its picture drawn.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/engine/2d/NoticePictureName.h"
#include "Game/menu/DlgNoticeBoard.h"
#include "base/io/ExternalFile.h"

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
