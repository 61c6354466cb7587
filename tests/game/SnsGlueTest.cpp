// The microblog glue: the regional gate and network routing onto the platform's hooks, the two
// networks' friend-list and error replies (generated pages and fixtures), and the web login with
// a social account, whose pairs reach "api/login.php" in the networks' orders.
#include "WebPortalFixture.h"
#include "Game/app/AppBridges.h"
#include "Game/menu/SnsGlue.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_SnsGlueTest {

// Every hook call the platform saw, as "op:network[:detail]".
std::vector<std::string> g_calls;

// Answers true, as if the platform had started the login, and that is what lets TryToLoginSns
// return 1 for a routed network. The callback is never called, so these tests see the routing and
// not a finished login.
bool RecordLogin(int network, SnsLoginCallback, void*)
{
    g_calls.push_back("login:" + std::to_string(network));
    return true;
}
void RecordLogout(int network)
{
    g_calls.push_back("logout:" + std::to_string(network));
}
// A null picture is logged as the word "null", which keeps it apart from an empty path. The text
// is appended as it comes and must not be null.
void RecordShare(int network, const char* image, const char* text, SnsShareCallback, void*)
{
    g_calls.push_back("share:" + std::to_string(network) + ":" + (image ? image : "null") + ":" + text);
}
void RecordFriends(int network, int start, SnsFriendListCallback, void*)
{
    g_calls.push_back("friends:" + std::to_string(network) + ":" + std::to_string(start));
}

// The hooks and the region are global, so they are set for one scope and put back by the
// destructor, which also runs when an ASSERT leaves the test early. The hooks go back to null, not
// to whatever was set before.
struct RecordingHooks {
    RecordingHooks()
    {
        // The log is shared by the tests here, so each one that uses the hooks starts from an
        // empty log.
        g_calls.clear();
        savedRegion = _app_lobby_region;
        AppBridge_SetLoginSnsHook(&RecordLogin);
        AppBridge_SetLogoutSnsHook(&RecordLogout);
        AppBridge_SetShareSnsHook(&RecordShare);
        AppBridge_SetFriendListSnsHook(&RecordFriends);
    }
    ~RecordingHooks()
    {
        AppBridge_SetLoginSnsHook(nullptr);
        AppBridge_SetLogoutSnsHook(nullptr);
        AppBridge_SetShareSnsHook(nullptr);
        AppBridge_SetFriendListSnsHook(nullptr);
        _app_lobby_region = savedRegion;
    }
    std::string savedRegion;
};

// Runs every routed operation once for a network.
int RunAll(int network)
{
    // Only the login's answer is returned; the share and the friend list are judged by what they
    // leave in g_calls.
    const int started = TryToLoginSns(network, nullptr, nullptr);
    ShareSns(network, "/tmp/p.jpg", "hi", nullptr, nullptr);
    GetFriendList(network, nullptr, nullptr, 30);
    return started;
}

// The region has to begin with lower-case "cn". "cn_north" passes, while "c" is too short, "CN"
// has the wrong case and "xcn" has the letters in the wrong place.
TEST(SnsGlue, OnlyCnRegionsReachTheTwoNetworks)
{
    RecordingHooks hooks;
    const struct {
        const char* region;
        bool routed;
    } regions[] = {{"cn", true}, {"cn_north", true}, {"us", false}, {"", false}, {"c", false}, {"CN", false},
                   {"xcn", false}};
    for (const auto& r : regions) {
        _app_lobby_region = r.region;
        for (int network : {0, 1}) {
            // The expected list is compared with the whole log, so the calls of the previous
            // network have to go first.
            g_calls.clear();
            EXPECT_EQ(r.routed ? 1 : 0, RunAll(network)) << r.region << " network " << network;
            const std::string n = std::to_string(network);
            const std::vector<std::string> expected =
                r.routed ? std::vector<std::string>{"login:" + n, "share:" + n + ":/tmp/p.jpg:hi", "friends:" + n + ":30"}
                         : std::vector<std::string>{};
            EXPECT_EQ(expected, g_calls) << r.region << " network " << network;
        }
        g_calls.clear();
        // Logging out takes no network: an open gate gives one call for each of the two networks,
        // 0 before 1, and a closed gate gives none.
        TryToLogoutAllSns();
        const std::vector<std::string> logouts =
            r.routed ? std::vector<std::string>{"logout:0", "logout:1"} : std::vector<std::string>{};
        EXPECT_EQ(logouts, g_calls) << r.region;
    }
}

