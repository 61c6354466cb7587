/*
 * Drives the Tencent and Sina microblog operations (login, share, friend list, logout, URL return)
 * against local components and checks what reaches the game's callbacks. A test starts an
 * operation through a Try function, then plays the service's part on tcWbApi or sinaweibo by
 * authorising, answering or failing the request recorded there. The callbacks append to g_heard
 * and the periphery hooks to g_hooks, and the assertions read those logs beside the recorded
 * requests. These logs and both components are global, so the fixture resets them before and after
 * a test. The component pointers start out null, so a test may dereference one only after a call
 * that creates it.
 */
#include "Game/app/AppBridges.h"
#include "Game/app/ShellServices.h"
#include "Game/menu/SnsGlue.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/MicroblogBridge.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "base/http/HttpUtils.h"
#include "base/http/ParamList.h"
#include "support/TempDir.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::LocalError;

namespace {

// What the game's callbacks heard.
struct Heard {
    // "login", "share" or "friends", set by the callback that appended the entry.
    std::string kind;
    bool success;
    // The tests expect 1 for Tencent and 0 for Sina.
    int network;
    std::string text;  // error, friend-list text or nickname
    // The pointer handed in with the request; compared by address to tell which request a callback
    // belongs to.
    void* param;
    // Filled by OnLogin on success and read by position. Both networks start with user id, token,
    // nickname, expiry and refresh token; index 5 is then the avatar URL for Tencent but the name
    // for Sina.
    std::vector<std::string> record;
};
// Entries stand in the order the callbacks ran, so an index also asserts which operation finished
// first.
std::vector<Heard> g_heard;

// Checks the callback contract: data is given exactly on success and an error string exactly on
// failure. The fields are copied out here, so later assertions do not depend on the data object
// outliving the callback.
void OnLogin(bool success, int network, SnsLoginData* data, const std::string* error, void* param)
{
    Heard h{"login", success, network, error ? *error : std::string(), param, {}};
    EXPECT_EQ(success, data != nullptr);
    EXPECT_EQ(success, error == nullptr);
    // The dynamic type of the data tells the networks apart. On failure data is null, both casts
    // give null, and the record stays empty.
    if (auto* t = dynamic_cast<SnsTencentWeiboLoginData*>(data)) {
        h.record = {t->m_userId.str(), t->m_accessToken.str(), t->m_nickname.str(), t->m_expiry.str(),
                    t->m_refreshToken.str(), t->m_avatarUrl.str()};
    } else if (auto* s = dynamic_cast<SnsSinaWeiboLoginData*>(data)) {
        h.record = {s->m_userId.str(),          s->m_accessToken.str(), s->m_nickname.str(),
                    s->m_expiry.str(),          s->m_refreshToken.str(), s->m_name.str(),
                    s->m_gender.str(),          s->m_profileImageUrl.str(), s->m_avatarLarge.str(),
                    s->m_description.str()};
    }
    g_heard.push_back(h);
}

void OnShare(bool success, int network, const std::string* error, void* param)
{
    EXPECT_EQ(success, error == nullptr);
    g_heard.push_back(Heard{"share", success, network, error ? *error : std::string(), param, {}});
}

// The text has two meanings: the friend list itself on success, the error message on failure. The
// success flag decides which.
void OnFriends(bool success, int network, const std::string& text, void* param)
{
    g_heard.push_back(Heard{"friends", success, network, text, param, {}});
}

// Only the addresses of these two matter; the values are not read. Two distinct addresses let a
// test keep two requests open and see that each answer returns to its own caller.
int g_paramA = 1;
int g_paramB = 2;

// What the periphery hooks were asked to do, in call order, plus the one input they supply.
struct HookLog {
    std::vector<std::string> calls;
    // Raised by a test to pretend a head capture is pending; the takeHeadCapture hook lowers it
    // again when it reads it.
    bool headCapture = false;
};
HookLog g_hooks;

class MicroblogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset comes first because it clears the configuration and the hooks that the following
        // lines install.
        Reset();
        platform::LocalPlatformConfig::LoadText(
            "[tencent]\napp_id = 100200300\nsecret = s1\nredirect_url = http://op.example\n"
            "[sina]\napp_key = 4455\napp_secret = s2\nredirect_uri = http://op.example/plus/api/sns_sina.php\n"
            "callback_url = sinaweibosso.4455.123456789\n");
        // Points the stored authorisation at this test's own temporary directory, so a login saved
        // by one test cannot be picked up by another.
        SetMicroblogStoreDir(dir.path());
        platform::PeripheryHooks hooks;
        // Logs the service name and the "sns_type" parameter as one string, for example
        // "after_share tencent".
        hooks.webServiceGetConfig = [](const char* name, ParamList& params) {
            g_hooks.calls.push_back(std::string(name) + " " + params.get("sns_type", true).str());
        };
        // Read and clear in one step: a second call returns false unless the test raises the flag
        // again.
        hooks.takeHeadCapture = [] {
            bool was = g_hooks.headCapture;
            g_hooks.headCapture = false;
            return was;
        };
        hooks.finishShareTask = [] { g_hooks.calls.push_back("task 624"); };
        platform::SetPeripheryHooks(hooks);
    }
    void TearDown() override { Reset(); }
    void Reset()
    {
        ResetMicroblogForTesting();
        platform::LocalPlatformConfig::Clear();
        platform::SetPeripheryHooks(platform::PeripheryHooks());
        ResetShellServices();
        // The logs are emptied after the resets above, so anything those resets might report is
        // dropped too.
        g_heard.clear();
        g_hooks = HookLog();
    }

    // Needs at least one recorded request, since back() on an empty container is undefined. The
    // number is what Answer and Fail use to pick the request.
    static int LastTencentRequest() { return tcWbApi->requests.back().number; }
    static int LastSinaRequest() { return sinaweibo->requests.back().id; }

    testkit::TempDir dir;
};

