/*
 * Drives the asynchronous HTTP client against small local servers and checks which callbacks
 * arrive, in which order, on which thread and how often. Requests go through an HttpClient to one
 * process-wide service, whose own thread runs the transfers and calls the handler; a request that
 * is not accepted is reported on the caller's thread instead. A recording handler keeps every
 * callback under a lock, so the test thread can wait for completions and inspect them later.
 * Clients are counted by the service: the first Initialize starts it, and the last Finalize ends
 * what is still running.
 */
#include "base/http/HttpClient.h"
#include "base/http/curl/HttpClientService.h"

#include "support/HttpResponder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using testkit::HttpReply;
using testkit::HttpResponder;

namespace {

using Clock = std::chrono::steady_clock;

// Records every callback with the thread it ran on.
class RecordingHandler : public HttpHandler {
public:
    // Holds copies, not references, since the response goes on changing while the transfer runs
    // and the test reads the event later from another thread.
    struct Event {
        char kind; // 'H' headers, 'D' data, 'C' complete, 'F' failed
        std::thread::id thread;
        void* context;
        bool ok = false;
        int status = 0;
        std::string body;  // response body as seen at the call
        std::string chunk; // 'D' only
        size_t headerCount = 0;
    };

    void OnReceiveHeaders(const HttpResponse& r, void* c) override { Add({'H', Self(), c, false, r.GetStatus(), r.GetData(), "", r.GetHeaders().size()}); }
    void OnReceiveData(const HttpResponse& r, const std::string& chunk, void* c) override
    {
        Add({'D', Self(), c, false, r.GetStatus(), r.GetData(), chunk, r.GetHeaders().size()});
    }
    void OnRequestComplete(bool ok, const HttpResponse& r, void* c) override
    {
        Add({'C', Self(), c, ok, r.GetStatus(), r.GetData(), "", r.GetHeaders().size()});
    }
    void OnRequestFailed(void* c) override { Add({'F', Self(), c, false, 0, "", "", 0}); }

    // Waits (bounded) until `n` completions have been seen.
    bool WaitCompletions(size_t n, unsigned ms = 5000)
    {
        // Counts completions since the handler was made, so repeated waits must pass the running
        // total. Testing the condition under the lock means that one which arrived before the wait
        // is not missed, and a timeout returns false.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return CountLocked('C') >= n; });
    }
    size_t Count(char kind) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CountLocked(kind);
    }
    std::vector<Event> Events() const
    {
        // Returns a copy so that the caller can walk through it while the service thread keeps
        // adding events.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Requests sharing a handler are told apart by their context. The filter keeps the order of
    // arrival, so the result is the history of one request.
    std::vector<Event> EventsFor(void* context) const
    {
        std::vector<Event> out;
        for (const auto& e : Events())
            if (e.context == context)
                out.push_back(e);
        return out;
    }
    // Turns a history into a short string such as "HDC", so that order and number of callbacks are
    // compared in one step.
    static std::string Kinds(const std::vector<Event>& events)
    {
        std::string s;
        for (const auto& e : events)
            s += e.kind;
        return s;
    }

protected:
    static std::thread::id Self() { return std::this_thread::get_id(); }
    void Add(const Event& e)
    {
        // Called on whichever thread runs the callback. Every kind of event wakes the waiter,
        // which then counts completions again and goes back to sleep if there are too few.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(e);
        m_cond.notify_all();
    }
    // The caller must already hold the mutex. It is not recursive, so calling Count from inside
    // the wait condition would lock it twice.
    size_t CountLocked(char kind) const
    {
        size_t n = 0;
        for (const auto& e : m_events)
            n += e.kind == kind;
        return n;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Event> m_events;
};

// Makes a distinct tag from a number; the pointer is compared but never followed. The tests start
// at 1, because 0 would be a null context.
void* Ctx(int i)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(i));
}

class HttpServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(client.Initialize()); }
    // The service outlives each test, so a client or request left behind would disturb the next
    // one; the two counts catch that here. Finalizing here also ends the callbacks before the
    // handler is destroyed, which happens ahead of the client because it is declared last.
    void TearDown() override
    {
        client.Finalize();
        EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 0);
        EXPECT_EQ(HttpClientService::Instance()->GetPendingCount(), 0u);
    }

    HttpResponder server;
    HttpClient client;
    RecordingHandler handler;
};

// A refusal gives one failure callback, made before RequestAsync returns and on the same thread.
// With a null handler the return value is the only sign.
TEST(HttpServiceLifecycleTest, NotInitialisedFailsOnTheCallingThread)
{
    HttpResponder server;
    HttpClient client;
    RecordingHandler handler;
    EXPECT_FALSE(client.RequestAsync(HttpRequest(server.url("/")), &handler, true, Ctx(1)));
    EXPECT_FALSE(client.RequestAsync(server.url("/"), nullptr, true, Ctx(2))); // null handler: nothing to call
    auto events = handler.Events();
    ASSERT_EQ(RecordingHandler::Kinds(events), "F");
    EXPECT_EQ(events[0].thread, std::this_thread::get_id());
    EXPECT_EQ(events[0].context, Ctx(1));
    // Gives a wrongly queued request time to show itself, as a second event or as a request at the
    // server.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handler.Events().size(), 1u);
    EXPECT_EQ(server.RequestCount(), 0u);
}

// A completion is ok when the transfer itself worked, whatever the status, so 404 and 500 count as
// ok too. Handlers that care about the status must look at it themselves.
TEST_F(HttpServiceTest, StatusesCompleteOnceOnTheServiceThread)
{
    server.Route("/ok", HttpReply::Json("{\"result\":0}"));
    server.Route("/missing", HttpReply::Text(404, "nope"));
    server.Route("/broken", HttpReply::Text(500, "oops"));
    server.Route("/partial", HttpReply::Text(206, "part"));
    const char* paths[] = {"/ok", "/missing", "/broken", "/partial"};
    const int statuses[] = {200, 404, 500, 206};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url(paths[i])), &handler, true, Ctx(i + 1)));
    ASSERT_TRUE(handler.WaitCompletions(4));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // nothing may follow a completion

    std::thread::id service;
    for (int i = 0; i < 4; ++i) {
        auto events = handler.EventsFor(Ctx(i + 1));
        ASSERT_EQ(RecordingHandler::Kinds(events), "HDC") << paths[i];
        EXPECT_TRUE(events.back().ok) << paths[i];
        EXPECT_EQ(events.back().status, statuses[i]) << paths[i];
        for (const auto& e : events) {
            EXPECT_NE(e.thread, std::this_thread::get_id());
            // A default thread id belongs to no thread, so the first event sets the reference and
            // all later ones must match it.
            if (service == std::thread::id())
                service = e.thread;
            EXPECT_EQ(e.thread, service); // one service thread for all
        }
    }
    Json::Value root;
    auto ok = handler.EventsFor(Ctx(1)).back();
    EXPECT_EQ(ok.body, "{\"result\":0}");
}

