// The web portal's asynchronous road through the real HTTP client and the game thread's queue:
// reply codes, the cache on the clock, one request in flight per kind, notifications, the news
// throttle, the initial data, the string tables, account edits, notices and pictures.
#include "WebPortalFixture.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/strings/StringManager.h"
#include "base/http/JsonRead.h"
#include "base/http/ParamList.h"
#include "base/proto/ObjAttr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using webportal::g_now;
using webportal::WebPortalTest;

// What an account edit reported.
struct EditSeen {
    int calls = 0;
    ACCOUNT_FLAG flag = ACCOUNT_FLAG(0);
    // Starts at -1, which none of the tests expects as a code, so a callback that never ran is not
    // mistaken for success, which is 0.
    KQP_ERROR_CODE code = KQP_ERROR_CODE(-1);
    bool hadEmail = false;
};

// The user pointer is the EditSeen passed with the request, so that object has to live until the
// callback has run.
void RecordEdit(ACCOUNT_FLAG flag, KQP_ERROR_CODE code, void* user)
{
    auto* seen = static_cast<EditSeen*>(user);
    ++seen->calls;
    seen->flag = flag;
    seen->code = code;
    // Asks the service from inside the callback. This records whether the e-mail flag was already
    // set at that moment, which a check after the pump could not tell.
    seen->hadEmail = ReefgemPlusWebService::instance()->hasEmail();
}

struct NoticesSeen {
    int calls = 0;
    std::vector<NoticeInfo> notices;
    bool changed = false;
};

void RecordNotices(const std::vector<NoticeInfo>& notices, bool changed, void* user)
{
    auto* seen = static_cast<NoticesSeen*>(user);
    ++seen->calls;
    // Takes a copy, because the list arrives by reference and the tests look at it after the
    // callback has returned.
    seen->notices = notices;
    seen->changed = changed;
}

struct CountsSeen {
    int calls = 0;
    // Both counts start at -1, so that a reported 0 can be told from no report at all.
    int notices = -1;
    int messages = -1;
};

void RecordCounts(int notices, int messages, void* user)
{
    auto* seen = static_cast<CountsSeen*>(user);
    ++seen->calls;
    seen->notices = notices;
    seen->messages = messages;
}

// The query's value of `key` (the first), or "<none>".
std::string QueryValue(const std::string& query, const std::string& key)
{
    // The key is compared only at the start of a pair, so a search for "name" does not stop at
    // "nickname". In "a=1&name=x" the first pair fails, the second starts at 4 and ends at 10, and
    // the value is the one character at 9.
    const std::string probe = key + "=";
    for (size_t at = 0; at < query.size();) {
        // The last pair has no "&" after it. Taking the smaller of the two numbers turns the
        // failed search into the query's length, and the step past it then ends the loop.
        const size_t end = std::min(query.find('&', at), query.size());
        if (query.compare(at, probe.size(), probe) == 0)
            return query.substr(at + probe.size(), end - at - probe.size());
        at = end + 1;
    }
    return "<none>";
}

// Adds helpers that send one request and pump the game thread until its callback has run, so a
// test can treat an asynchronous call as if it returned its result.
class WebPortalAsyncTest : public WebPortalTest {
protected:
    // Edits the portrait and pumps until its code is in.
    EditSeen EditPortrait()
    {
        EditSeen seen;
        EXPECT_TRUE(web->setPortrait("p1", &RecordEdit, &seen));
        EXPECT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; }));
        return seen;
    }
    NoticesSeen FetchNotices()
    {
        NoticesSeen seen;
        EXPECT_TRUE(web->getNoticesAsync(&RecordNotices, &seen));
        // Holds for replies from the network and from the cache alike: the caller gets its answer
        // only when the game thread is pumped.
        EXPECT_EQ(0, seen.calls) << "answered inside the call";
        EXPECT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; }));
        return seen;
    }
    void AnswerNotices(const std::string& data)
    {
        // The data is captured by value because the route is used later, when a request comes in
        // and the argument may be gone. It is inserted as raw JSON, so callers pass arrays or
        // objects, not plain text.
        portal.http.Route("/plus/api/news.php", [data](const testkit::HttpRequestSeen&) {
            return testkit::HttpReply::Json(R"({"result":0,"data":)" + data + "}");
        });
    }
};

TEST_F(WebPortalAsyncTest, AReplyBecomesItsCode)
{
    // Three things end as code 1: a status other than success, a body that is no JSON, and JSON
    // that is no object. Otherwise the result is passed on as it stands, and a number sent as
    // text, such as "20612", is read as 20612.
    const struct {
        int status;
        const char* body;
        int code;
    } cases[] = {
        {500, R"({"result":0})", 1},
        {200, "OK", 1},
        {200, R"({"result":0})", 0},
        {200, R"({"result":20601,"data":{}})", 20601},
        {200, "[0,1]", 1},
        {200, "7", 1},
        {200, R"({"result":"0","data":[]})", 0},
        {200, R"({"result":"20612"})", 20612},
    };
    for (const auto& c : cases) {
        portal.Answer("api/account.php", c.body, c.status);
        const EditSeen seen = EditPortrait();
        EXPECT_EQ(1, seen.calls) << c.body;
        EXPECT_EQ(ACCOUNT_PORTRAIT, seen.flag) << c.body;
        EXPECT_EQ(c.code, int(seen.code)) << c.body;
    }
}