// Builds an error with a fixed code and a single userInfo entry. The expected Tencent messages
// print the userInfo entry, while the expected Sina share message is the description, so a test
// sets whichever one it checks.
LocalError ErrorWith(const char* key, const char* value, const char* description = "failed")
{
    LocalError e;
    e.code = 5;
    e.description = description;
    e.userInfo[key] = value;
    return e;
}

TEST_F(MicroblogTest, TencentLoginWithProfile)
{
    EXPECT_TRUE(TryLoginTencentWBSDK(&OnLogin, &g_paramA));
    ASSERT_NE(tcWbApi, nullptr);
    EXPECT_EQ(tcWbApi->appId, "100200300");
    EXPECT_EQ(tcWbApi->authMode, 7);
    EXPECT_EQ(tcWbApi->logIns, 1);
    // The indicator goes up with the login and has to stay up through the profile request that
    // follows the authorisation.
    EXPECT_TRUE(IsIndicatorShown());

    platform::TencentAuthResult auth{"open1", "tok1", "Nick", "user1", 1234.5, "ref1"};
    tcWbApi->Authorise(auth);
    // Authorising alone does not finish the login. It issues one "user/info" request, and the game
    // hears nothing until that is answered.
    ASSERT_EQ(tcWbApi->requests.size(), 1u);
    EXPECT_EQ(tcWbApi->requests[0].api, "user/info");
    EXPECT_EQ(tcWbApi->requests[0].method, "GET");
    EXPECT_EQ(tcWbApi->requests[0].params.at("format").text, "json");
    EXPECT_TRUE(IsIndicatorShown());
    EXPECT_TRUE(g_heard.empty());

    // A second request of another kind must not take over the login's parameter.
    TryGetFriendListTencentWBSDK(0, &OnFriends, &g_paramB);

    // Request numbers start at 1 here: the profile request is 1 and the friend list is 2, still
    // open. The answer to 1 must therefore bring back g_paramA, not the more recent g_paramB.
    ASSERT_TRUE(tcWbApi->Answer(1, R"({"data": {"head": "http://img.example/h"}})"));
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_TRUE(g_heard[0].success);
    EXPECT_EQ(g_heard[0].network, 1);
    EXPECT_EQ(g_heard[0].param, &g_paramA);
    // The expiry 1234.5 is passed on as text with six decimals, "1234.500000", and the head
    // address gains a trailing slash, so ".../h" becomes ".../h/".
    EXPECT_EQ(g_heard[0].record, (std::vector<std::string>{"open1", "tok1", "Nick", "1234.500000", "ref1",
                                                           "http://img.example/h/"}));
    // The login's completion hides the indicator although the friend-list request is still
    // unanswered.
    EXPECT_FALSE(IsIndicatorShown());
}

// For Tencent the profile is an extra: once authorised, the login succeeds whatever becomes of the
// profile request, and only the nickname and avatar URL differ.
TEST_F(MicroblogTest, TencentProfileNotJsonOrFailedStillLogsIn)
{
    TryLoginTencentWBSDK(&OnLogin, &g_paramA);
    tcWbApi->Authorise(platform::TencentAuthResult{"o", "t", "Nick", "name", 1, "r"});
    // A body that does not parse leaves the nickname from the authorisation in place and the
    // avatar URL empty.
    tcWbApi->Answer(LastTencentRequest(), "<html>not json</html>");
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_TRUE(g_heard[0].success);
    EXPECT_EQ(g_heard[0].record[2], "Nick");
    EXPECT_EQ(g_heard[0].record[5], "");

    TryLoginTencentWBSDK(&OnLogin, &g_paramB);
    tcWbApi->Authorise(platform::TencentAuthResult{"o", "t", "Nick", "name", 1, "r"});
    tcWbApi->Fail(LastTencentRequest(), ErrorWith("code", "9"));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_TRUE(g_heard[1].success);
    EXPECT_EQ(g_heard[1].param, &g_paramB);
    EXPECT_EQ(g_heard[1].record[2], "name");  // the user name stands in for the nickname
    EXPECT_EQ(g_heard[1].record[5], "");
}

TEST_F(MicroblogTest, TencentLoginFailedOrCancelledHidesIndicatorAndReports)
{
    TryLoginTencentWBSDK(&OnLogin, &g_paramA);
    tcWbApi->FailAuth(ErrorWith("reason", "denied"));
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_FALSE(g_heard[0].success);
    // The message is a fixed prefix followed by the userInfo entries, one per line with four
    // spaces and a semicolon. The description "failed" and the code 5 do not appear in it.
    EXPECT_EQ(g_heard[0].text, "Auth error, errcode = {\n    reason = denied;\n}");
    EXPECT_FALSE(IsIndicatorShown());

    TryLoginTencentWBSDK(&OnLogin, &g_paramB);
    EXPECT_TRUE(IsIndicatorShown());
    tcWbApi->CancelLogIn();
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_FALSE(g_heard[1].success);
    EXPECT_EQ(g_heard[1].param, &g_paramB);
    EXPECT_FALSE(IsIndicatorShown());
}

// Without an app id the failure is reported from inside the login call itself, and the indicator
// is not left showing.
TEST_F(MicroblogTest, UnconfiguredTencentLoginFails)
{
    platform::LocalPlatformConfig::Clear();
    TryLoginTencentWBSDK(&OnLogin, &g_paramA);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_FALSE(g_heard[0].success);
    EXPECT_FALSE(IsIndicatorShown());
}

TEST_F(MicroblogTest, TencentShareWithAndWithoutPicture)
{
    // An empty path means no picture, so the share goes to "t/add" without a "pic" parameter; a
    // real path switches it to "t/add_pic" with the file's bytes.
    TryShareTencentWBSDK("", "hello", &OnShare, &g_paramA);
    ASSERT_EQ(tcWbApi->requests.size(), 1u);
    EXPECT_EQ(tcWbApi->requests[0].api, "t/add");
    EXPECT_EQ(tcWbApi->requests[0].method, "POST");
    EXPECT_EQ(tcWbApi->requests[0].params.at("content").text, "hello");
    EXPECT_EQ(tcWbApi->requests[0].params.count("pic"), 0u);

    std::string picture = dir.path() + "/shot.png";
    authoring::WriteFileBytes(picture, "PNGDATA");
    TryShareTencentWBSDK(picture.c_str(), "with pic", &OnShare, &g_paramB);
    ASSERT_EQ(tcWbApi->requests.size(), 2u);
    EXPECT_EQ(tcWbApi->requests[1].api, "t/add_pic");
    EXPECT_TRUE(tcWbApi->requests[1].params.at("pic").isPicture);
    EXPECT_EQ(tcWbApi->requests[1].params.at("pic").picture, "PNGDATA");

    // Answers come back in any order, each to its own parameter; the body is not examined.
    g_hooks.headCapture = true;
    // Request 2 is failed before request 1 is answered, so g_heard holds them in reverse order of
    // issue: g_paramB first, then g_paramA.
    tcWbApi->Fail(2, ErrorWith("code", "3"));
    tcWbApi->Answer(1, "anything");
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_FALSE(g_heard[0].success);
    EXPECT_EQ(g_heard[0].param, &g_paramB);
    EXPECT_EQ(g_heard[0].text, "share error, errcode = {\n    code = 3;\n}");
    EXPECT_TRUE(g_heard[1].success);
    EXPECT_EQ(g_heard[1].network, 1);
    EXPECT_EQ(g_heard[1].param, &g_paramA);
    // Two shares ended but there is one pair of calls: the failed one adds nothing. "task 624"
    // appears because the head capture flag was raised; the Sina share further down runs with it
    // lowered and logs "after_share sina" alone.
    EXPECT_EQ(g_hooks.calls, (std::vector<std::string>{"after_share tencent", "task 624"}));
    EXPECT_FALSE(g_hooks.headCapture);
    EXPECT_FALSE(IsIndicatorShown());
}

// A picture that cannot be read ends the share with an error and no request; it does not fall back
// to a text-only post.
TEST_F(MicroblogTest, UnreadablePictureFailsTheShare)
{
    TryShareTencentWBSDK("/nonexistent/shot.png", "x", &OnShare, &g_paramA);
    EXPECT_TRUE(tcWbApi->requests.empty());
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_FALSE(g_heard[0].success);
    EXPECT_FALSE(IsIndicatorShown());
}

TEST_F(MicroblogTest, TencentFriendList)
{
    TryGetFriendListTencentWBSDK(60, &OnFriends, &g_paramA);
    ASSERT_EQ(tcWbApi->requests.size(), 1u);
    // The reference is last used before the next request is issued, because adding an entry may
    // move the stored ones.
    const auto& r = tcWbApi->requests[0];
    EXPECT_EQ(r.api, "friends/idollist");
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.params.at("startindex").text, "60");
    EXPECT_EQ(r.params.at("reqnum").text, "30");
    EXPECT_EQ(r.params.at("format").text, "json");

    // An answer nobody asked for changes nothing.
    EXPECT_FALSE(tcWbApi->Answer(99, "{}"));
    // Entry 77 gives the list something to mismatch. The component refuses numbers it did not
    // issue, as with 99, so the delegate is called directly with 78 to exercise the lookup by
    // number; nothing may be reported and the indicator must stay up.
    tcWbRequestList.push_back(TencentWbRequestInfo{77, "friends/idollist", SnsRequestContext{}});
    platform::ITencentWeiboDelegate* d = tcWbApi->requests[0].delegate;
    d->tencentRequestReceivedData(78, "{}");
    EXPECT_TRUE(g_heard.empty());
    EXPECT_TRUE(IsIndicatorShown());

    tcWbApi->Answer(r.number, R"({"data": []})");
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_TRUE(g_heard[0].success);
    // The body is handed to the game unchanged, not parsed and rewritten.
    EXPECT_EQ(g_heard[0].text, R"({"data": []})");

    TryGetFriendListTencentWBSDK(0, &OnFriends, &g_paramB);
    tcWbApi->Fail(LastTencentRequest(), ErrorWith("e", "1"));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_FALSE(g_heard[1].success);
    EXPECT_EQ(g_heard[1].text, "get friend list error, errcode = {\n    e = 1;\n}");
}

// Without a login neither call creates the Sina component. Both callbacks still run before the
// calls return, so the game is not left waiting.
TEST_F(MicroblogTest, SinaBeforeLoginReportsWithoutRequest)
{
    TryShareSinaWBSDK(nullptr, "hi", &OnShare, &g_paramA);
    TryGetFriendListSinaWBSDK(0, &OnFriends, &g_paramB);
    EXPECT_EQ(sinaweibo, nullptr);
    EXPECT_FALSE(IsIndicatorShown());
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_FALSE(g_heard[0].success);
    EXPECT_EQ(g_heard[0].network, 0);
    EXPECT_EQ(g_heard[1].param, &g_paramB);
}

TEST_F(MicroblogTest, SinaLoginProfileShareAndFriends)
{
    TryLoginSinaWBSDK(&OnLogin, &g_paramA);
    ASSERT_NE(sinaweibo, nullptr);
    EXPECT_EQ(sinaweibo->appKey, "4455");
    EXPECT_TRUE(IsIndicatorShown());
    // As with Tencent, completing the login issues a profile request, here for the user id just
    // received, and the callback waits for its result.
    sinaweibo->CompleteLogIn("u77", "tokS", 1700000000, "refS");
    ASSERT_EQ(sinaweibo->requests.size(), 1u);
    EXPECT_EQ(sinaweibo->requests[0].params.at("uid").text, "u77");
    Json::Value profile;
    ASSERT_TRUE(HttpUtils::decodeString(R"({"screen_name": "Fishy", "name": "fish", "gender": "f",
        "profile_image_url": "http://p/1", "avatar_large": "http://p/2", "description": "swims"})",
                                        profile));
    sinaweibo->Finish(LastSinaRequest(), profile);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_TRUE(g_heard[0].success);
    EXPECT_EQ(g_heard[0].network, 0);
    // Positions 3 and 4, expiry and refresh token, are expected empty even though the login
    // supplied 1700000000 and "refS". The nickname comes from "screen_name" and position 5 from
    // "name".
    EXPECT_EQ(g_heard[0].record, (std::vector<std::string>{"u77", "tokS", "Fishy", "", "", "fish", "f",
                                                           "http://p/1", "http://p/2", "swims"}));
    EXPECT_FALSE(IsIndicatorShown());

    TryShareSinaWBSDK(nullptr, "post", &OnShare, &g_paramB);
    EXPECT_EQ(sinaweibo->requests.back().url, "local-sina-weibo/2/statuses/update.json");
    EXPECT_EQ(sinaweibo->requests.back().params.at("status").text, "post");
    sinaweibo->Finish(LastSinaRequest(), Json::Value());
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_TRUE(g_heard[1].success);
    EXPECT_EQ(g_heard[1].param, &g_paramB);
    EXPECT_EQ(g_hooks.calls, (std::vector<std::string>{"after_share sina"}));

    // The start index 40 does not reach the request: Sina is asked for a fixed count of 200 and no
    // "startindex" is sent.
    TryGetFriendListSinaWBSDK(40, &OnFriends, &g_paramA);
    const auto& r = sinaweibo->requests.back();
    EXPECT_EQ(r.params.at("access_token").text, "tokS");
    EXPECT_EQ(r.params.at("uid").text, "u77");
    EXPECT_EQ(r.params.at("count").text, "200");
    EXPECT_EQ(r.params.count("startindex"), 0u);
    Json::Value list;
    list["users"] = Json::Value(Json::arrayValue);
    sinaweibo->Finish(r.id, list);
    ASSERT_EQ(g_heard.size(), 3u);
    Json::Value back;
    // The component delivers a parsed value, so the game's text is written out again from it.
    // Parsing it back keeps the check independent of spacing.
    ASSERT_TRUE(HttpUtils::decodeString(g_heard[2].text, back));
    EXPECT_TRUE(back["users"].isArray());

    TryShareSinaWBSDK(nullptr, "again", &OnShare, &g_paramA);
    sinaweibo->Fail(LastSinaRequest(), ErrorWith("k", "v", "network down"));
    ASSERT_EQ(g_heard.size(), 4u);
    EXPECT_FALSE(g_heard[3].success);
    EXPECT_EQ(g_heard[3].text, "network down");
}

