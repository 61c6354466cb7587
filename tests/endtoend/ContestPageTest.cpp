// The contest page in the real client against the local server. From the home screen the player
// opens the hall and taps its contest panel: the page asks for the week's contests and lists them
// by panel (the guild contest that runs, the personal contest that runs and the ones to come),
// with their countdowns and the week's reward bands. Enter on the running personal contest hands
// the contest's description to the game and opens the waiting room, which enters the contest's
// mode at the lobby.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"
#include "support/ImageCompare.h"

#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/CRankDetail.h"
#include "Game/menu/DlgNewCompetition.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace contest_page_e2e {

// Counted from the frame a screen is first seen ready, not from the tap that opened it, so a slow
// opening doesn't use up the wait.
constexpr uint64_t kSettleFrames = 30;
const std::string kPersonal = "LGM.bisaicaidan.match02.";
const std::string kGuild = "LGM.bisaicaidan.match01.";

// Carried from frame to frame by the callback below. The flags are latches that are never cleared,
// and they decide which step of the road a frame works on. A frame number of 0 means not seen yet,
// which works because frames count from 1. The -1 values stay if no game was there to read.
struct Seen {
    uint64_t homeFrame = 0, hallFrame = 0, pageFrame = 0;
    bool hallTapped = false, contestsTapped = false, captured = false, enterTapped = false;
    bool waitingShown = false;
    size_t guildRunning = 0, personalRunning = 0, personalUpcoming = 0;
    std::string personalCard, guildCard, personalTitle;
    int enteredMatch = -1, enteredClass = -1;
    testkit::RgbaImage frame;
};

} // namespace contest_page_e2e