// The same reply is requested with and without keeping the body. Both get all the chunks, but only
// the first has them gathered in the response.
TEST_F(HttpServiceTest, HeadersOnceBeforeFirstDataAndBodyKeptOrNot)
{
    HttpReply slow = HttpReply::Text(200, "abcdefghijkl");
    // 12 bytes leave the server as four pieces with pauses between them. The network may still
    // join pieces, so the test fixes the order of the events and the joined text, not the number
    // of chunks.
    slow.chunkSize = 3;
    slow.chunkDelayMS = 15;
    server.Route("/slow", slow);
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/slow")), &handler, true, Ctx(1)));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/slow")), &handler, false, Ctx(2)));
    ASSERT_TRUE(handler.WaitCompletions(2));

    for (int keep = 0; keep < 2; ++keep) {
        auto events = handler.EventsFor(Ctx(keep ? 1 : 2));
        std::string kinds = RecordingHandler::Kinds(events);
        ASSERT_GE(kinds.size(), 3u);
        EXPECT_EQ(kinds.front(), 'H');
        EXPECT_EQ(kinds.back(), 'C');
        // Searching from position 1, the first letter that is not D must be the last one. For
        // "HDDDDC" that is 5, one less than the length of 6, so there is exactly one H and one C.
        EXPECT_EQ(kinds.find_first_not_of('D', 1), kinds.size() - 1) << kinds;
        EXPECT_EQ(events.front().status, 200);
        EXPECT_GT(events.front().headerCount, 0u);
        std::string joined;
        for (const auto& e : events) {
            if (e.kind != 'D')
                continue;
            joined += e.chunk;
            // With keepBody the response already holds the chunk when it is reported.
            EXPECT_EQ(e.body, keep ? joined : std::string());
        }
        EXPECT_EQ(joined, "abcdefghijkl");
        EXPECT_EQ(events.back().body, keep ? "abcdefghijkl" : "");
        EXPECT_TRUE(events.back().ok);
    }
}

// Without data there is no first chunk to trigger the headers callback, so it has to be made at
// the end. The redirect is followed internally: the handler sees one set of headers and the final
// 204, never the 302.
TEST_F(HttpServiceTest, ReplyWithoutBodyGetsHeadersJustBeforeCompletion)
{
    HttpReply empty = HttpReply::NoBody(204);
    empty.headers.emplace_back("X-Note", "none");
    server.Route("/empty", empty);
    server.Route("/redir", HttpReply::Redirect(302, "/empty"));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/empty")), &handler, true, Ctx(1)));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/redir")), &handler, true, Ctx(2)));
    ASSERT_TRUE(handler.WaitCompletions(2));
    for (int i = 1; i <= 2; ++i) {
        auto events = handler.EventsFor(Ctx(i));
        ASSERT_EQ(RecordingHandler::Kinds(events), "HC");
        EXPECT_EQ(events[1].status, 204);
        EXPECT_TRUE(events[1].ok);
        EXPECT_EQ(events[1].body, "");
    }
}

// Three ways to fail: no answer until the 300 ms timeout, a refused connection, and a body cut
// after 10 of its 100 bytes. Each must end in one completion with ok false, not in the failure
// callback, because the request had been accepted.
TEST_F(HttpServiceTest, TransferErrorsCompleteWithFalse)
{
    testkit::SilentServer silent;
    HttpRequest slowReq(silent.url("/"));
    slowReq.SetTimeoutMS(300);
    HttpReply cut = HttpReply::Text(200, std::string(100, 'z'));
    cut.truncateAt = 10;
    server.Route("/cut", cut);

    auto start = Clock::now();
    ASSERT_TRUE(client.RequestAsync(slowReq, &handler, true, Ctx(1)));
    // Kept as a named object so that the port goes on refusing connections until the test ends.
    const testkit::RefusingLoopbackPort refusing;
    const std::string refused = refusing.url();
    ASSERT_TRUE(client.RequestAsync(HttpRequest(refused), &handler, true, Ctx(2)));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/cut")), &handler, true, Ctx(3)));
    ASSERT_TRUE(handler.WaitCompletions(3, 5000));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Leaves ample room above the timeout of 300 ms, yet fails if the request's own timeout is
    // ignored.
    EXPECT_LT(ms, 3000);

    auto silentEvents = handler.EventsFor(Ctx(1));
    ASSERT_EQ(RecordingHandler::Kinds(silentEvents), "C");
    EXPECT_FALSE(silentEvents[0].ok);
    // No reply line ever arrived, so there is no status to report.
    EXPECT_EQ(silentEvents[0].status, 0);
    auto refusedEvents = handler.EventsFor(Ctx(2));
    ASSERT_EQ(RecordingHandler::Kinds(refusedEvents), "C");
    EXPECT_FALSE(refusedEvents[0].ok);
    auto cutEvents = handler.EventsFor(Ctx(3));
    ASSERT_FALSE(cutEvents.empty());
    EXPECT_EQ(cutEvents.back().kind, 'C');
    EXPECT_FALSE(cutEvents.back().ok);
    EXPECT_EQ(cutEvents.back().status, 200); // what arrived before the error stays
    EXPECT_EQ(handler.Count('C'), 3u);
}