TEST_F(WebPortalAsyncTest, ATransferThatFailsCompletesWithOne)
{
    portal.http.Route("/plus/api/account.php", [](const testkit::HttpRequestSeen&) {
        testkit::HttpReply reply = testkit::HttpReply::Json("{}");
        // Closes the connection without delivering the reply. The caller still gets its callback,
        // with the same code 1 as for an unreadable reply, so it does not wait for ever.
        reply.closeAtOnce = true;
        return reply;
    });
    EXPECT_EQ(1, int(EditPortrait().code));
}

TEST_F(WebPortalAsyncTest, EditsSendTheirPairsInOrderBesideTheCommonPassword)
{
    // This becomes the common password pair that goes out with each edit. It is set to a known
    // word so that the place where the edit's own pairs begin can be found in the query.
    session->m_client.GetCurUser().m_secret = "stored";
    portal.Answer("api/account.php", R"({"result":0})");
    EditSeen nick, nobody, user;
    EXPECT_TRUE(web->setNicknameAndGender("Finn & co", USER_GENDER_FEMALE, &RecordEdit, &nick));
    EXPECT_TRUE(web->setNicknameAndGender("x", USER_GENDER(0), &RecordEdit, &nobody));
    EXPECT_TRUE(web->setUsernameAndPassword("finn", "0123abcd", &RecordEdit, &user));
    // Edits overlap: all three complete, each with its own kind.
    ASSERT_TRUE(gameThread.PumpUntil([&] { return nick.calls && nobody.calls && user.calls; }));
    EXPECT_EQ(ACCOUNT_NICKNAME_GENDER, nick.flag);
    EXPECT_EQ(ACCOUNT_USERNAME_PASSWORD, user.flag);
    std::vector<std::string> queries;
    for (const auto& r : portal.RequestsTo("api/account.php", 3))
        queries.push_back(r.query);
    ASSERT_EQ(3u, queries.size());
    // The three requests overlap and may arrive in any order. Sorting gives them a fixed one: the
    // two nickname edits, "Finn" before "x", and then the username edit.
    std::sort(queries.begin(), queries.end());
    // Cuts out the part from the common password up to the web host, which holds the edit's own
    // pairs in the order they were sent. If the start is not found, the whole query is returned,
    // so the failed comparison shows it.
    auto between = [](const std::string& q) {
        const size_t from = q.find("&password=stored&");
        return from == std::string::npos ? q : q.substr(from, q.find("&webhost=") - from);
    };
    EXPECT_EQ("&password=stored&action=set_nickname_gender&nickname=Finn%20%26%20co&gender=female",
              between(queries[0]));
    // A gender of 0 is still sent, as "unknown", rather than being left out.
    EXPECT_EQ("&password=stored&action=set_nickname_gender&nickname=x&gender=unknown", between(queries[1]));
    // The name "password" appears twice on purpose: the first is the common one and the second is
    // the new password that the edit sets. Their order is therefore part of what is checked.
    EXPECT_EQ("&password=stored&action=set_username_password&username=finn&password=0123abcd", between(queries[2]));
}

TEST_F(WebPortalAsyncTest, AnEmailEditSetsTheFlagBeforeItsCallbackOnlyWhenItSucceeds)
{
    // The failure comes first, while the flag is still unset. A flag that was raised by any reply,
    // not just a good one, would show here both inside the callback and after it.
    portal.Answer("api/account.php", R"({"result":20605})");
    EditSeen failed;
    web->setEmail("a@b.c", &RecordEdit, &failed);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return failed.calls > 0; }));
    EXPECT_FALSE(failed.hadEmail);
    EXPECT_FALSE(web->hasEmail());
    // A portrait edit never touches the flag.
    portal.Answer("api/account.php", R"({"result":0})");
    EditPortrait();
    EXPECT_FALSE(web->hasEmail());
    EditSeen done;
    // Sends the same address as before; now that the portal answers 0, the callback already sees
    // the flag set.
    web->setEmail("a@b.c", &RecordEdit, &done);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return done.calls > 0; }));
    EXPECT_EQ(ACCOUNT_EMAIL, done.flag);
    EXPECT_TRUE(done.hadEmail);
}