TEST_F(MicroblogTest, SinaStoredAuthorisation)
{
    TryLoginSinaWBSDK(&OnLogin, &g_paramA);
    // The profile request is left unanswered on purpose: the authorisation is stored when the
    // login completes, not when the game's callback runs.
    sinaweibo->CompleteLogIn("u1", "tok1", 1800000000, "ref1");
    // Plays a restart. The component's state is dropped while the file in the temporary directory
    // stays, so the token seen below can only come from that file.
    ResetMicroblogForTesting();
    platform::LocalPlatformConfig::LoadText("[sina]\napp_key = 4455\n");
    SetMicroblogStoreDir(dir.path());

    // A new run starts from the stored authorisation.
    TryLoginSinaWBSDK(&OnLogin, &g_paramA);
    EXPECT_EQ(sinaweibo->accessToken, "tok1");
    EXPECT_EQ(sinaweibo->userID, "u1");
    EXPECT_DOUBLE_EQ(sinaweibo->expirationDate, 1800000000);

    // Only when all three keys are present.
    ResetMicroblogForTesting();
    platform::LocalPlatformConfig::LoadText("[sina]\napp_key = 4455\n");
    authoring::WriteFileBytes(dir.path() + "/SinaWeiboAuthData.json",
                            R"({"AccessTokenKey": "t", "UserIDKey": "u", "refresh_token": "r"})");
    TryLoginSinaWBSDK(&OnLogin, &g_paramA);
    EXPECT_EQ(sinaweibo->accessToken, "");

    // Logging out keeps the stored entry.
    TryLogoutSinaWBSDK();
    EXPECT_EQ(sinaweibo->logOuts, 1);
    EXPECT_FALSE(authoring::ReadFileBytes(dir.path() + "/SinaWeiboAuthData.json").empty());
}

