// The portal's web view handler over the local browser view: page addresses, the error pages, the
// navigation filter and its page commands (taken only from the portal's own pages and the error
// page, run on the game thread), and the portal's own wait, which a page load ends without
// touching the login wait.
#include "WebPortalFixture.h"
#include "Common/web/LocalView.h"
#include "Common/web/LocalWebView.h"
#include "Common/web/WebView.h"
#include "Game/app/GameThread.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/strings/StringManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using webportal::WebPortalTest;

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The handler and the portal's flags are globals that outlive a test, so the fixture saves or
// resets each one the tests change.
class WebViewDelegateTest : public WebPortalTest {
protected:
    void SetUp() override
    {
        WebPortalTest::SetUp();
        savedRelease = _app_release_region;
        savedCheck = g_bHasCheckNetwork;
        savedWelcome = g_bShowWelcome;
        session->m_client.GetCurUser().m_userId = _UserId("100");
        // The space in the password shows up as %20 in the expected addresses, which proves the
        // escaping.
        session->m_client.GetCurUser().m_secret = "p w";
        // The wait manager has to exist before a test opens the portal, because the waiting
        // indicator is registered with it.
        waits = UIWaitMgr::newInstance();
        view.Create(&root);
        view.SetEventHandler(&g_webViewDelegate);
        browser = view.GetController()->webView();
        // A load stays pending until the test calls FinishLoad, which lets it look at the state
        // between the start and the end of a load.
        browser->autoFinish = false;
    }
    void TearDown() override
    {
        // The view goes first, so that no event of its own can come in while the wait manager is
        // being removed.
        view.Destroy();
        if (UIWaitMgr* w = UIWaitMgr::s_instance.get()) {
            // The pointer is cleared before the delete, so code run by the destructor does not
            // find a half-destroyed manager through it.
            UIWaitMgr::s_instance = nullptr;
            delete w;
        }
        g_showReefGemPlus = false;
        g_inReefGemPlus = false;
        g_showReefGemPlusError = false;
        g_strReefGemParams.clear();
        _app_release_region = savedRelease;
        g_bHasCheckNetwork = savedCheck;
        g_bShowWelcome = savedWelcome;
        WebPortalTest::TearDown();
    }
    // The portal opened as the shell opens it: the waiting indicator, then the page's load.
    void OpenPortal(const std::string& page)
    {
        g_showReefGemPlus = true;
        g_webViewDelegate.ShowWaitingUI(&view);
        view.Load(WebViewDelegate::GetReefGemPlusUrl(page, "", true));
        g_inReefGemPlus = true;
        // The handler queues its work for the game thread; the pump runs it, so the wait is in
        // place when this returns.
        gameThread.Pump();
    }
    // A link the page follows, and whether the view went to it.
    bool Follow(const std::string& url)
    {
        // A link that the filter takes for itself adds no load, so comparing the number of loads
        // tells whether the view followed it. The pump then runs the page command, and its effects
        // can be checked as soon as this returns.
        const size_t loads = browser->Loads().size();
        browser->Navigate(url);
        gameThread.Pump();
        return browser->Loads().size() > loads;
    }

    std::string savedRelease;
    bool savedCheck = false, savedWelcome = false;
    UIWaitMgr* waits = nullptr;
    LocalView root;
    WebView view;
    LocalWebView* browser = nullptr;
};

