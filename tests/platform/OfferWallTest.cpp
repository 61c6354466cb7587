#include "Game/app/DeviceInfo.h"
#include "Game/app/GameThread.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/platform/linux/LocalMicroblog.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/MenuKeys.h"
#include "Game/platform/linux/OfferWallBridge.h"
#include "Game/platform/linux/OfferWallWindow.h"
#include "Game/platform/linux/PeripheryHooks.h"

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// At namespace scope so that the hook lambdas can append to it without a capture; the order of the
// entries is part of what is checked.
std::vector<std::string> g_offerWallCalls;

class OfferWallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWidth = SCREEN_WIDTH;
        savedScale = Screen_Scale;
        savedPad = g_isDeviceiPad;
        // Has to come before the configuration and the hooks are set, because it clears both.
        Reset();
        platform::LocalPlatformConfig::LoadText(
            "[adwall]\nappdriver_site_id = 101\nappdriver_site_key = k1\nappdriver_media_id = 202\n"
            "dianru_app_id = D1\nyoumi_app_id = Y1\nyoumi_app_secret = Y2\nimmob_app_id = I1\n"
            "domob_app_id = DM1\n");
        platform::PeripheryHooks hooks;
        hooks.resetTouchForInterrupt = [] { g_offerWallCalls.push_back("touch reset"); };
        hooks.stopAllSounds = [](int fade) { g_offerWallCalls.push_back("stop sounds " + std::to_string(fade)); };
        hooks.playTitleMusic = [] { g_offerWallCalls.push_back("title music"); };
        hooks.playerIdentifier = [] { return std::string("db7-u42"); };
        platform::SetPeripheryHooks(hooks);
    }
    void TearDown() override
    {
        Reset();
        // The banner tests overwrite these globals, and other tests in the process may depend on
        // them.
        SCREEN_WIDTH = savedWidth;
        Screen_Scale = savedScale;
        g_isDeviceiPad = savedPad;
    }
    void Reset()
    {
        ResetOfferWallsForTesting();
        platform::UiTimers::Instance().Clear();
        platform::SetPeripheryHooks(platform::PeripheryHooks());
        platform::LocalPlatformConfig::Clear();
        platform::SetRenderDisabledForPeriphery(false);
        g_bShowAdWall = false;
        g_softInterrupt = false;
        g_offerWallCalls.clear();
    }

    // What the game thread does when it finds the request raised.
    static void Request(int index)
    {
        // Set before the flag is raised, so whoever sees the request finds the index that belongs
        // to it.
        g_iAdWallIndex = index;
        g_bShowAdWall = true;
        // An earlier wall must be fully over, its last poll included. A failure here leaves only
        // this helper; the calling test goes on.
        ASSERT_FALSE(g_softInterrupt.load());
        g_softInterrupt = true;
        showAdWall();
    }

    int savedWidth = 0;
    float savedScale = 1;
    bool savedPad = false;
};

// Ties a wall's index to the network name its component reports and to the event that closes it.
// The close function looks up g_adPowerWall when it is called, since the wall does not exist yet
// when the table is built.
struct WallCase {
    int index;
    const char* network;
    std::function<void()> close;  // the component event that ends the wall
};