TEST_F(HttpServiceTest, TransferThatFailsInItsFirstStepIsStillReported)
{
    // Refused by libcurl inside the very first perform call, with nothing else running.
    auto start = Clock::now();
    ASSERT_TRUE(client.RequestAsync(HttpRequest("ftp://127.0.0.1/x"), &handler, true, Ctx(1)));
    ASSERT_TRUE(handler.WaitCompletions(1, 3000));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // No other transfer exists to wake the service, so a failure that is picked up only at the
    // next network event would come late or not at all. The bound is well under the 3000 ms
    // allowed for the wait.
    EXPECT_LT(ms, 1000);
    auto events = handler.EventsFor(Ctx(1));
    ASSERT_EQ(RecordingHandler::Kinds(events), "C");
    EXPECT_FALSE(events[0].ok);
}

// Status and delay follow from the number in the query, so replies finish out of order and each
// can be checked against its own request. For n=17 the remainder by 3 is 2, giving 200, and the
// remainder by 5 is 2, giving a delay of 10 ms.
TEST_F(HttpServiceTest, ManyConcurrentRequestsEachCompleteExactlyOnce)
{
    server.SetFallback([](const testkit::HttpRequestSeen& r) {
        // Skips the two characters "n=" to reach the number.
        int n = std::stoi(r.query.substr(2));
        HttpReply reply = HttpReply::Text(n % 3 == 0 ? 500 : 200, "n=" + std::to_string(n));
        reply.delayMS = unsigned(n % 5) * 5;
        return reply;
    });
    const int kCount = 40;
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. Thread 1 sends 1, 5, 9 and so on up to 37, so together the four send each number
        // once.
        callers.emplace_back([&, t] {
            for (int i = t; i < kCount; i += 4)
                EXPECT_TRUE(client.RequestAsync(HttpRequest(server.url("/x?n=" + std::to_string(i))), &handler,
                                                true, Ctx(i + 1)));
        });
    }
    for (auto& c : callers)
        c.join();
    ASSERT_TRUE(handler.WaitCompletions(kCount, 10000));
    // A completion delivered twice would raise the count after the wait has already ended, so the
    // test pauses before comparing for equality.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handler.Count('C'), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        auto events = handler.EventsFor(Ctx(i + 1));
        ASSERT_EQ(RecordingHandler::Kinds(events), "HDC") << i;
        EXPECT_EQ(events.back().status, i % 3 == 0 ? 500 : 200);
        EXPECT_EQ(events.back().body, "n=" + std::to_string(i));
    }
}

// Starts a follow-up request from inside the completion of the first.
class ChainingHandler : public RecordingHandler {
public:
    HttpClient* client = nullptr;
    std::string next;
    // Runs on the service thread, so RequestAsync must work there without waiting for that thread.
    // Only context 1 starts a follow-up, which keeps the second completion from starting a third
    // request.
    void OnRequestComplete(bool ok, const HttpResponse& r, void* c) override
    {
        if (c == Ctx(1))
            client->RequestAsync(HttpRequest(next), this, true, Ctx(2));
        RecordingHandler::OnRequestComplete(ok, r, c);
    }
};

TEST_F(HttpServiceTest, RequestFromInsideAHandler)
{
    server.Route("/a", HttpReply::Text(200, "a"));
    server.Route("/b", HttpReply::Text(200, "b"));
    ChainingHandler chain;
    chain.client = &client;
    chain.next = server.url("/b");
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), &chain, true, Ctx(1)));
    // The wait covers both requests. The chained one needs it most, as the handler lives on this
    // function's stack.
    ASSERT_TRUE(chain.WaitCompletions(2));
    EXPECT_EQ(chain.EventsFor(Ctx(2)).back().body, "b");
}