TEST_F(WebViewDelegateTest, PageAddressesCarryTheirOwnKeys)
{
    const std::string base = portal.http.url("/plus/") + "api/show.php?page=";
    // The parts in present must occur in the address and those in absent must not. The order of
    // keys is checked just within a part, such as paychann followed directly by uid.
    struct Case {
        std::string page;
        const char* extra;
        bool withLogin;
        std::vector<std::string> present, absent;
    };
    // An empty page means home. The login page leaves out the id and password even with withLogin
    // set, and a paychann given as extra replaces the app's own and also drops salechann. A null
    // extra is accepted like an empty one.
    const Case cases[] = {
        {"", nullptr, true, {base + "home&uid=100&password=p%20w&webhost=reefgem&game=tidefeast&ggi=1001&cver=1.2.3"},
         {}},
        {"login", "from=panel", true, {base + "login&from=panel&webhost=reefgem"}, {"&uid=", "&password="}},
        {"leaderboards", nullptr, false, {base + "leaderboards&webhost="}, {"&uid=", "&password="}},
        {"shop", "paychann=card", true, {"&paychann=card&uid=", "&salechann="}, {"&paychann=" + _iap_pay_channel}},
        {"home", nullptr, true,
         {"&dtype=Reef%20Box&tz=120&w=", "&h=", "&t=", "&region=us&platform=ios",
          "&paychann=" + _iap_pay_channel + "&dtype="},
         {}},
    };
    for (const Case& c : cases) {
        const std::string url = WebViewDelegate::GetReefGemPlusUrl(c.page, c.extra, c.withLogin);
        for (const std::string& part : c.present)
            EXPECT_TRUE(Has(url, part)) << c.page << ": " << part << " in " << url;
        for (const std::string& part : c.absent)
            EXPECT_FALSE(Has(url, part)) << c.page << ": " << part << " in " << url;
    }
    // A whole address stays as it is, extra or not.
    EXPECT_EQ("https://other.example/p?q=1", WebViewDelegate::GetReefGemPlusUrl("https://other.example/p?q=1", "a=1", true));
    // An address with its own scheme gets no page prefix and none of the common keys.
    EXPECT_EQ("http://x/", WebViewDelegate::GetReefGemPlusUrl("http://x/", nullptr, false));
    EXPECT_EQ(portal.http.url("/plus/") +
                  "api/download.php?webhost=reefgem&game=tidefeast&ggi=1001&cver=1.2.3&uid=100&udid=&lang=en&salechann=" +
                  _app_sale_channel + "&paychann=" + _iap_pay_channel + "&dtype=Reef%20Box&region=us&x=1",
              WebViewDelegate::GetUrl("api/download.php", "x=1"));
}

TEST_F(WebViewDelegateTest, TheErrorPageSpeaksChineseOrEnglish)
{
    const int saved = CStringManager::m_nLanguage;
    // Language 8 selects the Chinese page and 1 the English one. The language is a static that
    // TearDown does not touch, so the test puts it back itself at the end.
    CStringManager::m_nLanguage = 8;
    // The button leads to webhost:exit, which the navigation filter takes as a command. If the
    // link changed, the button would no longer close the page.
    EXPECT_EQ("<html><head><meta name=\"viewport\" content=\"width=device-width, initial-scale=1, minimum-scale=1, "
              "maximum-scale=1\"></head><body><table style=\"width:100%;height:100%;text-align:center;color:red;\">"
              "<tr><td><p>连接失败!</p><br/><input type=\"button\" value=\"关闭\" "
              "onclick=\"javascript:window.location='webhost:exit'\"/></td></tr></table></body></html>",
              WebViewDelegate::GetErrorHtml());
    CStringManager::m_nLanguage = 1;
    EXPECT_EQ("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"/><meta "
              "charset=\"utf-8\"/><meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
              "minimum-scale=1, maximum-scale=1\"></head><body><table "
              "style=\"width:100%;height:100%;text-align:center;color:red;\"><tr><td><p>CANNOT CONNECT TO "
              "SERVER!</p><br/><input type=\"button\" value=\"EXIT\" "
              "onclick=\"javascript:window.location='webhost:exit'\"/></td></tr></table></body></html>",
              WebViewDelegate::GetErrorHtml());
    CStringManager::m_nLanguage = saved;
}

TEST_F(WebViewDelegateTest, LinksSplitIntoACommandAndItsArguments)
{
    // rest is what follows "webhost:". No colon gives no arguments, while a trailing colon gives
    // one empty argument, and the masks differ: 0x3F for the first, 0 for the second. Empty
    // arguments in the middle keep their place, so "a::7" still has 7 as its third.
    const struct {
        const char* rest;
        const char* command;
        std::vector<std::string> args;
        unsigned mask;
    } cases[] = {
        {"exit", "exit", {}, 0x3F},
        {"refresh_user_info", "refresh_user_info", {}, 0x3F},
        {"refresh_user_info:", "refresh_user_info", {""}, 0},
        {"refresh_user_info:friend", "refresh_user_info", {"friend"}, 0x80},
        {"refresh_user_info:basic", "refresh_user_info", {"basic"}, 0x3F},
        {"refresh_user_info:12", "refresh_user_info", {"12"}, 12},
        {"login:a::7:true:exit", "login", {"a", "", "7", "true", "exit"}, 0},
        {"", "", {}, 0x3F},
    };
    for (const auto& c : cases) {
        std::string command;
        EXPECT_EQ(c.args, WebViewDelegate::SplitCommand(c.rest, command)) << c.rest;
        EXPECT_EQ(c.command, command) << c.rest;
        // The mask is compared for these two commands; in the other rows its value is not used.
        if (command == "refresh_user_info" || command == "exit") {
            // No argument and "basic" both give 0x3F, "friend" gives 0x80, and a number is read as
            // a decimal mask, so "12" gives 12.
            EXPECT_EQ(c.mask, WebViewDelegate::RefreshMaskOf(c.args)) << c.rest;
        }
    }
}

