// The waiting room's roads in the real client. The room road: after the fish's login the player
// waits in the game room beside the room's second member (the members' records give both seats
// their fish), taps ready (the chosen item and the
// ready request go out), the server's count-down runs on the room page and the match starts when
// the server sends the map. The team road: a matched mode taken from the mode choice forms the
// player's team, whose matching meets the lobby's other team.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/PlayerSeat.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace waitingroomrun {

constexpr int kWaitingRoomSlot = 29;

DlgWaiting* ShownInState(int state)
{
    DlgWaiting* waiting = testkit::LobbyDlg<DlgWaiting>(kWaitingRoomSlot);
    return waiting && waiting->IsShow() && waiting->m_state == state ? waiting : nullptr;
}

DlgWaiting* ShownRoomPage()
{
    return ShownInState(DlgWaiting::STATE_ROOM);
}

// The ready button once the room page offers it, else null.
fplayer::character* OfferedReadyButton()
{
    DlgWaiting* waiting = ShownRoomPage();
    fplayer::character* ready = waiting ? testkit::LobbyClip("LGM.waitgame.btnready01") : nullptr;
    return ready && ready->m_visible ? ready : nullptr;
}

} // namespace waitingroomrun

// The player gets ready in a room of two; the room's 5,000 ms count-down shows its seconds and
// the match follows the server's map. The room page is taken when the count-down first shows 4.
TEST(EndToEnd, TheRoomCountsDownToTheMatch)
{
    using namespace waitingroomrun;
    testkit::EndToEndRun run;
    // The server keeps the map back 5 s of the run's time.
    constexpr uint64_t kLastFrame = 6000;
    // The replies reach the game on the frame their time is due, however loaded the machine is.
    run.SettleFrames(1, kLastFrame);
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario(
        "room", "room.ready_ms = 5000\nmatch.other_in_room = 1\nmatch.member_records = 1\n", error))
        << error;

    testkit::RoadSeen road;
    testkit::ClipTap readyTap;
    uint64_t roomFrame = 0, readyFrame = 0, countDownFrame = 0;
    size_t roomUsers = 0;
    std::vector<int> seatsAtCapture;
    // What the two players' ready marks and the third seat's waiting mark say at the capture.
    std::string marksAtCapture;
    // The room members whose fish the room page had a model of at the capture.
    int membersWithFish = 0;
    bool readyMarked = false, backOffNearTheEnd = false;
    std::vector<int> seconds;
    testkit::RgbaImage roomFrameImage;
    bool captured = false;
    constexpr uint64_t kCaptureAfterFish = 26;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        DlgWaiting* waiting = ShownRoomPage();
        if (!roomFrame && waiting)
            roomFrame = frame.number;
        if (!readyFrame) {
            if (readyTap.Step(frame.number, OfferedReadyButton())) {
                readyFrame = frame.number;
                roomUsers = session.m_gameRoom.m_users.size();
            }
            return;
        }
        if (!waiting)
            return;
        const int second = waiting->GetLastShownSecond();
        if (second < 0)
            return;
        if (seconds.empty() || seconds.back() != second)
            seconds.push_back(second);
        if (!countDownFrame) {
            countDownFrame = frame.number;
            const GameRoomUser* cur = Game::getInstance()->GetCurUser();
            readyMarked = cur && cur->m_ready;
        }
        if (second <= 2 && !waiting->IsBackEnabled())
            backOffNearTheEnd = true;
        // The room page may open a frame sooner or later (when the client's own request leaves), but
        // the tank behind it moves on the run's time: it is caught a set time after the aquarium held
        // the served fish, once the count-down shows 4.
        if (second == 4 && !captured && road.fishFrame && frame.number >= road.fishFrame + kCaptureAfterFish) {
            captured = frame.read(roomFrameImage);
            for (int i = 0; i < 2; ++i)
                seatsAtCapture.push_back(waiting->GetSeat(i)->m_seatState);
            for (const char* mark : {"waitplayerinfo01.bgwaitok", "waitplayerinfo02.bgwaitok", "waitplayerinfo03.bgwait"})
                marksAtCapture += testkit::ShownLobbyMarkWords(std::string("LGM.waitgame.") + mark) + ";";
            WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get();
            for (const GameRoomUser* user : session.m_gameRoom.m_users)
                membersWithFish += view && user && user->m_guid != 0 && view->GetViewModel(user->m_guid) ? 1 : 0;
        }
    });
    run.StopWhen([&] { return road.playFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(roomFrame, 0u) << "the room page never showed";
    ASSERT_NE(readyFrame, 0u) << "the ready button was never offered";
    EXPECT_EQ(roomUsers, 2u);
    EXPECT_NE(testkit::LineWith(lines, {"<- 0x096A CHECK_READY", "ready=1"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"<- 0x008F"}), "") << "no chosen item sent";
    ASSERT_NE(countDownFrame, 0u) << "the room's count-down never started";
    EXPECT_TRUE(readyMarked) << "the room's ready states did not reach the player's record";
    // The server sends the map after 5 s of the run's time, and the page counts the frames' time; the
    // map's reply may still come a frame or two before the page reaches 0: the seconds shown are
    // 5, 4, ... as far as the page got.
    ASSERT_GE(seconds.size(), 2u);
    for (size_t i = 0; i < seconds.size(); ++i)
        EXPECT_EQ(5 - int(i), seconds[i]) << "second shown " << i;
    if (seconds.back() <= 2) {
        EXPECT_TRUE(backOffNearTheEnd);
    }
    EXPECT_NE(testkit::LineWith(lines, {"-> 0x002B (put off)"}), "") << "the map never followed the count-down";
    EXPECT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_TRUE(captured);
    EXPECT_EQ((std::vector<int>{PlayerSeat::SEAT_OCCUPIED, PlayerSeat::SEAT_OCCUPIED}), seatsAtCapture)
        << "the two users do not sit on their own seats";
    EXPECT_EQ(marksAtCapture, "Ready;Ready;Waiting;") << "the seats' marks say nothing";
    EXPECT_EQ(membersWithFish, 2) << "the members' records did not give both seats a fish";
    const std::string mismatch = testkit::matchReference(roomFrameImage, testkit::ReferencePath("waiting_room.png"),
                                                         "waiting_room", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

namespace waitingroomrun {

// What the match result showed on a seat.
struct SeatSeen {
    int state = -1;
    std::string user;
    bool enemy = false;
    std::string name; // the seat's name text
};

std::string SeatNameText(int seat)
{
    char path[64];
    std::snprintf(path, sizeof path, "LGM.waitgame.waitplayerinfo%02d.txtwaitname", seat + 1);
    return testkit::LobbyFieldText(path);
}

// The ready button while the team state offers it (to start matching), else null. Both screens
// refuse touches while a server wait is open, as one still is after the home screen on a loaded
// machine: a tap then would be lost, so the road taps only once nothing waits.
fplayer::character* OfferedMatchingButton()
{
    fplayer::character* ready = ShownInState(DlgWaiting::STATE_TEAM) && testkit::NoServerWait()
                                    ? testkit::LobbyClip("LGM.waitgame.btnready01")
                                    : nullptr;
    return ready && ready->m_visible ? ready : nullptr;
}

// The mode choice's first ball once the home screen's play has shown it, else null.
fplayer::character* OfferedFirstMode()
{
    LGM* lgm = LGM::s_instance.get();
    auto* modes = lgm ? dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE)) : nullptr;
    fplayer::character* ball = modes && modes->IsShow() && testkit::NoServerWait() ? modes->GetBall(0).btnMode : nullptr;
    return ball && ball->m_visible ? ball : nullptr;
}

} // namespace waitingroomrun

// The team road: play opens the mode choice, whose only mode (3, two teams of four) puts the
// waiting room in its team state with the player alone in his team; ready starts the matching,
// and the lobby's notice and result show the two teams found: the player on the first side,
// the lobby's two others on the second in enemy colours. The seats are compared with
// team_result.png.
TEST(EndToEnd, TheTeamRoadIsMatchedAgainstAnotherTeam)
{
    using namespace waitingroomrun;
    testkit::EndToEndRun run;
    // No room follows the teams found: the result stays on screen.
    ASSERT_TRUE(run.StartInEnglish("team", "modes.records = 3/0/8/2/8\nmatching.value = 6\nmatching.room = 0\n"));

    // The run stops once the result is captured: the bound only has to outlast a loaded machine,
    // where 1,500 frames once passed before the local server's answers came.
    constexpr uint64_t kLastFrame = 6000;
    // The result's open effect has played this many frames after the result came.
    constexpr uint64_t kFramesAfterResult = 20;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, modeTap, readyTap;
    uint64_t playFrame = 0, teamFrame = 0, readyFrame = 0, resultFrame = 0;
    bool captured = false;
    uint32_t matchingValue = 0;
    size_t teamsShown = 0;
    SeatSeen seats[8];
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](testkit::EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!lgm || !dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)))
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        Game* game = Game::getInstance();
        Aquarium* tank = Aquarium::s_instance.get();
        if (!playFrame && home && home->IsShow() && game && game->GetCurUser() && tank &&
            tank->GetFishNum(false) == 1 && game->m_vecGameModes.size() == 1) {
            home->EnterGameModePage(nullptr, true, false, 3);
            playFrame = now.number;
        }
        if (!playFrame)
            return;
        if (!teamFrame) {
            modeTap.Step(now.number, OfferedFirstMode());
            if (ShownInState(DlgWaiting::STATE_TEAM))
                teamFrame = now.number;
            return;
        }
        if (!readyFrame) {
            if (readyTap.Step(now.number, OfferedMatchingButton()))
                readyFrame = now.number;
            return;
        }
        DlgWaiting* waiting = ShownInState(DlgWaiting::STATE_MATCH_RESULT);
        if (!resultFrame && waiting)
            resultFrame = now.number;
        if (!waiting || captured || now.number < resultFrame + kFramesAfterResult)
            return;
        matchingValue = game->m_matchingValue;
        if (DataFromServer* model = DataFromServer::s_instance.get())
            teamsShown = model->m_teamsToShow.size();
        for (int i = 0; i < 8; ++i)
            if (const PlayerSeat* seat = waiting->GetSeat(i))
                seats[i] = {seat->m_seatState, seat->m_userId.c_str(), seat->m_enemy, SeatNameText(i)};
        captured = now.read(frame);
    });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(playFrame, 0u) << "the home screen never came up with the account's mode";
    ASSERT_NE(teamFrame, 0u) << "the mode did not lead to the team state";
    EXPECT_NE(testkit::LineWith(lines, {"CT_ENTER_GAME_MODE"}), "");
    ASSERT_NE(readyFrame, 0u) << "the team state never offered the start of matching";
    EXPECT_NE(testkit::LineWith(lines, {"CT_START_MATCHING"}), "");
    ASSERT_TRUE(captured) << "the match result never showed; the server's log:\n" << testing::PrintToString(lines);
    EXPECT_EQ(matchingValue, 6u) << "the matching notice's value";
    EXPECT_EQ(teamsShown, 2u);
    EXPECT_NE(testkit::LineWith(lines, {"CT_LEAVE_GAME_MODE"}), "") << "the result leaves the entered mode";
    // Two teams of four: the player on the first side, the lobby's two on the second.
    // The opponents' names come from the lobby's user records, asked for by the seats.
    const SeatSeen expected[] = {
        {PlayerSeat::SEAT_OCCUPIED, "10001", false, "Diver"}, {PlayerSeat::SEAT_INVITE, "", false, ""},
        {PlayerSeat::SEAT_INVITE, "", false, ""},            {PlayerSeat::SEAT_INVITE, "", false, ""},
        {PlayerSeat::SEAT_OCCUPIED, "20002", true, "Coral"},  {PlayerSeat::SEAT_OCCUPIED, "20003", true, "Pearl"},
        {PlayerSeat::SEAT_INVITE, "", true, ""},             {PlayerSeat::SEAT_INVITE, "", true, ""},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(seats[i].state, expected[i].state) << "seat " << i;
        if (expected[i].state == PlayerSeat::SEAT_OCCUPIED) {
            EXPECT_EQ(seats[i].user, expected[i].user) << "seat " << i;
            EXPECT_EQ(seats[i].enemy, expected[i].enemy) << "seat " << i;
            EXPECT_EQ(seats[i].name, expected[i].name) << "seat " << i;
        }
    }
    EXPECT_NE(testkit::LineWith(lines, {"CL_GET_USER_INFO", "20002"}), "");
    // The two rows of seats, one above the other: the home's fish swim behind the screen's gaps
    // and a notice of the store's reply, which comes on its own time, may show above the seats.
    testkit::RgbaImage seatRows = testkit::cropImage(frame, 20, 55, 430, 90);
    const testkit::RgbaImage lowerRow = testkit::cropImage(frame, 20, 160, 430, 90);
    seatRows.pixels.insert(seatRows.pixels.end(), lowerRow.pixels.begin(), lowerRow.pixels.end());
    seatRows.height += lowerRow.height;
    const std::string mismatch =
        testkit::matchReference(seatRows, testkit::ReferencePath("team_result.png"), "team_result", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