// A large body reaches the handler whole and in order, between its headers and its completion,
// in chunks of whole reads rather than libcurl's 16 KiB pieces.
TEST_F(HttpServiceTest, ALargeBodyArrivesWholeInChunksOfWholeReads)
{
    std::string body(1 << 20, '\0');
    // The multiplication alone repeats every 256 bytes; adding i >> 9 shifts the pattern for each
    // block of 512, so neighbouring blocks that were lost or swapped would not compare equal.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char(i * 131 + (i >> 9));
    server.Route("/big", HttpReply::Text(200, body));
    // The body is not kept, because the recorder copies the response body at every event and would
    // otherwise store a growing copy for each chunk.
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/big")), &handler, false, Ctx(1)));
    ASSERT_TRUE(handler.WaitCompletions(1));
    const auto events = handler.EventsFor(Ctx(1));
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, 'H');
    EXPECT_EQ(events.back().kind, 'C');
    EXPECT_TRUE(events.back().ok);
    std::string got;
    size_t largest = 0;
    // Looks at everything between the first and the last event. The size check above guarantees at
    // least one chunk there.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        ASSERT_EQ(events[i].kind, 'D');
        EXPECT_FALSE(events[i].chunk.empty());
        got += events[i].chunk;
        largest = std::max(largest, events[i].chunk.size());
    }
    // Compared as a plain condition so that a failure does not print two strings of a megabyte
    // each.
    EXPECT_TRUE(got == body);
    EXPECT_GT(largest, size_t(16384));
}

// Throws from its callbacks.
class ThrowingHandler : public RecordingHandler {
public:
    // Records before it throws, so the history shows the call that failed. Context 1 throws on
    // data and context 2 on completion, while context 3 never throws.
    void OnReceiveData(const HttpResponse& r, const std::string& chunk, void* c) override
    {
        RecordingHandler::OnReceiveData(r, chunk, c);
        if (c == Ctx(1))
            throw std::runtime_error("data handler");
    }
    void OnRequestComplete(bool ok, const HttpResponse& r, void* c) override
    {
        RecordingHandler::OnRequestComplete(ok, r, c);
        if (c == Ctx(2))
            throw std::runtime_error("completion handler");
    }
};

TEST_F(HttpServiceTest, ThrowingHandlersCostNoCompletion)
{
    server.Route("/a", HttpReply::Text(200, "abc"));
    ThrowingHandler th;
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), &th, true, Ctx(1)));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), &th, true, Ctx(2)));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), &th, true, Ctx(3)));
    ASSERT_TRUE(th.WaitCompletions(3));
    auto first = th.EventsFor(Ctx(1));
    // An exception in the data callback stops that transfer only, and the handler still gets its
    // one completion, now with ok false.
    EXPECT_EQ(RecordingHandler::Kinds(first), "HDC");
    EXPECT_FALSE(first.back().ok); // the transfer was stopped
    // The result was already fixed when the completion handler threw, so it stays true. The third
    // request shows that the service thread survived both exceptions.
    EXPECT_TRUE(th.EventsFor(Ctx(2)).back().ok);
    EXPECT_TRUE(th.EventsFor(Ctx(3)).back().ok);
}