// Runs the four ways a Sina login can end badly through the same checks: one failure callback, the
// right parameter, and the indicator hidden.
TEST_F(MicroblogTest, SinaLoginFailuresAreReported)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. They read the
        // global sinaweibo when called, which matters since the component does not exist yet when
        // the table is built.
        void (*drive)();
    } cases[] = {
        {"cancel", [] { sinaweibo->CancelLogIn(); }},
        {"fail", [] { sinaweibo->FailLogIn(ErrorWith("a", "b", "refused")); }},
        {"expired", [] { sinaweibo->ExpireToken(ErrorWith("a", "b", "expired")); }},
        {"profile", [] {
             // Here the login itself succeeds and only the profile fails. Sina reports that as a
             // failed login, unlike Tencent, which logs in regardless.
             sinaweibo->CompleteLogIn("u", "t", 1, "r");
             sinaweibo->Fail(sinaweibo->requests.back().id, ErrorWith("a", "b", "no profile"));
         }},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        // The component is kept from one case to the next. A case that left its login waiting
        // would make the next round hear the replaced login as well, and the count of 1 would
        // fail.
        TryLoginSinaWBSDK(&OnLogin, &g_paramB);
        c.drive();
        ASSERT_EQ(g_heard.size(), 1u) << c.what;
        EXPECT_FALSE(g_heard[0].success) << c.what;
        EXPECT_EQ(g_heard[0].network, 0);
        EXPECT_EQ(g_heard[0].param, &g_paramB);
        EXPECT_FALSE(IsIndicatorShown()) << c.what;
    }
}

