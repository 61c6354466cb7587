/*
 * Tests push notifications, local reminders, the web portal, the mail hand-off and the promotion
 * download by calling the bridge functions and reading back the singletons and global flags they
 * change. Those outlive a test, so the fixture resets them before and after each one. The portal
 * and the mail hand-off pause the game and queue a timer; the tests run that timer by hand with
 * RunNext, so they need not wait for its time. Hooks stand in for the game's sounds, texts and
 * portal address, and configuration is mostly loaded from strings.
 */
#include "Common/web/LocalUrlOpener.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/GameThread.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/MicroblogBridge.h"
#include "Game/platform/linux/NotificationBridge.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "base/http/HttpUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using platform::LocalNotification;
using platform::LocalNotificationCenter;

namespace {

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    void Reset()
    {
        LocalNotificationCenter::Instance().ResetForTesting();
        // A poll left by an earlier test would be counted by Pending and run by the next RunNext,
        // so the queue has to be empty.
        platform::UiTimers::Instance().Clear();
        platform::SetPeripheryHooks(platform::PeripheryHooks());
        platform::LocalPlatformConfig::Clear();
        LocalUrlOpener::ClearForTesting();
        SetMicroblogStoreDir("");
        g_deviceToken[0] = '\0';
        g_PromoNotificationDict = Json::Value();
        g_wasPromoNotificationReceived = false;
        s_hasRenderSplash = false;
        g_softInterrupt = false;
        g_showReefGemPlus = false;
        g_inReefGemPlus = false;
        g_showReefGemPlusError = false;
        g_bGoToEmail = false;
        platform::SetRenderDisabledForPeriphery(false);
        g_webView.Destroy();
    }

    static Json::Value Payload(const char* json)
    {
        Json::Value v;
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so do
        // not compile in a function that returns one. After a failure the caller still gets v.
        EXPECT_TRUE(HttpUtils::decodeString(json, v)) << json;
        return v;
    }
};

TEST_F(NotificationTest, TokenAsLowerCaseHex)
{
    std::string token;
    // The bytes are 7, 15, 23, 31 and so on up to 31 * 8 + 7 = 255. The first two need a leading
    // zero (07, 0f), and those from 135 on do not fit a signed char, so they would show a sign
    // extended into extra digits. 32 bytes must give exactly 64 digits.
    for (int i = 0; i < 32; ++i)
        token += static_cast<char>(i * 8 + 7);
    didRegisterForRemoteNotificationsWithDeviceToken(token);
    std::string hex = g_deviceToken;
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.substr(0, 8), "070f171f");
    EXPECT_EQ(hex.substr(56), "e7eff7ff");

    // The length is passed because the token begins with a zero byte, at which a plain C string
    // would end. The result is also shorter than the token before it, so none of the old digits
    // may remain behind it.
    didRegisterForRemoteNotificationsWithDeviceToken(std::string("\x00\xAB\xFF", 3));
    EXPECT_STREQ(g_deviceToken, "00abff");

    // A token longer than fits is cut to 63 bytes.
    didRegisterForRemoteNotificationsWithDeviceToken(std::string(80, '\x5a'));
    std::string expected;
    // 63 bytes make 126 digits; the other 17 bytes of the 80 are dropped and the call still stores
    // the rest.
    for (int i = 0; i < 63; ++i)
        expected += "5a";
    EXPECT_EQ(std::string(g_deviceToken), expected);
}

