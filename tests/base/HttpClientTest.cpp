/*
 * Runs HttpClient end to end against local test servers and checks both what the caller gets back
 * and what the server saw arrive. Most tests share a fixture whose client is initialised before
 * the body and finalised after it, when the service's setup count must be back at zero. A typical
 * test registers a route, sends a request, then inspects the response or the recorded requests.
 * Throughout, a true result means the transfer completed, whatever the HTTP status, while a false
 * one leaves the caller's output objects as they were.
 */
#include "base/http/HttpClient.h"
#include "base/http/curl/HttpClientImpl.h"
#include "base/http/curl/HttpClientService.h"

#include "support/HttpResponder.h"

#include "support/Elapsed.h"
#include "support/HttpText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using testkit::HttpReply;
using testkit::HttpRequestSeen;
using testkit::HttpResponder;

namespace {

using testkit::S;

using testkit::ElapsedMS;

// GoogleTest builds a new fixture object for each test, so routes, recorded requests and client
// state don't carry over. The service's setup count is shared through Instance(), which is why it
// is checked after each test.
class HttpClientTest : public ::testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests can assume a valid
    // client.
    void SetUp() override { ASSERT_TRUE(client.Initialize()); }
    void TearDown() override
    {
        // Must come before the count check: the client member is still alive during TearDown, so
        // its destructor would release too late to be counted.
        client.Finalize();
        EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 0);
    }

    HttpResponder server;
    HttpClient client;
};

// Uses its own client rather than the fixture's, because the fixture would already have
// initialised it.
TEST(HttpClientLifecycleTest, NotInitialisedFailsWithoutTouchingOutputs)
{
    HttpResponder server;
    server.Route("/", HttpReply::Text(200, "hello"));
    HttpClient client;
    EXPECT_FALSE(client.IsValid());
    HttpResponse response;
    EXPECT_FALSE(client.Request(HttpRequest(server.url("/")), response));
    EXPECT_EQ(response.GetStatus(), 0);
    std::string body = "unchanged";
    EXPECT_FALSE(client.Request(server.url("/"), body));
    EXPECT_EQ(body, "unchanged");
    // Zero requests shows that both overloads gave up before sending, rather than failing on the
    // reply.
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Setup count by step: a makes it 1, a again leaves 1, b makes it 2, finalising a drops it to 1, c
// lifts it to 2 and its destructor returns it to 1, then b brings it to 0.
TEST(HttpClientLifecycleTest, InitializeFinalizePairs)
{
    HttpClient a, b;
    EXPECT_TRUE(a.Initialize());
    EXPECT_TRUE(a.Initialize()); // already valid: no second count
    EXPECT_TRUE(b.Initialize());
    EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 2);
    // False here doesn't mean nothing was released: the count still drops from 2 to 1, with b
    // holding the remaining one.
    EXPECT_FALSE(a.Finalize());
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.Finalize()); // not valid any more: nothing released
    EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 1);
    {
        HttpClient c;
        EXPECT_TRUE(c.Initialize());
        EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 2);
    } // the destructor releases
    EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 1);
    b.Finalize();
    EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 0);
}

TEST_F(HttpClientTest, StatusesAndBodies)
{
    struct Case {
        const char* path;
        HttpReply reply;
        int status;
        std::string body;
    } cases[] = {
        {"/ok", HttpReply::Json("{\"result\":0}"), 200, "{\"result\":0}"},
        {"/partial", HttpReply::Text(206, "part"), 206, "part"},
        {"/missing", HttpReply::Text(404, "nope"), 404, "nope"},
        {"/broken", HttpReply::Text(500, "oops"), 500, "oops"},
        {"/empty", HttpReply::NoBody(204), 204, ""},
        {"/zero", HttpReply::NoBody(200), 200, ""},
    };
    for (const auto& c : cases)
        server.Route(c.path, c.reply);
    for (const auto& c : cases) {
        HttpResponse response;
        // Holds for 404 and 500 too, so callers must look at the status to detect an HTTP error.
        EXPECT_TRUE(client.Request(HttpRequest(server.url(c.path)), response)) << c.path;
        EXPECT_EQ(response.GetStatus(), c.status) << c.path;
        EXPECT_EQ(response.GetData(), c.body) << c.path;
        // IsOK is narrower than "any 2xx": 204 and 206 both count as not OK.
        EXPECT_EQ(response.IsOK(), c.status == 200) << c.path;
    }
    // The reply-discarding form reports the transfer only.
    EXPECT_TRUE(client.Request(HttpRequest(server.url("/missing"))));
    std::string body;
    // The string overload also delivers an error page as the body, and it gives the caller no
    // status to tell it from a good one.
    EXPECT_TRUE(client.Request(server.url("/broken"), body));
    EXPECT_EQ(body, "oops");
}