TEST_F(MicroblogTest, UrlHandOff)
{
    EXPECT_FALSE(AppDelegate_handleOpenURL(nullptr));
    std::string tencent = "wb100200300://auth?code=1";
    // The scheme is "wb" followed by the configured app_id 100200300. Such a URL creates the
    // Tencent component even when no login was started.
    EXPECT_TRUE(AppDelegate_handleOpenURL(&tencent));
    ASSERT_NE(tcWbApi, nullptr);
    EXPECT_EQ(tcWbApi->handledUrls, std::vector<std::string>{tencent});

    // The Sina return reaches the component only once it exists.
    std::string sina = "sinaweibosso.4455.123456789://response";
    // The call returns true although nobody receives the URL, so the result does not tell whether
    // it was delivered.
    EXPECT_TRUE(AppDelegate_openURL(&sina, "com.sina", nullptr));
    EXPECT_EQ(sinaweibo, nullptr);
    // Logging out is used here because it creates the component without starting a login.
    TryLogoutSinaWBSDK();
    EXPECT_TRUE(AppDelegate_openURL(&sina, nullptr, nullptr));
    EXPECT_EQ(sinaweibo->handledUrls, std::vector<std::string>{sina});
    // The Sina URL went to Sina alone; the Tencent count is still the 1 from the first hand-off.
    EXPECT_EQ(tcWbApi->handledUrls.size(), 1u);

    // Unset ids match nothing.
    platform::LocalPlatformConfig::Clear();
    std::string other = "http://elsewhere/";
    EXPECT_TRUE(AppDelegate_openURL(&other, nullptr, nullptr));
    EXPECT_EQ(tcWbApi->handledUrls.size(), 1u);
    EXPECT_EQ(sinaweibo->handledUrls.size(), 1u);
}