// With "cn" the regional gate is open, so there it is the network number alone that stops the
// calls; "us" shows that the other regions give these numbers no path either.
TEST(SnsGlue, NetworksWithoutAPathDoNothingInEveryRegion)
{
    RecordingHooks hooks;
    for (const char* region : {"cn", "us"}) {
        _app_lobby_region = region;
        for (int network : {4, 2, -1, 5}) {
            g_calls.clear();
            EXPECT_EQ(0, RunAll(network)) << region << " network " << network;
            EXPECT_TRUE(g_calls.empty()) << region << " network " << network;
        }
    }
    // The region is still "us" from the loop's last pass, and the log was last cleared for network
    // 5, so an entry found here would come from the invitation.
    TryInviteFriendsFacebookSDK("come along");
    EXPECT_TRUE(g_calls.empty());
}

TEST(SnsGlue, UnsetHooksStartNothing)
{
    RecordingHooks hooks;
    // RecordingHooks has just set all four hooks; the two under test are taken away again, and its
    // destructor copes with hooks that are already null.
    AppBridge_SetLoginSnsHook(nullptr);
    AppBridge_SetShareSnsHook(nullptr);
    _app_lobby_region = "cn";
    EXPECT_EQ(0, TryToLoginSns(0, nullptr, nullptr)) << "no platform login: not started";
    ShareSns(1, nullptr, "x", nullptr, nullptr);
    EXPECT_TRUE(g_calls.empty());
    // An empty picture path is no picture.
    AppBridge_SetShareSnsHook(&RecordShare);
    // The empty path must reach the hook as a null pointer. Passed on unchanged it would be logged
    // as "share:1::x".
    ShareSns(1, "", "x", nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"share:1:null:x"}, g_calls);
}

// A Tencent friend page: `count` entries starting at `first`, "hasnext" given (or left out when
// negative); without "data" when count is negative.
std::string TencentPage(int first, int count, int hasNext)
{
    // The reply stays valid JSON with its usual outer fields, so the missing "data" is the only
    // thing such a case tests.
    if (count < 0)
        return R"({"ret":0,"msg":"ok"})";
    std::string info;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(first + i);
        // The comma goes before every entry but the first, which keeps the array valid for any
        // count. With first = 30 the first entry gets the openid "o30".
        info += (i ? "," : "") + std::string(R"({"openid":"o)") + n + R"(","name":"n)" + n + R"(","nick":"k)" + n +
                R"(","head":"h)" + n + R"("})";
    }
    std::string data = R"("info":[)" + info + "]";
    // Zero is a real value for "hasnext", so only a negative number leaves the field out.
    if (hasNext >= 0)
        data += R"(,"hasnext":)" + std::to_string(hasNext);
    return R"({"ret":0,"data":{)" + data + "}}";
}

// A Sina page with `count` users. The ids are unquoted numbers from 5000000000 up, too large for
// 32 bits. `total` is independent of `count`, so a page can hold 150 users of 420.
std::string SinaPage(int count, int total)
{
    std::string users;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        users += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(5000000000LL + i) + R"(,"name":"s)" + n +
                 R"(","screen_name":"x)" + n + R"(","profile_image_url":"p)" + n + R"("})";
    }
    return R"({"users":[)" + users + R"(],"total_number":)" + std::to_string(total) + "}";
}