// Stored values lose leading blanks but keep the trailing CRLF, so code comparing a value must
// allow for it.
TEST_F(HttpClientTest, ReplyHeadersKeepOrderCaseAndLineEnd)
{
    HttpReply reply = HttpReply::Text(200, "x");
    reply.headers.emplace_back("X-First", "1");
    reply.headers.emplace_back("x-second", "two  words");
    reply.headers.emplace_back("X-FIRST", "3");
    reply.headers.emplace_back("X-Blank", "\t  padded");
    server.Route("/h", reply);

    HttpResponse response;
    ASSERT_TRUE(client.Request(HttpRequest(server.url("/h")), response));
    const HttpHeaderList& h = response.GetHeaders();
    std::vector<std::string> names;
    for (const auto& p : h)
        names.push_back(S(p.first));
    // Content-Type comes first from the reply builder, then ours in the order sent.
    std::vector<std::string> expected = {"Content-Type", "X-First", "x-second", "X-FIRST", "X-Blank",
                                         "Content-Length", "Connection"};
    EXPECT_EQ(names, expected);
    // Lookup ignores case and the first match wins: "X-First: 1" is returned, not the later
    // "X-FIRST: 3", although both stay in the list.
    EXPECT_EQ(S(response.GetHeader("x-first")), "1\r\n");
    EXPECT_EQ(S(response.GetHeader("X-SECOND")), "two  words\r\n");
    EXPECT_EQ(S(response.GetHeader("x-blank")), "padded\r\n");
    int length = 0;
    EXPECT_TRUE(response.GetHeader("content-length", length));
    EXPECT_EQ(length, 1);
}

TEST_F(HttpClientTest, RequestHeadersAndPostBody)
{
    server.Route("/p", HttpReply::Text(200, "done"));
    HttpRequest request(server.url("/p?x=1"));
    request.SetMethod("POST");
    request.SetData("action=purchase&v=a%20b");
    request.AddHeader("X-One", "1");
    request.AddHeader("X-Two", "2");
    request.AddHeader("X-One", "again");
    HttpResponse response;
    ASSERT_TRUE(client.Request(request, response));
    ASSERT_EQ(server.RequestCount(), 1u);
    HttpRequestSeen seen = server.Requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/p?x=1");
    EXPECT_EQ(seen.body, "action=purchase&v=a%20b");
    // The request never sets this header; a POST with data is sent as form data by default.
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    std::vector<std::string> ours;
    for (const auto& h : seen.headers)
        if (h.first.rfind("X-", 0) == 0)
            ours.push_back(h.first + "=" + h.second);
    // A repeated name is sent as a second line, neither merged with nor replacing the first.
    EXPECT_EQ(ours, (std::vector<std::string>{"X-One=1", "X-Two=2", "X-One=again"}));
}

TEST_F(HttpClientTest, OnlyExactPostSendsTheBody)
{
    server.Route("/m", HttpReply::Text(200, "m"));
    // The method comparison is exact and case-sensitive; anything but "POST" goes out as a GET and
    // its data is dropped.
    for (const char* method : {"GET", "post", "PUT", ""}) {
        HttpRequest request(server.url("/m"));
        request.SetMethod(method);
        request.SetData("body=1");
        ASSERT_TRUE(client.Request(request)) << method;
    }
    // A POST without data stays a POST and announces a zero length.
    HttpRequest empty(server.url("/m"));
    empty.SetMethod("POST");
    ASSERT_TRUE(client.Request(empty));
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 5u);
    // Requests are sent one after another, so entries 0 to 3 belong to the loop and entry 4 to the
    // empty POST.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].method, "GET") << i;
        EXPECT_EQ(seen[i].body, "") << i;
    }
    EXPECT_EQ(seen[4].method, "POST");
    EXPECT_EQ(seen[4].Header("Content-Length"), "0");
}