TEST_F(WebPortalAsyncTest, OneNoticeRequestInFlightAndAnUnqueueableOneCompletesNextFrame)
{
    portal.http.Route("/plus/api/news.php", [](const testkit::HttpRequestSeen&) {
        testkit::HttpReply reply = testkit::HttpReply::Json(R"({"result":0,"data":[{"id":1}]})");
        // The delay keeps the first request open while the second call is made, so the second one
        // is sure to find its kind busy.
        reply.delayMS = 200;
        return reply;
    });
    NoticesSeen first, second;
    EXPECT_TRUE(web->getNoticesAsync(&RecordNotices, &first));
    EXPECT_FALSE(web->getNoticesAsync(&RecordNotices, &second));
    ASSERT_TRUE(gameThread.PumpUntil([&] { return first.calls > 0; }));
    // One more pump after the first answer gives a wrongly kept second callback the chance to run
    // before its count is checked.
    gameThread.Pump();
    EXPECT_EQ(0, second.calls) << "the refused call called back";
    EXPECT_EQ(1u, first.notices.size());

    // Not queued: false, then code 1 (an empty list) at the next frame, and the kind is free again.
    web->removeCache("notices", true);
    // With the client shut down the request cannot be queued. The cached reply was dropped just
    // before, because it would otherwise have answered the call without needing the client.
    web->GetHttpClient().Finalize();
    NoticesSeen refused;
    EXPECT_FALSE(web->getNoticesAsync(&RecordNotices, &refused));
    EXPECT_EQ(0, refused.calls);
    // A call that returned false can thus still call back later, as happens here, so the user
    // object must stay alive. The call refused as a duplicate above did not call back; the return
    // value alone does not separate the two cases.
    gameThread.Pump();
    EXPECT_EQ(1, refused.calls);
    EXPECT_TRUE(refused.notices.empty());
    EXPECT_FALSE(web->existsPendingRequest("notices"));
    web->GetHttpClient().Initialize();
    EXPECT_EQ(1u, FetchNotices().notices.size());
    // Counts only the first request and the last one. The refused duplicate and the one that could
    // not be queued never reached the portal.
    EXPECT_EQ(2u, portal.RequestsTo("api/news.php").size());
}

TEST_F(WebPortalAsyncTest, ACachedReplyAnswersAtTheNextFrameUntilItsLifetimeEnds)
{
    AnswerNotices(R"([{"id":"a"}])");
    FetchNotices();
    // Fixes the starting point: one request has gone out, and any later rise in this count means
    // that the cache did not answer.
    ASSERT_EQ(1u, portal.RequestsTo("api/news.php", 1).size());
    // From the cache: still at the next frame, never inside the call.
    EXPECT_EQ("a", FetchNotices().notices.at(0).id);
    EXPECT_EQ(1u, portal.RequestsTo("api/news.php").size());
    // The notice reply lives ten minutes.
    g_now += 599;
    FetchNotices();
    EXPECT_EQ(1u, portal.RequestsTo("api/news.php").size());
    g_now += 1;
    FetchNotices();
    EXPECT_EQ(2u, portal.RequestsTo("api/news.php", 2).size());
    // A soft drop of a 3 s old reply lets it live until it is 10 s old (notification 6).
    g_now += 3;
    // Counted from the second reply, the drop comes at 3 s. The reply is still served then and at
    // 3 + 6 = 9 s, and the next second brings it to 10 s and causes the third request.
    web->onNotification(6, ObjAttrs());
    FetchNotices();
    g_now += 6;
    FetchNotices();
    EXPECT_EQ(2u, portal.RequestsTo("api/news.php").size());
    g_now += 1;
    FetchNotices();
    EXPECT_EQ(3u, portal.RequestsTo("api/news.php", 3).size());
    // A forced drop always goes to the network.
    web->removeCache("notices", true);
    FetchNotices();
    EXPECT_EQ(4u, portal.RequestsTo("api/news.php", 4).size());
    // The initial data request empties the whole cache.
    portal.Answer("api/get_config.php", R"({"result":0,"data":{}})");
    web->requestInitialData();
    FetchNotices();
    EXPECT_EQ(5u, portal.RequestsTo("api/news.php", 5).size());
}

TEST_F(WebPortalAsyncTest, NotificationsSetTheTaskFlagsAndDropTheirKinds)
{
    // Pairs each notification number with the getter of the flag it sets. Each flag is read before
    // and after, so one set too early by another number would be noticed.
    const struct {
        unsigned type;
        bool (ReefgemPlusWebService::*flag)() const;
    } flags[] = {{1, &ReefgemPlusWebService::sendFlowerTaskCompleted},
                 {2, &ReefgemPlusWebService::leaveMessageTaskCompleted},
                 {3, &ReefgemPlusWebService::shareTaskCompleted},
                 {4, &ReefgemPlusWebService::feedbackCompleted}};
    for (const auto& f : flags) {
        EXPECT_FALSE((web->*f.flag)()) << f.type;
        web->onNotification(f.type, ObjAttrs());
        EXPECT_TRUE((web->*f.flag)()) << f.type;
    }
    const struct {
        unsigned type;
        const char* kind;
    } drops[] = {{5, "recharge_info"}, {6, "notices"}, {7, "mail_info"}, {8, "visit_info"}, {9, "short_notices"}};
    for (const auto& d : drops) {
        // Stores an item for all five kinds again in each round, with a minimum life of 10 and no
        // maximum. Exactly one kind may be missing afterwards, the one that belongs to the
        // notification.
        for (const auto& other : drops)
            web->GetCache().Set(other.kind, HttpResponse(), 0, 10);
        g_now += 10; // old enough for a soft drop
        web->onNotification(d.type, ObjAttrs());
        for (const auto& other : drops)
            EXPECT_EQ(other.type != d.type, web->GetCache().Find(other.kind, true)) << d.type << " " << other.kind;
    }
    // Numbers without a meaning of their own are accepted too; the test only needs these calls to
    // return.
    web->onNotification(10, ObjAttrs());
    web->onNotification(0, ObjAttrs());
}