TEST(EndToEnd, TheContestPageEntersARunningContest)
{
    using namespace contest_page_e2e;
    EndToEndRun run;
    // A guild contest and a personal one running, a personal one to come, and a group of three.
    ASSERT_TRUE(run.StartInEnglish("contest_page", "account.contest_list = 11:1:3:1:0:7200,12:0:5:2:0:3600,"
                                                   "13:0:5:3:1800:5400,14:0:5:9:3600:7200,15:0:5:9:3600:7200,"
                                                   "16:0:5:9:3600:7200\n"
                                                   "portal.lb_boards = 42,43\n"
                                                   "portal.lb_rules = 1:1:2:500,1:3:2:300,1:10:1:20\n"));

    // The upper bound for pacing, the callback and the run alike; the stop condition normally ends
    // the run earlier.
    constexpr uint64_t kLastFrame = 1600;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, hallButton, contests, enter;
    Seen seen;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (!testkit::LobbyDlg<DlgLoginNew>(LGM::DLG_LOGIN))
            return;
        // Stepped before the other dialogs are looked up, so the login is tapped even while one of
        // them is still missing and the callback would return.
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        auto* hall = testkit::LobbyDlg<DlgHall>(LGM::DLG_HALL);
        auto* page = testkit::LobbyDlg<DlgNewCompetition>(LGM::DLG_NEW_COMPETITION);
        auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
        if (!home || !hall || !page || !waiting)
            return;
        // Latched on the first frame that meets both conditions, so the steps after it carry on
        // when the hall or the contest page covers the home screen.
        if (!seen.homeFrame && home->IsShow() && g_bInAquariumRoom)
            seen.homeFrame = now.number;
        // The zero check matters: without it, an unseen home screen would count as settled from
        // frame 30 on.
        if (!seen.homeFrame || now.number < seen.homeFrame + kSettleFrames)
            return;
        if (!seen.hallTapped) {
            // Step is called again each frame until it returns true. The return below leaves the
            // next step to a later frame.
            seen.hallTapped = hallButton.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.bghallbar.btnmmhall"));
            return;
        }
        if (!seen.contestsTapped) {
            if (!hall->IsShow())
                return;
            if (!seen.hallFrame)
                seen.hallFrame = now.number;
            if (now.number < seen.hallFrame + kSettleFrames)
                return;
            seen.contestsTapped = contests.Step(now.number, testkit::LobbyClip("LGM.bghallgroup.bgfight.btn"));
            return;
        }
        One_Competition_Type* personal = page->GetPanel(DlgNewCompetition::PANEL_PERSONAL);
        One_Competition_Type* guild = page->GetPanel(DlgNewCompetition::PANEL_GUILD);
        if (!seen.captured) {
            // A page on show isn't enough, as its list comes from the server's answer. Waiting for
            // a running contest that can be entered also makes sure the later tap on Enter has
            // something to act on.
            if (!page->IsShow() || personal->GetRunning().empty() || !personal->CanEnter())
                return;
            if (!seen.pageFrame)
                seen.pageFrame = now.number;
            if (now.number < seen.pageFrame + kSettleFrames)
                return;
            // The counts and texts are taken on the same frame as the picture, so they describe
            // what it shows. If the read fails, captured stays false and the next frame takes them
            // all again.
            seen.guildRunning = guild->GetRunning().size();
            seen.personalRunning = personal->GetRunning().size();
            seen.personalUpcoming = personal->GetUpcoming().size();
            seen.personalCard = testkit::LobbyClipText(kPersonal + "huadongquyu.donghuazhuti.Project01.txt02");
            seen.guildCard = testkit::LobbyClipText(kGuild + "huadongquyu.donghuazhuti.Project01.txt02");
            seen.personalTitle = testkit::LobbyClipText(kPersonal + "txt01");
            seen.captured = now.read(seen.frame);
            return;
        }
        if (!seen.enterTapped) {
            seen.enterTapped = enter.Step(now.number, testkit::LobbyClip(kPersonal + "btnanniu"));
            return;
        }
        // Read once, on the first frame the waiting room shows, so the values are those the game
        // held as it opened.
        if (waiting->IsShow() && !seen.waitingShown) {
            seen.waitingShown = true;
            if (Game* game = Game::getInstance()) {
                seen.enteredMatch = RoomIntAttr(game->m_gameInfo.m_attrs, 13);
                seen.enteredClass = RoomIntAttr(game->m_gameInfo.m_attrs, 12);
            }
        }
    });
    // Both halves are needed: the waiting room is the client's side, the log line the server's.
    // Stopping on the first alone could end the run before the request is logged.
    run.StopWhen([&] { return seen.waitingShown && testkit::LineWith(run.ServerLines(), {"CT_ENTER_GAME_MODE"}) != ""; },
                 30);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    const std::string log = testing::PrintToString(lines);
    // The fatal checks follow the order of the road, so the first to fail names the step where the
    // run got stuck.
    ASSERT_NE(seen.homeFrame, 0u) << "the home screen never showed:\n" << log;
    ASSERT_TRUE(seen.contestsTapped) << "the hall's contest panel was never tapped:\n" << log;
    ASSERT_TRUE(seen.captured) << "the contest page never listed a running contest:\n" << log;
    EXPECT_NE(testkit::LineWith(lines, {"GET_MATCH_INFO"}), "") << log;
    EXPECT_EQ(seen.guildRunning, 1u);
    EXPECT_EQ(seen.personalRunning, 1u);
    // Contest 13 and the three of the group, 14 to 16, each counted on its own.
    EXPECT_EQ(seen.personalUpcoming, 4u);
    EXPECT_EQ(seen.personalTitle, "Player week board");
    EXPECT_FALSE(seen.personalCard.empty());
    EXPECT_FALSE(seen.guildCard.empty());
    EXPECT_TRUE(seen.waitingShown) << "Enter never reached the waiting room:\n" << log;
    // The running personal contest is the entry 12:0:5:2:0:3600 in the scenario: 12 is its first
    // field, and the 2 expected next is its fourth.
    EXPECT_EQ(seen.enteredMatch, 12);
    EXPECT_EQ(seen.enteredClass, 2);
    EXPECT_NE(testkit::LineWith(lines, {"CT_ENTER_GAME_MODE"}), "") << log;
    // An empty string means the picture matches; otherwise it holds the text to print.
    const std::string mismatch =
        testkit::matchReference(seen.frame, testkit::ReferencePath("contest_page.png"), "contest_page", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

namespace contest_page_e2e {

// Also waits until no server answer is pending, so the week board's button isn't tapped while the
// page is still loading.
bool PageShown()
{
    auto* page = testkit::LobbyDlg<DlgNewCompetition>(LGM::DLG_NEW_COMPETITION);
    return page && page->IsShow() && testkit::NoServerWait();
}

// Null both when the dialog is missing and when it is hidden, so callers need one check.
DlgRankHonor* Honour()
{
    auto* honour = testkit::LobbyDlg<DlgRankHonor>(LGM::DLG_RANK_HONOR);
    return honour && honour->IsShow() ? honour : nullptr;
}

} // namespace contest_page_e2e

// The personal panel's week board opens the divers' weekly board in the honour screen, from the
// contest page a person reaches by the hall on the server as it starts by default.
TEST(EndToEnd, TheContestPagesWeekBoardOpensTheWeeklyBoard)
{
    using namespace contest_page_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    // Written by the last stop's condition through a reference, so it must outlive the road.
    uint32_t board = 0;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest,
         [] { return testkit::ShownLobbyClip("LGM.moduleaquarium.bghallbar.btnmmhall"); }, ""},
        {"hall", [] { return testkit::ShownLobbyClip("LGM.bghallgroup.bgfight.btn") && testkit::NoServerWait(); },
         [] { return testkit::ShownLobbyClip("LGM.bghallgroup.bgfight.btn"); }, ""},
        {"contests", &PageShown, [] { return testkit::ShownLobbyClip(kPersonal + "btnpaihang"); }, ""},
        {"week board",
         [&board] {
             // Each check overwrites the board, so the value left is that of the latest check; 0
             // means there was no honour screen or no detail in it.
             DlgRankHonor* honour = Honour();
             board = honour && honour->GetDetail() ? honour->GetDetail()->GetBoardId() : 0;
             return honour && testkit::NoServerWait();
         },
         nullptr, ""},
    });
    std::string screens;
    // Refreshed every frame so that a failure can print the screens last on show.
    run.EachFrame(1, 2400, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
    EXPECT_EQ(board, 42u);
}
