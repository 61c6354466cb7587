// The portal's visit endpoint through the real HTTP client: the unread count (one in flight,
// cached, a failure keeping the last count), recent visits (the own board cached at least ten
// seconds, others' always asked), messages posted intact and entries deleted, and the home
// screen's hand-off asking with its limit.
#include "WebPortalFixture.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using webportal::g_now;
using webportal::WebPortalTest;

// The count starts at -1, so a test can tell a delivered 0 from a callback that has not run.
struct CountSeen {
    int calls = 0;
    int count = -1;
};

// The user pointer is the address of a local in the test, so that local has to stay in scope until
// the callback has run; the tests pump before they return.
void RecordCount(int count, void* user)
{
    auto* seen = static_cast<CountSeen*>(user);
    ++seen->calls;
    seen->count = count;
}

struct VisitsSeen {
    int calls = 0;
    std::string target;
    int newCount = -1;
    std::vector<VisitInfo> visits;
    NewYearGreetingInfo greeting;
};

void RecordVisits(const char* target, int newCount, const std::vector<VisitInfo>& visits,
                  const NewYearGreetingInfo& greeting, void* user)
{
    auto* seen = static_cast<VisitsSeen*>(user);
    ++seen->calls;
    seen->target = target;
    seen->newCount = newCount;
    seen->visits = visits;
    seen->greeting = greeting;
}

// The account set here, id 100 with password pw, is what the expected query strings below carry,
// and it makes "100" the own board and "7" somebody else's.
class WebPortalVisitsTest : public WebPortalTest {
protected:
    void SetUp() override
    {
        WebPortalTest::SetUp();
        session->m_client.GetCurUser().m_userId = _UserId("100");
        session->m_client.GetCurUser().m_secret = "pw";
    }
    // The ampersands on both sides make the match exact: "visit" does not count a
    // get_recent_visits request. A posted message has its action in the body, so it is not counted
    // here.
    size_t Sent(const std::string& action) const
    {
        size_t n = 0;
        for (const auto& r : portal.RequestsTo("api/visit.php"))
            n += r.query.find("&action=" + action + "&") != std::string::npos;
        return n;
    }
    // Asks for a board and pumps the game thread until the callback has run, whether the answer
    // comes from the portal or from the cache.
    VisitsSeen Visits(const char* target)
    {
        VisitsSeen seen;
        EXPECT_TRUE(web->getRecentVisitsAsync(target, 50, &RecordVisits, &seen));
        // Even a cached answer must not call back from inside the request; it has to wait for the
        // pump.
        EXPECT_EQ(0, seen.calls);
        EXPECT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; }));
        return seen;
    }
    // Waits until `n` requests of the action reached the portal.
    void AwaitSent(const std::string& action, size_t n)
    {
        // The predicate is never true, so each round pumps for its whole limit. After 300 rounds
        // the loop gives up and the check below reports the count that was reached.
        for (int i = 0; i < 300 && Sent(action) < n; ++i)
            gameThread.PumpUntil([] { return false; }, 10);
        EXPECT_EQ(n, Sent(action)) << action;
    }
};

TEST_F(WebPortalVisitsTest, TheUnreadCountIsOneInFlightCachedAndKeptOnFailure)
{
    portal.http.Route("/plus/api/visit.php", [](const testkit::HttpRequestSeen&) {
        testkit::HttpReply reply = testkit::HttpReply::Json(R"({"result":0,"data":{"new_count":"4"}})");
        // The delay keeps the first request open while the second one is made; without it the
        // refusal could not be told from a quick reply. The count comes as the string "4" and must
        // still be read as a number.
        reply.delayMS = 100;
        return reply;
    });
    CountSeen first, second;
    EXPECT_TRUE(web->getUnreadMessageCountAsync(50, &RecordCount, &first));
    // While a count is in flight a second call is refused with false, and its callback is not
    // queued behind the first: second.calls stays 0 after the reply.
    EXPECT_FALSE(web->getUnreadMessageCountAsync(50, &RecordCount, &second));
    ASSERT_TRUE(gameThread.PumpUntil([&] { return first.calls > 0; }));
    EXPECT_EQ(4, first.count);
    EXPECT_EQ(0, second.calls);
    const auto asked = portal.RequestsTo("api/visit.php");
    ASSERT_EQ(1u, asked.size());
    EXPECT_NE(std::string::npos,
              asked[0].query.find("&uid=100&action=get_unread_visits_count&target_uid=&count_limit=50&webhost="));
    // From the cache, at the next frame.
    CountSeen cached;
    // A cached answer also returns true, because true means that a callback will come, not that a
    // request went out.
    EXPECT_TRUE(web->getUnreadMessageCountAsync(50, &RecordCount, &cached));
    ASSERT_TRUE(gameThread.PumpUntil([&] { return cached.calls > 0; }));
    EXPECT_EQ(4, cached.count);
    EXPECT_EQ(1u, portal.RequestsTo("api/visit.php").size());
    // Dropped, then a failure: the last count stays.
    g_now += 10;
    web->resetUnreadMessageCountCheckTime();
    portal.Answer("api/visit.php", "{}", 500);
    CountSeen failed;
    web->getUnreadMessageCountAsync(50, &RecordCount, &failed);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return failed.calls > 0; }));
    EXPECT_EQ(4, failed.count);
    // A good reply without a count is 0.
    portal.Answer("api/visit.php", R"({"result":0,"data":{}})");
    CountSeen none;
    // No reset comes before this call. After the failed request the next call goes to the portal
    // again, or the count would still be 4.
    web->getUnreadMessageCountAsync(50, &RecordCount, &none);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return none.calls > 0; }));
    EXPECT_EQ(0, none.count);
}