TEST_F(OfferWallTest, EveryWallOpensPollsAndCloses)
{
    platform::LocalError failure;
    failure.description = "no fill";
    std::vector<WallCase> cases = {
        {0, "AppDriver", [] { static_cast<ADCPowerWallDelegate*>(g_adPowerWall.get())->powerWallDismissed(); }},
        {1, "DianRu", [] { static_cast<DianRuWallDelegate*>(g_adPowerWall.get())->dianruWallClosed(); }},
        {2, "YouMi", [] { static_cast<YouMiWallDelegate*>(g_adPowerWall.get())->offersDismissed(); }},
        {3, "immob",
         [] {
             // This network delivers a view: the received event attaches it to the GL view and the
             // dismissal takes it off. The wall object is still read after the dismissal, so that
             // event must not destroy it; the next poll does.
             auto* w = static_cast<ImmobWallDelegate*>(g_adPowerWall.get());
             w->immobAdReceived(w->adView_AdWall.get());
             EXPECT_EQ(w->adView_AdWall->Superview(), platform::PeripheryGLView());
             w->immobScreenDismissed(w->adView_AdWall.get());
             EXPECT_EQ(w->adView_AdWall->Superview(), nullptr);
         }},
        {4, "Domob", [] { static_cast<DomobWallDelegate*>(g_adPowerWall.get())->wallClosed(); }},
        {5, "Domob video", [failure] {
             // A failed load has to end the wall too, or the game would stay paused behind a video
             // that never comes.
             static_cast<DomobVideoWallDelegate*>(g_adPowerWall.get())->videoLoadFailed(failure);
         }},
    };
    for (const WallCase& c : cases) {
        g_offerWallCalls.clear();
        Request(c.index);
        ASSERT_NE(g_adPowerWall, nullptr) << c.network;
        EXPECT_EQ(g_adPowerWall->Component().network, c.network);
        EXPECT_FALSE(g_bShowAdWall.load());
        EXPECT_TRUE(g_bInAdWall.load()) << c.network;
        EXPECT_TRUE(g_softInterrupt.load());
        EXPECT_TRUE(platform::PeripheryRenderDisabled());
        EXPECT_EQ(g_offerWallCalls, (std::vector<std::string>{"touch reset", "stop sounds 200"}));
        EXPECT_EQ(platform::UiTimers::Instance().Pending(), 1u);

        // Still open: the poll comes back.
        ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
        EXPECT_EQ(platform::UiTimers::Instance().Pending(), 1u);

        c.close();
        EXPECT_FALSE(g_bInAdWall.load()) << c.network;
        // This poll finds g_bInAdWall lowered, so it releases the wall, ends the pause, starts the
        // title music and does not queue another.
        ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
        EXPECT_EQ(g_adPowerWall, nullptr) << c.network;
        EXPECT_FALSE(g_softInterrupt.load());
        EXPECT_FALSE(platform::PeripheryRenderDisabled());
        EXPECT_EQ(g_offerWallCalls.back(), "title music");
        EXPECT_EQ(platform::UiTimers::Instance().Pending(), 0u);
    }
}

// The desktop has no wall page: Escape closes whichever wall is on screen as its own close does, and
// the next poll resumes the game.
TEST_F(OfferWallTest, EscapeClosesTheWallOnScreen)
{
    platform::MenuKeyTaps keys;
    // Builds a key event with all other fields zero and returns whether the key handler took it.
    // Both the press and the release are expected to be taken.
    const auto escape = [&keys](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = SDLK_ESCAPE;
        return keys.FromSdlEvent(e);
    };
    // Runs up to ADWALL_COUNT, so a wall added to that range is tested here without a change to
    // the loop.
    for (int index = 0; index < ADWALL_COUNT; ++index) {
        g_offerWallCalls.clear();
        Request(index);
        ASSERT_TRUE(g_bInAdWall.load()) << index;
        ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
        ASSERT_NE(g_adPowerWall, nullptr) << "a poll alone leaves the wall open";
        EXPECT_TRUE(escape(true));
        EXPECT_TRUE(escape(false));
        EXPECT_FALSE(g_bInAdWall.load()) << index;
        ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
        EXPECT_EQ(g_adPowerWall, nullptr) << index;
        EXPECT_FALSE(g_softInterrupt.load()) << index;
        EXPECT_FALSE(platform::PeripheryRenderDisabled()) << index;
        EXPECT_EQ(g_offerWallCalls.back(), "title music") << index;
    }
    // With no wall on screen Escape is the menus' again and closes nothing.
    EXPECT_TRUE(escape(true));
    EXPECT_TRUE(escape(false));
    EXPECT_EQ(platform::UiTimers::Instance().Pending(), 0u);
}

// The desktop's window over an open wall names the wall and says how to leave it; without a
// window (headless) nothing is shown and the wall stays as it is.
TEST_F(OfferWallTest, TheDesktopWindowNamesTheWallAndNeedsAWindow)
{
    for (int index = 0; index < ADWALL_COUNT; ++index) {
        // The name is copied because the created wall is a temporary that need not outlive this
        // statement.
        const std::string network = CreateAdWall(index)->Component().network;
        const std::string text = platform::OfferWallWindow::TextFor(network);
        EXPECT_NE(text.find("The " + network + " offer wall"), std::string::npos) << text;
        EXPECT_NE(text.find("Escape"), std::string::npos) << text;
    }
    Request(ADWALL_IMMOB);
    platform::OfferWallWindow window;
    // A null window stands for the headless run: the call must return without closing the wall.
    window.Serve(nullptr);
    EXPECT_TRUE(g_bInAdWall.load());
    EXPECT_NE(g_adPowerWall, nullptr);
}

