// The real client, the content kit's data and the local server together. Each test is its own
// ctest entry (EndToEnd.<name>) and runs in a few seconds.
#include "EndToEndRun.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/strings/StringManager.h"
#include "base/md5/MD5.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/VkrnRecordingObserver.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/KeychainStore.h"
#include "vkrn_client/LobbyDiscovery.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/vkrn_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;

namespace {

std::string Md5Hex(const std::string& text)
{
    MD5 md5;
    md5.feed(text.data(), int(text.size()));
    return md5.hex();
}

} // namespace

// A run fails on a warning that comes again, whatever its time stamp and colour, but for those
// it allows; a warning that comes once, or a repeated line of another level, is no failure.
TEST(EndToEnd, ARunFailsOnAWarningThatComesAgain)
{
    const std::vector<std::string> log = {
        "W|2026-01-01 10:00:00|Could not open file of image: texture/2d/symbol/flower.png",
        "W|2026-01-01 10:00:00|the chat panel has no room",
        "\x1b[1;33mW|2026-01-01 10:00:01|Could not open file of image: texture/2d/symbol/flower.png",
        "W|2026-01-01 10:00:02|Could not open file of image: texture/2d/symbol/flower.png",
        "N|2026-01-01 10:00:02|home screen shown",
        "N|2026-01-01 10:00:03|home screen shown",
        "W|2026-01-01 10:00:03|a lost packet, provoked",
        "W|2026-01-01 10:00:04|a lost packet, provoked",
        "W|2026-01-01 10:00:05|Could not open file of image: texture/2d/symbol/shell.png",
    };
    EXPECT_EQ((std::vector<std::string>{"3 x Could not open file of image: texture/2d/symbol/flower.png"}),
              testkit::RepeatedWarnings(log, {"provoked"}));
}

// Start-up runs its states on the kit's data and the lobby menu shows its first screen.
// A run fails on the error lines of its log that it did not allow, coloured or not, and on no
// other line.
TEST(EndToEnd, ARunFailsOnTheErrorLinesItDidNotAllow)
{
    const std::vector<std::string> log = {
        "E|2026-01-01 10:00:00|the table row 7 is missing (FILE:a.cpp FUN:f LINE:3)",
        "\x1b[1;34mE|2026-01-01 10:00:00|a pack is corrupt (FILE:b.cpp FUN:g LINE:9)",
        "F|2026-01-01 10:00:00|fatal",
        "E|2026-01-01 10:00:00|the server refused the login on purpose (FILE:c.cpp FUN:h LINE:1)",
        "W|2026-01-01 10:00:00|an error state that is only a warning",
        "N|2026-01-01 10:00:00|home screen shown",
        "E without a bar",
        "ERROR|not a log line",
    };
    const std::vector<std::string> errors = testkit::UnexpectedErrors(log, {"refused the login on purpose"});
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("row 7"), std::string::npos);
    EXPECT_EQ(errors[1].rfind("E|", 0), 0u) << "the colour is not part of the line";
    EXPECT_NE(errors[2].find("fatal"), std::string::npos);
}