TEST_F(WebPortalVisitsTest, TheOwnBoardIsCachedAtLeastTenSecondsAndOthersAreAlwaysAsked)
{
    // The reply mixes forms on purpose of the check: type and remain are strings, id and timestamp
    // are numbers, and enabled is 1 where greeted is false. The second entry has just a type and
    // still counts as an entry.
    portal.Answer("api/visit.php",
                  R"({"result":0,"data":{"new_count":2,"visit_list":[{"type":"1","id":5,"uid":"7","nickname":"Coral",)"
                  R"("timestamp":1700000000,"content":"hi"},{"type":0}],"new_year_greeting_info":{"enabled":1,"greeted":false,"remain":"3"}}})");
    VisitsSeen own = Visits("100");
    EXPECT_EQ("100", own.target);
    EXPECT_EQ(2, own.newCount);
    ASSERT_EQ(2u, own.visits.size());
    EXPECT_EQ(1u, own.visits[0].type);
    EXPECT_EQ("5", own.visits[0].id);
    EXPECT_EQ("1700000000", own.visits[0].timestamp);
    EXPECT_TRUE(own.greeting.enabled);
    EXPECT_FALSE(own.greeting.greeted);
    EXPECT_EQ(3, own.greeting.remain);
    Visits("7");
    Visits("7");
    Visits("100");
    // The board of 100 was asked once and the board of 7 twice, which makes three; the last call
    // for 100 came from the cache.
    EXPECT_EQ(3u, Sent("get_recent_visits")) << "the own board was asked twice, or another's was cached";
    // A reset 3 s after the reply keeps it until it is 10 s old.
    g_now += 3;
    // The reset does not drop a young board at once. At 3 + 6 = 9 seconds the cache still answers,
    // and one second later the request goes out.
    web->resetUnreadMessageCountCheckTime();
    g_now += 6;
    Visits("100");
    EXPECT_EQ(3u, Sent("get_recent_visits"));
    g_now += 1;
    Visits("100");
    AwaitSent("get_recent_visits", 4);
    // A reset after 10 s lets the next request out at once.
    g_now += 11;
    // The board is 11 seconds old by now, so the minimum age has passed and the reset leaves
    // nothing to wait for.
    web->resetUnreadMessageCountCheckTime();
    Visits("100");
    AwaitSent("get_recent_visits", 5);
}

// Another account logs in while the first one's own board is on its way: that reply answers its
// own request but is not kept for the new account's own board.
TEST_F(WebPortalVisitsTest, AnOwnBoardAskedBeforeALoginIsNotTheNextAccountsBoard)
{
    // The content is the marker that tells which account's reply reached a callback. The raw
    // string stops inside the content value, and the tail closes the quote, the entry and the
    // reply.
    const auto board = [](const char* text) {
        return std::string(R"({"result":0,"data":{"new_count":1,"visit_list":[{"type":1,"id":"1","uid":"7",)"
                           R"("nickname":"Coral","timestamp":"1","content":")") +
               text + "\"}]}}";
    };
    portal.Answer("api/visit.php", board("to 100"));
    VisitsSeen first;
    ASSERT_TRUE(web->getRecentVisitsAsync("100", 50, &RecordVisits, &first));
    // The account changes before the game thread is pumped, so the callback for 100 is still
    // outstanding when requestInitialData runs for 200.
    session->m_client.GetCurUser().m_userId = _UserId("200");
    web->requestInitialData();
    ASSERT_TRUE(gameThread.PumpUntil([&] { return first.calls > 0; }));
    ASSERT_EQ(1u, first.visits.size());
    EXPECT_EQ("to 100", first.visits[0].content);

    portal.Answer("api/visit.php", board("to 200"));
    // Had the late reply been stored as the own board, this call would return "to 100" without a
    // second request.
    const VisitsSeen next = Visits("200");
    ASSERT_EQ(1u, next.visits.size());
    EXPECT_EQ("to 200", next.visits[0].content) << "the previous account's board answered";
    EXPECT_EQ(2u, Sent("get_recent_visits"));
}