TEST_F(OfferWallTest, InvalidIndexClearsTheRequest)
{
    // -1 and 6 lie just outside the valid indexes 0 to 5, and 1000 far outside. Request insists on
    // a free interrupt, so each round also depends on the one before having cleared it.
    for (int index : {-1, 6, 1000}) {
        Request(index);
        EXPECT_EQ(g_adPowerWall, nullptr);
        EXPECT_FALSE(g_bShowAdWall.load()) << index;
        EXPECT_FALSE(g_softInterrupt.load()) << index;
        EXPECT_FALSE(platform::PeripheryRenderDisabled());
        EXPECT_EQ(platform::UiTimers::Instance().Pending(), 0u);
    }
}

TEST_F(OfferWallTest, NetworksGetTheConfiguredIdsAndThePlayer)
{
    Request(ADWALL_APPDRIVER);
    // A copy, so looking up a key here cannot change the wall's own settings.
    auto settings = g_adPowerWall->Component().settings;
    EXPECT_EQ(settings["site id"], "101");
    EXPECT_EQ(settings["site key"], "k1");
    EXPECT_EQ(settings["media id"], "202");
    EXPECT_EQ(settings["user id"], "db7-u42");
    EXPECT_EQ(settings["sandbox"], "off");
    static_cast<ADCPowerWallDelegate*>(g_adPowerWall.get())->powerWallDismissed();
    // Runs the poll that releases the closed wall. Without it g_softInterrupt would stay set and
    // the next Request would fail its assertion.
    platform::UiTimers::Instance().RunNext();

    Request(ADWALL_DIANRU);
    auto* dianru = static_cast<DianRuWallDelegate*>(g_adPowerWall.get());
    EXPECT_EQ(dianru->dianruApplicationKey(), "D1");
    EXPECT_EQ(dianru->dianruUserId(), "db7-u42");
    dianru->dianruWallClosed();
    platform::UiTimers::Instance().RunNext();

    Request(ADWALL_IMMOB);
    auto* immob = static_cast<ImmobWallDelegate*>(g_adPowerWall.get());
    EXPECT_EQ(immob->Component().settings["app id"], "I1");
    EXPECT_EQ(immob->userAttributes["accountname"], "db7-u42");
    EXPECT_EQ(immob->viewControllerForPresentingModalView(), platform::PeripheryGLView());
    // A dismissal that comes without a view still ends the wall.
    immob->immobScreenDismissed(nullptr);
    EXPECT_FALSE(g_bInAdWall.load());
    platform::UiTimers::Instance().RunNext();

    Request(ADWALL_DOMOB);
    ASSERT_NE(s_domobWallViewController, nullptr);
    EXPECT_EQ(s_domobWallViewController->settings["publisher id"], "DM1");
    EXPECT_EQ(s_domobWallViewController->settings["user id"], "db7-u42");
    // Unlike the video wall, this one stays open when loading starts; only the failure below ends
    // it and drops its view controller.
    static_cast<DomobWallDelegate*>(g_adPowerWall.get())->wallLoadStarted();
    EXPECT_TRUE(g_bInAdWall.load());
    platform::LocalError e;
    static_cast<DomobWallDelegate*>(g_adPowerWall.get())->wallLoadFailed(e);
    EXPECT_EQ(s_domobWallViewController, nullptr);
    platform::UiTimers::Instance().RunNext();
    EXPECT_FALSE(g_softInterrupt.load());
}

TEST_F(OfferWallTest, VideoWallResumesTheGameWhenLoadingStarts)
{
    Request(ADWALL_DOMOB_VIDEO);
    auto* video = static_cast<DomobVideoWallDelegate*>(g_adPowerWall.get());
    ASSERT_NE(s_domobVideoViewController, nullptr);
    // For the video wall the start of loading already counts as the end: g_bInAdWall drops at
    // once, and the next poll releases the wall and lets the game go on.
    video->videoLoadStarted();
    EXPECT_FALSE(g_bInAdWall.load());
    platform::UiTimers::Instance().RunNext();
    EXPECT_FALSE(g_softInterrupt.load());
    EXPECT_EQ(g_adPowerWall, nullptr);
}

