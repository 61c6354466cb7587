// The start road's failures against the local server, on the real client: a lobby that never
// answers ends the login wait in the login time-out, and a lobby that goes away is reported once
// (string 206) and, once confirmed, the client walks the start road again and logs in to the
// server that is back. Each message is confirmed by a tap on the overlay's message box, whose
// frame is compared with a reference.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::LinesWith;

namespace {

// The login wait's time-out (30 s). The game's frame time comes from the run's simulated time,
// 33 ms a frame however fast the frames are drawn; its smoothing settles at 30 ms on such frames
// (it rounds down), so the wait lasts 1,000 frames.
constexpr int kLoginOverTimeMs = 30000;
constexpr uint64_t kSmoothedFrameMs = 30;


bool LoginWaitUp()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return waits && waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID);
}

int ShownInterruption()
{
    InterruptMgr* interrupts = InterruptMgr::s_instance.get();
    return interrupts ? interrupts->m_lastState : -2;
}

// Frames between a message coming up and its picture: the box's opening has ended.
constexpr uint64_t kMessageSettleFrames = 15;

// The message box of a frame: the aquarium behind it moves with the frame's time.
testkit::RgbaImage MessageBoxArea(const testkit::RgbaImage& frame)
{
    return testkit::cropImage(frame, 92, 80, 296, 160);
}

} // namespace

