// The aquarium's message board in the real client: from the home screen the player opens the
// board on its to-do tips, turns to the messages the portal lists for the own aquarium, selects
// the first one and deletes it; the portal is asked to delete exactly that entry.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/MenuLGM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

TEST(EndToEnd, TheOwnMessageBoardListsTheVisitsAndDeletesOne)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("board", ""));

    constexpr uint64_t kLastFrame = 1600;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, open, messages, row, remove;
    uint64_t homeFrame = 0, listFrame = 0;
    bool tipsFirst = false, captured = false, deleted = false;
    std::string firstName;
    testkit::RgbaImage frame;
    for (uint64_t f = 1; f < kLastFrame; ++f)
        run.At(f, [&](EndToEndRun::Frame& now) {
            quick.Step(now.number, testkit::OfferedQuickLogin());
            auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
            auto* board = testkit::LobbyDlg<DlgMessageBoard>(LGM::DLG_MESSAGE_BOARD);
            if (!home || !board || deleted)
                return;
            if (!homeFrame && home->IsShow() && testkit::HomeTopUpOfferShown())
                homeFrame = now.number;
            if (!homeFrame || now.number < homeFrame + kSettleFrames)
                return;
            if (!open.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.bg_main.bgMessage.btnzhu")))
                return;
            if (!board->IsShow() || board->GetAnimState() != DlgMessageBoard::ANIM_OPEN)
                return;
            if (!messages.pressed)
                tipsFirst = board->GetTab() == 0;
            if (!messages.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem.btntab02")))
                return;
            if (!listFrame) {
                if (board->GetTab() == 1 && board->GetEntries().size() == 3)
                    listFrame = now.number;
                return;
            }
            if (now.number < listFrame + kSettleFrames)
                return;
            if (!captured) {
                firstName = testkit::LobbyClipText("LGM.bgMessageSystem.bgplayergroup.bgplayer01.txtname");
                captured = now.read(frame);
                return;
            }
            // The delete runs in the board's next frame.
            if (remove.released) {
                deleted = board->GetEntries().size() == 2;
                return;
            }
            if (!row.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem.bgplayergroup.bgplayer01")))
                return;
            if (board->GetSelectedRow() == 0)
                remove.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem.bgmsgboxgroup.btnedit"));
        });
    run.StopWhen([&] { return deleted; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(homeFrame, 0u) << "the home screen never showed";
    EXPECT_TRUE(tipsFirst) << "the own board opens on its to-do tips";
    ASSERT_NE(listFrame, 0u) << "the board never listed the portal's three entries; the portal saw: "
                             << testkit::LineWith(run.ServerLines(), {"visit.php"});
    ASSERT_TRUE(captured);
    EXPECT_EQ(firstName, "Coral");
    EXPECT_TRUE(deleted) << "the selected entry was not deleted";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"/plus/api/visit.php?", "action=get_recent_visits", "target_uid=10001", "-> 200"}),
              "");
    EXPECT_NE(testkit::LineWith(lines, {"/plus/api/visit.php?", "action=delete", "type=0&id=m1", "-> 200"}), "");
    // The board's panel alone (the stage at half size): the tank swims beside it.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(frame, 10, 20, 230, 280),
                                                         testkit::ReferencePath("message_board.png"), "message_board",
                                                         8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
