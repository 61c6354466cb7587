#include "Common/web/LocalUrlOpener.h"
#include "Common/web/LocalView.h"
#include "Common/web/WebView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every event as text.
class RecordingHandler : public IWebEventHandler {
public:
    void OnBeforeLoad(IWebView* view, const std::string& url, bool& cancel) override
    {
        // Events must name the WebView the caller knows, not the browser object inside it.
        EXPECT_EQ(view, expectedView);
        events.push_back("before " + url);
        // Written on each call, so a URL that doesn't match also clears whatever the flag held
        // before.
        cancel = cancelUrl == url;
    }
    void OnLoadBegin(IWebView* view) override
    {
        EXPECT_EQ(view, expectedView);
        events.push_back("begin");
    }
    void OnLoadEnd(IWebView* view) override
    {
        EXPECT_EQ(view, expectedView);
        events.push_back("end");
    }
    void OnLoadError(IWebView* view) override
    {
        EXPECT_EQ(view, expectedView);
        events.push_back("error");
    }

    // Has to be set before the first event, otherwise the comparison with null fails the test.
    IWebView* expectedView = nullptr;
    std::string cancelUrl;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST(WebViewTest, EverythingFailsBeforeCreate)
{
    WebView view;
    RecordingHandler handler;
    view.SetEventHandler(&handler);
    // A failed script call must leave the caller's result string alone, which this marker shows.
    std::string result = "untouched";
    EXPECT_FALSE(view.IsValid());
    EXPECT_FALSE(view.Load("http://portal/"));
    EXPECT_FALSE(view.LoadString("<p>x</p>"));
    EXPECT_FALSE(view.Reload());
    EXPECT_FALSE(view.GoBack());
    EXPECT_FALSE(view.GoForward());
    EXPECT_FALSE(view.ExecuteScript("1+1", &result));
    EXPECT_EQ(result, "untouched");
    view.Show();
    EXPECT_FALSE(view.IsVisible());
    // Neither call has anything to act on here; they just have to return without an event.
    view.Destroy();
    view.ClearCache();
    EXPECT_TRUE(handler.events.empty());
}

TEST(WebViewTest, HandlerSetBeforeCreateIsNotHandedOn)
{
    // Declared before the view so that it is destroyed after it, and the view can still detach
    // from a living parent.
    LocalView root("root");
    WebView view;
    RecordingHandler handler;
    handler.expectedView = &view;
    view.SetEventHandler(&handler);
    ASSERT_TRUE(view.Create(&root));
    EXPECT_TRUE(view.Load("http://portal/a"));
    EXPECT_TRUE(handler.events.empty());
    // The same handler has to be set again now that the controller exists; the load to /a above
    // went unreported.
    view.SetEventHandler(&handler);
    EXPECT_TRUE(view.Load("http://portal/b"));
    // The local browser finishes a load at once by default, so "end" is there as soon as Load
    // returns.
    EXPECT_EQ(handler.events, (Events{"before http://portal/b", "begin", "end"}));
}

TEST(WebViewTest, CreateAttachesOneControllerToTheParent)
{
    LocalView root("root");
    root.frame = LocalRect{0, 0, 480, 320};
    WebView view;
    ASSERT_TRUE(view.Create(&root));
    LocalWebView* browser = view.GetController()->webView();
    EXPECT_EQ(browser->Superview(), &root);
    // The browser takes over the size of its parent at the time of Create.
    EXPECT_EQ(browser->frame, (LocalRect{0, 0, 480, 320}));
    EXPECT_EQ(browser->autoresizingMask, 18);
    EXPECT_TRUE(view.IsVisible());
    view.Hide();
    EXPECT_FALSE(view.IsVisible());
    view.Show();

    // Destroy just takes the browser off its parent. The controller lives on, which is why IsValid
    // stays true and the browser pointer may still be used below.
    view.Destroy();
    EXPECT_EQ(browser->Superview(), nullptr);
    EXPECT_TRUE(view.IsValid());
    WebViewController* controller = view.GetController();
    LocalView other("other");
    // A second Create reuses the same controller and moves its browser to the new parent.
    ASSERT_TRUE(view.Create(&other));
    EXPECT_EQ(view.GetController(), controller);
    EXPECT_EQ(browser->Superview(), &other);
    EXPECT_FALSE(root.HasSubview(browser));

    // Without a parent there is no size to copy, so the frame is empty, yet Create succeeds.
    ASSERT_TRUE(view.Create(nullptr));
    EXPECT_EQ(browser->frame, LocalRect{});
}

TEST(WebViewTest, EventsAfterCreate)
{
    LocalView root;
    WebView view;
    RecordingHandler handler;
    handler.expectedView = &view;
    view.Create(&root);
    view.SetEventHandler(&handler);
    LocalWebView* browser = view.GetController()->webView();
    // Keeps loads open, so the test itself decides when and how each one ends.
    browser->autoFinish = false;

    // A newer load cancels the running one without an error event.
    view.Load("http://portal/first");
    view.Load("http://portal/second");
    // Just the second load is still running, so one "error" is recorded. The handler isn't told
    // the code.
    browser->FailLoad(-1009);
    EXPECT_EQ(handler.events, (Events{"before http://portal/first", "begin", "before http://portal/second",
                                      "begin", "error"}));

    // A navigation cancelled by the handler never starts.
    handler.events.clear();
    handler.cancelUrl = "http://elsewhere/";
    browser->Navigate("http://elsewhere/");
    EXPECT_EQ(handler.events, (Events{"before http://elsewhere/"}));
    // The cancelled address must not replace the current one, even though that load failed.
    EXPECT_EQ(browser->CurrentUrl(), "http://portal/second");

    // Error pages are shown as text with no URL of their own.
    handler.events.clear();
    EXPECT_TRUE(view.LoadString("<html>error</html>"));
    browser->FinishLoad();
    EXPECT_EQ(handler.events, (Events{"before about:blank", "begin", "end"}));
    EXPECT_EQ(browser->Loads().back().html, "<html>error</html>");
}

TEST(WebViewTest, PercentEscapesReachTheHandlerDecoded)
{
    LocalView root;
    WebView view;
    RecordingHandler handler;
    handler.expectedView = &view;
    view.Create(&root);
    view.SetEventHandler(&handler);
    // %E4%BD%A0 are the three UTF-8 bytes of one character and %20 is a space.
    view.GetController()->webView()->Navigate("game://close?msg=%E4%BD%A0%20ok");
    ASSERT_FALSE(handler.events.empty());
    EXPECT_EQ(handler.events[0], "before game://close?msg=\xE4\xBD\xA0 ok");
    // Loads themselves use the text unchanged.
    view.Load("http://portal/?q=a%20b");
    // Decoding is for the handler's copy; a decoded %20 would put a bare space into the requested
    // URL.
    EXPECT_EQ(view.GetController()->webView()->Loads().back().url, "http://portal/?q=a%20b");
}

TEST(WebViewTest, PercentEscapeTable)
{
    // Decoding is all or nothing. An incomplete or non-hex escape, or a result that isn't valid
    // UTF-8, returns the input unchanged: %C3%A9 is a whole two-byte character, while %E4%BD is
    // two bytes of a three-byte one.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a%41b", "aAb"},     {"%2f%2F", "//"},     {"plain", "plain"},   {"bad%zz", "bad%zz"},
        {"cut%4", "cut%4"},   {"end%", "end%"},     {"%FF%FE", "%FF%FE"}, // not UTF-8: left alone
        {"%C3%A9", "\xC3\xA9"}, {"%E4%BD", "%E4%BD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebViewController::ReplacePercentEscapes(c.in), c.out) << c.in;
}

TEST(WebViewTest, HistoryReloadAndScripts)
{
    LocalView root;
    WebView view;
    view.Create(&root);
    LocalWebView* browser = view.GetController()->webView();
    view.Load("http://p/1");
    view.Load("http://p/2");
    EXPECT_TRUE(view.GoBack());
    EXPECT_EQ(browser->CurrentUrl(), "http://p/1");
    EXPECT_TRUE(view.GoForward());
    EXPECT_EQ(browser->CurrentUrl(), "http://p/2");
    EXPECT_TRUE(view.Reload());
    // Back, forward and reload each count as a load: 2 + 1 + 1 + 1 = 5.
    EXPECT_EQ(browser->Loads().size(), 5u);

    browser->scriptEvaluator = [](const std::string& s) { return s == "document.title" ? "Portal" : ""; };
    std::string result;
    EXPECT_TRUE(view.ExecuteScript("document.title", &result));
    EXPECT_EQ(result, "Portal");
    // A null result pointer is allowed for scripts run for their effect.
    EXPECT_TRUE(view.ExecuteScript("run()", nullptr));
    EXPECT_EQ(browser->Scripts().back(), "run()");
}

TEST(WebViewTest, ExternalUrlNeedsNoController)
{
    // The list of opened URLs is shared by the whole program, so what earlier tests opened has to
    // go first.
    LocalUrlOpener::ClearForTesting();
    WebView view;
    view.OpenExternalUrl("https://example.org/page");
    view.OpenExternalUrl("not a url");
    EXPECT_EQ(LocalUrlOpener::Opened(), (std::vector<std::string>{"https://example.org/page"}));
}

// A link may carry the stored login in its query: it is opened whole but logged without it.
TEST(WebViewTest, AnOpenedUrlsQueryStaysOutOfTheLog)
{
    LocalUrlOpener::ClearForTesting();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(LocalUrlOpener::Open("https://portal.example/login?name=me&pass=s3cret#top"));
    // The refused URL carries the secret too, since a message about a refusal must also leave out
    // the query.
    EXPECT_FALSE(LocalUrlOpener::Open("bad url?pass=s3cret"));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Proves something was logged at all; without it the next check would pass on empty output.
    EXPECT_NE(printed.find("https://portal.example/login"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("s3cret"), std::string::npos) << printed;
    EXPECT_EQ(LocalUrlOpener::Opened(), (std::vector<std::string>{"https://portal.example/login?name=me&pass=s3cret#top"}));
}

TEST(WebViewTest, UrlValidity)
{
    // A valid URL starts with a scheme whose first character is a letter, followed by a colon.
    // Each % needs two hex digits after it, and spaces, angle brackets and non-ASCII bytes are
    // refused.
    struct Case {
        const char* url;
        bool valid;
    } cases[] = {
        {"mailto:a@b.c?subject=Hi%20there&body=x", true},
        {"http://x/", true},
        {"mailto:a b@c", false},
        {"://x", false},
        {"nocolon", false},
        {"1http://x", false},
        {"http://x/%G0", false},
        {"http://x/%4", false},
        {"http://x/\xE4", false},
        {"http://x/<y>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalUrlOpener::IsValidUrl(c.url), c.valid) << c.url;
}

TEST(WebViewTest, DestroyingTheWebViewDetachesIt)
{
    LocalView root;
    {
        // The inner scope ends the view before its parent, so the destructor alone has to take the
        // browser out of root's list.
        WebView view;
        view.Create(&root);
        EXPECT_EQ(root.Subviews().size(), 1u);
    }
    EXPECT_TRUE(root.Subviews().empty());
}

} // namespace