TEST_F(NotificationTest, TokenFromTheConfiguration)
{
    // With no token configured, registration leaves the stored token empty.
    RegisterForRemoteNotifications();
    EXPECT_STREQ(g_deviceToken, "");
    ASSERT_TRUE(platform::LocalPlatformConfig::LoadText("[notifications]\ndevice_token = 0A1bFF\n"));
    RegisterForRemoteNotifications();
    EXPECT_STREQ(g_deviceToken, "0a1bff");
    // 0A1 has an odd number of digits, zz has no hexadecimal digit and 0x12 contains an x. Each is
    // refused as a whole; no valid part of it is stored.
    for (const char* bad : {"0A1", "zz", "0x12"}) {
        // Emptied by hand in each round, because a refused value leaves the previous token in
        // place and that would hide the result.
        g_deviceToken[0] = '\0';
        platform::LocalPlatformConfig::LoadText(std::string("[notifications]\ndevice_token = ") + bad + "\n");
        RegisterForRemoteNotifications();
        EXPECT_STREQ(g_deviceToken, "") << bad;
    }
}

TEST_F(NotificationTest, PayloadCases)
{
    platform::PeripheryHooks hooks;
    // Only id 20 gives OK, so an OK button in the cases below shows that the default cancel label
    // is looked up under that id.
    hooks.uiString = [](int id) { return id == 20 ? std::string("OK") : std::string("?"); };
    platform::SetPeripheryHooks(hooks);
    platform::LocalPlatformConfig::LoadText("[app]\ndisplay_name = Reef\n");
    // The rows give the rules. The message is aps.alert, either a string or an object's body.
    // Without a type the alert has just the default button; a prompt takes both labels from the
    // payload and is dropped when its opcode is missing. Another type such as news, a missing or
    // numeric alert, and an aps or payload that is no object show nothing. Rows without an alert
    // leave the texts null, and the loop skips them before reading those.
    struct Case {
        const char* payload;
        bool alert;
        const char* message = nullptr;
        const char* cancel = nullptr;
        const char* other = nullptr;
    } cases[] = {
        {R"({"aps": {"alert": "Hi"}})", true, "Hi", "OK", nullptr},
        {R"({"aps": {"alert": {"body": "Body text"}}})", true, "Body text", "OK", nullptr},
        {R"({"aps": {"alert": "Sale"}, "type": "prompt", "button1": "No", "button2": "Yes", "opcode": "7"})", true,
         "Sale", "No", "Yes"},
        {R"({"aps": {"alert": "Sale"}, "type": "prompt", "button1": "No", "button2": "Yes"})", false},
        {R"({"aps": {"alert": "Sale"}, "type": "news"})", false},
        {R"({"type": "prompt", "button1": "a", "button2": "b", "opcode": "1"})", false},
        {R"({"aps": {"badge": 3}})", false},
        {R"({"aps": {"alert": 12}})", false},
        {R"({"aps": "text"})", false},
        {R"(["not", "an", "object"])", false},
    };
    // With this flag set a payload is handled at once. The next test leaves it false, and there
    // the payload is kept for later.
    s_hasRenderSplash = true;
    for (const Case& c : cases) {
        LocalNotificationCenter::Instance().ResetForTesting();
        // Starts at 5 so that the 0 expected below proves the call cleared the badge, which it
        // does even for the payload that carries a badge of 3 and for those that show nothing.
        LocalNotificationCenter::Instance().SetBadge(5);
        didReceiveRemoteNotification(Payload(c.payload));
        auto alerts = LocalNotificationCenter::Instance().Alerts();
        EXPECT_EQ(LocalNotificationCenter::Instance().Badge(), 0) << c.payload;
        EXPECT_TRUE(g_PromoNotificationDict.isNull()) << c.payload;
        EXPECT_FALSE(g_wasPromoNotificationReceived.load());
        ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u) << c.payload;
        if (!c.alert)
            continue;
        EXPECT_EQ(alerts[0].title, "Reef");
        EXPECT_EQ(alerts[0].message, c.message);
        EXPECT_EQ(alerts[0].cancelButton, c.cancel);
        EXPECT_EQ(alerts[0].otherButtons, c.other ? std::vector<std::string>{c.other} : std::vector<std::string>{});
    }
}