TEST_F(WebPortalAsyncTest, NewsCountsAreAskedAtMostEveryTenMinutes)
{
    // One count is sent as a number and the other as text, and both must be read.
    portal.Answer("api/news.php", R"({"result":0,"data":{"notice_count":2,"message_count":"5"}})");
    CountsSeen first;
    EXPECT_TRUE(web->getNewsCountAsync(&RecordCounts, &first));
    // Within the throttle the stored counts answer at once, even before the reply (0 and 0).
    CountsSeen early;
    // The throttle runs from the moment the request is sent, not from its reply. This second call
    // is answered inside the call with the counts known so far, unlike the first, whose answer
    // waits for the pump.
    EXPECT_TRUE(web->getNewsCountAsync(&RecordCounts, &early));
    EXPECT_EQ(1, early.calls);
    EXPECT_EQ(0, early.notices);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return first.calls > 0; }));
    EXPECT_EQ(2, first.notices);
    EXPECT_EQ(5, first.messages);
    EXPECT_TRUE(web->isPopupNotice()) << "no popup_notice: a notice count above 0";
    g_now += 599;
    CountsSeen stored;
    // At 599 s the stored counts still answer at once, and the number of requests stays at 1.
    web->getNewsCountAsync(&RecordCounts, &stored);
    EXPECT_EQ(1, stored.calls);
    EXPECT_EQ(5, stored.messages);
    EXPECT_EQ(1u, portal.RequestsTo("api/news.php").size());
    // At 600 s a failed reply keeps and reports the last counts.
    g_now += 1;
    portal.Answer("api/news.php", "{}", 500);
    CountsSeen failed;
    // Exactly 600 s after the first request the throttle is over, so this call goes to the
    // network. Its failure must not replace the 2 and 5 the player has already seen.
    web->getNewsCountAsync(&RecordCounts, &failed);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return failed.calls > 0; }));
    EXPECT_EQ(2, failed.notices);
    EXPECT_EQ(5, failed.messages);
    // Notification 7 lets the next request out at once.
    portal.Answer("api/news.php", R"({"result":0,"data":{"notice_count":0,"popup_notice":true}})");
    // No time has passed since the failed request, which started a new throttle of its own. The
    // notification is the only thing that lets the next call through.
    web->onNotification(7, ObjAttrs());
    CountsSeen fresh;
    web->getNewsCountAsync(&RecordCounts, &fresh);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return fresh.calls > 0; }));
    EXPECT_EQ(0, fresh.notices);
    // Differs from the failed request above: a good reply without the message count sets it to 0,
    // and the old 5 is not kept.
    EXPECT_EQ(0, fresh.messages) << "a count missing from a good reply is 0";
    EXPECT_TRUE(web->isPopupNotice());
    // The three are the first, the failed and the one after the notification. The two calls
    // answered from stored counts added none.
    const auto requests = portal.RequestsTo("api/news.php", 3);
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("get_count", QueryValue(requests[2].query, "action"));
}

void RecordUnreadVisits(int count, void* user)
{
    *static_cast<int*>(user) = count;
}