TEST_F(OfferWallTest, EveryOpeningMakesAFreshWall)
{
    Request(ADWALL_YOUMI);
    // Valid only until the poll below releases the wall.
    AdWallBase* first = g_adPowerWall.get();
    EXPECT_EQ(first->Component().settings["app id"], "Y1");
    EXPECT_EQ(first->Component().settings["user id"], "db7-u42");
    static_cast<YouMiWallDelegate*>(first)->offersDismissed();
    platform::UiTimers::Instance().RunNext();
    Request(ADWALL_YOUMI);
    // The address is not compared with the first wall's, since the allocator may hand out the same
    // one again. The call list tells them apart: a reused wall would hold more than one round of
    // calls.
    ASSERT_NE(g_adPowerWall, nullptr);
    // Only the init calls: the new wall has not been opened twice.
    EXPECT_EQ(g_adPowerWall->Component().calls,
              (std::vector<std::string>{"launch", "enable wall", "show rewarded offers"}));
}

TEST_F(OfferWallTest, BannerShownOnceAndHiddenOnce)
{
    // At scale 2 the 960 pixels are 480 points, with the centre at 240. A banner 320 wide then
    // starts at 240 - 160 = 80, and one 50 high centred at 30 starts at 30 - 25 = 5.
    SCREEN_WIDTH = 960;
    Screen_Scale = 2.0f;
    g_isDeviceiPad = false;
    ShowAdBanner(false);  // hidden already: nothing
    EXPECT_EQ(g_YoumiWallDelegate, nullptr);

    ShowAdBanner(true);
    // The second call must not start the banner again, so starts stays at 1.
    ShowAdBanner(true);
    ASSERT_NE(g_YoumiWallDelegate, nullptr);
    platform::LocalBannerView* banner = g_YoumiWallDelegate->adView320x50;
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->starts, 1);
    EXPECT_EQ(banner->sizeIdentifier, 1);
    // Centred at x = 960 / 2 / 2 + 0.5 -> 240, y = 50 / 2 + 5.5 -> 30.
    EXPECT_EQ(banner->frame, (LocalRect{80, 5, 320, 50}));
    EXPECT_FLOAT_EQ(banner->backgroundWhite, 0.8f);
    EXPECT_FLOAT_EQ(banner->backgroundAlpha, 0.5f);
    EXPECT_EQ(banner->Superview(), platform::PeripheryGLView());

    // Hiding only detaches the view. The object lives on, which is why the pointer can be used
    // again below.
    ShowAdBanner(false);
    EXPECT_EQ(banner->Superview(), nullptr);
    ShowAdBanner(true);
    EXPECT_EQ(g_YoumiWallDelegate->adView320x50, banner);  // the view is kept
    EXPECT_EQ(banner->Superview(), platform::PeripheryGLView());

    // The banner's YouMi object is not the wall's.
    Request(ADWALL_YOUMI);
    // Closing the wall releases g_adPowerWall alone; the banner's delegate must survive the poll
    // that does so.
    EXPECT_NE(g_adPowerWall.get(), g_YoumiWallDelegate.get());
    static_cast<YouMiWallDelegate*>(g_adPowerWall.get())->offersDismissed();
    platform::UiTimers::Instance().RunNext();
    EXPECT_NE(g_YoumiWallDelegate, nullptr);
    ShowAdBanner(false);
}

TEST_F(OfferWallTest, IpadBanner)
{
    SCREEN_WIDTH = 1024;
    Screen_Scale = 1.0f;
    g_isDeviceiPad = true;
    // With the iPad flag set the banner gets size identifier 4, where the phone test above gets 1.
    showAdBanner();
    EXPECT_EQ(g_YoumiWallDelegate->adView320x50->sizeIdentifier, 4);
    g_isDeviceiPad = false;
    hideAdBanner();
}

TEST_F(OfferWallTest, IndexFromName)
{
    // A name is valid when immob is followed by digits alone that give 0 to 5. A leading zero is
    // accepted, so immob03 gives 3. No digits, a sign, trailing text, a number past the last wall,
    // another prefix and null all give -1.
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"immob0", 0}, {"immob5", 5}, {"immob6", -1}, {"immob", -1},  {"immob-1", -1},
                 {"immob2x", -1}, {"youmi", -1}, {nullptr, -1},  {"immob03", 3}, {"immob+2", -1}};
    // A null name is replaced in the failure message, because streaming a null character pointer
    // is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(AdWallIndexFromName(c.name), c.index) << (c.name ? c.name : "(null)");
}

} // namespace