TEST_F(NotificationTest, PayloadBeforeTheGameRunsIsShownAtStart)
{
    // Reset left s_hasRenderSplash false, so the payload is only kept and its flag raised.
    // handlePromoNotification later turns it into the alert and lowers the flag.
    didReceiveRemoteNotification(Payload(R"({"aps": {"alert": "Later"}})"));
    EXPECT_TRUE(g_wasPromoNotificationReceived.load());
    EXPECT_TRUE(LocalNotificationCenter::Instance().Alerts().empty());
    handlePromoNotification();
    EXPECT_FALSE(g_wasPromoNotificationReceived.load());
    ASSERT_EQ(LocalNotificationCenter::Instance().Alerts().size(), 1u);
    EXPECT_EQ(LocalNotificationCenter::Instance().Alerts()[0].message, "Later");
    // Nothing kept: a second call shows nothing.
    handlePromoNotification();
    EXPECT_EQ(LocalNotificationCenter::Instance().Alerts().size(), 1u);

    // A payload from the launch is marked as waiting by the same flag as one that arrives too
    // early.
    StoreLaunchNotification(Payload(R"({"aps": {"alert": "Launch"}})"));
    EXPECT_TRUE(g_wasPromoNotificationReceived.load());
}

TEST_F(NotificationTest, ScheduleAndCancel)
{
    testkit::TempDir dir;
    std::string store = dir.path() + "/" + LocalNotificationCenter::kStoreFileName;
    ASSERT_TRUE(LocalNotificationCenter::Instance().SetStorePath(store));

    // The clock is read before scheduling and again in the upper check, since a second may pass in
    // between; the fire date must lie within both bounds.
    int64_t before = std::time(nullptr);
    ScheduleLocalNotification(3600, "Come back", false);
    // A null text is allowed and stored as an empty body.
    ScheduleLocalNotification(7200, nullptr, false);
    auto list = LocalNotificationCenter::Instance().Scheduled();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_GE(list[0].fireDate, before + 3600);
    EXPECT_LE(list[0].fireDate, std::time(nullptr) + 3600);
    EXPECT_EQ(list[0].alertBody, "Come back");
    EXPECT_EQ(list[0].alertAction, "Go");
    EXPECT_EQ(list[0].soundName, "default");
    EXPECT_EQ(list[0].badge, 1);
    EXPECT_EQ(list[0].userInfo["NotificationType"].asString(), "localNotification");
    EXPECT_EQ(list[1].alertBody, "");

    // The store file holds them, and a new run reads them back.
    LocalNotificationCenter::Instance().ResetForTesting();
    ASSERT_TRUE(LocalNotificationCenter::Instance().SetStorePath(store));
    EXPECT_EQ(LocalNotificationCenter::Instance().Scheduled().size(), 2u);

    // Cancel and schedule in one call; zero or negative seconds only cancel.
    ScheduleLocalNotification(60, "Soon", true);
    ASSERT_EQ(LocalNotificationCenter::Instance().Scheduled().size(), 1u);
    // Nothing is added for -5 seconds, and as the cancel argument is false the reminder scheduled
    // above must survive.
    ScheduleLocalNotification(-5, "never", false);
    EXPECT_EQ(LocalNotificationCenter::Instance().Scheduled().size(), 1u);
    ScheduleLocalNotification(0, "never", true);
    EXPECT_TRUE(LocalNotificationCenter::Instance().Scheduled().empty());
    LocalNotificationCenter::Instance().ResetForTesting();
    // Reading the store again shows that the cancellation reached the file and not just the list
    // in memory.
    ASSERT_TRUE(LocalNotificationCenter::Instance().SetStorePath(store));
    EXPECT_TRUE(LocalNotificationCenter::Instance().Scheduled().empty());
    EXPECT_FALSE(std::filesystem::exists(store + ".tmp"));
}