// The portal's word on one account (news and mail counters, unread visits, the next gift
// package) is not shown to another that logs in after it, even while the new one's own requests
// fail; the same account logging in again keeps it.
TEST_F(WebPortalAsyncTest, ALoginOfAnotherAccountForgetsWhatThePortalSaidOfThePrevious)
{
    session->m_client.GetCurUser().m_userId = _UserId("100");
    // Tells the service which account it is working for. The later calls compare against this one,
    // so it has to come before any reply is collected.
    web->requestInitialData();
    portal.Answer("api/news.php", R"({"result":0,"data":{"notice_count":2,"message_count":5}})");
    portal.Answer("api/mail.php", R"({"result":0,"data":{"unread_count":3,"user_unread_count":3}})");
    portal.Answer("api/visit.php", R"({"result":0,"data":{"new_count":4}})");
    CountsSeen news;
    ASSERT_TRUE(web->getNewsCountAsync(&RecordCounts, &news));
    MailInfo mail;
    web->getMailInfo(mail);
    int visits = -1;
    web->getUnreadMessageCountAsync(50, &RecordUnreadVisits, &visits);
    ASSERT_TRUE(gameThread.PumpUntil([&] {
        // The mail counters have no callback here, so their arrival is recognised by the kind no
        // longer being pending.
        return news.calls > 0 && visits >= 0 && !web->existsPendingRequest("mail_info");
    }));
    Json::Value tiers;
    const std::string body = R"({"pay_awards":[{"number":1,"status":0,"name":"pearl"}]})";
    ASSERT_TRUE(jsonread::ParseObject(body.data(), body.data() + body.size(), tiers));
    std::vector<RechargeInfo> list;
    FirstRechargeInfo first;
    // Hands the recharge tiers straight to the reader without a request. This gives the service a
    // next gift package that the change of account has to remove.
    web->processGetRechargeInfoResponse(tiers, list, first);

    // The same account logs in again. Its stored counts must survive, and since they answer within
    // the throttle, no further request goes out.
    web->requestInitialData();
    CountsSeen again;
    web->getNewsCountAsync(&RecordCounts, &again);
    EXPECT_EQ(5, again.messages) << "the same account's counts within the throttle";

    session->m_client.GetCurUser().m_userId = _UserId("200");
    web->requestInitialData();
    // Makes every later request of the new account fail. Whatever it shows then can only be what
    // the service kept, so anything other than 0 would come from the account before.
    for (const char* script : {"api/news.php", "api/mail.php", "api/visit.php"})
        portal.Answer(script, "{}", 500);
    CountsSeen newsAfter;
    ASSERT_TRUE(web->getNewsCountAsync(&RecordCounts, &newsAfter));
    // No callback inside the call means that the throttle was lifted along with the counts; with
    // the old throttle still running, the stored numbers would have answered at once.
    EXPECT_EQ(0, newsAfter.calls) << "answered from the previous account's counts";
    MailInfo mailAfter;
    web->getMailInfo(mailAfter);
    EXPECT_EQ(0, mailAfter.unread_count);
    int visitsAfter = -1;
    web->getUnreadMessageCountAsync(50, &RecordUnreadVisits, &visitsAfter);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return newsAfter.calls > 0 && visitsAfter >= 0; }));
    EXPECT_EQ(0, newsAfter.notices);
    EXPECT_EQ(0, newsAfter.messages);
    EXPECT_EQ(0, visitsAfter);
    RechargeInfo package;
    EXPECT_FALSE(web->getNextRechargeGiftPackage(package));
    // One request for each account: the repeated login of the first one was served from its stored
    // counts.
    EXPECT_EQ(2u, portal.RequestsTo("api/news.php").size());
}

// The counts the screens add up and subtract (news, mail counters, new visits) come in between
// none and a million, whatever the reply says.
TEST_F(WebPortalAsyncTest, ReplyCountsAreHeldBetweenNoneAndAMillion)
{
    const struct {
        const char* sent;
        // The sent text goes into the JSON unchanged, so "\"12\"" arrives as a string and 1e12 as
        // a number too large for an int. Both big values end at 1000000 and -4 ends at 0, which
        // leaves room for adding and subtracting without overflow.
        int read;
    } cases[] = {{"7", 7}, {"\"12\"", 12}, {"-4", 0}, {"2147483647", 1000000}, {"1e12", 1000000}};
    for (const auto& c : cases) {
        const std::string n = c.sent;
        HttpResponse news;
        news.SetStatus(200);
        news.AppendData(R"({"result":0,"data":{"notice_count":)" + n + R"(,"message_count":)" + n + "}}");
        // Starts at -1, a value outside the allowed range, so a reader that did not write its
        // result would fail in every row.
        int notices = -1, messages = -1;
        web->processGetNewsCountResponse(true, news, notices, messages);
        EXPECT_EQ(c.read, notices) << n;
        EXPECT_EQ(c.read, messages) << n;

        const std::string counters = R"({"unread_count":)" + n + R"(,"user_unread_count":)" + n + "}";
        Json::Value data;
        ASSERT_TRUE(jsonread::ParseObject(counters.data(), counters.data() + counters.size(), data));
        // The mail reader takes the data object alone, whereas the other two are given a whole
        // reply with its status and result code.
        const MailInfo mail = ReefgemPlusWebService::ReadMailInfo(data);
        EXPECT_EQ(c.read, mail.unread_count) << n;
        EXPECT_EQ(c.read, mail.user_unread_count) << n;

        HttpResponse board;
        board.SetStatus(200);
        board.AppendData(R"({"result":0,"data":{"new_count":)" + n + "}}");
        int newCount = -1;
        std::vector<VisitInfo> visits;
        NewYearGreetingInfo greeting;
        ASSERT_TRUE(web->processGetRecentVisitsResponse(true, board, newCount, visits, greeting));
        EXPECT_EQ(c.read, newCount) << n;
    }
}

// Reads a configuration reply as the initial data and says so.
struct InitialRound {
    ReefgemPlusWebService* web = nullptr;
    bool done = false;
};

