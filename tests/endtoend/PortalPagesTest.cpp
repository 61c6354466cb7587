// The portal's pages in the real client, from the login-mode panel of a fresh device: the old-user
// button opens the portal's login page under the waiting indicator; the page's login command
// closes the panel and the portal and logs in to the local lobby with the page's data. A page
// that fails to load shows the built-in error page, whose exit command brings the panel back.
// The harness plays the browser: it finishes or fails the loads and follows the page's links.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Common/web/LocalWebView.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/GameThread.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/WebViewDelegate.h"
#include "support/FakeLobby.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;

namespace {

constexpr uint64_t kPortalSettleFrames = 12;
constexpr uint64_t kPanelGoneFrames = 60;
constexpr int kAquariumSearchLateMs = 3000;

// Whether the frame shows the panel's old-user button (the kit's purple: red above green, blue
// above both) where the login screen shows its scene's water.
bool OldUserButtonDrawn(const testkit::RgbaImage& frame)
{
    if (frame.width <= 300 || frame.height <= 200)
        return false;
    const uint8_t* p = frame.at(300, 200);
    return p[2] > p[0] + 20 && p[0] > p[1];
}

bool PortalWaitShown()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return waits && waits->IsWaiting(WebViewDelegate::PORTAL_WAIT_ID) && IsIndicatorShown();
}

// Whether a sound slot plays the title music.
bool TitleMusicPlaying()
{
    VurSoundManager* sound = VurSoundManager::s_instance.get();
    if (!sound)
        return false;
    for (int i = 0; i < VurSoundManager::kSlots; ++i) {
        const int data = sound->Item(i).dataIndex;
        const VurDataHandle* handle = data >= 0 ? sound->CachedData(data) : nullptr;
        if (handle && handle->Name() == "sound/musictitle.wav")
            return true;
    }
    return false;
}

bool PortalClosed()
{
    return !g_showReefGemPlus.load() && !g_inReefGemPlus.load();
}

DlgLoginNew* LoginScreen()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
}

// What a run saw of the portal page it opened.
struct PortalSeen {
    uint64_t waitFrame = 0;   // the page's wait and indicator were up
    std::string pageUrl;      // the first load
    bool loadEnded = false;   // the harness finished or failed it
    std::string errorHtml;    // the built-in page, once shown
    uint64_t commandFrame = 0; // the page's link was followed
    uint64_t closedFrame = 0; // the portal closed again
};

// The run's start: a fresh device against the local server, its browser view made ahead of the
// portal with the loads left to the harness.
bool StartFreshDevice(EndToEndRun& run, std::string& error, const std::string& scenario = {})
{
    const bool started = scenario.empty() ? run.StartServer(error)
                                          : run.StartServerWithScenario("portal", scenario, error);
    if (!run.Ok() || !started || !run.PointClientAtServer())
        return false;
    run.SetDeviceLanguage("en");
    run.At(1, [](EndToEndRun::Frame&) { testkit::OnPortalView([](LocalWebView& view) { view.autoFinish = false; }); });
    return true;
}

// The steps up to the open page: the old-user button tapped, the page's wait seen and its load
// read; true once there.
bool OpenLoginPage(uint64_t frame, testkit::ClipTap& tap, PortalSeen& seen)
{
    if (!tap.Step(frame, testkit::OfferedOldUserLogin()))
        return false;
    if (!seen.waitFrame) {
        if (!g_inReefGemPlus.load() || !PortalWaitShown())
            return false;
        seen.waitFrame = frame;
        testkit::OnPortalView([&seen](LocalWebView& view) {
            if (!view.Loads().empty())
                seen.pageUrl = view.Loads().front().url;
        });
    }
    return true;
}

} // namespace