TEST(EndToEnd, StartUpReachesTheFirstMenuScreen)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;

    // The start-up's steps wait on threads in real time while frames run on simulated time, so
    // the menu comes up after a varying number of frames; the frame compared is the same number
    // of frames after it came up (18, as on an idle machine where it comes up at frame 12).
    constexpr uint64_t kFramesAfterMenu = 18;
    constexpr uint64_t kLastFrame = 300;
    bool menuLoaded = false;
    uint64_t menuFrame = 0;
    bool captured = false;
    testkit::RgbaImage frame;
    // Texts the menus and the session show, read as the client reads them once its language is
    // loaded: past index 512 of the first pack too.
    const std::vector<std::pair<int, std::string>> kTexts = {
        {5, "OK"}, {25, "You were disconnected from the server."}, {513, " invites you to play %s."},
        {1471, "Connecting to the server..."}, {1579, "Your level does not fit this mode."}};
    std::vector<std::string> texts;
    PlayerCreateInfo createInfo;
    bool createInfoKnown = false;
    for (uint64_t f = 1; f < kLastFrame; ++f) {
        run.At(f, [&](EndToEndRun::Frame& now) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            LGM* lgm = LGM::s_instance.get();
            if (!menuFrame && lgm && lgm->GetMovie() && lgm->GetMovie()->Find("LGM"))
                menuFrame = now.number;
            if (menuFrame && !captured && now.number == menuFrame + kFramesAfterMenu) {
                menuLoaded = lgm && lgm->GetMovie() && lgm->GetMovie()->Find("LGM");
                captured = now.read(frame);
                for (const auto& [id, english] : kTexts)
                    texts.push_back(CStringManager::GetString(id));
                if (Game* game = Game::getInstance())
                    createInfoKnown = game->GetCreateInfoItem(1, createInfo);
            }
        });
    }
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(captured) << "the lobby menu did not come up within " << kLastFrame << " frames";
    EXPECT_TRUE(menuLoaded) << "the lobby menu did not load ui/LGM.swf from the kit's data";
    ASSERT_EQ(texts.size(), kTexts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], kTexts[i].second) << "text " << kTexts[i].first;
    // The start copied the kit's creation info of its fish race from the tables.
    EXPECT_TRUE(createInfoKnown);
    EXPECT_EQ(createInfo.c10_20[2], 120u) << "base speed, column 12";
    EXPECT_EQ(createInfo.c10_20[6], 800u) << "base hp, column 16";
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("startup_first_menu.png"), "startup_first_menu", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    // The client does not reach the server before its session is built: the server saw nothing.
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_TRUE(LineWith(lines, {"connected"}).empty()) << "unexpected connection";
}