// Applies the reply first and sets the mark last, so a test that waits for the mark finds the
// values already in place.
void ApplyInitialData(ParamList& values, void* user)
{
    auto* round = static_cast<InitialRound*>(user);
    // The callback expects the service as its user pointer. It is passed on from the round,
    // because the request carried the round instead.
    ReefgemPlusWebService::getInitialDataCallback(values, round->web);
    round->done = true;
}

// The service asks for its own initial data: gone before the reply runs, the reply writes into no
// freed service.
TEST_F(WebPortalAsyncTest, AnInitialDataReplyAfterTheServiceIsGoneWritesIntoNothing)
{
    portal.Answer("api/get_config.php", R"({"result":0,"data":{"already_paid":"1","min_cache_time":"30"}})");
    web->requestInitialData();
    // The data and the string tables are answered; their replies wait for the game thread.
    ASSERT_EQ(2u, portal.RequestsTo("api/get_config.php", 2).size());
    // Destroys the service between the arrival of the replies and their handling, the one moment
    // at which a reply could still write through its old pointer.
    webportal::DropPortalInstance<ReefgemPlusWebService>();
    web = nullptr;
    int ran = 0;
    // Adds up what the pumps have run until both replies, the data and the string tables, have
    // been handled. Running them is the test: they have to find out for themselves that the
    // service is gone.
    EXPECT_TRUE(gameThread.PumpUntil([&] {
        ran += gameThread.Pump();
        return ran >= 2;
    }));
}

TEST_F(WebPortalAsyncTest, TheInitialDataSetsFlagsByNumberAndDefaults)
{
    // The rows run in order on one service and build on each other. The adwall count of 3 set by
    // one row is expected again in the next, which does not mention it, until a later row sets 4;
    // the banner's 7 seconds last from the first row until 86400 replaces them.
    const struct {
        const char* data;
        bool paid, rotation, unionPay, limited;
        int seconds, times, interval, minCache;
    } cases[] = {
        {R"({"already_paid":"1","banner_rotation_enabled":0,"banner_rotation_seconds":7,"min_cache_time":"30"})", true,
         false, true, false, 7, 0, 0, 30},
        // An integer becomes its text; a missing rotation flag is on again; the seconds are kept.
        {R"({"already_paid":1,"enable_china_union_pay":0})", true, true, false, false, 7, 0, 0, 30},
        // "true" is not a number: the default.
        {R"({"already_paid":true,"adwall_popup_times_one_day":"3"})", false, true, true, true, 7, 3, 0, 30},
        {R"({"adwall_popup_interval":9})", false, true, true, true, 7, 3, 0, 30},
        {R"({"adwall_popup_times_one_day":4,"adwall_popup_interval":"60"})", false, true, true, true, 7, 4, 60, 30},
        // A failed request calls back with nothing: flags to their defaults, values kept.
        {nullptr, false, true, true, true, 7, 4, 60, 30},
        // Seconds the banner cannot wait (none or fewer, or more than a day) keep the last ones.
        {R"({"banner_rotation_seconds":0})", false, true, true, true, 7, 4, 60, 30},
        {R"({"banner_rotation_seconds":"-3"})", false, true, true, true, 7, 4, 60, 30},
        {R"({"banner_rotation_seconds":99999999})", false, true, true, true, 7, 4, 60, 30},
        {R"({"banner_rotation_seconds":86400})", false, true, true, true, 86400, 4, 60, 30},
    };
    for (const auto& c : cases) {
        const std::string data = c.data ? c.data : "failed";
        // A row without data stands for a failed request, which is answered with status 500.
        if (c.data)
            portal.Answer("api/get_config.php", std::string(R"({"result":0,"data":)") + c.data + "}");
        else
            portal.Answer("api/get_config.php", "{}", 500);
        InitialRound round{web};
        EXPECT_TRUE(web->getConfigAsync(&ApplyInitialData, &round, "initial_data", nullptr));
        ASSERT_TRUE(gameThread.PumpUntil([&] { return round.done; })) << data;
        EXPECT_EQ(c.paid, web->alreadyPaid()) << data;
        EXPECT_EQ(c.rotation, web->isBannerRotationEnabled()) << data;
        EXPECT_EQ(c.unionPay, web->isEnableChinaUnionPay()) << data;
        EXPECT_EQ(c.seconds, web->getBannerRotationSeconds()) << data;
        // In these rows the popup limit is on exactly when the account has not paid, so it follows
        // the paid flag and needs no key of its own.
        EXPECT_EQ(c.limited, web->m_adwallPopupLimited) << data;
        EXPECT_EQ(c.times, web->m_adwallPopupTimesOneDay) << data;
        EXPECT_EQ(c.interval, web->m_adwallPopupInterval) << data;
        EXPECT_EQ(c.minCache, web->m_minCacheTime) << data;
    }
}

