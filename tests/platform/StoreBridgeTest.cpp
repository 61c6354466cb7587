// The purchase road on real threads: the test's thread is the UI thread (it serves the
// dispatcher), a game thread pumps the facade, the HTTP service thread delivers the purchase
// API's answers, and the local platform store scripts each payment.
#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/app/UiDispatcher.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuLGM.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/LocalStore.h"
#include "Game/storekit/CStoreFacade.h"
#include "Game/storekit/CStoreFacadeImp.h"
#include "Game/storekit/UserDefaults.h"
#include "support/HttpResponder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace storebridge_test {

// A file that cannot be opened reads as an empty string, so a test that looks for the absence of a
// text also passes if the file does not exist.
std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

using platform::LocalStore;
using Outcome = LocalStore::Outcome;

// One call of the buy callback. noPurchaseYet is true when the result belongs to a purchase saved
// by an earlier run, before anything was bought in this one.
struct BuyResult {
    bool noPurchaseYet = false;
    InAppPurchaseBuyError result = IAP_BUY_FAILED;
    PURCHASE_INFO info;
    bool networkError = false;
};

// What reached the game thread's callbacks.
struct Seen {
    // Guards the other members: the game thread's callbacks write them while the test's thread
    // reads them.
    std::mutex mutex;
    std::vector<BuyResult> results;
    std::vector<std::vector<CSTORE_ITEM>> lists;
    CStoreFacade* facade = nullptr;
};
Seen s_seen;

// Takes the facade's network error flag at the moment of the callback, because a later answer may
// change it before the test looks. The facade is null outside a run, hence the check.
void OnBuy(bool noPurchaseYet, InAppPurchaseBuyError result, const PURCHASE_INFO& info, unsigned long long,
           const std::string&)
{
    std::lock_guard<std::mutex> lock(s_seen.mutex);
    s_seen.results.push_back({noPurchaseYet, result, info, s_seen.facade && s_seen.facade->isNetworkError()});
}

// Appends each delivery instead of replacing the last, so a test can tell how often a list came as
// well as what it held.
void OnList(const std::vector<CSTORE_ITEM>& items)
{
    std::lock_guard<std::mutex> lock(s_seen.mutex);
    s_seen.lists.push_back(items);
}

// The answer names gem60 and an increment of 60 whatever was reported; tests that report gem300
// use it just as a confirmation.
const char* const kConfirmed =
    R"({"error":0,"data":{"uid":"10001","pid":"com.reef.gem60","ptype":1,"quantity":60,"increment":60,"total":160}})";

// The purchase API: answers from a script (the last one repeats), every body kept.
class PurchaseApi {
    // Declared before the responder, so its serving threads stop before these go.
    std::mutex m_mutex;
    std::deque<testkit::HttpReply> m_replies;

public:
    PurchaseApi()
    {
        // Runs on the responder's threads. With a script of A, B the first request takes A and
        // drops it, the second gets B, and B stays for later ones. With no script, reports are
        // confirmed.
        m_server.Route("/api/iap.php", [this](const testkit::HttpRequestSeen&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            testkit::HttpReply reply = m_replies.empty() ? testkit::HttpReply::Json(kConfirmed) : m_replies.front();
            if (m_replies.size() > 1)
                m_replies.pop_front();
            return reply;
        });
    }
    void Script(std::deque<testkit::HttpReply> replies)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies = std::move(replies);
    }
    // The transaction ids of the reports, in order.
    std::vector<std::string> ReportedIds() const
    {
        std::vector<std::string> ids;
        // Requests without a transaction id, such as the product list, are skipped. The 9 is the
        // length of "&transid=": for "&transid=1000&" the text starts 9 after the match and ends
        // before the next ampersand, giving 1000.
        for (const auto& request : m_server.Requests()) {
            const size_t at = request.body.find("&transid=");
            if (at != std::string::npos)
                ids.push_back(request.body.substr(at + 9, request.body.find('&', at + 9) - at - 9));
        }
        return ids;
    }
    testkit::HttpResponder m_server;
};

