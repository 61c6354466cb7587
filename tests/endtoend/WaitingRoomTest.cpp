// The room road of the real client: after the fish's login the player waits in the game room
// beside the room's second member, taps ready (the chosen item and the ready request go out),
// the server's count-down runs on the room page and the match starts when the server sends the
// map.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgWaiting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace waitingroomrun {

constexpr int kWaitingRoomSlot = 29;

DlgWaiting* ShownRoomPage()
{
    DlgWaiting* waiting = testkit::LobbyDlg<DlgWaiting>(kWaitingRoomSlot);
    return waiting && waiting->IsShow() && waiting->m_state == DlgWaiting::STATE_ROOM ? waiting : nullptr;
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
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("room", "room.ready_ms = 5000\nmatch.other_in_room = 1\n", error))
        << error;

    // The server keeps the map back 5 s of real time; a frame takes at least 2 ms.
    constexpr uint64_t kLastFrame = 6000;
    testkit::RoadSeen road;
    testkit::ClipTap readyTap;
    uint64_t roomFrame = 0, readyFrame = 0, countDownFrame = 0;
    size_t roomUsers = 0;
    std::vector<int> seatsAtCapture;
    bool readyMarked = false, backOffNearTheEnd = false;
    std::vector<int> seconds;
    testkit::RgbaImage roomFrameImage;
    bool captured = false;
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
        if (second == 4 && !captured) {
            captured = frame.read(roomFrameImage);
            for (int i = 0; i < 2; ++i)
                seatsAtCapture.push_back(waiting->GetSeat(i)->m_seatState);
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
    // The server sends the map after 5 s of its real time; the page counts the frames' time, which
    // falls behind on a slow machine (the sanitizer build), so the map may come before the page
    // reaches 0: the seconds shown are 5, 4, ... as far as the page got.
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
    const std::string mismatch = testkit::matchReference(roomFrameImage, testkit::ReferencePath("waiting_room.png"),
                                                         "waiting_room", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