// The lobby takes the connection and never answers. A first start asks for the login mode as
// soon as the lobby is connected; quick login then starts the login wait, which runs its time of
// frame time and ends in the login time-out (string 200), stopping the client's session.
// Confirming it leads back to the start: the network check, the region service and the lobby
// again, up to the choice of login mode.
TEST(EndToEnd, ASilentLobbyEndsTheLoginWaitInTheLoginTimeOut)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("silent", "lobby.silent = 1\n"));

    constexpr uint64_t kLastFrame = 1500;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap tap, confirm;
    uint64_t waitFrame = 0, timedOutFrame = 0, againFrame = 0;
    uint64_t waitedMs = 0;
    bool waitingAfterTimeOut = true, loggedIn = false, messageRead = false;
    testkit::RgbaImage message;
    int textShown = 0;
    std::vector<std::string> linesAtTimeOut;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        CGameSession* session = CGameSession::s_instance.get();
        if (!session || !tap.Step(now.number, testkit::OfferedQuickLogin()))
            return;
        loggedIn = loggedIn || session->m_loginOk;
        if (!waitFrame) {
            if (LoginWaitUp())
                waitFrame = now.number;
        } else if (!timedOutFrame) {
            if (ShownInterruption() != 1) {
                for (const UIWaitMgr::UIWaitParam& w : UIWaitMgr::instance()->m_waits)
                    if (w.m_id == InterruptMgr::LOGIN_WAIT_ID)
                        waitedMs = w.m_elapsed;
                return;
            }
            timedOutFrame = now.number;
            waitingAfterTimeOut = LoginWaitUp();
            textShown = InterruptMgr::instance()->TextOf(1);
            linesAtTimeOut = run.ServerLines();
        } else if (!confirm.released) {
            if (now.number < timedOutFrame + kMessageSettleFrames)
                return;
            if (!messageRead)
                messageRead = now.read(message);
            confirm.Step(now.number, testkit::ShownMessageButton());
        } else if (!againFrame && g_bShowHasChooseLoginMode) {
            againFrame = now.number;
        }
    });
    run.StopWhen([&] { return againFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(tap.released) << "the choice of login mode never came up; the server's log:\n"
                              << testing::PrintToString(lines);
    ASSERT_NE(waitFrame, 0u) << "quick login started no login wait";
    ASSERT_NE(timedOutFrame, 0u) << "the login wait never timed out; the server's log:\n"
                                 << testing::PrintToString(lines);
    // The wait ran its whole time: the frame before the time-out had counted nearly all of it,
    // and on the frames' clock.
    EXPECT_LE(waitedMs, uint64_t(kLoginOverTimeMs));
    EXPECT_GE(waitedMs, uint64_t(kLoginOverTimeMs - 200));
    const uint64_t waitFrames = timedOutFrame - waitFrame;
    EXPECT_GE(waitFrames, kLoginOverTimeMs / kSmoothedFrameMs - 3);
    EXPECT_LE(waitFrames, kLoginOverTimeMs / kSmoothedFrameMs + 3);
    EXPECT_FALSE(waitingAfterTimeOut);
    EXPECT_EQ(textShown, 200);
    ASSERT_TRUE(messageRead);
    const std::string mismatch = testkit::matchReference(MessageBoxArea(message), testkit::ReferencePath("login_timeout_message.png"),
                                                         "login_timeout_message", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_TRUE(confirm.released) << "the message box offered no button to confirm with";
    EXPECT_FALSE(loggedIn);
    // The client reached the lobby and spoke; nothing was answered.
    EXPECT_NE(LineWith(linesAtTimeOut, {"lobby ", "unanswered (silent lobby)"}), "")
        << testing::PrintToString(linesAtTimeOut);
    EXPECT_EQ(LineWith(linesAtTimeOut, {"lobby ", " -> "}), "");
    EXPECT_EQ(LinesWith(linesAtTimeOut, "GET /regions"), 1u);
    // After the confirmation the start road runs again.
    EXPECT_NE(againFrame, 0u) << "the start road did not run again after the time-out was confirmed";
    EXPECT_EQ(LinesWith(lines, "GET /regions"), 2u) << testing::PrintToString(lines);
}

// The player has logged in on a first start (quick login); then the server goes away. The lost
// lobby is reported once with string 206 and ends every wait; the server comes back on the same
// address, the player confirms, and the client walks the start road again and logs in with the
// account it registered, without asking again.
TEST(EndToEnd, TheDroppedLobbyIsReportedAndTheClientLogsInAgainWhenTheServerIsBack)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    const std::string httpPort = std::to_string(run.HttpPort());
    // While the server is away the client's connections are refused, and it says so.
    run.AllowError("Connect to [127.0.0.1:");
    run.AllowError("Connect to GAME SERVER failed");

    constexpr uint64_t kLastFrame = 600;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap tap, confirm;
    uint64_t loggedInFrame = 0, stoppedFrame = 0, lostFrame = 0, confirmedFrame = 0, backFrame = 0;
    int stopStatus = -1, lostShownAgain = 0, shownWhenBack = -2;
    bool waitsAfterLoss = true, restarted = false, restartTried = false, messageRead = false;
    testkit::RgbaImage message;
    std::string lostText, restartError;
    std::vector<std::string> firstLines;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        CGameSession* session = CGameSession::s_instance.get();
        if (!session || !tap.Step(now.number, testkit::OfferedQuickLogin()))
            return;
        if (!loggedInFrame) {
            if (session->m_online)
                loggedInFrame = now.number;
        } else if (!stoppedFrame) {
            if (now.number < loggedInFrame + 10)
                return;
            firstLines = run.ServerLines();
            stopStatus = run.StopServer();
            stoppedFrame = now.number;
        } else if (!lostFrame) {
            if (ShownInterruption() != 6)
                return;
            lostFrame = now.number;
            lostText = CStringManager::GetString(InterruptMgr::instance()->TextOf(6));
            UIWaitMgr* waits = UIWaitMgr::s_instance.get();
            waitsAfterLoss = waits && waits->IsWaiting();
        } else if (!confirmedFrame) {
            if (now.number == lostFrame + kMessageSettleFrames)
                messageRead = now.read(message);
            // While the message is up, the second connection's loss shows nothing more.
            if (now.number < lostFrame + 60)
                return;
            if (!restartTried) {
                InterruptMgr* interrupts = InterruptMgr::instance();
                lostShownAgain = interrupts->m_lastState == 6 && interrupts->m_state == 6 ? 0 : 1;
                restarted = run.StartServer(restartError, {"--http-port", httpPort});
                restartTried = true;
            }
            if (confirm.Step(now.number, testkit::ShownMessageButton()))
                confirmedFrame = now.number;
        } else if (!backFrame && session->m_online) {
            backFrame = now.number;
            shownWhenBack = ShownInterruption();
        }
    });
    run.StopWhen([&] { return backFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(loggedInFrame, 0u) << "quick login did not log in; the server's log:\n" << testing::PrintToString(lines);
    EXPECT_NE(LineWith(firstLines, {"CL_REGISTER"}), "");
    ASSERT_NE(stoppedFrame, 0u);
    EXPECT_EQ(stopStatus, 0) << "the server did not stop cleanly on SIGTERM";
    ASSERT_NE(lostFrame, 0u) << "the lost lobby was never reported";
    EXPECT_LT(lostFrame - stoppedFrame, 150u) << "the lost lobby was reported late";
    EXPECT_EQ(lostText, "The connection to the server was lost.");
    ASSERT_TRUE(messageRead);
    const std::string mismatch = testkit::matchReference(MessageBoxArea(message), testkit::ReferencePath("lost_lobby_message.png"),
                                                         "lost_lobby_message", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_FALSE(waitsAfterLoss);
    EXPECT_EQ(lostShownAgain, 0);

    ASSERT_TRUE(restarted) << restartError;
    ASSERT_NE(confirmedFrame, 0u) << "the message box offered no button to confirm with";
    ASSERT_NE(backFrame, 0u) << "the client did not log in again; the new server's log:\n"
                             << testing::PrintToString(lines);
    // The new server saw the whole start road and a login with the kept account.
    EXPECT_NE(LineWith(lines, {"GET /regions", "-> 200"}), "");
    EXPECT_NE(LineWith(lines, {"GET /lobby", "-> 200"}), "");
    EXPECT_NE(LineWith(lines, {"0x1212 CL_LOGIN_0", "user=\"10001\""}), "") << testing::PrintToString(lines);
    EXPECT_NE(LineWith(lines, {"CL_LOGIN_1"}), "");
    EXPECT_EQ(LineWith(lines, {"CL_REGISTER"}), "");
    EXPECT_EQ(shownWhenBack, -1);
}