TEST_F(MicroblogTest, TencentLogout)
{
    TryLogoutTencentWBSDK();
    ASSERT_NE(tcWbApi, nullptr);
    EXPECT_EQ(tcWbApi->authCancels, 1);
}

} // namespace

#include "Game/app/UiDispatcher.h"

#include <atomic>
#include <thread>

namespace {

// A share started on another thread must create its request on the thread bound as the UI thread,
// while the calling thread waits for nothing but that hand-over.
TEST_F(MicroblogTest, GameThreadRequestsRunOnTheUiThread)
{
    UiDispatcher& ui = UiDispatcher::Instance();
    // Bound before the other thread starts, so the dispatcher already knows its UI thread when the
    // share arrives.
    ui.BindToCurrentThread();
    std::atomic<bool> done{false};
    std::thread game([&done] {
        TryShareTencentWBSDK(nullptr, "from the game", &OnShare, &g_paramA);
        // Set after the share call has returned. The Wake that follows makes the serving loop look
        // at the flag again, as no further work would rouse it.
        done = true;
        UiDispatcher::Instance().Wake();
    });
    bool served = ui.ServeUntil([&done] { return done.load(); }, 5000);
    // Joined before the first assertion that can leave the function: destroying a std::thread that
    // is still joinable terminates the program. It also means the requests are read with no other
    // thread running.
    game.join();
    ASSERT_TRUE(served);
    ASSERT_NE(tcWbApi, nullptr);
    ASSERT_EQ(tcWbApi->requests.size(), 1u);
    EXPECT_EQ(tcWbApi->requests[0].params.at("content").text, "from the game");
    // The answer arrives later on the UI thread.
    tcWbApi->Answer(tcWbApi->requests[0].number, "{}");
    ui.Unbind();
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_TRUE(g_heard[0].success);
    EXPECT_EQ(g_heard[0].param, &g_paramA);
}

} // namespace

