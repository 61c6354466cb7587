// The rank screens in the real client. From the home screen the player opens the more menu and
// its rank entry: the rank list opens on its first view, the weekly trophy board 42, whose page
// asks the lobby for its first eight ranks once the player's own rank (9) is known, shows them
// beside the portal's reward tiers, and asks for the next ranks as the player drags the list up.
// Every page asked for is a run of at most eight ranks below 1000, none asked twice.
#include "EndToEndRun.h"
#include "RankRows.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/game/Game.h"
#include "Game/menu/CRankDetail.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgRankList.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace rankhonour {

// Board 42 gets 1200 entries, so there are ranks beyond the first eight for the drags to reach.
// The 9 in leaderboard_scores is the own rank the test reads back from the player's row.
constexpr const char* kScenario = "account.done_tutorials = 801,802,803,804,805,806,807\n"
                                  "lobby.leaderboard_boards = 42:1:2,43:2\n"
                                  "lobby.leaderboard_scores = 42:4321:9\n"
                                  "lobby.leaderboard_entries = 42:1200,43:40\n"
                                  "lobby.leaderboard_friends = 42:20002:5000:4,42:20003:100:0\n"
                                  "portal.lb_boards = 42\n"
                                  "portal.lb_rules = 1:1:2:5000,1:3:2:2000,1:10:1:20\n";
const std::string kPage = "LGM.moduleRank.bgplayerrankgroup";
const std::string kRows = kPage + ".paihang01.bggroup.bgline";
// Frames given to a screen to come to rest: after the home screen shows, after the menu opens,
// after the rows fill and after each drag.
constexpr uint64_t kSettleFrames = 30;
constexpr int kDragFrames = 12;
// Bounds the attempts: a drag and its rest take 43 frames, so six end well before the last frame.
constexpr int kDrags = 6;

// A text without its markup (tags between the movie's marks 0x12 and 0x13).
std::string PlainText(const std::string& text)
{
    // The marks themselves are dropped too, and a tag that is never closed swallows the rest of
    // the text.
    std::string plain;
    bool inTag = false;
    for (char c : text) {
        if (c == '\x12')
            inTag = true;
        else if (c == '\x13')
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    return plain;
}

// Filled by the frame callback and read by the checks after the run. A frame number of 0 means
// "not yet", which works because frames count from 1.
struct Seen {
    uint64_t homeFrame = 0, menuFrame = 0, filledFrame = 0, dragFrame = 0;
    bool entryTapped = false, captured = false, dragged = false;
    // firstLoaded is the last rank loaded before any drag; a higher one later shows that the list
    // asked for more.
    int firstLoaded = 0, drags = 0;
    std::string topName, topRank, ownRank;
    float x = 0, y = 0;
};

} // namespace rankhonour