// One run of the client's purchase side over a directory that outlives it.
class StoreRun {
public:
    // Builds the client side as at a start: files first, then the platform store, then the facade,
    // and the game thread last. Running it twice over one directory therefore acts as a restart,
    // with what the first run left on disk.
    StoreRun(const testkit::TempDir& dir, PurchaseApi& api, std::vector<Outcome> outcomes = {},
             const std::string& defaultsName = "UserDefaults.json")
    {
        // The local config is read from the document directory, so the directory has to be set
        // first. The config carries the marks of purchases already answered.
        Game::SetDocumentDirectory(dir.path() + "/");
        LGM::_LoadLocalConfig();
        UserDefaults::standardUserDefaults().SetPath(dir.file(defaultsName));
        LocalStore& store = LocalStore::Instance();
        // The store is one object for the whole process. The reset drops what an earlier run left
        // in memory, and SetStatePath then brings back the unfinished transactions recorded in
        // this directory.
        store.Reset();
        store.SetCatalogue({{"com.reef.gem60", "60 gems", "A few gems", "0.99", "en_US"},
                            {"com.reef.gem300", "300 gems", "More gems", "4.99", "en_US"}});
        store.ScriptOutcomes(outcomes);
        store.SetStatePath(dir.file(LocalStore::kStateFileName));
        SKPaymentQueue::SetDefaultQueue(&store);
        // The thread that constructs the run becomes the UI thread, so Until, UntilServedLate and
        // the destructor must be called from that same thread.
        UiDispatcher::Instance().BindToCurrentThread();
        m_facade = std::make_unique<CStoreFacade>("2", "1.0.0", &OnBuy, "10001");
        m_facade->Http().SetUrl(api.m_server.url("/api/iap.php"));
        {
            // Cleared before the store member is set up and the game thread starts, since a saved
            // purchase may give its result without a buy.
            std::lock_guard<std::mutex> lock(s_seen.mutex);
            s_seen.results.clear();
            s_seen.lists.clear();
            s_seen.facade = m_facade.get();
        }
        InitStoreMemberWith(m_facade.get());
        // Each pass takes at most one task, in the order queued, and then updates the facade. The
        // task runs after the lock is released, so it may queue another one without a deadlock.
        m_game = std::thread([this] {
            while (!m_stop) {
                std::function<void()> task;
                {
                    std::lock_guard<std::mutex> lock(m_tasksMutex);
                    if (!m_tasks.empty()) {
                        task = std::move(m_tasks.front());
                        m_tasks.pop_front();
                    }
                }
                if (task)
                    task();
                m_facade->update();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Set after the last use of the facade, it tells the destructor that the loop no
            // longer needs the UI thread.
            m_ended = true;
        });
    }
    // Teardown order matters: the game thread uses the facade in its loop, so it is joined before
    // the facade goes, and the callback's pointer to the facade is cleared before that object is
    // destroyed.
    ~StoreRun()
    {
        m_stop = true;
        // The game thread may wait for the UI thread: serve until it has left its loop.
        UiDispatcher::Instance().ServeUntil([this] { return m_ended.load(); }, 10000);
        m_game.join();
        ReleaseStoreMemberOnIPhone();
        {
            std::lock_guard<std::mutex> lock(s_seen.mutex);
            s_seen.facade = nullptr;
        }
        m_facade.reset();
        UiDispatcher::Instance().Unbind();
        SKPaymentQueue::SetDefaultQueue(nullptr);
        LGM::ReleaseLocalConfig();
    }
    // Runs on the game thread.
    void OnGame(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(m_tasksMutex);
        m_tasks.push_back(std::move(task));
    }
    // Returns at once; the purchase starts when the game thread reaches the task. The product id
    // is captured by value because the caller's string may be gone by then.
    void Buy(const std::string& pid)
    {
        OnGame([this, pid] { m_facade->buy(pid, &OnBuy, 0, ""); });
    }
    // Serves the UI thread until the condition holds.
    bool Until(const std::function<bool()>& done, unsigned ms = 10000)
    {
        return UiDispatcher::Instance().ServeUntil(done, ms);
    }
    // Serves the UI thread only every gapMS, as a loaded machine schedules it: the other threads'
    // calls pile up and then run back to back.
    bool UntilServedLate(const std::function<bool()>& done, unsigned gapMS, unsigned ms = 10000)
    {
        // Sleeps first, then serves what has piled up, then tests the condition. With a gap of 20
        // ms, calls made at 3, 9 and 15 ms run together at about 20 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMS));
            UiDispatcher::Instance().Serve();
            if (done())
                return true;
        }
        return false;
    }
    size_t Results()
    {
        std::lock_guard<std::mutex> lock(s_seen.mutex);
        return s_seen.results.size();
    }
    // Returns a copy made under the lock. An index past the results throws instead of reading
    // outside the vector.
    BuyResult Result(size_t i)
    {
        std::lock_guard<std::mutex> lock(s_seen.mutex);
        return s_seen.results.at(i);
    }
    // Asks the defaults held in memory, not the file. The two can differ when a write fails, so
    // tests that care about the disk read the file itself.
    bool Saved() const { return UserDefaults::standardUserDefaults().hasObjectForKey(m_facade->m_pendingKey); }
    CStoreFacade& Facade() { return *m_facade; }

private:
    std::unique_ptr<CStoreFacade> m_facade;
    // Started in the constructor's body, when the members declared below already exist, and joined
    // in the destructor before they are destroyed.
    std::thread m_game;
    // The UI thread sets m_stop for the game thread, and the game thread sets m_ended in return,
    // so both have to be atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::mutex m_tasksMutex;
    std::deque<std::function<void()>> m_tasks;
};

