// A played team match: Games, Team, its room and ready, then the match, whose game room the server
// fills with three computer fish (one beside the player, two on the other side): they swim and eat,
// every player has a row on the board, and one of the computer fish scores.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/PlayerSeat.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <string>

using testkit::EndToEndRun;

namespace played_team_e2e {

fplayer::character* TeamBall()
{
    auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    if (!modes || !modes->IsShow())
        return nullptr;
    fplayer::character* ball = modes->GetBall(0).btnMode;
    return testkit::ClipShown(ball) ? ball : nullptr;
}

// The room's seats taken by a member whose fish the room holds a body for.
int SeatsWithFish()
{
    auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
    WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get();
    int seats = 0;
    for (int i = 0; waiting && view && waiting->GetSeat(i); ++i) {
        const PlayerSeat* seat = waiting->GetSeat(i);
        seats += seat->m_seatState == PlayerSeat::SEAT_OCCUPIED && seat->m_fishGuid != 0 &&
                 view->GetViewModel(seat->m_fishGuid) != nullptr;
    }
    return seats;
}

const PlayGround* TeamGround()
{
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

bool TeamPlaying()
{
    const PlayGround* ground = TeamGround();
    return ground && ground->Playing();
}

// A computer fish's row of the board with a score, and how many sides the board counts.
bool AComputerScored(std::string& name, size_t& rows)
{
    const PlayGround* ground = TeamGround();
    if (!ground)
        return false;
    rows = ground->m_scoreBoard.size();
    for (const ScoreBoardMember& row : ground->m_scoreBoard)
        if (row.score > 0 && row.name != "Diver") {
            name = row.name;
            return true;
        }
    return false;
}

} // namespace played_team_e2e

TEST(EndToEnd, APlayedTeamMatchHasThreeComputerFishAndOneOfThemScores)
{
    using namespace played_team_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("played_team", "match.played = 1\nmatch.seed = 9\nmatch.countdown_ms = 1000\n"
                                                  "match.time_limit_ms = 60000\ngame.character_level = 12\n"));
    int seats = 0;
    std::string scorer;
    size_t boardRows = 0;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::ShownGamesButton, ""},
        {"games", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(4) != nullptr; },
         [] { return testkit::ShownSubmenuButton(4); }, ""},
        {"team tab", [] { return testkit::NoServerWait() && TeamBall() != nullptr; }, &TeamBall, ""},
        {"room",
         [&seats] {
             auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
             if (!waiting || !waiting->IsShow() || !testkit::NoServerWait() ||
                 !testkit::ShownLobbyClip("LGM.waitgame.btnready01"))
                 return false;
             seats = SeatsWithFish();
             return true;
         },
         [] { return testkit::ShownLobbyClip("LGM.waitgame.btnready01"); }, ""},
        {"match", &TeamPlaying, nullptr, ""},
        {"a computer fish scores", [&] { return AComputerScored(scorer, boardRows); }, nullptr, ""},
    });
    run.PaceFrames(1, 4000);
    std::string screens;
    run.EachFrame(1, 4000, [&road, &screens](EndToEndRun::Frame& now) {
        road.Step(now);
        screens = testkit::ShownScreens();
    });
    run.StopWhen([&road] { return road.Done(); }, 5);
    ASSERT_EQ(run.RunClient(4000), 0);
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_GE(seats, 1) << "the player's seat shows its fish";
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
    EXPECT_EQ(boardRows, 4u) << "every player's row on the board";
    EXPECT_FALSE(scorer.empty());
}