TEST_F(WebViewDelegateTest, TheNavigationFilterTakesPortalLinksAndLoadsTheRest)
{
    OpenPortal("home");
    browser->FinishLoad();
    gameThread.Pump();
    // A "webhost:" inside another address is loaded like any page.
    EXPECT_TRUE(Follow(portal.http.url("/plus/page?next=webhost:exit")));
    // The link was loaded and the portal is still open, so a command counts only at the start of
    // an address.
    browser->FinishLoad();
    EXPECT_TRUE(g_inReefGemPlus.load());
    // Outside "tw", "unity:close" is an address like any other.
    EXPECT_TRUE(Follow("unity:close"));
    browser->FinishLoad();
    // Back on a portal page: too few arguments do nothing, yet the link is not loaded.
    EXPECT_TRUE(Follow(portal.http.url("/plus/api/show.php?page=home")));
    // Page commands are taken from the portal's own pages, and the view had just gone to
    // "unity:close". Without this step back the next commands would be ignored for their origin
    // and not for their arguments.
    browser->FinishLoad();
    EXPECT_FALSE(Follow("webhost:login:name:pw"));
    EXPECT_FALSE(session->m_started);
    // An unknown command is swallowed too: the browser is not sent to an address it could not
    // open.
    EXPECT_FALSE(Follow("webhost:unknown:1"));
    EXPECT_TRUE(g_inReefGemPlus.load());
    // An external link goes to the system browser and the view stays.
    EXPECT_FALSE(Follow(portal.http.url("/plus/offer?_reefgem_external=true")));
    // In "tw" the close link leaves, unless no user is logged in.
    _app_release_region = "tw";
    // With an empty user id the link is still taken by the filter, so Follow is false, but the
    // portal stays open. The same link with id 100 then clears both flags.
    session->m_client.GetCurUser().m_userId = _UserId("");
    EXPECT_FALSE(Follow("unity:close"));
    EXPECT_TRUE(g_inReefGemPlus.load());
    session->m_client.GetCurUser().m_userId = _UserId("100");
    EXPECT_FALSE(Follow("unity:close"));
    EXPECT_FALSE(g_inReefGemPlus.load());
    EXPECT_FALSE(g_showReefGemPlus.load());
}

TEST_F(WebViewDelegateTest, AForeignPagesCommandIsHandledAndIgnored)
{
    OpenPortal("home");
    browser->FinishLoad();
    EXPECT_TRUE(Follow("http://elsewhere.example/trap"));
    // The load has to finish so that the foreign page is the one the command comes from.
    browser->FinishLoad();
    // The command is complete, with five arguments ending in exit, so only the page it comes from
    // can be the reason that nothing happens. It is still not loaded as an address.
    EXPECT_FALSE(Follow("webhost:login:mallory:pw:666:true:exit"));
    EXPECT_FALSE(session->m_started) << "a foreign page logged the player in";
    EXPECT_TRUE(g_inReefGemPlus.load());
    // The error page may still leave.
    g_webViewDelegate.OnLoadError(&view);
    // The error page is loaded from a string and has no portal address, yet its exit link has to
    // work or the player could not leave it.
    view.LoadString(WebViewDelegate::GetErrorHtml());
    EXPECT_TRUE(g_showReefGemPlusError.load());
    EXPECT_FALSE(Follow("webhost:exit"));
    EXPECT_FALSE(g_inReefGemPlus.load());
}