TEST_F(WebPortalVisitsTest, AFailedOrPartialVisitListReply)
{
    // A reply without a list is still a success: the callback gets the count, an empty list and a
    // greeting with its default values.
    portal.Answer("api/visit.php", R"({"result":0,"data":{"new_count":1}})");
    VisitsSeen partial = Visits("7");
    EXPECT_TRUE(partial.visits.empty());
    EXPECT_EQ(1, partial.newCount);
    EXPECT_FALSE(partial.greeting.enabled);
    EXPECT_EQ(0, partial.greeting.remain);
    // A failure gives no callback.
    portal.Answer("api/visit.php", R"({"result":9})");
    VisitsSeen failed;
    EXPECT_TRUE(web->getRecentVisitsAsync("7", 50, &RecordVisits, &failed));
    // First wait until the request has gone out, then pump a while longer, so that a wrong
    // callback would have time to show up before the check for zero calls.
    AwaitSent("get_recent_visits", 2);
    gameThread.PumpUntil([] { return false; }, 100);
    EXPECT_EQ(0, failed.calls);
}

TEST_F(WebPortalVisitsTest, MessagesArePostedIntactAndADeletedOwnEntryIsAskedAgain)
{
    portal.Answer("api/visit.php", R"({"result":0,"data":{"new_count":0}})");
    // The message is sent before the call returns: the request is looked up right after it with no
    // pumping.
    EXPECT_TRUE(web->leaveMessage("7", "a&b=c é", 2));
    const auto posts = portal.RequestsTo("api/visit.php");
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ("POST", posts[0].method);
    // An unescaped & or = would cut the content into further form fields. The é goes out as its
    // two UTF-8 bytes, C3 and A9.
    EXPECT_EQ("action=leave_message&target_uid=7&content=a%26b%3Dc%20%C3%A9&message_type=2", posts[0].body);
    EXPECT_NE(std::string::npos, posts[0].query.find("&uid=100&password=pw&webhost=")) << posts[0].query;

    // This fills the own-board cache, so the request count after the delete shows whether the
    // delete emptied it.
    Visits("100");
    EXPECT_TRUE(web->deleteVisitInfo("100", 1, "m&5"));
    const auto deletes = portal.RequestsTo("api/visit.php");
    EXPECT_NE(std::string::npos,
              deletes.back().query.find("&password=pw&action=delete&target_uid=100&type=1&id=m%265&webhost="));
    Visits("100");
    EXPECT_EQ(2u, Sent("get_recent_visits")) << "the deleted entry's board came from the cache";

    // Two kinds of refusal give false: a result other than 0, and a body that is not JSON at all.
    portal.Answer("api/visit.php", R"({"result":3})");
    EXPECT_FALSE(web->leaveMessage("7", "x", 1));
    EXPECT_FALSE(web->deleteVisitInfo("7", 1, "m"));
    portal.Answer("api/visit.php", "OK");
    EXPECT_FALSE(web->deleteVisitInfo("7", 1, "m"));
}

TEST_F(WebPortalVisitsTest, TheHomeScreensHandOffAsksWithItsLimit)
{
    portal.Answer("api/visit.php", R"({"result":0,"data":{}})");
    // The mailbox has to exist before the static calls, since it is where the callbacks store
    // their replies.
    WebServiceData* data = WebServiceData::newInstance();
    const _UserId owner("7");
    WebServiceData::VisitAquarium(owner);
    WebServiceData::GetUnreadVisitsAsync();
    WebServiceData::LeaveMessage(owner, "hi", 1);
    WebServiceData::DeleteMessage(owner, 2, "m5");
    AwaitSent("visit", 1);
    AwaitSent("get_unread_visits_count", 1);
    AwaitSent("get_recent_visits", 1);
    EXPECT_EQ(1u, Sent("delete"));
    // The filter leaves the list and the unread count requests, the two kinds that carry a limit.
    // The message is a POST, and visits and deletes have no limit to check.
    for (const auto& r : portal.RequestsTo("api/visit.php"))
        if (r.method == "GET" && r.query.find("&action=visit&") == std::string::npos &&
            r.query.find("&action=delete&") == std::string::npos) {
            EXPECT_NE(std::string::npos, r.query.find("&count_limit=50&")) << r.query;
        }
    // Replies still on their way get time to be delivered while the mailbox exists. The pointer is
    // then cleared before the delete, so a later callback would find no mailbox rather than a
    // freed one.
    gameThread.PumpUntil([] { return false; }, 50);
    WebServiceData::s_instance = nullptr;
    delete data;
}

} // namespace