TEST_F(NotificationTest, DueNotificationsAreDeliveredOnce)
{
    // The later one is scheduled first, so finding a at the front of the due list shows that the
    // order follows the fire date and not the order of the calls.
    ScheduleLocalNotification(100, "b", false);
    ScheduleLocalNotification(50, "a", false);
    int64_t now = std::time(nullptr);
    EXPECT_TRUE(LocalNotificationCenter::Instance().TakeDue(now).empty());
    // 1000 seconds ahead is past both fire dates, 50 and 100. Taking them also removes them, so
    // the FireDueLocalNotifications call below finds nothing left to deliver.
    auto due = LocalNotificationCenter::Instance().TakeDue(now + 1000);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].alertBody, "a");
    FireDueLocalNotifications(now + 1000);
    EXPECT_TRUE(LocalNotificationCenter::Instance().Scheduled().empty());
}

TEST_F(NotificationTest, TenReminders)
{
    // This one must be cancelled by the next call: ten entries are expected afterwards, not
    // eleven.
    ScheduleLocalNotification(10, "old", false);
    scheduleLocalNotification2();
    auto list = LocalNotificationCenter::Instance().Scheduled();
    ASSERT_EQ(list.size(), 10u);
    // The last reminder lies 90 days ahead, 90 * 86400 = 7776000 seconds. The margin of 5 seconds
    // covers the time between scheduling and this check.
    EXPECT_NEAR(static_cast<double>(list[9].fireDate - std::time(nullptr)), 90 * 86400.0, 5.0);
}

TEST_F(NotificationTest, DamagedStoreStartsEmpty)
{
    testkit::TempDir dir;
    std::string store = dir.path() + "/n.json";
    // In order: text that is not JSON, a list of the wrong type, a date of the wrong type, and an
    // entry whose only fault is a numeric body. One bad entry makes the load of the whole file
    // fail.
    const char* damaged[] = {
        "not json",
        R"({"notifications": 3})",
        R"({"notifications": [{"fireDate": "x"}]})",
        R"({"notifications": [{"fireDate": 1, "timeZone": "", "alertAction": "", "sound": "", "badge": 1,
            "body": 5, "userInfo": {}}]})",
    };
    for (const char* text : damaged) {
        authoring::WriteFileBytes(store, text);
        EXPECT_FALSE(LocalNotificationCenter::Instance().SetStorePath(store)) << text;
        EXPECT_TRUE(LocalNotificationCenter::Instance().Scheduled().empty());
    }
    std::string many = R"({"notifications": [)";
    // Each entry is well formed by itself, so it is the count of 65 that gets the file refused.
    for (int i = 0; i < 65; ++i)
        many += std::string(i ? "," : "") +
                R"({"fireDate": 1, "timeZone": "", "alertAction": "", "sound": "", "badge": 1, "body": "", "userInfo": {}})";
    many += "]}";
    authoring::WriteFileBytes(store, many);
    EXPECT_FALSE(LocalNotificationCenter::Instance().SetStorePath(store));
    // The damaged file is replaced at the next change.
    ScheduleLocalNotification(10, "fresh", false);
    std::vector<LocalNotification> back;
    // SetStorePath keeps the path even when it returns false, so the new reminder is written
    // there. The file then holds that one entry and none of the 65.
    ASSERT_TRUE(LocalNotificationCenter::Parse(authoring::ReadFileBytes(store), back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].alertBody, "fresh");
}

// Collects the hook calls in the order they arrive, so that a test can compare the whole sequence.
struct PortalRecord {
    std::vector<std::string> calls;
};