TEST_F(WebViewDelegateTest, ALoginFromThePageStartsTheSessionUnlessItIsTheSameData)
{
    OpenPortal("login");
    browser->FinishLoad();
    gameThread.Pump();
    // The same id, name and password: nothing happens.
    session->m_client.GetCurUser().m_secret = "pw";
    // The name is read from the session, so that name, password and id all match and the login
    // counts as the same data. The exit argument is then ignored as well, and the portal stays
    // open.
    const std::string sameName = session->m_client.GetCurUserName();
    EXPECT_FALSE(Follow("webhost:login:" + sameName + ":pw:100:true:exit"));
    EXPECT_FALSE(session->m_started);
    EXPECT_TRUE(g_inReefGemPlus.load());
    g_strReefGemParams = "kept";
    // The arguments are name, password, user id, a flag and the closing command. A changed account
    // starts the session, and exit then leaves the portal and clears the stored parameters.
    EXPECT_FALSE(Follow("webhost:login:diver:secret:10001:true:exit"));
    EXPECT_TRUE(session->m_started);
    EXPECT_STREQ("10001", session->m_client.GetCurUser().m_userId.c_str());
    EXPECT_EQ("secret", session->m_client.GetCurUser().m_secret);
    EXPECT_TRUE(g_bHasCheckNetwork);
    EXPECT_FALSE(g_inReefGemPlus.load()) << "the close argument did not leave the portal";
    EXPECT_TRUE(g_strReefGemParams.empty());
}

TEST_F(WebViewDelegateTest, ThePortalsWaitEndsWithItsFirstPageAndTheLoginWaitSurvives)
{
    // Both waits live in the same manager under different ids, so ending the portal's wait must go
    // by its id and not clear whatever is waiting.
    waits->StartWait(InterruptMgr::LOGIN_WAIT_ID, 30000, "", nullptr, nullptr, nullptr, nullptr, true);
    OpenPortal("home");
    EXPECT_TRUE(waits->IsWaiting(WebViewDelegate::PORTAL_WAIT_ID));
    EXPECT_FALSE(view.IsVisible()) << "the blank view shows under the indicator";
    browser->FinishLoad();
    gameThread.Pump();
    EXPECT_FALSE(waits->IsWaiting(WebViewDelegate::PORTAL_WAIT_ID));
    EXPECT_TRUE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID)) << "a page load ended the login wait";
    EXPECT_TRUE(view.IsVisible());
    // Closing from the session leaves once; again does nothing.
    g_webViewDelegate.Close(&view);
    EXPECT_FALSE(g_inReefGemPlus.load());
    // A session may close a portal that has already closed or has no view, so a repeated call and
    // a null view must both be accepted.
    g_webViewDelegate.Close(&view);
    g_webViewDelegate.Close(nullptr);
    // The time-out asks for the error page.
    g_webViewDelegate.LoadOverTime(nullptr);
    // The time-out works without a view, because it just raises the flag that asks for the error
    // page.
    EXPECT_TRUE(g_showReefGemPlusError.load());
}

// The view's events come from a UI thread of their own while the game thread pumps its queue.
TEST_F(WebViewDelegateTest, LoadEventsFromTheUiThreadReachGameObjectsOnlyThroughTheQueue)
{
    g_showReefGemPlus = true;
    std::atomic<bool> done{false};
    // This thread plays the platform's UI thread: it opens the portal, finishes the load and sends
    // two commands, while the main thread of the test does nothing but pump the queue.
    std::thread ui([&] {
        g_webViewDelegate.ShowWaitingUI(&view);
        view.Load(WebViewDelegate::GetReefGemPlusUrl("home", "", true));
        g_inReefGemPlus = true;
        browser->FinishLoad();
        browser->Navigate("webhost:refresh_user_info:friend");
            browser->Navigate("webhost:exit");
        done = true;
    });
    // g_inReefGemPlus is false before the thread has opened the portal, so the wait needs done as
    // well; on the flag alone it could end before anything had happened.
    ASSERT_TRUE(gameThread.PumpUntil([&] { return done.load() && !g_inReefGemPlus.load(); }));
    // The thread uses the view and the browser of the fixture, so it has to end before the checks
    // and TearDown.
    ui.join();
    // The wait can stop in the middle of the queue's work; one more pump runs what was left before
    // the final state is checked.
    gameThread.Pump();
    EXPECT_FALSE(waits->IsWaiting(WebViewDelegate::PORTAL_WAIT_ID));
    EXPECT_FALSE(g_showReefGemPlus.load());
}

} // namespace