TEST_F(HttpClientTest, RedirectKeepsOnlyFinalStatusAndHeaders)
{
    HttpReply hop = HttpReply::Redirect(302, "/b");
    hop.headers.emplace_back("X-Hop", "a");
    server.Route("/a", hop);
    HttpReply final = HttpReply::Text(200, "final body");
    final.headers.emplace_back("X-Final", "yes");
    server.Route("/b", final);

    HttpResponse response;
    ASSERT_TRUE(client.Request(HttpRequest(server.url("/a")), response));
    EXPECT_EQ(response.GetStatus(), 200);
    EXPECT_EQ(response.GetData(), "final body");
    EXPECT_EQ(S(response.GetHeader("X-Final")), "yes\r\n");
    HttpStr none;
    // Headers from the intermediate 302 must not leak into the final response.
    EXPECT_FALSE(response.GetHeader("X-Hop", none));
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(HttpClientTest, RedirectToFinalErrorStatus)
{
    server.Route("/a", HttpReply::Redirect(301, "/gone"));
    server.Route("/gone", HttpReply::Text(404, "gone"));
    HttpResponse response;
    ASSERT_TRUE(client.Request(HttpRequest(server.url("/a")), response));
    EXPECT_EQ(response.GetStatus(), 404);
    EXPECT_EQ(response.GetData(), "gone");
}

TEST_F(HttpClientTest, RedirectLoopIsBounded)
{
    server.Route("/loop", HttpReply::Redirect(302, "/loop"));
    HttpResponse response;
    EXPECT_FALSE(client.Request(HttpRequest(server.url("/loop")), response));
    // Each hop did answer 302, but a failed request doesn't pass that status on.
    EXPECT_EQ(response.GetStatus(), 0);
    // The extra one is the initial request, which isn't itself a followed redirect.
    EXPECT_LE(server.RequestCount(), size_t(HttpClientImpl::kMaxRedirects + 1));
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused)
{
    // The server answers with a proper 302, so the failure comes from the client not following it
    // to a file URL.
    server.Route("/a", HttpReply::Redirect(302, "file:///etc/passwd"));
    HttpResponse response;
    EXPECT_FALSE(client.Request(HttpRequest(server.url("/a")), response));
}

TEST_F(HttpClientTest, RangedReplies)
{
    const std::string content = "0123456789abcdef";
    // The handler captures its own copy of the content and computes the reply from each request's
    // headers.
    server.Route("/file", [content](const HttpRequestSeen& r) { return HttpReply::Ranged(content, r); });
    // Range ends are inclusive, so 2-4 yields three bytes. A suffix of 3 on 16 bytes starts at 16
    // - 3 = 13, and a start of 16 is one past the last byte, hence 416.
    struct Case {
        const char* range;
        int status;
        std::string body;
        std::string contentRange;
    } cases[] = {
        {nullptr, 200, content, ""},
        {"bytes=0-", 206, content, "bytes 0-15/16\r\n"},
        {"bytes=10-", 206, "abcdef", "bytes 10-15/16\r\n"},
        {"bytes=2-4", 206, "234", "bytes 2-4/16\r\n"},
        {"bytes=-3", 206, "def", "bytes 13-15/16\r\n"},
        {"bytes=16-", 416, "", "bytes */16\r\n"},
    };
    for (const auto& c : cases) {
        HttpRequest request(server.url("/file"));
        if (c.range)
            request.AddHeader("Range", c.range);
        HttpResponse response;
        ASSERT_TRUE(client.Request(request, response)) << (c.range ? c.range : "none");
        EXPECT_EQ(response.GetStatus(), c.status) << (c.range ? c.range : "none");
        EXPECT_EQ(response.GetData(), c.body) << (c.range ? c.range : "none");
        // A header that is absent reads as an empty string, which is what the case without a range
        // expects.
        EXPECT_EQ(S(response.GetHeader("Content-Range")), c.contentRange) << (c.range ? c.range : "none");
    }
}

TEST_F(HttpClientTest, RefusedConnectFailsFast)
{
    auto start = std::chrono::steady_clock::now();
    HttpResponse response;
    const testkit::RefusingLoopbackPort refusing;
    const std::string url = refusing.url();
    EXPECT_FALSE(client.Request(HttpRequest(url), response));
    EXPECT_EQ(response.GetStatus(), 0);
    EXPECT_LT(ElapsedMS(start), 2000);
}

TEST_F(HttpClientTest, SilentServerIsBoundedByTheOverallTimeout)
{
    testkit::SilentServer silent;
    HttpRequest request(silent.url("/"));
    request.SetTimeoutMS(300);
    auto start = std::chrono::steady_clock::now();
    HttpResponse response;
    EXPECT_FALSE(client.Request(request, response));
    long long ms = ElapsedMS(start);
    // The lower bound shows the client really waited instead of failing early; it sits 50 ms under
    // the timeout to leave slack for timing.
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 3000);
    // A single connection means the timeout isn't followed by a retry.
    EXPECT_EQ(silent.ConnectionCount(), 1u);
}