// The web portal's reply cache ages on the run's time: a reply kept for a second outlives a
// wall-clock pause with no frame drawn and is gone once the run's time has moved two seconds on.
TEST(EndToEnd, TheWebCacheAgesOnTheRunsTime)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    constexpr uint64_t kLastFrame = 300;
    constexpr uint64_t kTwoSeconds = 2000 / testkit::kFrameMs + 1;
    const std::string kKey = "end-to-end test reply";
    uint64_t storedOn = 0;
    bool keptThroughPause = false, lookedLater = false, keptLater = true;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
        if (!web)
            return;
        if (!storedOn) {
            storedOn = now.number;
            web->GetCache().Set(kKey, HttpResponse(), 1, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            keptThroughPause = web->GetCache().Find(kKey, true);
        } else if (now.number == storedOn + kTwoSeconds) {
            keptLater = web->GetCache().Find(kKey, true);
            lookedLater = true;
        }
    });
    run.StopWhen([&] { return lookedLater; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(storedOn, 0u) << "the client made no web service within " << kLastFrame << " frames";
    EXPECT_TRUE(keptThroughPause) << "the reply aged by the wall clock while no frame was drawn";
    EXPECT_TRUE(lookedLater);
    EXPECT_FALSE(keptLater) << "the reply outlived two seconds of the run's time";
}

// The client library's discovery, region list, registration and two-step login against the
// local server, checked field by field in the server's log.
TEST(EndToEnd, LobbyLoginOverTheLocalServer)
{
    EndToEndRun run;
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;
    const std::string base = run.HttpBase();

    std::vector<vkrn::RegionConfigure> regions;
    ASSERT_TRUE(vkrn::GetRegionConfig((base + "/regions").c_str(), "", 1001, "1.2.3", "EN", regions));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].name, "Local reef");
    EXPECT_EQ(regions[0].url_1, base + "/lobby");

    testkit::TempDir keys;
    vkrn::KeychainStore::SetDirectory(keys.path());
    vkrn::ResetDeviceIdentityCache();
    vkrn::LobbySession::SetServerConfig(1001, "1.2.3", "EN", regions[0].url_1.c_str(), "", "", 0, "reefdb");
    {
        vkrn::vkrn_client client(false);
        testkit::VkrnRecordingObserver observer;
        client.AddObserver(&observer);
        ASSERT_EQ(client.Start("devtok", "", _UserId(), "", "", 0, true, false), 1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (observer.Count("OnLoginRet 0") == 0 && std::chrono::steady_clock::now() < end) {
            client.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(observer.Count("OnLoginRet 0"), 1u) << "no login within 5 s";
    }
    vkrn::KeychainStore::SetDirectory("");

    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(LineWith(lines, {"GET /regions?ggi=1001&version=1.2.3&lang=EN", "-> 200"}), "");
    EXPECT_NE(LineWith(lines, {"GET /lobby?ggi=1001&version=1.2.3&lang=EN", "-> 200"}), "");
    EXPECT_NE(LineWith(lines, {"0x1211 CL_REGISTER", "language=\"EN\"", "ggi=1001"}), "");
    EXPECT_NE(LineWith(lines, {"0x1212 CL_LOGIN_0", "user=\"10001\"", "ggi=1001", "version=\"1.2.3\""}), "");
    // The proof is the digest of the registered secret and the challenge.
    EXPECT_NE(LineWith(lines, {"0x1213 CL_LOGIN_1", "proof=\"" + Md5Hex("local-secretlocal-challenge") + "\""}), "");
    EXPECT_NE(LineWith(lines, {"-> 0x2113"}), "");
}

// A port already taken and an address off the loopback interface end the server at once,
// with a message saying why.
TEST(EndToEnd, ServerRefusesATakenPortAndAnOutsideAddress)
{
    EndToEndRun first;
    std::string error;
    ASSERT_TRUE(first.StartServer(error)) << error;

    struct Case {
        std::vector<std::string> args;
        std::string why;
    };
    const Case cases[] = {
        {{"--http-port", std::to_string(first.HttpPort())}, "Address already in use"},
        {{"--host", "0.0.0.0"}, "only 127.0.0.0/8 is served"},
        {{"--host", "10.1.2.3"}, "only 127.0.0.0/8 is served"},
    };
    for (const Case& c : cases) {
        EndToEndRun second;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(second.StartServer(error, c.args));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

// The real client's start road over the local server: the connecting screen hands over to the
// network check, the region list comes from the service the data's configuration names, the
// discovery gives the lobby, and the session's first question (register this device?) brings up
// the login screen's choice of login mode. Quick login, tapped on the screen, then registers the
// device and logs in to the lobby under the login wait, which the login reply ends.
TEST(EndToEnd, StartRoadReachesTheLobbyThroughTheConfiguredRegionService)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());

    // The road waits on the server in real time while frames run on simulated time: the state
    // is read once the login-mode choice has come up, however many frames that took.
    constexpr uint64_t kLastFrame = 900;
    run.PaceFrames(1, kLastFrame);
    uint64_t offeredFrame = 0, pressedFrame = 0, tappedFrame = 0, loggedInFrame = 0;
    float tapX = 0, tapY = 0;
    bool loginShown = false, panelShown = false, waitingAfterTap = false, waitingAfterLogin = true;
    int shown = -1;
    std::string infoLine;
    bool termsChecked = false;
    float termsX = 0, termsY = 0;
    int quickFrames[2] = {-1, -1};
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        CGameSession* session = CGameSession::s_instance.get();
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        if (!login || !session)
            return;
        if (!offeredFrame) {
            if (!g_bShowHasChooseLoginMode)
                return;
            offeredFrame = now.number;
            loginShown = login->IsShow();
            panelShown = login->IsChooseLoginModeShown();
            if (auto* info = dynamic_cast<fplayer::edit_text_character*>(
                    lgm->GetMovie()->Find("LGM.Dlglogin.bgbox02.txtinfo")))
                infoLine = info->get_text_value().c_str();
            if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
                shown = interrupts->m_lastState;
        } else if (!termsChecked) {
            // The terms box ticked off and on again: while it is off, the login buttons show
            // their third frame, dimmed.
            fplayer::character* quick = login->GetLoginButton(DlgLoginNew::BTN_QUICK);
            const uint64_t step = now.number - offeredFrame;
            if (step == 1) {
                EndToEndRun::ScreenPointOf(lgm->GetMovie()->Find("LGM.Dlglogin.btnAgreement"), termsX, termsY);
            }
            if (step == 1 || step == 5)
                EndToEndRun::Touch(true, termsX, termsY);
            if (step == 3 || step == 7)
                EndToEndRun::Touch(false, termsX, termsY);
            if (step == 5)
                quickFrames[0] = quick->get_current_frame();
            if (step == 9) {
                quickFrames[1] = quick->get_current_frame();
                termsChecked = true;
            }
        } else if (!pressedFrame) {
            // The button's centre on the screen (in points), touched as the mouse would.
            fplayer::character* quick = login->GetLoginButton(DlgLoginNew::BTN_QUICK);
            EndToEndRun::ScreenPointOf(quick, tapX, tapY);
            EndToEndRun::Touch(true, tapX, tapY);
            pressedFrame = now.number;
        } else if (!tappedFrame) {
            if (now.number < pressedFrame + 2)
                return;
            EndToEndRun::Touch(false, tapX, tapY);
            tappedFrame = now.number;
        } else if (tappedFrame + 1 == now.number) {
            // The touch reaches the menu on the frame after it ends.
            waitingAfterTap = waits && waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID);
        } else if (!loggedInFrame && session->m_loginOk) {
            loggedInFrame = now.number;
            waitingAfterLogin = waits && waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID);
        }
    });
    run.StopWhen([&] { return loggedInFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(offeredFrame, 0u) << "the session's registration question did not reach the login screen; "
                                << "the server's log:\n" << testing::PrintToString(lines);
    EXPECT_TRUE(loginShown);
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(-1, shown);
    EXPECT_TRUE(termsChecked);
    EXPECT_EQ(quickFrames[0], 2) << "the login button is not dimmed while the terms are off";
    EXPECT_EQ(quickFrames[1], 0);
    // The panel promises achievement 191's reward (500 of the premium currency in the kit).
    EXPECT_EQ(infoLine.rfind("Log in to receive 500", 0), 0u) << infoLine;
    EXPECT_NE(LineWith(lines, {"GET /regions?ggi=1001&version=1.2.3&lang=en", "-> 200"}), "");
    EXPECT_NE(LineWith(lines, {"GET /lobby?ggi=1001&version=1.2.3&lang=en", "-> 200"}), "");
    // The lobby was reached; with no login kept on the device the client asks before registering.
    EXPECT_NE(LineWith(lines, {"lobby ", "connected"}), "") << testing::PrintToString(lines);

    EXPECT_TRUE(waitingAfterTap);
    EXPECT_NE(loggedInFrame, 0u) << "quick login did not log in; the server's log:\n"
                                 << testing::PrintToString(lines);
    EXPECT_FALSE(waitingAfterLogin);
    EXPECT_NE(LineWith(lines, {"CL_REGISTER"}), "") << testing::PrintToString(lines);
    // The portal the discovery named: the new device registered on connecting (before the
    // lobby's registration gives it a serial), the tapped login logged by its action name.
    EXPECT_NE(LineWith(lines, {"GET /plus/api/register_device.php?ggi=1001&cver=1.2.3&uid=&mac=", "&idfa=",
                               "&openUDID=", "&webhost=reefgem&udid=&lang=en&", "-> 200"}),
              "")
        << testing::PrintToString(lines);
    EXPECT_NE(LineWith(lines, {"GET /plus/api/log_action.php?", "&action=click_login_new_autologin&mac=", "-> 200"}),
              "");
}