// Tencent answers the number of rows, plus one when no page follows: 30 rows give 31 with
// "hasnext" 0 and 30 with 1. A missing "hasnext" counts as 0, so 3 rows give 4, and a reply
// without "data" gives 1. Sina answers "total_number" whatever the rows. Replies that cannot be
// read, and other networks, give 0 and add no rows.
TEST(SnsGlue, FriendRepliesAppendRowsAndAnswerByNetwork)
{
    const struct {
        const char* name;
        int network;
        std::string json;
        int result;
        size_t rows;
    } cases[] = {
        {"tencent last page", 1, TencentPage(0, 30, 0), 31, 30},
        {"tencent more pages", 1, TencentPage(0, 30, 1), 30, 30},
        {"tencent no hasnext", 1, TencentPage(0, 3, -1), 4, 3},
        {"tencent without data", 1, TencentPage(0, -1, 0), 1, 0},
        {"tencent info not an array", 1, R"({"data":{"info":{"a":1},"hasnext":1}})", 0, 0},
        {"sina 150 of 420", 0, SinaPage(150, 420), 420, 150},
        {"sina without users", 0, R"({"total_number":7})", 7, 0},
        {"sina error reply", 0, R"({"error_code":21332,"error":"expired_token"})", 0, 0},
        {"unparsable", 1, R"({"data":{"info":[)", 0, 0},
        {"not an object", 0, "[1,2]", 0, 0},
        {"empty", 1, "", 0, 0},
        {"facebook", 4, TencentPage(0, 3, 0), 0, 0},
        {"network 2", 2, SinaPage(3, 3), 0, 0},
    };
    for (const auto& c : cases) {
        // One row is there beforehand, so a function that cleared or replaced the list would be
        // caught. Every expected size is therefore one higher than the case's rows.
        std::vector<FriendItemData> rows(1);
        rows[0].m_id = "kept";
        EXPECT_EQ(c.result, TransformToFriendItemData(c.network, c.json, rows)) << c.name;
        ASSERT_EQ(c.rows + 1, rows.size()) << c.name;
        EXPECT_EQ("kept", rows[0].m_id.str()) << c.name << ": rows already there stay in front";
    }
}

// Three replies go into the same list, two rows, two rows and one, so the order of the expected
// table is also the order of the calls.
TEST(SnsGlue, FriendRowsCarryTheNetworksFields)
{
    std::vector<FriendItemData> rows;
    TransformToFriendItemData(1, TencentPage(30, 2, 1), rows);
    TransformToFriendItemData(0, SinaPage(2, 2), rows);
    // A numeric openid is turned into text, while a null name and the absent nick and head all end
    // as empty strings.
    TransformToFriendItemData(1, R"({"data":{"info":[{"openid":7,"name":null}],"hasnext":0}})", rows);
    ASSERT_EQ(5u, rows.size());
    const struct {
        const char *id, *name, *nick, *head;
    } expected[] = {{"o30", "n30", "k30", "h30"},
                    {"o31", "n31", "k31", "h31"},
                    // Sina ids are numbers past 32 bits; the nick is the name.
                    {"5000000000", "s0", "s0", "p0"},
                    {"5000000001", "s1", "s1", "p1"},
                    {"7", "", "", ""}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(expected[i].id, rows[i].m_id.str()) << i;
        EXPECT_EQ(expected[i].name, rows[i].m_name.str()) << i;
        EXPECT_EQ(expected[i].nick, rows[i].m_nick.str()) << i;
        EXPECT_EQ(expected[i].head, rows[i].m_head.str()) << i;
        EXPECT_TRUE(rows[i].m_groupKey.empty()) << i;
        EXPECT_EQ(0u, rows[i].m_flags) << i;
    }
}

// Each network reads its own pair of fields, "errcode" with "msg" or "error_code" with "error".
// The message is written only when a code could be read: a code of 0 still copies "ok", a null
// code leaves the old text. Strings and numbers convert both ways, "12" to 12 and 5 to "5", and a
// missing text empties the message.
TEST(SnsGlue, ErrorCodesAreReadByNetwork)
{
    const std::string tencent = R"({"errcode":3,"msg":"bad sign","ret":1})";
    const std::string sina = R"({"error_code":21327,"error":"token expired"})";
    const struct {
        int network;
        std::string json;
        int code;
        const char* message;  // after the call; "keep" when untouched
    } cases[] = {
        {1, tencent, 3, "bad sign"},
        {0, tencent, 0, "keep"},
        {0, sina, 21327, "token expired"},
        {1, sina, 0, "keep"},
        {1, R"({"errcode":0,"msg":"ok"})", 0, "ok"},
        {1, R"({"errcode":null,"msg":"ok"})", 0, "keep"},
        {1, R"({"errcode":"12","msg":5})", 12, "5"},
        {0, R"({"error_code":4})", 4, ""},
        {1, R"({"errcode":3,)", 0, "keep"},
        {4, sina, 0, "keep"},
        {2, tencent, 0, "keep"},
    };
    for (const auto& c : cases) {
        kqv::string_t<32> message;
        // The marker tells a message left alone from one set to empty, which the code 4 case
        // needs.
        message = "keep";
        EXPECT_EQ(c.code, GetErrorCode(c.network, c.json, message)) << c.network << " " << c.json;
        EXPECT_EQ(c.message, message.str()) << c.network << " " << c.json;
    }
}