TEST(EndToEnd, TheHonourScreenFillsBoard42AsItScrolls)
{
    using namespace rankhonour;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("rank_honour", kScenario));
    constexpr uint64_t kLastFrame = 3000;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, more, entry;
    Seen seen;
    testkit::RgbaImage frame;
    // Runs once a frame as a ladder of stages: each early return holds the run at its stage until
    // the condition is met, and the marks in `seen` keep finished stages from running again.
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (!testkit::LobbyDlg<DlgLoginNew>(LGM::DLG_LOGIN))
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        auto* ranks = testkit::LobbyDlg<DlgRankList>(LGM::DLG_RANK_LIST);
        if (!home || !ranks)
            return;
        if (!seen.homeFrame && home->IsShow())
            seen.homeFrame = now.number;
        if (!seen.homeFrame || now.number < seen.homeFrame + kSettleFrames)
            return;
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        const bool waiting = waits && waits->IsWaiting();
        if (!seen.entryTapped) {
            fplayer::character* menu = home->GetMoreMenu();
            if (!menu || !menu->m_visible) {
                if (!waiting)
                    more.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.bgfunctiongroup.btnpull"));
                return;
            }
            if (!seen.menuFrame)
                seen.menuFrame = now.number;
            // Once the tap is reported done this whole branch is skipped, so a menu that closes
            // afterwards is not opened again.
            if (now.number >= seen.menuFrame + kSettleFrames)
                seen.entryTapped = entry.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.bgmenu.bgrank"));
            return;
        }
        CRankDetail* page = ranks->GetDetail();
        if (!ranks->IsShow() || !page || !page->GetCurBook())
            return;
        if (!seen.filledFrame) {
            // A name in the first line alone does not prove the whole first page came, so rank 8
            // must be loaded as well.
            if (testkit::LobbyClipText(kRows + "01.txtplayername03").empty() || testkit::LastLoadedRank(42) < 8)
                return;
            seen.filledFrame = now.number;
            seen.firstLoaded = testkit::LastLoadedRank(42);
        }
        if (now.number < seen.filledFrame + kSettleFrames)
            return;
        // Texts and picture are taken in one frame, before any drag, so they show the list at its
        // top. If the picture can't be read, the next frame tries again.
        if (!seen.captured) {
            seen.topName = testkit::LobbyClipText(kRows + "01.txtplayername03");
            // The first three ranks show medals, so the fourth line is the first with a number to
            // read.
            seen.topRank = testkit::LobbyClipText(kRows + "04.txtrank");
            seen.ownRank = testkit::LobbyClipText(kPage + ".zijixianshi.txtrank");
            seen.captured = now.read(frame);
            EndToEndRun::ScreenPointOf(testkit::LobbyClip(kPage + ".paihang01.btnscroll"), seen.x, seen.y);
            return;
        }
        // Slow drags up by two rows' height each, the list settling after each, until the page
        // asks for ranks beyond its first eight.
        if (seen.dragged || seen.drags >= kDrags)
            return;
        if (!seen.dragFrame) {
            seen.dragFrame = now.number;
            EndToEndRun::Touch(true, seen.x, seen.y + 40);
            return;
        }
        // Steps 1 to 12 move the finger 8 up each, from y + 40 to y - 56; step 13 lifts it at that
        // same point. Steps 14 to 41 let the list rest, and step 42 clears dragFrame so that the
        // next frame presses again.
        const int step = int(now.number - seen.dragFrame);
        if (step <= kDragFrames)
            EndToEndRun::TouchMoved(seen.x, seen.y + 40 - 8.0f * float(step));
        else if (step == kDragFrames + 1)
            EndToEndRun::Touch(false, seen.x, seen.y + 40 - 8.0f * float(kDragFrames));
        else if (step >= kDragFrames + int(kSettleFrames)) {
            seen.dragFrame = 0;
            ++seen.drags;
        }
        seen.dragged = testkit::LastLoadedRank(42) > seen.firstLoaded;
    });
    // Ends the run early on success; otherwise it goes on to kLastFrame and the checks below tell
    // which stage was not reached.
    run.StopWhen([&] { return seen.dragged; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string>& server = run.ServerLines();
    ASSERT_NE(seen.homeFrame, 0u) << "the home screen never showed";
    // Fatal, since without a capture the texts and the picture compared below would be empty.
    ASSERT_TRUE(seen.captured) << "board 42 never filled its rows; more menu at " << more.pressed
                               << ", rank entry at " << entry.pressed << ", rows at " << seen.filledFrame;
    EXPECT_EQ("Diver 1", seen.topName);
    EXPECT_EQ("4", seen.topRank);
    // The own rank is coloured by markup, which has to go before the comparison.
    EXPECT_EQ("9", PlainText(seen.ownRank)) << "the own row's rank";
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("rank_honour_42.png"), "rank_honour_42", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_TRUE(seen.dragged) << "dragging the list " << seen.drags << " times asked for no further ranks";
    EXPECT_NE(testkit::LineWith(server, {"CT_GET_LEADERBOARD_RANK", "board=42", "first=1", "count=8"}), "");
    // The second page starts right after the first: 1 + 8 = 9.
    EXPECT_NE(testkit::LineWith(server, {"CT_GET_LEADERBOARD_RANK", "board=42", "first=9", "count=8"}), "");
    // The match runs from the command's name to the count, so it takes in the board: the same
    // ranks asked of two boards are two different pages.
    const std::regex asked("CT_GET_LEADERBOARD_RANK .*first=([0-9]+) count=([0-9]+)");
    std::set<std::string> pages;
    for (const std::string& line : server) {
        std::smatch m;
        if (!std::regex_search(line, m, asked))
            continue;
        const int first = std::stoi(m[1]), count = std::stoi(m[2]);
        EXPECT_GE(first, 1) << line;
        EXPECT_LE(count, 8) << line;
        // The last rank asked for is first + count - 1: a page from 9 of 8 ends at 16.
        EXPECT_LT(first + count - 1, 1000) << line;
        // insert reports false when the same request is already in the set.
        EXPECT_TRUE(pages.insert(m[0]).second) << "asked twice: " << line;
    }
}