TEST_F(WebPortalAsyncTest, TheInitialDataRequestAsksForTheDataAndTheStringTables)
{
    portal.Answer("api/get_config.php", R"({"result":0,"data":{"already_paid":1}})");
    web->requestInitialData();
    const auto configs = portal.RequestsTo("api/get_config.php", 2);
    ASSERT_EQ(2u, configs.size());
    std::vector<std::string> names{QueryValue(configs[0].query, "name"), QueryValue(configs[1].query, "name")};
    // The two requests may reach the portal in either order, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"initial_data", "string_tables"}), names);
    EXPECT_TRUE(gameThread.PumpUntil([&] { return web->alreadyPaid(); }));
}

TEST_F(WebPortalAsyncTest, StringTablesTakeTheUiLanguageAndFallBackToTheDevicesOwn)
{
    // Both languages are global settings, so they are kept here and put back at the end for the
    // tests that follow.
    const int savedLanguage = CStringManager::m_nLanguage, savedDevice = s_deviceLang;
    CStringManager::m_nLanguage = 1; // French
    s_deviceLang = 0;                // English
    portal.Answer("api/get_config.php",
                  R"({"result":0,"data":{"en":{"VIP_CONDITION":"Pay 10","ONLY_EN":"e","EMPTY":"E"},)"
                  R"("fr":{"VIP_CONDITION":"Payez 10","EMPTY":"","N":5},"zh":[1]}})");
    web->requestStringTables();
    ASSERT_TRUE(gameThread.PumpUntil([&] { return !web->getString("VIP_CONDITION", false).empty(); }));
    EXPECT_EQ("Payez 10", web->getString("VIP_CONDITION", false));
    // The key is missing from the French table, so the lookup goes on to the table of the device's
    // language, which is English here.
    EXPECT_EQ("e", web->getString("ONLY_EN", false)) << "a missing key comes from the default table";
    // A key that exists with an empty text counts as found, so the plain lookup returns it empty.
    // With the second argument true an empty text is treated as missing, and the English "E" is
    // used.
    EXPECT_EQ("", web->getString("EMPTY", false));
    EXPECT_EQ("E", web->getString("EMPTY", true));
    // A number in the table is turned into text. The "zh" entry, a list where a table is expected,
    // does not keep the other languages from loading.
    EXPECT_EQ("5", web->getString("N", false));
    // A failed reply keeps the tables.
    portal.Answer("api/get_config.php", R"({"result":3})");
    web->requestStringTables();
    ASSERT_TRUE(portal.RequestsTo("api/get_config.php", 2).size() == 2);
    // A failed reply changes nothing that could be waited for. The condition is therefore never
    // met, and the queue is pumped for the full 150 so that the reply is handled before the check.
    gameThread.PumpUntil([] { return false; }, 150);
    EXPECT_EQ("Payez 10", web->getString("VIP_CONDITION", false));
    CStringManager::m_nLanguage = savedLanguage;
    s_deviceLang = savedDevice;
}

TEST_F(WebPortalAsyncTest, NoticesAreReadLenientlyAndReportWhetherTheListChanged)
{
    // A number as id becomes text, and the text "4" is read as type 4, but the types 7 and -1 both
    // fall back to 0. An entry that is no object still takes its place in the list, as a notice
    // with empty fields.
    AnswerNotices(R"([{"id":12,"title":"T","type":7,"image":"http://x/i.png"},{"id":"b","type":-1},)"
                  R"({"id":"c","type":"4","link":"l"},"junk"])");
    NoticesSeen seen = FetchNotices();
    ASSERT_EQ(4u, seen.notices.size());
    EXPECT_TRUE(seen.changed);
    EXPECT_EQ("12", seen.notices[0].id);
    EXPECT_EQ(0, seen.notices[0].type);
    EXPECT_EQ("", seen.notices[0].link);
    EXPECT_EQ(0, seen.notices[1].type);
    EXPECT_EQ(4, seen.notices[2].type);
    EXPECT_EQ("", seen.notices[3].id);
    // Each row is compared with the list left by the row before it, so their order is part of the
    // test. The same two notices swapped count as a change, while data that is no list reads as
    // empty and equals the empty list before it.
    const struct {
        const char* data;
        size_t size;
        bool changed;
    } rows[] = {
        {R"([{"id":"a"},{"id":"b"}])", 2, true},
        {R"([{"id":"a"},{"id":"b"}])", 2, false},
        {R"([{"id":"b"},{"id":"a"}])", 2, true},
        {"[]", 0, true},
        {"[]", 0, false},
        {R"({"id":"a"})", 0, false},
    };
    for (const auto& r : rows) {
        AnswerNotices(r.data);
        // Forces the drop so that the new answer is fetched; the reply of the previous row would
        // otherwise still be served from the cache.
        web->removeCache("notices", true);
        seen = FetchNotices();
        EXPECT_EQ(r.size, seen.notices.size()) << r.data;
        EXPECT_EQ(r.changed, seen.changed) << r.data;
    }
    // A failure: an empty list, unchanged, and the last list stays.
    portal.Answer("api/news.php", "{}", 500);
    web->removeCache("notices", true);
    seen = FetchNotices();
    EXPECT_TRUE(seen.notices.empty());
    EXPECT_FALSE(seen.changed);
}

