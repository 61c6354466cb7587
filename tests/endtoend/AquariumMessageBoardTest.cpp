// The aquarium's message boards in the real client: from the home screen the player opens the
// board on its to-do tips, turns to the messages the portal lists for the own aquarium, selects
// the first one and deletes it; the own message system lists the same entries; and from a
// visitor's portrait the player visits that aquarium, writes on its board and comes back.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgMyMsgBoard.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/CFlexibleMenu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace {

// A scroll bar group's track length, and its thumb's length and place along it.
struct BarReading {
    float track = 0, thumb = 0, at = 0;
};

BarReading ReadBar(const std::string& bar)
{
    fplayer::character* thumb = testkit::LobbyClip(bar + ".bgScrollbar");
    return {GetClipMember(testkit::LobbyClip(bar), "_height"), GetClipMember(thumb, "_height"),
            GetClipMember(thumb, "_y")};
}

} // namespace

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
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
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

// The own message system, opened over the home screen the way the submenu's messages entry opens
// it: it lists the own board's entries and its back button returns home.
TEST(EndToEnd, TheOwnMessageSystemListsTheOwnBoardAndGoesBackHome)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("myboard", ""));

    constexpr uint64_t kLastFrame = 1400;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, back;
    uint64_t homeFrame = 0, openFrame = 0, listFrame = 0;
    bool captured = false, home = false;
    std::string firstName;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* aquarium = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        auto* mine = testkit::LobbyDlg<DlgMyMsgBoard>(LGM::DLG_MY_MSG_BOARD);
        if (!aquarium || !mine || home)
            return;
        if (!homeFrame && aquarium->IsShow() && testkit::HomeTopUpOfferShown())
            homeFrame = now.number;
        if (!homeFrame || now.number < homeFrame + kSettleFrames)
            return;
        if (!openFrame) {
            mine->SetLastDlg(aquarium);
            mine->Show(true);
            openFrame = now.number;
            return;
        }
        if (!listFrame) {
            if (mine->GetEntries().size() == 3)
                listFrame = now.number;
            return;
        }
        if (now.number < listFrame + kSettleFrames)
            return;
        if (!captured) {
            firstName = testkit::LobbyClipText("LGM.bgMessageSystem01.bgplayergroup.bgplayer01.txtname");
            captured = now.read(frame);
            return;
        }
        // The tap reaches the menu on the frame after it ends.
        if (back.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem01.btnback")))
            home = back.pressed + 3 < now.number && !mine->IsShow() && aquarium->IsShow();
    });
    run.StopWhen([&] { return home; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(listFrame, 0u) << "the own message system never listed the portal's three entries; the portal saw: "
                             << testkit::LineWith(run.ServerLines(), {"visit.php"});
    ASSERT_TRUE(captured);
    EXPECT_EQ(firstName, "Coral");
    EXPECT_TRUE(home) << "the back button did not return home";
    // The dialog's list and buttons (the stage at half size), below its title, which the home's
    // floating rewards may cross.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(frame, 60, 52, 360, 258),
                                                         testkit::ReferencePath("my_messages.png"), "my_messages", 8,
                                                         0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// A visit from the player card: the first visitor's portrait on the own board opens his card,
// whose visit asks the game server for his aquarium; the visit overlay takes the tank, its
// board entry opens his board, where a message is typed and sent (the portal gets it), and the
// overlay's back button returns home.
TEST(EndToEnd, AVisitFromThePlayerCardLeavesAMessageAndComesBack)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("visit_board", ""));

    constexpr uint64_t kLastFrame = 2400;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, open, messages, portrait, visitTap, entry, write, send, back;
    uint64_t homeFrame = 0, listFrame = 0, visitFrame = 0, boardFrame = 0, sentFrame = 0;
    bool asked = false, typed = false, captured = false, home = false;
    std::string owner, ownerText;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* aquarium = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        auto* board = testkit::LobbyDlg<DlgMessageBoard>(LGM::DLG_MESSAGE_BOARD);
        auto* visit = testkit::LobbyDlg<DlgOtherAquarium>(LGM::DLG_OTHER_AQUARIUM);
        auto* card = testkit::OverlayDlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK);
        if (!aquarium || !board || !visit || !card || home)
            return;
        if (!homeFrame && aquarium->IsShow() && testkit::HomeTopUpOfferShown())
            homeFrame = now.number;
        if (!homeFrame || now.number < homeFrame + kSettleFrames)
            return;
        // The own board's messages, then the first visitor's portrait.
        if (!asked) {
            if (!open.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.bg_main.bgMessage.btnzhu")))
                return;
            if (!board->IsShow() || board->GetAnimState() != DlgMessageBoard::ANIM_OPEN)
                return;
            if (!messages.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem.btntab02")))
                return;
            if (!listFrame) {
                if (board->GetTab() == 1 && board->GetEntries().size() == 3)
                    listFrame = now.number;
                return;
            }
            if (now.number < listFrame + kSettleFrames ||
                !portrait.Step(now.number,
                               testkit::LobbyClip("LGM.bgMessageSystem.bgplayergroup.bgplayer01.pseudobtn_head")))
                return;
            // The card's visit button, once the card shows it enabled.
            fplayer::character* visitButton = testkit::OverlayClip("CGM.dlgPlayerLink.allgroup.btn04");
            if (!card->IsShow() || !visitButton || (!visitTap.pressed && visitButton->get_current_frame() != 0))
                return;
            if (!visitTap.Step(now.number, visitButton))
                return;
            asked = true;
            return;
        }
        if (!visitFrame) {
            if (visit->IsShow()) {
                visitFrame = now.number;
                owner = visit->GetOwnerGuid().c_str();
                ownerText = testkit::LobbyClipText("LGM.bgvisit.bgfriendgroup.txtplayername");
            }
            return;
        }
        if (now.number < visitFrame + kSettleFrames)
            return;
        // The visited board: write, type, send.
        if (!entry.Step(now.number, testkit::LobbyClip("LGM.bgvisit.bgMessage.btnzhu")))
            return;
        if (!boardFrame) {
            if (board->IsShow() && !board->IsOwnBoard() && board->GetAnimState() == DlgMessageBoard::ANIM_OPEN &&
                board->GetEntries().size() == 2)
                boardFrame = now.number;
            return;
        }
        if (now.number < boardFrame + kSettleFrames)
            return;
        if (!write.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem.bgmsgboxgroup.btnedit")))
            return;
        if (!typed) {
            typed = testkit::TypeAndReturn("Hello from the reef", 0);
            return;
        }
        if (!send.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem.bggroup.btnSend")))
            return;
        if (!sentFrame) {
            sentFrame = now.number;
            return;
        }
        if (now.number < sentFrame + kSettleFrames)
            return;
        if (!captured) {
            captured = now.read(frame);
            return;
        }
        if (back.Step(now.number, testkit::LobbyClip("LGM.bgvisit.btnback"))) {
            Game* game = Game::getInstance();
            home = back.pressed + 3 < now.number && !visit->IsShow() && aquarium->IsShow() && !board->IsShow() &&
                   !(game && game->m_bVisitingOtherAquarium);
        }
    });
    run.StopWhen([&] { return home; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(listFrame, 0u) << "the own board never listed its entries";
    ASSERT_TRUE(asked) << "no player card opened from the portrait";
    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(visitFrame, 0u) << "the visit overlay never showed; the game server saw: "
                              << testkit::LineWith(lines, {"GET_OTHER_ACCOUNT_CHARACTERS"});
    EXPECT_EQ(owner, "10002");
    EXPECT_EQ(ownerText, "Coral's aquarium");
    ASSERT_NE(boardFrame, 0u) << "the visited board never listed its two entries";
    EXPECT_TRUE(typed) << "the board's input line never took the text input";
    EXPECT_NE(testkit::LineWith(lines, {"/plus/api/visit.php", "action=visit", "10002", "-> 200"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"/plus/api/visit.php", "action=get_recent_visits", "target_uid=10002",
                                        "-> 200"}),
              "");
    EXPECT_NE(testkit::LineWith(lines, {"/plus/api/visit.php", "action=leave_message", "target_uid=10002",
                                        "content=Hello%20from%20the%20reef", "-> 200"}),
              "")
        << "the portal never got the message; it saw: " << testkit::LineWith(lines, {"leave_message"});
    ASSERT_TRUE(captured);
    EXPECT_TRUE(home) << "the overlay's back button did not end the visit at home";
    const std::string mismatch = testkit::matchReference(testkit::cropImage(frame, 10, 20, 230, 280),
                                                         testkit::ReferencePath("visited_board.png"), "visited_board",
                                                         8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// A long own board, reached from the home's messages group: a swipe up the list moves it on to
// the older messages below its first page.
TEST(EndToEnd, TheOwnMessageSystemScrollsToTheOlderMessages)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("myboard_long", "game.character_level = 12\nportal.own_board_entries = 12\n"));
    constexpr uint64_t kLastFrame = 2400;
    constexpr uint64_t kSettleFrames = 20;
    constexpr int kMessagesButton = 5;
    constexpr int kOwnMessagesEntry = 1;
    constexpr uint64_t kSwipeFrames = 12;
    const std::string list = "LGM.bgMessageSystem01.bgplayergroup";
    const std::string bar = "LGM.bgMessageSystem01.bgScrollbargroup";
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome home;
    testkit::FeatureMenuTap open;
    testkit::ClipTap entry;
    testkit::ClipSwipe swipe;
    uint64_t listFrame = 0, swipeFrame = 0;
    BarReading start, end;
    bool done = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (done || !home.Login(now.number) || !home.AtHome(now.number, kSettleFrames))
            return;
        auto* aquarium = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        CFlexibleMenu* menu = aquarium ? aquarium->GetFlexibleMenu() : nullptr;
        if (!menu || !open.Step(now.number, *menu, kMessagesButton))
            return;
        if (!entry.Step(now.number, testkit::ShownSubmenuButton(kOwnMessagesEntry)))
            return;
        auto* mine = testkit::LobbyDlg<DlgMyMsgBoard>(LGM::DLG_MY_MSG_BOARD);
        if (!listFrame) {
            if (mine && mine->IsShow() && mine->GetEntries().size() == 12)
                listFrame = now.number;
            return;
        }
        if (now.number < listFrame + kSettleFrames)
            return;
        if (!swipe.pressed)
            start = ReadBar(bar);
        // From the third row up to the first, on the list's own touch area beside the portraits.
        if (!swipe.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem01.btnscroll"),
                        testkit::LobbyClip(list + ".bgplayer03"), testkit::LobbyClip(list + ".bgplayer01"), kSwipeFrames))
            return;
        if (!swipeFrame)
            swipeFrame = now.number;
        // The release reaches the list on the next frame; then it coasts and settles on a row.
        if (now.number < swipeFrame + 2 || !mine || !mine->ListAtRest())
            return;
        end = ReadBar(bar);
        done = true;
    });
    run.StopWhen([&] { return done; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_NE(listFrame, 0u) << "the own message system never listed the twelve entries; shown: "
                             << testkit::ShownScreens();
    ASSERT_TRUE(done) << (swipeFrame ? "the list never came to rest after the swipe" : "the swipe never ended");
    ASSERT_GT(start.track, 0.0f);
    // The thumb is the share of the list shown (three rows of twelve), drawn in one piece.
    EXPECT_NEAR(start.thumb, start.track * 3 / 12, 4.0f) << "the thumb is not a quarter of its track";
    // The list's clip steps back a row each time its rows are reused, so the bar tells how far it
    // went: a row of twelve is a twelfth of the track. The swipe drags two rows, and the list may
    // glide on.
    EXPECT_GT(end.at - start.at, start.track / 12) << "the bar did not follow the list: " << start.at << " -> " << end.at;
}

// The own board's to-do tips hold one more than the board shows: a swipe up brings the last one into
// view, and the bar's thumb, a share of its track as long as the part shown, follows to the end.
TEST(EndToEnd, TheOwnBoardsTipsScrollToTheLastOne)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("board_tips", ""));
    constexpr uint64_t kLastFrame = 1600;
    constexpr uint64_t kSettleFrames = 30;
    constexpr uint64_t kSwipeFrames = 12;
    const std::string tips = "LGM.bgMessageSystem.bgassistant";
    const std::string bar = "LGM.bgMessageSystem.bgScrollbargroup";
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome home;
    testkit::ClipTap open;
    testkit::ClipSwipe swipe;
    uint64_t openFrame = 0, swipeFrame = 0;
    size_t tipCount = 0;
    BarReading start, end;
    bool barShown = false, done = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (done || !home.Login(now.number) || !home.AtHome(now.number, kSettleFrames))
            return;
        auto* board = testkit::LobbyDlg<DlgMessageBoard>(LGM::DLG_MESSAGE_BOARD);
        if (!board || !open.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.bg_main.bgMessage.btnzhu")))
            return;
        if (!openFrame) {
            if (board->IsShow() && board->GetAnimState() == DlgMessageBoard::ANIM_OPEN && board->GetTab() == 0)
                openFrame = now.number;
            return;
        }
        if (now.number < openFrame + kSettleFrames)
            return;
        if (!swipe.pressed) {
            tipCount = board->GetTips().size();
            fplayer::character* group = testkit::LobbyClip(bar);
            barShown = group && group->m_visible;
            start = ReadBar(bar);
        }
        if (!swipe.Step(now.number, testkit::LobbyClip("LGM.bgMessageSystem.bgmsgboxgroup.btnscroll"),
                        testkit::LobbyClip(tips + ".bgline03"), testkit::LobbyClip(tips + ".bgline01"), kSwipeFrames))
            return;
        if (!swipeFrame)
            swipeFrame = now.number;
        if (now.number < swipeFrame + 2 || !board->ListAtRest())
            return;
        end = ReadBar(bar);
        done = true;
    });
    run.StopWhen([&] { return done; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_NE(openFrame, 0u) << "the board never opened on its tips; shown: " << testkit::ShownScreens();
    ASSERT_TRUE(done) << (swipeFrame ? "the tips never came to rest after the swipe" : "the swipe never ended");
    ASSERT_EQ(tipCount, 4u);
    EXPECT_TRUE(barShown);
    ASSERT_GT(start.track, 0.0f);
    EXPECT_NEAR(start.thumb, start.track * 3 / 4, 4.0f) << "the thumb is not the share of the tips shown";
    // Two rows dragged, one row hidden: the list stops at its end, the thumb at the track's.
    EXPECT_NEAR(end.at - start.at, start.track - start.thumb, 4.0f) << "the tips did not scroll to the last one";
}