TEST_F(HttpClientTest, AcceptedButNeverAnsweredTimesOut)
{
    HttpReply never;
    never.neverAnswer = true;
    server.Route("/never", never);
    HttpRequest request(server.url("/never"));
    request.SetTimeoutMS(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Request(request));
    EXPECT_LT(ElapsedMS(start), 3000);
    // Unlike a failed connect, the request did reach the server, and only once.
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpClientTest, SlowBodyWithinTheBoundArrivesWhole)
{
    HttpReply slow = HttpReply::Text(200, "abcdefghij");
    // Ten bytes in chunks of 2 make five chunks, so the pauses add up to roughly 30 + 5 * 20 = 130
    // ms, under the default timeout used here.
    slow.chunkSize = 2;
    slow.chunkDelayMS = 20;
    slow.delayMS = 30;
    server.Route("/slow", slow);
    HttpResponse response;
    ASSERT_TRUE(client.Request(HttpRequest(server.url("/slow")), response));
    EXPECT_EQ(response.GetData(), "abcdefghij");
}

TEST_F(HttpClientTest, SlowBodyPastTheBoundFails)
{
    // Forty one-byte chunks 50 ms apart need about 2000 ms. The timeout limits the whole transfer,
    // so steady progress doesn't extend it, and finishing under 1500 ms shows the body was cut off
    // midway.
    HttpReply slow = HttpReply::Text(200, std::string(40, 'x'));
    slow.chunkSize = 1;
    slow.chunkDelayMS = 50;
    server.Route("/slow", slow);
    HttpRequest request(server.url("/slow"));
    request.SetTimeoutMS(300);
    auto start = std::chrono::steady_clock::now();
    HttpResponse response;
    EXPECT_FALSE(client.Request(request, response));
    EXPECT_LT(ElapsedMS(start), 1500);
    EXPECT_EQ(response.GetData(), ""); // untouched on failure
}

TEST_F(HttpClientTest, TruncatedReplyFailsAndLeavesResponseUntouched)
{
    HttpReply cut = HttpReply::Text(200, std::string(100, 'y'));
    cut.truncateAt = 10;
    server.Route("/cut", cut);
    HttpResponse response;
    // A marker no server would send: it tells "left alone" apart from "reset to 0".
    response.SetStatus(-7);
    EXPECT_FALSE(client.Request(HttpRequest(server.url("/cut")), response));
    EXPECT_EQ(response.GetStatus(), -7);
    HttpReply closed;
    closed.closeAtOnce = true;
    server.Route("/closed", closed);
    EXPECT_FALSE(client.Request(HttpRequest(server.url("/closed")), response));
}

TEST_F(HttpClientTest, OversizedRepliesAreRefused)
{
    HttpReply many = HttpReply::Text(200, "x");
    // Numbered names keep the headers distinct, and their count alone already exceeds the limit on
    // header lines.
    for (size_t i = 0; i < HttpClientImpl::kMaxHeaderLines + 5; ++i)
        many.headers.emplace_back("X-H" + std::to_string(i), "v");
    server.Route("/many", many);
    EXPECT_FALSE(client.Request(HttpRequest(server.url("/many"))));

    // One byte over the limit is enough to fail the request, and no partial body is handed back.
    server.Route("/big", HttpReply::Text(200, std::string(HttpClientImpl::kMaxBodyBytes + 1, 'b')));
    std::string body = "unchanged";
    EXPECT_FALSE(client.Request(server.url("/big"), body));
    EXPECT_EQ(body, "unchanged");
}

TEST_F(HttpClientTest, MalformedAddressIsRefused)
{
    // Three separate reasons to fail: no address at all, a scheme other than HTTP, and a port
    // above the maximum of 65535.
    EXPECT_FALSE(client.Request(HttpRequest("")));
    EXPECT_FALSE(client.Request(HttpRequest("ftp://127.0.0.1/x")));
    EXPECT_FALSE(client.Request(HttpRequest("http://127.0.0.1:99999/")));
}

} // namespace