TEST_F(NotificationTest, WebPortalOpensPollsAndCloses)
{
    // Static, so the lambdas below can use it without a capture. It therefore outlives the test
    // body and is cleared before use.
    static PortalRecord rec;
    rec.calls.clear();
    platform::PeripheryHooks hooks;
    hooks.resetTouchForInterrupt = [] { rec.calls.push_back("touch reset"); };
    hooks.stopAllSounds = [](int fade) { rec.calls.push_back("stop sounds " + std::to_string(fade)); };
    hooks.playTitleMusic = [] { rec.calls.push_back("title music"); };
    hooks.portalUrl = [](const std::string& page, const std::string& params) {
        return "http://portal/" + page + "?" + params;
    };
    hooks.portalShowWaitingUI = [](IWebView* view) {
        rec.calls.push_back(view == &g_webView ? "waiting on web view" : "waiting elsewhere");
    };
    hooks.portalErrorHtml = [] { return std::string("<p>error</p>"); };
    platform::SetPeripheryHooks(hooks);

    g_strReefGemPage = "news";
    g_strReefGemParams = "id=3";
    g_showReefGemPlus = true;
    g_softInterrupt = true;  // as the game thread sets it
    updateReefGemPlus();
    EXPECT_TRUE(g_inReefGemPlus.load());
    EXPECT_TRUE(g_softInterrupt.load());
    EXPECT_TRUE(platform::PeripheryRenderDisabled());
    // Touches are reset and sounds stopped before the waiting page goes up, and that page must be
    // on g_webView itself.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"touch reset", "stop sounds 200", "waiting on web view"}));
    ASSERT_TRUE(g_webView.IsValid());
    // This pointer is used again after the portal has closed, so closing may detach the view but
    // must not destroy it.
    LocalWebView* browser = g_webView.GetController()->webView();
    EXPECT_EQ(browser->Superview(), platform::PeripheryGLView());
    EXPECT_EQ(browser->Loads().back().url, "http://portal/news?id=3");
    EXPECT_EQ(platform::UiTimers::Instance().Pending(), 1u);

    // A poll while open keeps polling; a failed page is replaced by the error page.
    ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
    // RunNext takes the poll out of the queue, so a count of 1 means that the poll queued its
    // successor.
    EXPECT_EQ(platform::UiTimers::Instance().Pending(), 1u);
    // The flag is a request that the next poll consumes: it loads the error page and lowers the
    // flag, so the page is not loaded again at each poll.
    g_showReefGemPlusError = true;
    ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
    EXPECT_FALSE(g_showReefGemPlusError.load());
    EXPECT_EQ(browser->Loads().back().html, "<p>error</p>");

    // The portal's close action clears the request; the next poll closes everything.
    rec.calls.clear();
    g_showReefGemPlus = false;
    ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"touch reset", "title music"}));
    EXPECT_FALSE(g_inReefGemPlus.load());
    EXPECT_FALSE(g_softInterrupt.load());
    EXPECT_FALSE(platform::PeripheryRenderDisabled());
    EXPECT_EQ(browser->Superview(), nullptr);
    EXPECT_EQ(platform::UiTimers::Instance().Pending(), 0u);
}

// A client that ends with its portal open hands the next client none of it: no request, no
// pause, no poll it waits on; the next client's portal opens and polls.
TEST_F(NotificationTest, AClientsEndClosesItsPortalForTheNext)
{
    platform::PeripheryHooks hooks;
    hooks.portalUrl = [](const std::string& page, const std::string&) { return "http://portal/" + page; };
    platform::SetPeripheryHooks(hooks);
    g_strReefGemPage = "ranking";
    g_showReefGemPlus = true;
    g_softInterrupt = true;
    g_showReefGemPlusError = true;
    updateReefGemPlus();
    ASSERT_TRUE(g_inReefGemPlus.load());
    ASSERT_EQ(platform::UiTimers::Instance().Pending(), 1u);

    // The client's end: its timers go, then its portal.
    platform::UiTimers::Instance().Clear();
    // The poll that normally closes the portal was just removed with the other timers, so this
    // call has to lower the flags and enable rendering itself.
    ReleasePortalView();
    EXPECT_FALSE(g_showReefGemPlus.load());
    EXPECT_FALSE(g_showReefGemPlusError.load());
    EXPECT_FALSE(g_inReefGemPlus.load());
    EXPECT_FALSE(g_softInterrupt.load());
    EXPECT_FALSE(platform::PeripheryRenderDisabled());

    g_showReefGemPlus = true;
    g_softInterrupt = true;
    updateReefGemPlus();
    EXPECT_TRUE(g_inReefGemPlus.load());
    EXPECT_EQ(platform::UiTimers::Instance().Pending(), 1u) << "the next client's portal never polls";
}