TEST(StoreBridgeTest, AnApprovedPaymentIsSavedFinishedReportedAndCredited)
{
    testkit::TempDir dir;
    PurchaseApi api;
    StoreRun run(dir, api);
    // The full path of one purchase: payment approved, copy saved, platform transaction finished,
    // report sent, answer credited and the copy cleared.
    run.Buy("com.reef.gem60");
    ASSERT_TRUE(run.Until([&] { return run.Results() == 1; }));
    const BuyResult result = run.Result(0);
    EXPECT_EQ(IAP_BUY_SUCCEEDED, result.result);
    EXPECT_FALSE(result.noPurchaseYet);
    EXPECT_EQ(60, result.info.increment);
    EXPECT_EQ(160, result.info.total);
    const auto requests = api.m_server.Requests();
    ASSERT_EQ(1u, requests.size());
    const std::string& body = requests[0].body;
    // Each search starts where the previous match began, not behind it, because neighbours share
    // an ampersand. In "pid=com.reef.gem60&receipt=" the first key matches at 0 and the second at
    // 18, on the ampersand that ends the first.
    size_t at = 0;
    for (const char* key : {"pid=com.reef.gem60&", "&receipt=", "&ggi=2&", "&uid=10001&", "&transid=1000&",
                            "&transdate=", "&quantity=1&", "&udid=", "&action=purchase&", "&salechann=", "&paychann=",
                            "&cver=1.0.0&", "&dtype="}) {
        const size_t found = body.find(key, at);
        ASSERT_NE(std::string::npos, found) << key << " in order in " << body;
        at = found;
    }
    // A fresh store numbers its transactions from 1000, which is why 1000 is the expected id of a
    // first purchase throughout these tests.
    EXPECT_EQ((std::vector<std::string>{"1000"}), LocalStore::Instance().FinishedIds());
    EXPECT_TRUE(LocalStore::Instance().Unfinished().empty());
    EXPECT_FALSE(run.Saved());
    // The mark outlives the saved copy. It is what keeps an answered transaction from being
    // reported again if a copy turns up later.
    EXPECT_TRUE(DidInAppPurchaseTransactionSubmit("1000"));
}

