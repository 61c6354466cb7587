// The portal's flower endpoint through the real HTTP client: the list and a record always answer
// (empty on failure), and sending reports the portal's code and the level a refusal names.
#include "WebPortalFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using webportal::WebPortalTest;

// What the list callback leaves behind: a call count, so that an empty answer can be told from no
// answer, and a copy of the items.
struct ListSeen {
    int calls = 0;
    std::vector<FlowerItem> items;
};

// The user pointer is the ListSeen given to the request. The items are copied so the test can
// check them after the callback has returned.
void RecordList(const std::vector<FlowerItem>& items, void* user)
{
    auto* seen = static_cast<ListSeen*>(user);
    ++seen->calls;
    seen->items = items;
}

struct InfoSeen {
    int calls = 0;
    std::string target;
    FlowerInfo info;
};

void RecordInfo(const char* target, const FlowerInfo& info, void* user)
{
    auto* seen = static_cast<InfoSeen*>(user);
    ++seen->calls;
    seen->target = target;
    seen->info = info;
}

class WebPortalFlowersTest : public WebPortalTest {
protected:
    // Makes one request and pumps the game thread's queue until RecordList has run. The wait comes
    // before the return because the request holds the address of the local seen.
    ListSeen List()
    {
        ListSeen seen;
        EXPECT_TRUE(web->getFlowerListAsync(&RecordList, &seen));
        EXPECT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; }));
        return seen;
    }
    // Works as List() does, with a fresh InfoSeen for each request, so calls counts the answers to
    // that request alone.
    InfoSeen Info(const char* target)
    {
        InfoSeen seen;
        EXPECT_TRUE(web->getFlowerInfoAsync(target, &RecordInfo, &seen));
        EXPECT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; }));
        return seen;
    }
};

TEST_F(WebPortalFlowersTest, TheListAndARecordAnswerEvenWhenTheyFail)
{
    // Numbers and strings are both accepted: id 3 reads as "3" and count "9" as 9. The second item
    // has no price, which reads as 0.
    portal.Answer("api/flower.php",
                  R"({"result":0,"data":[{"id":3,"count":"9","money_type":1,"price":20},{"id":"rose"}]})");
    ListSeen list = List();
    ASSERT_EQ(2u, list.items.size());
    EXPECT_EQ("3", list.items[0].id);
    EXPECT_EQ(9, list.items[0].count);
    EXPECT_EQ(20, list.items[0].price);
    EXPECT_EQ(0, list.items[1].price);
    // A nonzero result empties the list even though data holds an item.
    portal.Answer("api/flower.php", R"({"result":3,"data":[{"id":3}]})");
    EXPECT_TRUE(List().items.empty());

    // A missing rank reads as 0, and main_givers, a string where a list belongs, reads as empty
    // without spoiling the other fields.
    portal.Answer("api/flower.php",
                  R"({"result":0,"data":{"count":12,"count_in_this_week":"2","leaderboard_id":77,)"
                  R"("recent_givers":[{"uid":7,"nickname":"Coral","count":"3"},{"uid":"8"}],"main_givers":"none"}})");
    InfoSeen info = Info("7");
    EXPECT_EQ("7", info.target);
    EXPECT_EQ(12, info.info.count);
    EXPECT_EQ(2, info.info.count_in_this_week);
    EXPECT_EQ("77", info.info.leaderboard_id);
    EXPECT_EQ(0, info.info.rank);
    EXPECT_TRUE(info.info.main_givers.empty());
    ASSERT_EQ(2u, info.info.recent_givers.size());
    EXPECT_EQ("7", info.info.recent_givers[0].uid);
    EXPECT_EQ(3, info.info.recent_givers[0].count);
    EXPECT_EQ("8", info.info.recent_givers[1].uid);
    // A reply that isn't JSON still calls back once, with a default record.
    portal.Answer("api/flower.php", "OK");
    info = Info("7");
    EXPECT_EQ(1, info.calls);
    EXPECT_EQ(0, info.info.count);
    // Two list requests and then two record requests make four, so index 2 is the first Info("7").
    const auto asked = portal.RequestsTo("api/flower.php");
    ASSERT_EQ(4u, asked.size());
    EXPECT_NE(std::string::npos, asked[2].query.find("&action=get_flower_info&target_uid=7&webhost="));
}

TEST_F(WebPortalFlowersTest, SendingReportsTheCodeAndTheLevelARefusalNames)
{
    // Set before sending, since the query checked at the end must carry it as password=pw.
    session->m_client.GetCurUser().m_secret = "pw";
    const struct {
        const char* reply;
        int status;
        bool sent;
        int code; // -1: left as the caller set it
        bool withExtra;
        const char* level; // "level_limit" in extra, or null
    } cases[] = {
        {R"({"result":0})", 200, true, 0, true, nullptr},
        {R"({"result":20502,"data":{"level_limit":"15"}})", 200, false, 20502, true, "15"},
        {R"({"result":20502,"data":{"level_limit":15}})", 200, false, 20502, false, nullptr},
        {R"({"result":3})", 200, false, 3, true, nullptr},
        {"not json", 200, false, -1, true, nullptr},
        {R"({"result":0})", 500, false, -1, true, nullptr},
    };
    for (const auto& c : cases) {
        portal.Answer("api/flower.php", c.reply, c.status);
        // Fresh for each row, so a code still at -1 shows that sendFlower wrote nothing, as with
        // the unreadable body and the status 500.
        int code = -1;
        ParamList extra;
        // The result is checked at once, with no pumping, unlike the list and record requests.
        EXPECT_EQ(c.sent, web->sendFlower("7&x", "rose=1", &code, c.withExtra ? &extra : nullptr)) << c.reply;
        EXPECT_EQ(c.code, code) << c.reply;
        EXPECT_EQ(c.level != nullptr, extra.exists("level_limit", true)) << c.reply;
        if (c.level) {
            EXPECT_EQ(c.level, std::string(extra.get("level_limit", true).c_str()));
        }
    }
    const auto posts = portal.RequestsTo("api/flower.php");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ("POST", posts[0].method);
    // The & and = inside the values are escaped, so "7&x" stays one value and doesn't start a new
    // key.
    EXPECT_EQ("action=send_flower&target_uid=7%26x&flower_id=rose%3D1", posts[0].body);
    EXPECT_NE(std::string::npos, posts[0].query.find("&password=pw&webhost="));
    // The network down: false and the code untouched.
    portal.http.Stop();
    int code = -1;
    EXPECT_FALSE(web->sendFlower("7", "1", &code, nullptr));
    EXPECT_EQ(-1, code);
}

} // namespace