TEST(HttpServiceLifecycleTest, LastReleaseEndsPendingRequestsOnceAndStopsAccepting)
{
    testkit::SilentServer silent;
    HttpResponder server;
    server.Route("/a", HttpReply::Text(200, "a"));
    RecordingHandler handler;
    HttpClient first, second;
    ASSERT_TRUE(first.Initialize());
    ASSERT_TRUE(second.Initialize());

    // A request that will not end by itself for a long time.
    HttpRequest stuck(silent.url("/"));
    // 30 seconds is far beyond the 2000 ms allowed below, so an end within that bound can only
    // come from the release.
    stuck.SetTimeoutMS(30000);
    ASSERT_TRUE(first.RequestAsync(stuck, &handler, true, Ctx(1)));

    // Releasing one of two clients leaves the service running.
    first.Finalize();
    ASSERT_TRUE(second.RequestAsync(HttpRequest(server.url("/a")), &handler, true, Ctx(2)));
    ASSERT_TRUE(handler.WaitCompletions(1));
    EXPECT_TRUE(handler.EventsFor(Ctx(2)).back().ok);
    // The request is still running after the first client was released, and a transfer without any
    // reply causes no callbacks.
    EXPECT_TRUE(handler.EventsFor(Ctx(1)).empty());

    // Releasing the last one ends the stuck request with a failure, promptly.
    auto start = Clock::now();
    second.Finalize();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(ms, 2000);
    // Read without waiting: the last Finalize must not return before the pending request has had
    // its completion.
    auto stuckEvents = handler.EventsFor(Ctx(1));
    ASSERT_EQ(RecordingHandler::Kinds(stuckEvents), "C");
    EXPECT_FALSE(stuckEvents[0].ok);
    EXPECT_NE(stuckEvents[0].thread, std::this_thread::get_id()); // still on the service thread
    EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 0);
    EXPECT_EQ(HttpClientService::Instance()->GetPendingCount(), 0u);

    // The service no longer accepts requests.
    EXPECT_FALSE(HttpClientService::Instance()->RequestAsync(HttpRequest(server.url("/a")), &handler, true, Ctx(3)));
    auto refused = handler.EventsFor(Ctx(3));
    ASSERT_EQ(RecordingHandler::Kinds(refused), "F");
    EXPECT_EQ(refused[0].thread, std::this_thread::get_id());

    // Set up again, it serves again with a new thread.
    HttpClient third;
    ASSERT_TRUE(third.Initialize());
    ASSERT_TRUE(third.RequestAsync(HttpRequest(server.url("/a")), &handler, true, Ctx(4)));
    // The total is 3 because contexts 2 and 1 have completed before; the refused context 3 got a
    // failure callback, which is not counted.
    ASSERT_TRUE(handler.WaitCompletions(3));
    EXPECT_TRUE(handler.EventsFor(Ctx(4)).back().ok);
    third.Finalize();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handler.Count('C'), 3u);
}

// Releases the last client from inside its own completion.
class ReleasingHandler : public RecordingHandler {
public:
    HttpClient* client = nullptr;
    // Finalize runs here on the service thread, so the release cannot wait for that thread to end.
    // The event is recorded first, which means the test may be woken before the release has
    // happened.
    void OnRequestComplete(bool ok, const HttpResponse& r, void* c) override
    {
        RecordingHandler::OnRequestComplete(ok, r, c);
        client->Finalize();
    }
};

TEST(HttpServiceLifecycleTest, ReleaseFromInsideAHandler)
{
    HttpResponder server;
    server.Route("/a", HttpReply::Text(200, "a"));
    ReleasingHandler handler;
    HttpClient client;
    handler.client = &client;
    ASSERT_TRUE(client.Initialize());
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), &handler, true, Ctx(1)));
    ASSERT_TRUE(handler.WaitCompletions(1));
    auto deadline = Clock::now() + std::chrono::seconds(3);
    // The completion became visible before the handler called Finalize, so the count is polled for
    // up to 3 seconds instead of being read at once.
    while (HttpClientService::Instance()->GetSetupCount() != 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(HttpClientService::Instance()->GetSetupCount(), 0);

    // A fresh set-up at once afterwards (the old thread may still be ending) works normally.
    RecordingHandler plain;
    HttpClient again;
    ASSERT_TRUE(again.Initialize());
    ASSERT_TRUE(again.RequestAsync(HttpRequest(server.url("/a")), &plain, true, Ctx(2)));
    ASSERT_TRUE(plain.WaitCompletions(1));
    EXPECT_TRUE(plain.EventsFor(Ctx(2)).back().ok);
    again.Finalize();
}