struct PictureSeen {
    int calls = 0;
    std::string url, body;
};

// Copies the address and the bytes, as the pointer and the reference are only sure to hold during
// the callback.
void RecordPicture(const char* url, const std::string& body, void* user)
{
    auto* seen = static_cast<PictureSeen*>(user);
    ++seen->calls;
    seen->url = url;
    seen->body = body;
}

TEST_F(WebPortalAsyncTest, APictureArrivesOnTheGameThreadAndAnErrorPageAsNothing)
{
    portal.http.Route("/pic.png", testkit::HttpReply::Text(200, "PNGBYTES", "image/png"));
    // The error page has a body of its own. It must not be handed on as picture bytes, so the
    // callback is still made, but with an empty body.
    portal.http.Route("/missing.png", testkit::HttpReply::Text(404, "<html>not here</html>", "text/html"));
    const struct {
        std::string path;
        std::string body;
    } cases[] = {{"/pic.png", "PNGBYTES"}, {"/missing.png", ""}};
    for (const auto& c : cases) {
        PictureSeen seen;
        const std::string url = portal.http.url(c.path);
        EXPECT_TRUE(web->getNoticeImageAsync(url, &RecordPicture, &seen));
        ASSERT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; }));
        EXPECT_EQ(url, seen.url);
        EXPECT_EQ(c.body, seen.body);
        // Picture addresses come from the notices and may lead anywhere, so the request must go
        // out as given, without the keys added to the portal's own calls.
        EXPECT_EQ(std::string::npos, portal.http.Requests().back().target.find("ggi=")) << "no common keys";
    }
}

TEST_F(WebPortalAsyncTest, StoreLogLinesArePostedEncodedWithoutTheCommonKeys)
{
    portal.Answer("api/log.php", R"({"result":0})");
    session->m_client.GetCurUser().m_userId = _UserId("42");
    web->writeLog("buy", "a&b=c d");
    // Null arguments are allowed: their pairs are left out of the body and only the two
    // identifying ones remain.
    web->writeLog(nullptr, nullptr);
    const auto posts = portal.RequestsTo("api/log.php", 2);
    ASSERT_EQ(2u, posts.size());
    std::vector<std::string> bodies{posts[0].body, posts[1].body};
    // The shorter body is the beginning of the longer one, so it comes first after sorting,
    // whichever post arrived first.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ("ggi=1001&uid=42", bodies[0]);
    EXPECT_EQ("ggi=1001&uid=42&type=buy&message=a%26b%3Dc%20d", bodies[1]);
    for (const auto& p : posts) {
        EXPECT_EQ("POST", p.method);
        // The identifying pairs travel in the body, and the address carries no query at all.
        EXPECT_EQ("", p.query);
        EXPECT_EQ("application/x-www-form-urlencoded", p.Header("Content-Type"));
    }
}

TEST(WebPortalCacheTest, SoftRemovalKeepsAYoungItemUntilItsMinimumLifetime)
{
    // The clock is a lambda without captures, which can reach only a static variable. As a static
    // keeps its value between runs, it is set to 0 separately.
    static int32_t now;
    now = 0;
    Cache<std::string, int, Mutex> cache;
    cache.SetClock([] { return now; });
    int out = 0;
    // The last two arguments are the maximum and the minimum lifetime; a maximum of 0 sets no
    // limit, so this item would stay for good if it were not removed.
    cache.Set("k", 5, 0, 10);
    now = 3;
    // At age 3 the minimum of 10 has not been reached. The removal answers false and only marks
    // the item, which can still be read until its age is 10.
    EXPECT_FALSE(cache.Remove("k", false));
    EXPECT_TRUE(cache.Get("k", out, true));
    now = 10;
    EXPECT_FALSE(cache.Get("k", out, true)) << "lived past its minimum after a soft removal";
    // The failed Get above also deleted the item; this search ignores lifetimes and would have
    // found it had it still been stored.
    EXPECT_FALSE(cache.Find("k", false)) << "an expired item was kept";
    // An item without a minimum, or an old one, goes at once; force always.
    cache.Set("k", 5, 0, 0);
    EXPECT_TRUE(cache.Remove("k", false));
    cache.Set("k", 5, 0, 10);
    EXPECT_TRUE(cache.Remove("k", true));
    // A maximum below the minimum: a soft removal cannot extend it.
    cache.Set("k", 5, 4, 10);
    // The maximum of 4 would end this item before its minimum of 10, so it is removed at once
    // instead of being kept for longer than its normal life.
    EXPECT_TRUE(cache.Remove("k", false));
    cache.Set("k", 6, 600, 10);
    now += 599;
    EXPECT_TRUE(cache.Find("k", true));
    now += 1;
    // At age 600 the item has expired for a search that respects lifetimes. The next line still
    // finds it, which shows that Find, unlike Get, leaves an expired item in place.
    EXPECT_FALSE(cache.Find("k", true));
    EXPECT_TRUE(cache.Find("k", false));
}

} // namespace