TEST(StoreBridgeTest, EachAnswerSettlesTheReportAsItDeserves)
{
    // An answer that can be read settles the report, even a refusal: the id is marked and the copy
    // cleared. Anything else counts as a network error and leaves the copy saved, including a
    // valid confirmation sent with status 500.
    struct Row {
        const char* name;
        testkit::HttpReply reply;
        InAppPurchaseBuyError result;
        int error;
        bool marked;
        bool networkError;
    };
    testkit::HttpReply cut;
    cut.closeAtOnce = true;
    const Row rows[] = {
        {"one", testkit::HttpReply::Text(200, "1"), IAP_BUY_SUCCEEDED, 0, true, false},
        {"seven", testkit::HttpReply::Text(200, "7"), IAP_BUY_FAILED, 7, true, false},
        {"refused", testkit::HttpReply::Json(R"({"error":20303})"), IAP_BUY_FAILED, 20303, true, false},
        {"no data", testkit::HttpReply::Json(R"({"error":0})"), IAP_BUY_SUCCEEDED, 0, true, false},
        {"truncated", testkit::HttpReply::Json(R"({"error":0,"da)"), IAP_BUY_FAILED, 0, false, true},
        {"stray text", testkit::HttpReply::Text(200, "OK"), IAP_BUY_FAILED, 0, false, true},
        {"empty", testkit::HttpReply::Text(200, ""), IAP_BUY_FAILED, 0, false, true},
        {"500", testkit::HttpReply::Json(kConfirmed, 500), IAP_BUY_FAILED, 0, false, true},
        {"cut", cut, IAP_BUY_FAILED, 0, false, true},
    };
    for (const Row& row : rows) {
        // A new directory for each row makes the transaction 1000 again and keeps the mark of one
        // row from settling the next.
        testkit::TempDir dir;
        PurchaseApi api;
        api.Script({row.reply});
        StoreRun run(dir, api);
        run.Buy("com.reef.gem60");
        ASSERT_TRUE(run.Until([&] { return run.Results() == 1; })) << row.name;
        const BuyResult result = run.Result(0);
        EXPECT_EQ(row.result, result.result) << row.name;
        EXPECT_EQ(row.error, result.info.error) << row.name;
        // The user and product ids are filled in for every row, also where the reply holds
        // neither, so the player's result can still be tied to the purchase.
        EXPECT_EQ("10001", result.info.uid) << row.name;
        EXPECT_EQ("com.reef.gem60", result.info.pid) << row.name;
        // None of the successful rows carries amounts, so success alone must not invent an
        // increment.
        if (row.result == IAP_BUY_SUCCEEDED) {
            EXPECT_EQ(0, result.info.increment) << row.name;
        }
        EXPECT_EQ(row.networkError, result.networkError) << row.name;
        EXPECT_EQ(row.marked, DidInAppPurchaseTransactionSubmit("1000")) << row.name;
        EXPECT_EQ(!row.marked, run.Saved()) << row.name << ": the saved copy stays until an answer";
        EXPECT_EQ(1u, api.ReportedIds().size()) << row.name << ": nothing is sent again in this run";
    }
}

TEST(StoreBridgeTest, AnUnansweredPurchaseIsReportedOnceAtTheNextStart)
{
    testkit::TempDir dir;
    PurchaseApi api;
    // This reply is never sent, which holds the first run between saving the purchase and learning
    // its fate.
    testkit::HttpReply silent;
    silent.neverAnswer = true;
    api.Script({silent});
    {
        StoreRun run(dir, api);
        run.Buy("com.reef.gem60");
        ASSERT_TRUE(run.Until([&] { return api.m_server.RequestCount() >= 1; }));
        // The run may end only after the copy is saved; otherwise the second run would have
        // nothing to pick up.
        ASSERT_TRUE(run.Until([&] { return run.Saved(); }));
    } // the client stops between the save and the answer
    api.m_server.Stop();
    PurchaseApi later;
    StoreRun run(dir, later);
    ASSERT_TRUE(run.Until([&] { return run.Results() == 1; }));
    // The result comes from the saved copy while nothing was bought in this run, which is what the
    // flag tells the callback.
    EXPECT_TRUE(run.Result(0).noPurchaseYet);
    EXPECT_EQ(IAP_BUY_SUCCEEDED, run.Result(0).result);
    EXPECT_FALSE(run.Saved());
    EXPECT_TRUE(LocalStore::Instance().Unfinished().empty()) << "it was finished before the report went out";
    // The condition is never true, so this just serves the UI thread for 300 ms and gives an
    // unwanted second report time to show up.
    run.Until([] { return false; }, 300);
    EXPECT_EQ((std::vector<std::string>{"1000"}), later.ReportedIds()) << "reported once, then never again";
}

TEST(StoreBridgeTest, ANewPurchaseWaitsBehindAFailingSavedOne)
{
    testkit::TempDir dir;
    PurchaseApi api;
    {
        // Uses its own UserDefaults object and writes it out before the run starts, so the run
        // finds the purchase on disk as if an earlier client had left it.
        UserDefaults defaults;
        defaults.SetPath(dir.file("UserDefaults.json"));
        // The values follow the order of the report's fields: pid, receipt, ggi, uid, transid,
        // transdate, quantity. The saved transaction is therefore 900, which cannot be mistaken
        // for the new 1000.
        defaults.setObject("keyseedTDFC2", {"com.reef.gem300", "cmVjZWlwdA==", "2", "10001", "900", "earlier", "1"});
        ASSERT_TRUE(defaults.synchronize());
    }
    // Three failures and one confirmation settle 900 with its fourth report. The confirmation then
    // repeats as the last reply and answers 1000, giving 900 four times and 1000 once.
    api.Script({testkit::HttpReply::Text(500, "x"), testkit::HttpReply::Text(500, "x"),
                testkit::HttpReply::Text(500, "x"), testkit::HttpReply::Json(kConfirmed)});
    StoreRun run(dir, api);
    ASSERT_TRUE(run.Until([&] { return run.Results() == 1; })) << "the saved one goes out at start";
    EXPECT_TRUE(run.Result(0).noPurchaseYet);
    run.Buy("com.reef.gem60");
    // Each failed answer sends the saved report on at once; a minute bounds the round trips in the
    // slowest (thread-sanitized) build.
    ASSERT_TRUE(run.Until([&] { return api.ReportedIds().size() >= 5; }, 60000));
    const auto ids = api.ReportedIds();
    EXPECT_EQ((std::vector<std::string>{"900", "900", "900", "900", "1000"}),
              std::vector<std::string>(ids.begin(), ids.begin() + 5));
    // Five requests seen does not mean the fifth answer was handled, so the test waits for the
    // cleared copy and the mark before it checks 900.
    ASSERT_TRUE(run.Until([&] { return !run.Saved() && DidInAppPurchaseTransactionSubmit("1000"); }));
    EXPECT_TRUE(DidInAppPurchaseTransactionSubmit("900"));
}

// A failed answer asks for the report again (at once when a new purchase waits behind a saved
// one, after a short pause otherwise) while its request is still being taken off the queue; with
// the UI thread served late that submission comes in between and must still send the report, or
// the purchase waits for an answer until the client restarts.
TEST(StoreBridgeTest, AReportFailingWhileTheUiThreadLagsIsStillSentAgain)
{
    struct Row {
        const char* name;
        bool savedBefore; // else a new purchase alone, sent again by the retry
        unsigned gapMS;
        std::vector<std::string> ids;
    };
    // Four failures come before the confirmation. A saved 900 thus goes out five times before 1000
    // follows, while a purchase alone goes out five times as 1000.
    const Row rows[] = {
        {"saved one ahead, 5 ms late", true, 5, {"900", "900", "900", "900", "900", "1000"}},
        {"saved one ahead, 20 ms late", true, 20, {"900", "900", "900", "900", "900", "1000"}},
        {"retried alone, 30 ms late", false, 30, {"1000", "1000", "1000", "1000", "1000"}},
    };
    for (const Row& row : rows) {
        testkit::TempDir dir;
        PurchaseApi api;
        if (row.savedBefore) {
            UserDefaults defaults;
            defaults.SetPath(dir.file("UserDefaults.json"));
            defaults.setObject("keyseedTDFC2",
                               {"com.reef.gem300", "cmVjZWlwdA==", "2", "10001", "900", "earlier", "1"});
            ASSERT_TRUE(defaults.synchronize());
        }
        api.Script({testkit::HttpReply::Text(500, "x"), testkit::HttpReply::Text(500, "x"),
                    testkit::HttpReply::Text(500, "x"), testkit::HttpReply::Text(500, "x"),
                    testkit::HttpReply::Json(kConfirmed)});
        StoreRun run(dir, api);
        // Pauses that grow 10, 20, 40, 80 ms: far below the bound.
        run.OnGame([&run] { run.Facade().m_reportRetryMs = 10; });
        // The saved report must have failed once before the purchase is made, so that the new one
        // really waits behind it.
        if (row.savedBefore)
            ASSERT_TRUE(run.Until([&] { return run.Results() == 1; })) << row.name;
        run.Buy("com.reef.gem60");
        // The retry pauses add up to 10 + 20 + 40 + 80 = 150 ms, so even with late serving the
        // 4000 ms limit is reached only if a report is lost.
        ASSERT_TRUE(run.UntilServedLate([&] { return api.ReportedIds().size() >= row.ids.size(); }, row.gapMS, 4000))
            << row.name << ": the reports stopped after " << api.ReportedIds().size();
        EXPECT_EQ(row.ids, api.ReportedIds()) << row.name;
        ASSERT_TRUE(run.Until([&] { return !run.Saved() && DidInAppPurchaseTransactionSubmit("1000"); })) << row.name;
    }
}

// A purchase the operator answered is never reported again, whether its saved copy was still
// waiting for its clear or the clear failed to reach the file.
TEST(StoreBridgeTest, AnAnsweredPurchaseLeftOnDiskIsClearedNotSentAgain)
{
    {
        testkit::TempDir dir;
        PurchaseApi api;
        {
            UserDefaults defaults;
            defaults.SetPath(dir.file("UserDefaults.json"));
            defaults.setObject("keyseedTDFC2", {"com.reef.gem300", "cmVjZWlwdA==", "2", "10001", "900", "earlier", "1"});
            ASSERT_TRUE(defaults.synchronize());
            // The mark for 900 is written through the local config of the same directory. The
            // config is released again so that the run has to load the mark from disk.
            Game::SetDocumentDirectory(dir.path() + "/");
            LGM::_LoadLocalConfig();
            SaveInAppPurchaseTransaction("900");
            LGM::ReleaseLocalConfig();
        }
        StoreRun run(dir, api);
        ASSERT_TRUE(run.Until([&] { return !run.Saved(); }));
        // Clearing the copy does not prove that no report is on its way, hence the extra 300 ms
        // before the requests are counted.
        run.Until([] { return false; }, 300);
        EXPECT_TRUE(api.ReportedIds().empty());
        // The id is searched with its quotes, so it matches a whole stored value and not digits
        // inside another one.
        EXPECT_EQ(std::string::npos, ReadFileText(dir.file("UserDefaults.json")).find("\"900\""));
    }
    testkit::TempDir dir;
    // The defaults get a directory of their own. It can then be taken away during the run while
    // the document directory, which holds the marks, stays writable.
    ASSERT_EQ(0, ::mkdir(dir.file("defaults").c_str(), 0700));
    PurchaseApi api;
    testkit::HttpReply slow = testkit::HttpReply::Json(kConfirmed);
    // The 400 ms delay leaves time to swap the directory after the purchase is saved and before
    // its answer arrives.
    slow.delayMS = 400;
    api.Script({slow});
    {
        StoreRun run(dir, api, {}, "defaults/UserDefaults.json");
        run.Buy("com.reef.gem60");
        ASSERT_TRUE(run.Until([&] { return api.m_server.RequestCount() >= 1 && run.Saved(); }));
        // The file's directory becomes a plain file: the clear after the answer cannot be written.
        ASSERT_EQ(0, std::rename(dir.file("defaults").c_str(), dir.file("kept").c_str()));
        ASSERT_TRUE(WriteFileText(dir.file("defaults"), "x"));
        ASSERT_TRUE(run.Until([&] { return run.Results() == 1; }));
        // The copy in memory is cleared although the write fails, so this run sees the purchase as
        // settled while the file still holds it.
        ASSERT_TRUE(run.Until([&] { return !run.Saved(); }));
        run.Until([] { return false; }, 100);
    }
    // With the directory back in place the old file returns, still listing 1000. This is the state
    // the next start has to cope with.
    ASSERT_EQ(0, std::remove(dir.file("defaults").c_str()));
    ASSERT_EQ(0, std::rename(dir.file("kept").c_str(), dir.file("defaults").c_str()));
    ASSERT_NE(std::string::npos, ReadFileText(dir.file("defaults/UserDefaults.json")).find("\"1000\""));
    PurchaseApi later;
    StoreRun run(dir, later, {}, "defaults/UserDefaults.json");
    // The later run finds 1000 both saved and marked as answered: it clears the copy, this time on
    // disk too, and sends nothing.
    ASSERT_TRUE(run.Until([&] { return !run.Saved(); }));
    run.Until([] { return false; }, 300);
    EXPECT_TRUE(later.ReportedIds().empty()) << "confirmed in the earlier run";
    EXPECT_EQ(std::string::npos, ReadFileText(dir.file("defaults/UserDefaults.json")).find("\"1000\""));
}

// A report whose answer does not come back goes again with the same transaction id while the
// client runs, quietly after the first failure; a purchase the user directory cannot take (its
// directory is a plain file) lives in memory, the player learns it, and its platform transaction
// stays open until the report is answered.
TEST(StoreBridgeTest, AnUnansweredReportIsSentAgainAndAnUnsavedPurchaseWaitsForItsAnswer)
{
    for (const bool writable : {true, false}) {
        testkit::TempDir dir;
        // Written in both passes but used in the second, where a path below this plain file cannot
        // be created or written.
        ASSERT_TRUE(WriteFileText(dir.file("blocked"), "x"));
        PurchaseApi api;
        // Two failures and a confirmation make three reports but two results: the first failure is
        // shown, the second is passed over, and the success is the second result.
        api.Script({testkit::HttpReply::Text(500, "x"), testkit::HttpReply::Text(500, "x"),
                    testkit::HttpReply::Json(kConfirmed)});
        StoreRun run(dir, api, {}, writable ? "UserDefaults.json" : "blocked/UserDefaults.json");
        run.OnGame([&run] { run.Facade().m_reportRetryMs = 50; });
        run.Buy("com.reef.gem60");
        ASSERT_TRUE(run.Until([&] { return run.Results() == 1; })) << writable;
        EXPECT_EQ(IAP_BUY_FAILED, run.Result(0).result);
        EXPECT_TRUE(run.Result(0).networkError);
        EXPECT_EQ(!writable, run.Facade().IsPurchaseUnsaved()) << writable;
        // A saved purchase is finished on the platform at once. An unsaved one exists only in
        // memory, so its open transaction is the one lasting record until the answer comes.
        EXPECT_EQ(writable, LocalStore::Instance().Unfinished().empty())
            << writable << ": an unsaved purchase's platform transaction stays open";
        ASSERT_TRUE(run.Until([&] { return run.Results() == 2; }, 5000)) << writable << ": never sent again";
        EXPECT_EQ(IAP_BUY_SUCCEEDED, run.Result(1).result) << "the second failure is not shown";
        EXPECT_EQ((std::vector<std::string>{"1000", "1000", "1000"}), api.ReportedIds());
        EXPECT_TRUE(DidInAppPurchaseTransactionSubmit("1000"));
        // The finish may still be on its way to the UI thread when the success is reported, so it
        // is waited for rather than checked at once.
        ASSERT_TRUE(run.Until([&] { return LocalStore::Instance().Unfinished().empty(); })) << writable;
        EXPECT_FALSE(run.Facade().IsPurchaseUnsaved());
        EXPECT_FALSE(run.Saved());
        run.Until([] { return false; }, 300);
        EXPECT_EQ(3u, api.ReportedIds().size()) << writable << ": nothing more once answered";
    }
}

TEST(StoreBridgeTest, TwoHeldPurchasesAreAdoptedAndReportedNewestFirst)
{
    testkit::TempDir dir;
    PurchaseApi api;
    {
        // With the store member released, nobody observes the queue: both payments are approved,
        // but their transactions are neither saved nor finished.
        StoreRun earlier(dir, api, {Outcome::Approve});
        // Two payments the platform took while the client could not handle them.
        ReleaseStoreMemberOnIPhone();
        LocalStore::Instance().addPayment("com.reef.gem60", 1);
        LocalStore::Instance().addPayment("com.reef.gem300", 1);
        // Serves until the dispatcher's queue is empty, so both payments have been carried out
        // before the run ends.
        earlier.Until([] { return UiDispatcher::Instance().Pending() == 0; });
    }
    ASSERT_EQ(2u, LocalStore::Instance().Unfinished().size());
    // The new run resets the store and reads both transactions back from the state file in the
    // same directory.
    StoreRun run(dir, api);
    ASSERT_TRUE(run.Until([&] { return run.Results() == 2; }));
    // The gem60 payment came first as 1000 and the gem300 one second as 1001, so newest first
    // means 1001 and then 1000.
    EXPECT_EQ((std::vector<std::string>{"1001", "1000"}), api.ReportedIds());
    EXPECT_TRUE(LocalStore::Instance().Unfinished().empty());
}

TEST(StoreBridgeTest, FailedPaymentsGiveTheirResultsAndNoNetworkIsRetriedOnce)
{
    struct Row {
        std::vector<Outcome> outcomes;
        bool interrupt;
        InAppPurchaseBuyError result;
        size_t payments;
        int lastError;
    };
    // Outcomes are used one per payment. Offline is tried a second time, so two offline outcomes
    // make two payments and one failure, while offline then approve succeeds and leaves no error.
    // An interruption suppresses the second try.
    const Row rows[] = {
        {{Outcome::Cancel}, false, IAP_BUY_CANCELLED, 1, 2},
        {{Outcome::Fail}, false, IAP_BUY_FAILED, 1, 0},
        {{Outcome::Offline, Outcome::Offline}, false, IAP_BUY_FAILED, 2, -1009},
        {{Outcome::Offline, Outcome::Approve}, false, IAP_BUY_SUCCEEDED, 2, 0},
        {{Outcome::Offline}, true, IAP_BUY_FAILED, 1, -1009},
    };
    for (const Row& row : rows) {
        testkit::TempDir dir;
        PurchaseApi api;
        StoreRun run(dir, api, row.outcomes);
        run.Buy("com.reef.gem60");
        if (row.interrupt) {
            // The application resigns active while the payment runs.
            // Not served meanwhile: the payment must not start before the flag is up.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // A pending call shows that the buy has reached the dispatcher but has not run.
            // Raising the flag now puts it in place before the payment starts.
            while (UiDispatcher::Instance().Pending() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            g_bInterruptedInPurchasing = true;
        }
        ASSERT_TRUE(run.Until([&] { return run.Results() == 1; }));
        EXPECT_EQ(row.result, run.Result(0).result);
        EXPECT_EQ(row.lastError, run.Facade().getLastError());
        // Another 100 ms let a payment beyond the expected number appear before they are counted.
        run.Until([] { return false; }, 100);
        EXPECT_EQ(row.payments, LocalStore::Instance().Payments().size());
        // A report goes out for an approved payment alone; cancelled and failed ones must not
        // reach the purchase API.
        EXPECT_EQ(row.result == IAP_BUY_SUCCEEDED ? 1u : 0u, api.ReportedIds().size());
    }
}

TEST(StoreBridgeTest, ListsComeTwiceAndAProductThePlatformLacksCannotBeBought)
{
    testkit::TempDir dir;
    PurchaseApi api;
    api.Script({testkit::HttpReply::Json(
        R"({"error":0,"data":{"count":2,"products":[{"pid":"com.reef.gem60","name":"Gems","quantity":60,"price_dollar":"0.99"},
            {"pid":"com.reef.gone","name":"Gone","quantity":1,"price_dollar":"9.99"}]}})")});
    StoreRun run(dir, api);
    run.OnGame([&] { run.Facade().getReefgemMap(&OnList); });
    // The operator's list may reach the game thread before the platform's prices or with them.
    ASSERT_TRUE(run.Until([&] {
        // The condition runs on the UI thread while lists arrive on the game thread, so it takes
        // the lock for each look. "Error!" is the price shown for com.reef.gone, which the
        // platform's catalogue does not have.
        std::lock_guard<std::mutex> lock(s_seen.mutex);
        return !s_seen.lists.empty() && s_seen.lists.back().size() == 2 && s_seen.lists.back()[1].price == "Error!";
    }));
    // Declared after the run, the lock is released before the run's destructor, which takes the
    // same mutex.
    std::lock_guard<std::mutex> lock(s_seen.mutex);
    const std::vector<CSTORE_ITEM>& priced = s_seen.lists.back();
    EXPECT_EQ("$0.99", priced[0].price) << "the platform's price in its locale";
    EXPECT_EQ("60 gems", priced[0].name);
    EXPECT_EQ("A few gems", priced[0].description);
    EXPECT_EQ(60, priced[0].quantity) << "the operator's amounts stay";
    // One delivery is possible if the prices arrive along with the operator's list, and two if
    // they come later; a third would be a repeated callback.
    EXPECT_LE(s_seen.lists.size(), 2u);
    const auto body = api.m_server.Requests().at(0).body;
    // A match at position 0 ties the fields to the very start of the body, in this order.
    EXPECT_EQ(0u, body.find("ptype=1&ggi=2&uid=10001&action=getproducts&"));
}

TEST(LocalStoreTest, ReadsItsCatalogueAndOutcomesFromThePlatformConfiguration)
{
    LocalStore& store = LocalStore::Instance();
    store.Reset();
    // product2 has a blank price and product3 has too few fields, so both are rejected; product4
    // checks that blanks around the values are trimmed.
    platform::LocalPlatformConfig::LoadText("[store]\nproduct1 = com.a,A,An a,0.99,en_US\n"
                                            "product2 = com.b,B,no price,  ,en_US\nproduct3 = com.c,C\n"
                                            "product4 = com.d , D , A d , 1.99 , ja_JP\noutcome = cancel, approve\n");
    // Malformed lines make the result false, yet the well-formed products are still taken, as the
    // request below shows.
    EXPECT_FALSE(store.Configure()) << "two products are malformed";
    SKProductsResponse seen;
    // Copies the response out through a pointer, so the test can examine it after the call has
    // returned.
    struct Delegate : SKProductsRequestDelegate {
        SKProductsResponse* out;
        void productsRequestDidReceiveResponse(const SKProductsResponse& r) override { *out = r; }
    } delegate;
    delegate.out = &seen;
    store.startProductsRequest({"com.a", "com.b", "com.d"}, &delegate); // no UI thread: answered at once
    ASSERT_EQ(2u, seen.products.size());
    EXPECT_EQ("com.d", seen.products[1].productIdentifier);
    EXPECT_EQ("1.99", seen.products[1].price);
    EXPECT_EQ("ja_JP", seen.products[1].priceLocale);
    // The rejected com.b is treated like a product the platform never had: it comes back among the
    // invalid identifiers instead of being dropped silently.
    EXPECT_EQ((std::vector<std::string>{"com.b"}), seen.invalidProductIdentifiers);

    std::vector<Outcome> outcomes;
    EXPECT_TRUE(LocalStore::ParseOutcomes("approve,cancel , offline,fail", outcomes));
    EXPECT_EQ((std::vector<Outcome>{Outcome::Approve, Outcome::Cancel, Outcome::Offline, Outcome::Fail}), outcomes);
    // One unknown word makes the whole list fail, even though the word before it is valid.
    EXPECT_FALSE(LocalStore::ParseOutcomes("approve,maybe", outcomes));
    // The configuration and the store are shared by the process, so both are emptied for the tests
    // that follow.
    platform::LocalPlatformConfig::Clear();
    store.Reset();
}

TEST(LocalStoreTest, UnfinishedPurchasesComeAgainAndFinishingTwiceIsHarmless)
{
    testkit::TempDir dir;
    LocalStore& store = LocalStore::Instance();
    store.Reset();
    store.SetCatalogue({{"com.a", "A", "An a", "0.99", "en_US"}});
    ASSERT_TRUE(store.SetStatePath(dir.file(LocalStore::kStateFileName)));
    // Keeps every update it is given, so the first observer's receipt and identifier can be
    // compared with those seen after the restart.
    struct Observer : SKPaymentTransactionObserver {
        std::vector<SKTransactionList> updates;
        void paymentQueueUpdatedTransactions(const SKTransactionList& t) override { updates.push_back(t); }
    } first, second;
    store.addTransactionObserver(&first);
    store.addPayment("com.a", 1);
    store.addPayment("com.unknown", 1);
    // No UI thread is bound here, so both payments give their updates before addPayment returns,
    // one update each.
    ASSERT_EQ(2u, first.updates.size());
    EXPECT_EQ(SKPaymentTransactionStatePurchased, first.updates[0][0]->transactionState);
    EXPECT_FALSE(first.updates[0][0]->transactionReceipt.empty());
    EXPECT_EQ(SKPaymentTransactionStateFailed, first.updates[1][0]->transactionState) << "an unknown product fails";
    store.removeTransactionObserver(&first);

    // The reset forgets what is in memory, and setting the same path loads the state file again,
    // which stands for a restart of the client.
    store.Reset();
    ASSERT_TRUE(store.SetStatePath(dir.file(LocalStore::kStateFileName))) << "as at the next start";
    store.addTransactionObserver(&second);
    // Adding an observer is enough to deliver what is unfinished. The list holds com.a alone, so
    // the failed payment was not kept for another delivery.
    ASSERT_EQ(1u, second.updates.size());
    ASSERT_EQ(1u, second.updates[0].size());
    EXPECT_EQ("com.a", second.updates[0][0]->productIdentifier);
    EXPECT_EQ(first.updates[0][0]->transactionReceipt, second.updates[0][0]->transactionReceipt);
    store.finishTransaction(*second.updates[0][0]);
    // The second call finds the transaction already gone and must leave the store unchanged.
    store.finishTransaction(*second.updates[0][0]);
    EXPECT_TRUE(store.Unfinished().empty());
    // Just the identifier matters here: it must differ from the one given before the restart, or
    // an old mark could hide a new purchase.
    store.addPayment("com.a", 1);
    EXPECT_NE(first.updates[0][0]->transactionIdentifier, second.updates.back()[0]->transactionIdentifier)
        << "identifiers are not used twice across starts";

    // The text breaks off inside the array. Loading must fail as a whole and leave no half-read
    // transaction behind.
    testkit::WriteFileBytes(dir.file("broken.json"), "{\"1000\":[\"com.a\"");
    EXPECT_FALSE(store.SetStatePath(dir.file("broken.json")));
    EXPECT_TRUE(store.Unfinished().empty());
    store.Reset();
}

} // namespace storebridge_test