// Networks 1 and 4 share one record type. For Sina the profile picture is taken although the
// larger one is filled in too.
TEST(SnsGlue, PortraitAddressesComeFromEachNetworksField)
{
    SnsTencentWeiboLoginData tencent;
    tencent.m_avatarUrl = "http://t/head/";
    SnsSinaWeiboLoginData sina;
    sina.m_profileImageUrl = "http://s/profile";
    sina.m_avatarLarge = "http://s/large";
    EXPECT_EQ("http://t/head/", SnsPortraitAddress(1, &tencent));
    EXPECT_EQ("http://t/head/", SnsPortraitAddress(4, &tencent));
    EXPECT_EQ("http://s/profile", SnsPortraitAddress(0, &sina));
    EXPECT_EQ("", SnsPortraitAddress(0, &tencent)) << "a record of the wrong kind has no such field";
    EXPECT_EQ("", SnsPortraitAddress(2, &sina));
    EXPECT_EQ("", SnsPortraitAddress(1, nullptr));
}

using SnsWebLoginTest = webportal::WebPortalTest;

// The extra query the login request carried, from "login_method" to the common keys.
std::string LoginPairs(const testkit::HttpRequestSeen& request)
{
    // The cut ends before the "&" of the first common key. If either marker is missing the result
    // is empty and matches none of the expected strings.
    const size_t from = request.query.find("login_method=");
    const size_t to = request.query.find("&webhost=");
    return from == std::string::npos || to == std::string::npos ? "" : request.query.substr(from, to - from);
}

TEST_F(SnsWebLoginTest, EachNetworkSendsItsPairsInOrderAndThePortalsAccountStartsTheSession)
{
    portal.Answer("api/login.php", R"({"result":0,"data":{"uid":"88","password":"pw"}})");
    SnsTencentWeiboLoginData tencent;
    tencent.m_userId = "open1";
    // The "&" has to arrive as %26; sent raw it would end the pair in the middle of the token. The
    // space in the nickname likewise becomes %20.
    tencent.m_accessToken = "tok&1";
    tencent.m_nickname = "Nick Name";
    tencent.m_expiry = "1700000000.000000";
    tencent.m_refreshToken = "ref";
    tencent.m_avatarUrl = "http://h/";
    SnsSinaWeiboLoginData sina;
    sina.m_userId = "42";
    sina.m_accessToken = "tok2";
    sina.m_nickname = "screen";
    sina.m_name = "name";
    sina.m_gender = "m";
    sina.m_profileImageUrl = "p";
    sina.m_avatarLarge = "l";
    sina.m_description = "d";
    const struct {
        int network;
        // Network 4 takes the same record as network 1 but sends the user id as "sns_id" and
        // leaves out the expiry and the refresh token.
        SnsLoginData* record;
        std::string pairs;
    } cases[] = {
        {1, &tencent,
         "login_method=tencent_weibo&sns_name=Nick%20Name&sns_openid=open1&sns_token=tok%261&"
         "sns_expire=1700000000.000000&sns_refreshToken=ref&sns_profile_image_url=http%3A%2F%2Fh%2F"},
        {4, &tencent,
         "login_method=facebook&sns_name=Nick%20Name&sns_id=open1&sns_token=tok%261&"
         "sns_profile_image_url=http%3A%2F%2Fh%2F"},
        {0, &sina,
         "login_method=sina_weibo&sns_id=42&sns_access_token=tok2&sns_screen_name=screen&sns_name=name&"
         "sns_gender=m&sns_profile_image_url=p&sns_avatar_large=l&sns_description=d"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        LoginGameWithSns(c.network, c.record);
        // The portal's list still holds the earlier cases' requests, so the count rises by one per
        // case and the last entry is this case's.
        const auto logins = portal.RequestsTo("api/login.php", ++sent);
        ASSERT_EQ(sent, logins.size()) << c.network;
        EXPECT_EQ(c.pairs, LoginPairs(logins.back())) << c.network;
    }
    EXPECT_TRUE(session->m_started);
    // The session's user is the portal's "uid" 88, not the id from the social network, 42 in the
    // last case.
    EXPECT_STREQ("88", session->m_client.GetCurUser().m_userId.c_str());

    // Network 2, or no record, sends nothing.
    LoginGameWithSns(2, &tencent);
    LoginGameWithSns(0, nullptr);
    // One request more than were sent is asked for, so a stray one would show in the size.
    EXPECT_EQ(sent, portal.RequestsTo("api/login.php", sent + 1, 300).size());
}

} // namespace test_SnsGlueTest
} // namespace