// Releases the last client from inside a completion and sets up another at once.
class ReopeningHandler : public RecordingHandler {
public:
    HttpClient* client = nullptr;
    HttpClient* next = nullptr;
    std::string url;
    bool accepted = false;
    // Only the first completion releases and reopens. The second request uses the same handler,
    // and without the early return it would finalize the old client a second time.
    void OnRequestComplete(bool ok, const HttpResponse& r, void* c) override
    {
        RecordingHandler::OnRequestComplete(ok, r, c);
        if (c != Ctx(1))
            return;
        // The count drops to zero and rises again before this callback returns, so the service is
        // set up anew while the thread that was told to stop is still inside the handler.
        client->Finalize();
        if (next->Initialize())
            accepted = next->RequestAsync(HttpRequest(url), this, true, Ctx(2));
    }
};

TEST(HttpServiceLifecycleTest, SetUpAgainInsideTheHandlerThatReleasedIt)
{
    HttpResponder server;
    server.Route("/a", HttpReply::Text(200, "a"));
    ReopeningHandler handler;
    HttpClient client, next;
    handler.client = &client;
    handler.next = &next;
    handler.url = server.url("/a");
    ASSERT_TRUE(client.Initialize());
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), &handler, true, Ctx(1)));
    // The second request is served, not stranded by the thread that was ending.
    ASSERT_TRUE(handler.WaitCompletions(2));
    EXPECT_TRUE(handler.accepted);
    EXPECT_TRUE(handler.EventsFor(Ctx(2)).back().ok);
    // The first client was already released in the handler, so this is the last release.
    next.Finalize();
}

// Four threads send requests while the client is released. Whatever the timing, an accepted
// request must end in exactly one completion and a refused one in exactly one failure, never both
// and never neither.
TEST(HttpServiceLifecycleTest, RequestsRacingTheLastReleaseGetExactlyOneOutcome)
{
    HttpResponder server;
    HttpReply slow = HttpReply::Text(200, "a");
    slow.delayMS = 20;
    server.Route("/a", slow);
    for (int round = 0; round < 3; ++round) {
        RecordingHandler handler;
        HttpClient client;
        ASSERT_TRUE(client.Initialize());
        const int kThreads = 4, kPerThread = 15;
        // The elements are int so that threads can write different entries at the same time; the
        // packed bits of vector<bool> would not allow that. The -1 marks a call that has not
        // returned.
        std::vector<int> accepted(kThreads * kPerThread, -1);
        std::vector<std::thread> callers;
        for (int t = 0; t < kThreads; ++t) {
            callers.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i) {
                    // Gives every request its own slot and context: thread 2 with i = 4 uses slot
                    // 2 * 15 + 4 = 34 and context 35.
                    int n = t * kPerThread + i;
                    accepted[n] = client.RequestAsync(HttpRequest(server.url("/a")), &handler, true, Ctx(n + 1));
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        // Each caller needs at least 15 ms for its requests, so releasing after 5, 10 and 15 ms
        // hits the senders at different stages.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 5 * round));
        client.Finalize();
        for (auto& c : callers)
            c.join();
        // Nothing is left in flight once the release and every caller have returned.
        for (int n = 0; n < kThreads * kPerThread; ++n) {
            std::string kinds = RecordingHandler::Kinds(handler.EventsFor(Ctx(n + 1)));
            if (accepted[n] == 1) {
                EXPECT_EQ(kinds.find('F'), std::string::npos) << n;
                // Headers and data may come before it, depending on how far the transfer got, so
                // only the number and place of the completion are fixed.
                EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'C'), 1) << n << " " << kinds;
                EXPECT_EQ(kinds.back(), 'C') << n;
            } else {
                EXPECT_EQ(kinds, "F") << n;
            }
        }
        EXPECT_EQ(HttpClientService::Instance()->GetPendingCount(), 0u);
    }
}

