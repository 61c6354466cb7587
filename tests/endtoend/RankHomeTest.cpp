// The ranking home page in the real client. From the home screen the player taps the rank
// button: the page shows one carousel per ranking class, each card with its board's top three
// as the lobby answers them (a board of two entries shows two rows); a tap on the challenge card
// opens board 42 in the honour screen. The account record with the player's level comes a while
// after the home screen showed, as from a busy service: the rank button it unlocks shows then.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CRankDetail.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgRankHomepage.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace rankhome {

constexpr const char* kScenario = "account.done_tutorials = 801,802,803,804,805,806,807\n"
                                  "game.character_level = 12\n"
                                  "account.record_ms = 1500\n"
                                  "lobby.leaderboard_boards = 42:1:2,4:1,5:1,43:2\n"
                                  "lobby.leaderboard_cards = 42:1:ui/icons/rank/board1.png,"
                                  "4:2:ui/icons/rank/board2.png,5:3:ui/icons/rank/board3.png,"
                                  "43:4:ui/icons/rank/board4.png\n"
                                  "lobby.leaderboard_scores = 42:4321:9,4:1234:5\n"
                                  "lobby.leaderboard_entries = 42:1200,4:40,5:2,43:40\n";
const std::string kPage = "LGM.paihangbang.";
const char* const kGroups[4] = {"Rankingtz", "Ranking01", "Ranking02", "Rankingrongyu"};
constexpr uint64_t kSettleFrames = 30;

std::string Row(int group, int rank)
{
    return kPage + kGroups[group] + ".animgroup.item01.paihangrwt0" + std::to_string(rank) + ".txt";
}

// A tap the screen did not take (a frame of the screen's opening took it) is tried again, as a
// person taps again.
void RetapIfIgnored(testkit::ClipTap& tap, uint64_t frame, int& retaps)
{
    if (tap.released && frame > tap.pressed + kSettleFrames && retaps < 3) {
        tap = testkit::ClipTap();
        ++retaps;
    }
}

struct Seen {
    int retaps = 0;
    uint64_t homeFrame = 0, filledFrame = 0;
    bool captured = false, honourShown = false;
    uint32_t honourBoard = 0;
    std::vector<std::string> firstRows;
    std::string thirdOfTwo = "(none)";
};

} // namespace rankhome

TEST(EndToEnd, TheRankingHomePageShowsTheTopThree)
{
    using namespace rankhome;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("rank_home", kScenario));
    constexpr uint64_t kLastFrame = 2400;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, button, card;
    Seen seen;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (!testkit::LobbyDlg<DlgLoginNew>(LGM::DLG_LOGIN))
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        auto* page = testkit::LobbyDlg<DlgRankHomepage>(LGM::DLG_RANK_HOMEPAGE);
        auto* honour = testkit::LobbyDlg<DlgRankHonor>(LGM::DLG_RANK_HONOR);
        if (!home || !page || !honour)
            return;
        if (!seen.homeFrame && home->IsShow())
            seen.homeFrame = now.number;
        if (!seen.homeFrame || now.number < seen.homeFrame + kSettleFrames)
            return;
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        const bool waiting = waits && waits->IsWaiting();
        if (!page->IsShow() && !seen.captured) {
            RetapIfIgnored(button, now.number, seen.retaps);
            if (!waiting)
                button.Step(now.number, testkit::ShownLobbyClip("LGM.moduleaquarium.btnrank01"));
            return;
        }
        if (!seen.filledFrame) {
            for (int g = 0; g < 4; ++g)
                if (testkit::LobbyClipText(Row(g, 1)).empty())
                    return;
            seen.filledFrame = now.number;
        }
        if (now.number < seen.filledFrame + kSettleFrames)
            return;
        if (!seen.captured) {
            for (int g = 0; g < 4; ++g)
                seen.firstRows.push_back(testkit::LobbyClipText(Row(g, 1)));
            if (const fplayer::character* third = testkit::LobbyClip(Row(2, 3)))
                seen.thirdOfTwo = third->m_visible ? testkit::LobbyClipText(Row(2, 3)) : "";
            seen.captured = now.read(frame);
            return;
        }
        if (!honour->IsShow()) {
            RetapIfIgnored(card, now.number, seen.retaps);
            card.Step(now.number, testkit::LobbyClip(kPage + "Rankingtz.btn"));
            return;
        }
        seen.honourShown = true;
        seen.honourBoard = honour->GetDetail() ? honour->GetDetail()->GetBoardId() : 0;
    });
    run.StopWhen([&] { return seen.honourShown; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string>& server = run.ServerLines();
    ASSERT_NE(seen.homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(seen.captured) << "the page never filled its cards; rank button at " << button.pressed;
    EXPECT_EQ((std::vector<std::string>{"Diver 1", "Diver 1", "Diver 1", "Guild 1"}), seen.firstRows);
    EXPECT_EQ("", seen.thirdOfTwo) << "a board of two entries shows two rows";
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("rank_home.png"), "rank_home", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    for (const char* board : {"board=42", "board=4 ", "board=5 ", "board=43"})
        EXPECT_NE(testkit::LineWith(server, {"CT_GET_LEADERBOARD_RANK", board, "first=1", "count=3"}), "") << board;
    EXPECT_TRUE(seen.honourShown) << "a tap on the challenge card opened nothing; tapped at " << card.pressed;
    EXPECT_EQ(42u, seen.honourBoard);
}

namespace rankhome {

// The cards of the four ranking classes whose title, name or first row is empty, one a line.
std::string BlankCards()
{
    std::string blank;
    for (int g = 0; g < 4; ++g) {
        const std::string card = kPage + kGroups[g] + ".animgroup.item01.";
        for (const char* text : {"txttitle", "txt", "paihangrwt01.txt"})
            if (testkit::LobbyClipText(card + text).empty())
                blank += std::string(kGroups[g]) + "." + text + "\n";
    }
    return blank;
}

bool PageShown()
{
    auto* page = testkit::LobbyDlg<DlgRankHomepage>(LGM::DLG_RANK_HOMEPAGE);
    return page && page->IsShow() && testkit::NoServerWait();
}

} // namespace rankhome

// The local server as it starts by default has a board of every class: the page a person opens
// by the home's rank button fills every card.
TEST(EndToEnd, TheRankingHomePageFillsEveryCardFromTheDefaultServer)
{
    using namespace rankhome;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    constexpr uint64_t kLastFrame = 2400;
    std::string blank = "not seen";
    uint64_t shownFrame = 0;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::ShownLobbyClip("LGM.moduleaquarium.btnrank01"); }, ""},
        {"rankings", &PageShown, nullptr, ""},
    });
    // The cards fill as the lobby answers: what they show once the answers had their time.
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (!road.Done() || !PageShown())
            return;
        if (!shownFrame)
            shownFrame = now.number;
        if (now.number >= shownFrame + 4 * kSettleFrames && blank == "not seen")
            blank = BlankCards();
    });
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&blank] { return blank != "not seen"; }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked();
    EXPECT_EQ(blank, "") << "blank cards on the ranking home page";
}