namespace {

TEST_F(MicroblogTest, ASecondLoginReplacesAWaitingOne)
{
    TryLoginTencentWBSDK(&OnLogin, &g_paramA);
    TryLoginTencentWBSDK(&OnLogin, &g_paramB);
    // The replaced login is told of its failure at once, with its own parameter, before the new
    // one has got anywhere. The indicator stays up for the new login.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_FALSE(g_heard[0].success);
    EXPECT_EQ(g_heard[0].param, &g_paramA);
    EXPECT_TRUE(IsIndicatorShown());
    tcWbApi->Authorise(platform::TencentAuthResult{"o", "t", "n", "u", 1, "r"});
    tcWbApi->Answer(LastTencentRequest(), "{}");
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_TRUE(g_heard[1].success);
    EXPECT_EQ(g_heard[1].param, &g_paramB);

    g_heard.clear();
    TryLoginSinaWBSDK(&OnLogin, &g_paramA);
    TryLoginSinaWBSDK(&OnLogin, &g_paramB);
    sinaweibo->CompleteLogIn("u", "t", 1, "r");
    // An empty profile object is still a finished profile, so the login succeeds; only a failed
    // profile request makes Sina report an error.
    sinaweibo->Finish(LastSinaRequest(), Json::Value(Json::objectValue));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_FALSE(g_heard[0].success);
    EXPECT_EQ(g_heard[0].param, &g_paramA);
    EXPECT_TRUE(g_heard[1].success);
    EXPECT_EQ(g_heard[1].param, &g_paramB);
}

} // namespace