TEST(EndToEnd, TheOldUserLogsInThroughThePortalsLoginPage)
{
    EndToEndRun run;
    std::string error;
    // The aquarium's room search is answered late on the run's time (past the frames the panel may take to
    // go), so that the login screen the test reads stays up after the login however fast the machine answers.
    ASSERT_TRUE(StartFreshDevice(run, error, "lobby.late = 4661:" + std::to_string(kAquariumSearchLateMs) + "\n"))
        << error;
    constexpr uint64_t kLastFrame = 900;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap tap;
    PortalSeen seen;
    bool panelAfterClose = true, waitAfterLoad = true;
    uint64_t loggedInFrame = 0;
    // The login screen once the lobby's answer is in and the panel gone, before the aquarium is joined.
    testkit::RgbaImage loggedIn;
    bool loggedInRead = false, loginShownAtAnswer = false;
    run.EachFrame(2, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (!OpenLoginPage(now.number, tap, seen))
            return;
        if (!seen.loadEnded) {
            seen.loadEnded = testkit::OnPortalView([](LocalWebView& view) { view.FinishLoad(); });
            return;
        }
        if (!seen.commandFrame) {
            // The page is up once its wait has ended.
            waitAfterLoad = PortalWaitShown();
            if (waitAfterLoad)
                return;
            testkit::OnPortalView(
                [](LocalWebView& view) { view.Navigate("webhost:login:pagefish:pw-7:10001:true:exit"); });
            seen.commandFrame = now.number;
            return;
        }
        if (!seen.closedFrame && PortalClosed()) {
            seen.closedFrame = now.number;
            DlgLoginNew* login = LoginScreen();
            panelAfterClose = login && login->IsChooseLoginModeShown();
        }
        CGameSession* session = CGameSession::s_instance.get();
        if (seen.closedFrame && !loggedInFrame && session && session->m_loginOk)
            loggedInFrame = now.number;
        // The movie draws the hidden panel until its next frame, which comes in real time.
        if (loggedInFrame && !loggedInRead && now.read(loggedIn) &&
            (!OldUserButtonDrawn(loggedIn) || now.number > seen.closedFrame + kPanelGoneFrames)) {
            DlgLoginNew* login = LoginScreen();
            loginShownAtAnswer = login && login->IsShow();
            loggedInRead = true;
        }
    });
    run.StopWhen([&] { return loggedInRead; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(seen.waitFrame, 0u) << "the login page never opened under its wait; the server's log:\n"
                                  << testing::PrintToString(lines);
    EXPECT_EQ(0u, seen.pageUrl.find(run.HttpBase() +
                                    "/plus/api/show.php?page=login&"))
        << seen.pageUrl;
    EXPECT_NE(std::string::npos, seen.pageUrl.find("&webhost=reefgem&")) << seen.pageUrl;
    ASSERT_NE(seen.commandFrame, 0u) << "the page's wait never ended";
    ASSERT_NE(seen.closedFrame, 0u) << "the login command did not close the portal";
    EXPECT_FALSE(panelAfterClose);
    ASSERT_NE(loggedInFrame, 0u) << "no lobby login with the page's data; the server's log:\n"
                                 << testing::PrintToString(lines);
    EXPECT_NE(LineWith(lines, {"GET /plus/api/log_action.php?", "&action=click_login_new_olduser&", "-> 200"}), "");
    // The platform client logs in by the page's user id.
    EXPECT_NE(LineWith(lines, {"0x1212 CL_LOGIN_0", "user=\"10001\""}), "")
        << testing::PrintToString(lines);
    // ... and proves the page's password against the server's challenge.
    EXPECT_NE(LineWith(lines, {"0x1213 CL_LOGIN_1",
                               "proof=\"" + testkit::FakeLobby::Proof("pw-7", "local-challenge") + "\""}),
              "");
    EXPECT_EQ(LineWith(lines, {"CL_REGISTER"}), "") << "the page's account logs in, nothing registers";
    // No panel, no portal: the login screen welcomes the account's player.
    EXPECT_TRUE(loginShownAtAnswer);
    ASSERT_TRUE(loggedInRead);
    const std::string mismatch = testkit::matchReference(loggedIn, testkit::ReferencePath("portal_page_login.png"),
                                                         "portal_page_login", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

TEST(EndToEnd, APortalPageThatFailsShowsTheErrorPageWhoseExitBringsThePanelBack)
{
    EndToEndRun run;
    std::string error;
    ASSERT_TRUE(StartFreshDevice(run, error)) << error;
    constexpr uint64_t kLastFrame = 900;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap tap;
    PortalSeen seen;
    bool panelAfterClose = false;
    std::string builtInPage;
    testkit::RgbaImage panel;
    bool panelRead = false;
    // The title music: before the portal, while its page is up, and once it has closed.
    bool musicBefore = false, musicWhileOpen = true, musicAfter = false;
    run.EachFrame(2, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (!seen.waitFrame)
            musicBefore = musicBefore || TitleMusicPlaying();
        if (!OpenLoginPage(now.number, tap, seen))
            return;
        if (!seen.loadEnded) {
            // Not reachable: the browser's "no connection".
            seen.loadEnded = testkit::OnPortalView([](LocalWebView& view) { view.FailLoad(-1009); });
            return;
        }
        if (!seen.commandFrame) {
            testkit::OnPortalView([&seen](LocalWebView& view) {
                if (!view.Loads().empty() && view.Loads().back().url.empty())
                    seen.errorHtml = view.Loads().back().html;
            });
            if (seen.errorHtml.empty())
                return;
            builtInPage = WebViewDelegate::GetErrorHtml();
            musicWhileOpen = TitleMusicPlaying();
            testkit::OnPortalView([](LocalWebView& view) { view.Navigate("webhost:exit"); });
            seen.commandFrame = now.number;
            return;
        }
        if (!seen.closedFrame) {
            if (!PortalClosed())
                return;
            seen.closedFrame = now.number;
            DlgLoginNew* login = LoginScreen();
            panelAfterClose = login && login->IsChooseLoginModeShown();
            return;
        }
        if (!panelRead && now.number >= seen.closedFrame + kPortalSettleFrames) {
            panelRead = now.read(panel);
            musicAfter = TitleMusicPlaying();
        }
    });
    run.StopWhen([&] { return panelRead; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(seen.waitFrame, 0u) << "the login page never opened under its wait; the server's log:\n"
                                  << testing::PrintToString(lines);
    ASSERT_NE(seen.commandFrame, 0u) << "the error page never showed";
    EXPECT_EQ(builtInPage, seen.errorHtml);
    EXPECT_NE(std::string::npos, seen.errorHtml.find("webhost:exit"));
    ASSERT_NE(seen.closedFrame, 0u) << "the error page's exit did not close the portal";
    EXPECT_TRUE(panelAfterClose) << "the panel stays for another choice";
    EXPECT_TRUE(musicBefore) << "the login screen plays the title music";
    EXPECT_FALSE(musicWhileOpen) << "the portal's page plays over silence";
    EXPECT_TRUE(musicAfter) << "closing the portal starts the title music again";
    ASSERT_TRUE(panelRead);
    // The screen is the panel as it was before the portal opened.
    const std::string mismatch =
        testkit::matchReference(panel, testkit::ReferencePath("login_mode_panel.png"), "portal_error_panel", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_EQ(LineWith(lines, {"CL_LOGIN_0"}), "") << "nothing logged in";
}