TEST_F(NotificationTest, MailHandOff)
{
    // Spaces become %20 and the ampersand in the body becomes %26; left as it is, the ampersand
    // would start a new field of the mailto link and cut the body off after Come.
    g_emailAddress = "friend@example.org";
    g_emailSubject = "Hi there";
    g_emailBody = "Come & play";
    g_bGoToEmail = true;
    updateEmail();
    EXPECT_FALSE(g_bGoToEmail.load());
    EXPECT_TRUE(g_softInterrupt.load());
    EXPECT_TRUE(platform::PeripheryRenderDisabled());
    EXPECT_EQ(LocalUrlOpener::Opened(), (std::vector<std::string>{
                                            "mailto:friend@example.org?subject=Hi%20there&body=Come%20%26%20play"}));
    // Opening the mail link leaves the game paused; the single queued timer is what ends the
    // pause.
    ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
    EXPECT_FALSE(g_softInterrupt.load());
    EXPECT_FALSE(platform::PeripheryRenderDisabled());

    // An address that forms no URL opens nothing; the interrupt still ends.
    LocalUrlOpener::ClearForTesting();
    g_emailAddress = "not an address";
    g_bGoToEmail = true;
    updateEmail();
    EXPECT_TRUE(LocalUrlOpener::Opened().empty());
    ASSERT_TRUE(platform::UiTimers::Instance().RunNext());
    EXPECT_FALSE(g_softInterrupt.load());
}

} // namespace

#include "Game/platform/linux/PeripheryStartup.h"

namespace {

TEST_F(NotificationTest, StartupReadsConfigurationAndStores)
{
    testkit::TempDir dir;
    authoring::WriteFileBytes(dir.path() + "/platform.conf", "[notifications]\ndevice_token = c0ffee\n");
    // Finds platform.conf in the first directory and registers its token in the same call.
    platform::StartPeriphery(dir.path(), dir.path() + "/documents/");
    EXPECT_STREQ(g_deviceToken, "c0ffee");

    // The poll timers run from the UI loop once their time has come.
    int ran = 0;
    platform::UiTimers::Instance().Schedule(0, [&ran] { ++ran; });
    // Not due for a long time, so ServePeriphery must leave it queued; had it run as well, ran
    // would be 11. It still refers to the local variable when the test ends, and TearDown removes
    // it without running it.
    platform::UiTimers::Instance().Schedule(60000, [&ran] { ran += 10; });
    platform::ServePeriphery();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(platform::UiTimers::Instance().Pending(), 1u);

    platform::StartPeriphery("", "");
    EXPECT_STREQ(g_deviceToken, "c0ffee");  // a failed registration leaves the last token
}

} // namespace

namespace {

TEST_F(NotificationTest, PromotionDownloadOpensItsUrl)
{
    connectionDidReceiveResponse();
    // The address arrives in two parts that are joined, and it is opened only when the download
    // finishes.
    connectionDidReceiveData("http://promo.example/");
    connectionDidReceiveData("page?id=1");
    connectionDidFinishLoading();
    EXPECT_EQ(LocalUrlOpener::Opened(), std::vector<std::string>{"http://promo.example/page?id=1"});

    connectionDidReceiveData("not a url at all");
    connectionDidFinishLoading();
    // The failure event discards what has arrived, so the finish that follows it opens nothing.
    connectionDidReceiveData("http://dropped/");
    connectionDidFailWithError();
    connectionDidFinishLoading();
    // After a part of 70000 bytes, the short address that follows must not be opened on its own.
    // The list keeps just the first promotion.
    connectionDidReceiveData(std::string(70000, 'a'));
    connectionDidReceiveData("http://x/");
    connectionDidFinishLoading();
    EXPECT_EQ(LocalUrlOpener::Opened().size(), 1u);
}

} // namespace