namespace {

// The game's glue reaches the local components through the hooks the platform registers: each
// network's own component, the friend list's start index, and the logout of both.
TEST_F(MicroblogTest, TheGamesGlueReachesEachNetworkThroughTheRegisteredHooks)
{
    // Connects the game's network-neutral calls to the two components; the rest of the test goes
    // through those calls, not the Try functions.
    RegisterMicroblogHooks();
    // The region is global, so the old value is kept and put back at the end.
    const std::string savedRegion = _app_lobby_region;
    _app_lobby_region = "cn";
    EXPECT_EQ(1, TryToLoginSns(0, &OnLogin, &g_paramA));
    ASSERT_NE(sinaweibo, nullptr);
    EXPECT_EQ(1, sinaweibo->logIns);
    EXPECT_EQ(nullptr, tcWbApi) << "only the network asked for";
    EXPECT_EQ(1, TryToLoginSns(1, &OnLogin, &g_paramB));
    ASSERT_NE(tcWbApi, nullptr);
    EXPECT_EQ(1, tcWbApi->logIns);
    // The result is 1 when a login was started and 0 when it was not; 4 is neither of the two
    // networks handled here.
    EXPECT_EQ(0, TryToLoginSns(4, &OnLogin, &g_paramA));

    platform::TencentAuthResult auth{"open1", "tok1", "Nick", "user1", 1234.5, "ref1"};
    tcWbApi->Authorise(auth);
    // Authorising has already issued a profile request, so the friend list is checked as one more
    // than this count.
    const size_t before = tcWbApi->requests.size();
    GetFriendList(1, &OnFriends, &g_paramB, 30);
    ASSERT_EQ(before + 1, tcWbApi->requests.size());
    EXPECT_EQ("friends/idollist", tcWbApi->requests.back().api);
    EXPECT_EQ("30", tcWbApi->requests.back().params.at("startindex").text);

    TryToLogoutAllSns();
    EXPECT_EQ(1, sinaweibo->logOuts);
    _app_lobby_region = "us";
    // The region is checked before the network: the same call that returned 1 under "cn" now
    // returns 0, and the login count stays at 1.
    EXPECT_EQ(0, TryToLoginSns(0, &OnLogin, &g_paramA));
    EXPECT_EQ(1, sinaweibo->logIns) << "outside cn regions nothing reaches the platform";
    _app_lobby_region = savedRegion;
    // The hooks are detached one by one so that later calls through the game's glue do not reach
    // these components.
    AppBridge_SetLoginSnsHook(nullptr);
    AppBridge_SetLogoutSnsHook(nullptr);
    AppBridge_SetShareSnsHook(nullptr);
    AppBridge_SetFriendListSnsHook(nullptr);
}

} // namespace