// Preparation happens inside RequestAsync, so its failure is known at once and reported on the
// caller's thread, with nothing left pending. The blocking Request refuses the same address.
TEST_F(HttpServiceTest, RequestThatCannotBePreparedFailsOnTheCallingThreadOnly)
{
    // libcurl refuses an address longer than its input limit while the transfer is set up.
    HttpRequest huge(server.url("/") + std::string(9 * 1024 * 1024, 'a'));
    EXPECT_FALSE(client.RequestAsync(huge, &handler, true, Ctx(1)));
    auto events = handler.Events();
    ASSERT_EQ(RecordingHandler::Kinds(events), "F");
    EXPECT_EQ(events[0].thread, std::this_thread::get_id());
    EXPECT_EQ(HttpClientService::Instance()->GetPendingCount(), 0u);
    EXPECT_FALSE(client.Request(huge));

    // The service goes on serving.
    server.Route("/a", HttpReply::Text(200, "a"));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), &handler, true, Ctx(2)));
    ASSERT_TRUE(handler.WaitCompletions(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(RecordingHandler::Kinds(handler.EventsFor(Ctx(1))), "F");
    // Only the later, valid request reached the server, so neither refused call sent anything.
    EXPECT_EQ(server.RequestCount(), 1u);
}

// A watcher that waits for no pending request (a run that holds its frames until the replies are
// in) must not go on before the handler has taken the reply.
TEST_F(HttpServiceTest, ARequestStaysPendingUntilItsHandlerReturns)
{
    struct CountingHandler : RecordingHandler {
        // Starts at 99, a number this test cannot produce, so a handler that never ran would not
        // pass for a correct count. It is atomic because the service thread writes it and the test
        // thread reads it.
        std::atomic<size_t> pendingInHandler{99};
        void OnRequestComplete(bool ok, const HttpResponse& r, void* c) override
        {
            // Read before the event is recorded, since recording wakes the test. The request being
            // reported must still count itself, which gives 1.
            pendingInHandler = HttpClientService::Instance()->GetPendingCount();
            RecordingHandler::OnRequestComplete(ok, r, c);
        }
    } counting;
    server.Route("/a", HttpReply::Text(200, "a"));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), &counting, true, Ctx(1)));
    ASSERT_TRUE(counting.WaitCompletions(1));
    EXPECT_EQ(counting.pendingInHandler.load(), 1u);
    auto deadline = Clock::now() + std::chrono::seconds(3);
    // The count falls only after the handler has returned, which may be later than the wait above,
    // so it is polled.
    while (HttpClientService::Instance()->GetPendingCount() != 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(HttpClientService::Instance()->GetPendingCount(), 0u);
}

TEST_F(HttpServiceTest, NullHandlerRequestsRunQuietly)
{
    server.Route("/a", HttpReply::Text(200, "a"));
    ASSERT_TRUE(client.RequestAsync(HttpRequest(server.url("/a")), nullptr, true, nullptr));
    // With no handler there is no event to wait for. The server's count shows that the request was
    // really sent, since the pending count would also fall to 0 after a failed transfer.
    ASSERT_TRUE(server.WaitForRequests(1, 3000));
    auto deadline = Clock::now() + std::chrono::seconds(3);
    while (HttpClientService::Instance()->GetPendingCount() != 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(HttpClientService::Instance()->GetPendingCount(), 0u);
}

TEST_F(HttpServiceTest, PostAndHeadersAreSentFromTheCopy)
{
    server.Route("/p", HttpReply::Text(200, "ok"));
    {
        // The inner scope destroys the request right after the call, so method, body and headers
        // can reach the server only if the service took its own copy.
        HttpRequest request(server.url("/p"));
        request.SetMethod("POST");
        request.SetData("action=getproducts");
        request.AddHeader("X-Token", "t1");
        ASSERT_TRUE(client.RequestAsync(request, &handler, true, Ctx(1)));
    } // the caller's request is gone before the transfer runs
    ASSERT_TRUE(handler.WaitCompletions(1));
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, "action=getproducts");
    EXPECT_EQ(seen[0].Header("X-Token"), "t1");
}

} // namespace
