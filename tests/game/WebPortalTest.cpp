// The web portal's start-road requests through the real HTTP client against a responder: the
// address with its common keys in order (values encoded, the extra query as given), the device
// registration and action logs, the configuration by name (reply table) and the outside-channel
// login that starts the lobby session.
#include "WebPortalFixture.h"
#include "Game/strings/StringManager.h"
#include "base/http/HttpUtils.h"
#include "base/http/ParamList.h"
#include "support/Elapsed.h"
#include "support/EnvGuard.h"
#include "support/PortalResponder.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/vkrn_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>

namespace {

using webportal::WebPortalTest;

TEST_F(WebPortalTest, TheAddressCarriesTheCommonKeysInOrder)
{
    session->m_client.GetCurUser().m_userId = _UserId("10001");
    // Contains a separator, a space and a plus, each of which would change the meaning of the
    // query if it were not encoded.
    session->m_client.GetCurUser().m_secret = "a&b c+d";
    const std::string base = portal.http.url("/plus/") + "api/news.php?ggi=1001&cver=1.2.3&uid=10001";
    // The extra query is added as given, with its own equals sign intact, whereas the password's
    // special characters are escaped. A null extra adds nothing at all, which sets it apart from
    // an empty one.
    const struct {
        const char* extra;
        bool password;
        std::string expected;
    } cases[] = {
        {"action=get_count", false, base + "&action=get_count" + Tail()},
        // The password stands between the user and the extra query, encoded.
        {"action=get_count", true, base + "&password=a%26b%20c%2Bd&action=get_count" + Tail()},
        {nullptr, false, base + Tail()},
        // An empty extra query still adds its separator.
        {"", false, base + "&" + Tail()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, web->getUrl("api/news.php", c.extra, c.password)) << (c.extra ? c.extra : "null");
}

TEST_F(WebPortalTest, RegistrationAndActionLogsCarryTheDeviceKeys)
{
    web->registerDevice();
    web->logAction("click_login_new_facebook");
    web->logAction("click", "a b");
    const auto registrations = portal.RequestsTo("api/register_device.php", 1);
    ASSERT_EQ(1u, registrations.size());
    // The expected keys are read from the same device functions, so the test holds on whatever
    // machine it runs.
    kqv::string_t<64> mac, udid;
    vkrn::GetMacAddress(mac);
    vkrn::GetOpenUDID(udid);
    // The MAC address is URL-encoded before it is compared, while the device's UDID is expected as
    // it is.
    const std::string device = "mac=" + std::string(HttpUtils::encodeUrl(HttpStr(mac.c_str())).c_str()) +
                               "&idfa=not_get_idfa_now&openUDID=" + udid.c_str();
    // No user is set in this test, so the uid key is present with an empty value and the device
    // keys follow it directly.
    EXPECT_NE(std::string::npos, registrations[0].query.find("&uid=&" + device + "&webhost=reefgem"))
        << registrations[0].query;
    const auto logs = portal.RequestsTo("api/log_action.php", 2);
    ASSERT_EQ(2u, logs.size());
    std::vector<std::string> actions;
    // Cuts out the part from "&action=" up to "&webhost", which leaves the action, its optional
    // parameter and the device keys.
    for (const auto& log : logs)
        actions.push_back(log.query.substr(log.query.find("&action="), log.query.find("&webhost") -
                                                                           log.query.find("&action=")));
    // The two logs may arrive in either order. Sorted, "click&" comes before "click_login",
    // because the ampersand has the lower character code.
    std::sort(actions.begin(), actions.end());
    // No "param" key without a parameter.
    EXPECT_EQ("&action=click&param=a%20b&" + device, actions[0]);
    EXPECT_EQ("&action=click_login_new_facebook&" + device, actions[1]);
}

TEST_F(WebPortalTest, AConfigurationIsItsDataMembersAsTexts)
{
    // In the mixed case a real number gets six decimals, null becomes an empty text, and the array
    // and the object are left out; the values come back ordered by key, not as sent. A success
    // replaces the caller's list, even with nothing, while a failure leaves "kept=1".
    const struct {
        const char* name;
        int status;
        std::string body;
        bool ok;
        std::string values; // "key=value" pairs of the list, in order
    } cases[] = {
        {"mixed", 200, R"({"result":0,"data":{"s":"x y","n":12,"r":1.5,"b":true,"z":null,"a":[1],"o":{}}})", true,
         "b=true&n=12&r=1.500000&s=x y&z="},
        {"empty", 200, R"({"result":0})", true, ""},
        {"refused", 200, R"({"result":20601,"data":{"s":"x"}})", false, "kept=1"},
        // Numeric text reads as its number.
        {"text_result", 200, R"({"result":"0","data":{"s":"x"}})", true, "s=x"},
        {"server_error", 500, R"({"result":0,"data":{"s":"x"}})", false, "kept=1"},
        {"not_json", 200, "OK", false, "kept=1"},
        {"array", 200, "[0]", false, "kept=1"},
    };
    for (const auto& c : cases) {
        // The handler refers to the current case by reference, which holds because getConfig()
        // waits for its reply within the same round.
        portal.http.Route("/plus/api/get_config.php", [&](const testkit::HttpRequestSeen& r) {
            EXPECT_NE(std::string::npos, r.query.find(std::string("&extra=1&name=") + c.name)) << r.query;
            return testkit::HttpReply::Json(c.body, c.status);
        });
        ParamList out, extra;
        out.set("kept", "1", true);
        extra.set("extra", "1", true);
        // The configuration's own name must win over a "name" in the extra list, so the handler
        // expects the case's name in that place.
        extra.set("name", "replaced", true);
        EXPECT_EQ(c.ok, web->getConfig(c.name, out, &extra)) << c.name;
        EXPECT_EQ(c.values, std::string(out.toString("=", "&").c_str())) << c.name;
    }
}

TEST_F(WebPortalTest, ALoginWithAnAccountStartsTheLobbySession)
{
    ParamList params;
    params.set("login_method", "vodere", true);
    // The ampersand must reach the portal as %26, or the code would be cut after its first letter.
    params.set("isg_code", "c&de", true);
    ParamList out;
    portal.Answer("api/login.php", R"({"result":0,"data":{"uid":"77"}})");
    // The login itself succeeds and fills the list; the session needs a password as well as a user
    // id.
    EXPECT_TRUE(web->login(params, &out));
    EXPECT_EQ("uid=77", std::string(out.toString("=", "&").c_str()));
    EXPECT_FALSE(session->m_started) << "no password: no session";

    portal.Answer("api/login.php", R"({"result":0,"data":{"uid":"77","password":"pw"}})");
    EXPECT_TRUE(web->login(params, &out));
    EXPECT_TRUE(session->m_started);
    EXPECT_STREQ("77", session->m_client.GetCurUser().m_userId.c_str());
    EXPECT_EQ("pw", session->m_client.GetCurUser().m_secret);

    portal.Answer("api/login.php", R"({"result":7})");
    EXPECT_FALSE(web->login(params, &out));
    // The list still has both values from the login before, since the refused reply does not touch
    // it.
    EXPECT_EQ("password=pw&uid=77", std::string(out.toString("=", "&").c_str())) << "a failure keeps the list";
    const auto logins = portal.RequestsTo("api/login.php");
    ASSERT_EQ(3u, logins.size());
    // The login parameters follow the order in which they were set, not the alphabet.
    EXPECT_NE(std::string::npos, logins[0].query.find("&login_method=vodere&isg_code=c%26de&webhost="));
}

TEST_F(WebPortalTest, ASynchronousCallToAPortalThatNeverAnswersFailsAtItsTimeOut)
{
    // The portal takes the request and stays silent, so the calls can end only through their own
    // time limit.
    portal.http.SetFallback([](const testkit::HttpRequestSeen&) {
        testkit::HttpReply silent;
        silent.neverAnswer = true;
        return silent;
    });
    web->SetSyncTimeoutMS(300);
    ParamList out;
    std::vector<RechargeItem> items;
    std::vector<GuildLogo> logos;
    CURRENCY_TYPE currency{};
    int price = 0;
    // An unlikely starting value, so that a call which wrote a code without having a reply would
    // show.
    int code = -5;
    // The calls write to the locals above by reference, so these must be declared before the table
    // and outlive it.
    const struct {
        const char* name;
        std::function<bool()> call;
    } calls[] = {
        {"getConfig", [&] { return web->getConfig("initial_data", out, nullptr); }},
        {"login", [&] { return web->login(ParamList(), &out); }},
        {"leaveMessage", [&] { return web->leaveMessage("2", "hi", 0); }},
        {"deleteVisitInfo", [&] { return web->deleteVisitInfo("2", 0, "1"); }},
        {"sendFlower", [&] { return web->sendFlower("2", "1", &code, nullptr); }},
        {"getRechargeList", [&] { return web->getRechargeList(items); }},
        {"getGuildLogoList", [&] { return web->getGuildLogoList(logos, currency, price); }},
    };
    for (const auto& c : calls) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.call()) << c.name;
        // The bound is far above the 300 ms limit, which leaves room for a slow machine and still
        // catches a call that ignores the limit.
        EXPECT_LT(testkit::ElapsedMS(start), 10000) << c.name << " waited past its bound";
    }
    EXPECT_EQ(-5, code) << "no reply, no code";
    // Neither the configuration nor the login call may leave anything in the list they share when
    // no reply comes.
    EXPECT_TRUE(out.empty());
}

} // namespace
