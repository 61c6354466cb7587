// The purchase client's pieces on their own: the receipt encoder, the user defaults file, the
// purchase API's queue and its two reply readers.
#include "Game/Network/CGameSession.h"
#include "Game/storekit/CBase64.h"
#include "Game/storekit/CStore.h"
#include "Game/storekit/CStoreFacade.h"
#include "Game/storekit/StoreHttp.h"
#include "Game/storekit/UserDefaults.h"
#include "support/HttpResponder.h"
#include "support/TempDir.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <mutex>
#include <random>
#include <thread>

namespace storekit_test {

// Encodes the bytes with the system's base64 tool, as an independent answer to compare with. The
// input goes through a file, so zero bytes and shell characters in it do no harm, and each call
// overwrites the same in.bin. The -w0 option turns off line wrapping, which would otherwise put
// newlines into longer results.
std::string ShellBase64(const std::string& bytes, const testkit::TempDir& dir)
{
    const std::string path = dir.file("in.bin");
    testkit::WriteFileBytes(path, bytes);
    std::string out;
    FILE* pipe = popen(("base64 -w0 < '" + path + "'").c_str(), "r");
    // The marker contains characters that base64 never produces, so a pipe that cannot be opened
    // shows up as a failed comparison.
    if (!pipe)
        return "<no base64>";
    char buffer[4096];
    size_t got = 0;
    // Appending by the count read, not as a C string, keeps the output exact. A count of zero ends
    // the loop.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

TEST(CBase64Test, EncodesTheStandardVectorsAndEveryByteValue)
{
    // The first rows cover all three padding cases. The last two reach the characters outside
    // letters and digits: fb ff splits into the six-bit values 62, 63 and 60, which are +, / and
    // 8, followed by one padding sign.
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},           {"f", "Zg=="},           {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x80", "//6A"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [in, expected] : rows) {
        std::string out = "x";
        EXPECT_TRUE(CBase64::encode(&in, &out));
        EXPECT_EQ("x" + expected, out) << "appends to what the buffer holds";
    }
    // A null input or a null output must return false, and the refused call must leave an existing
    // buffer as it was.
    std::string untouched = "keep";
    const std::string data = "abc";
    EXPECT_FALSE(CBase64::encode(nullptr, &untouched));
    EXPECT_FALSE(CBase64::encode(&data, nullptr));
    EXPECT_EQ("keep", untouched);
}

TEST(CBase64Test, RandomBuffersMatchTheSystemEncoder)
{
    testkit::TempDir dir;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(93);
    // Sizes 1 to 3 leave each possible remainder modulo three. 57 bytes encode to exactly 76
    // characters, the usual line length, and 58 bytes to 80, so an encoder that wraps its lines
    // would differ from there on.
    for (size_t size : {1u, 2u, 3u, 57u, 58u, 59u, 1000u}) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xFF);
        std::string out;
        ASSERT_TRUE(CBase64::encode(&bytes, &out));
        EXPECT_EQ(ShellBase64(bytes, dir), out) << size << " bytes";
    }
}

TEST(UserDefaultsTest, ValuesSurviveTheFileWhichIsPrivateAndWrittenWhole)
{
    testkit::TempDir dir;
    const std::string path = dir.file("UserDefaults.json");
    UserDefaults defaults;
    EXPECT_TRUE(defaults.SetPath(path)) << "no file yet is no error";
    // The values include what a JSON writer has to get right: an empty string, quotes, a newline
    // and a two-byte UTF-8 character.
    defaults.setObject("keyseedTDFC2", {"pid", "r+/=", "", "uni\xc3\xa9 \"quoted\"\n"});
    // An empty list is still an entry, and the key must be found again after reloading.
    defaults.setObject("other", {});
    ASSERT_TRUE(defaults.synchronize());
    struct stat info {};
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // The mask keeps just the permission bits, and 0600 means that only the owner can read or
    // write the file.
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    // A second object starts with nothing in memory, so whatever it returns must have come from
    // the file.
    UserDefaults again;
    ASSERT_TRUE(again.SetPath(path));
    std::vector<std::string> values;
    ASSERT_TRUE(again.objectForKey("keyseedTDFC2", &values));
    EXPECT_EQ((std::vector<std::string>{"pid", "r+/=", "", "uni\xc3\xa9 \"quoted\"\n"}), values);
    EXPECT_TRUE(again.hasObjectForKey("other"));
    again.removeObjectForKey("keyseedTDFC2");
    ASSERT_TRUE(again.synchronize());
    // A third object checks that the removal reached the file and not only the memory of the
    // object that made it.
    UserDefaults third;
    third.SetPath(path);
    EXPECT_FALSE(third.hasObjectForKey("keyseedTDFC2"));

    // Only the file itself is left in the directory: no temporary copies.
    int entries = 0;
    if (DIR* d = opendir(dir.path().c_str())) {
        // Skipping names that begin with a dot leaves out the directory's own . and .. entries, so
        // UserDefaults.json alone gives a count of 1.
        while (dirent* e = readdir(d))
            entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(1, entries);
}

TEST(UserDefaultsTest, AMalformedFileStartsEmptyAndOddEntriesAreDropped)
{
    struct Row {
        std::string text;
        bool read;
        std::vector<std::string> keys;
    };
    // In the first row only "a" is a list made up wholly of strings. One null is enough to drop
    // all of "d", but the file still counts as read. The other rows are a cut-off object, a
    // top-level array and empty text, and each fails with no keys.
    const Row rows[] = {
        {"{\"a\":[\"x\"],\"b\":[1],\"c\":\"text\",\"d\":[\"y\",null]}", true, {"a"}},
        {"{\"a\":[\"x\"]", false, {}},
        {"[\"a\"]", false, {}},
        {"", false, {}},
    };
    for (const auto& [text, read, keys] : rows) {
        UserDefaults::Map values;
        EXPECT_EQ(read, UserDefaults::Parse(text, values)) << text;
        std::vector<std::string> found;
        for (const auto& entry : values)
            found.push_back(entry.first);
        EXPECT_EQ(keys, found) << text;
    }
    testkit::TempDir dir;
    testkit::WriteFileBytes(dir.file("bad.json"), "{\"a\":");
    UserDefaults defaults;
    // A file that exists but cannot be parsed makes SetPath return false, unlike a missing file,
    // which is accepted.
    EXPECT_FALSE(defaults.SetPath(dir.file("bad.json")));
    EXPECT_FALSE(defaults.hasObjectForKey("a"));
}

TEST(PurchaseReportTest, OnlyARealAnswerSettlesAReport)
{
    struct Row {
        bool failed;
        std::string body;
        ReportOutcome outcome;
        int error;
        std::string uid, pid;
        int ptype, increment, total;
    };
    // A bare 1 confirms, with or without a newline, and any other bare number refuses with that
    // number as the error. In JSON a numeric error of 0 confirms. The ids passed in stand unless a
    // data object is present, and then its own fields replace them: uid 5 without a pid gives "5"
    // and an empty pid. Unreadable answers are NotDelivered, and so is a failed transfer, even
    // with a good body as in the last row.
    const Row rows[] = {
        {false, "1", ReportOutcome::Confirmed, 0, "u1", "p1", 0, 0, 0},
        {false, "1\n", ReportOutcome::Confirmed, 0, "u1", "p1", 0, 0, 0},
        {false, "7", ReportOutcome::Refused, 7, "u1", "p1", 0, 0, 0},
        {false, "0", ReportOutcome::Refused, 0, "u1", "p1", 0, 0, 0},
        {false, R"({"error":0,"data":{"uid":"u9","pid":"p9","ptype":1,"quantity":60,"increment":60,"total":160}})",
         ReportOutcome::Confirmed, 0, "u9", "p9", 1, 60, 160},
        {false, R"({"error":0})", ReportOutcome::Confirmed, 0, "u1", "p1", 0, 0, 0},
        {false, R"({"error":0,"data":{"uid":5,"increment":"x"}})", ReportOutcome::Confirmed, 0, "5", "", 0, 0, 0},
        {false, R"({"error":20303})", ReportOutcome::Refused, 20303, "u1", "p1", 0, 0, 0},
        {false, R"({"error":0,"data":{"uid")", ReportOutcome::NotDelivered, 0, "u1", "p1", 0, 0, 0},
        {false, R"({"error":"0"})", ReportOutcome::NotDelivered, 0, "u1", "p1", 0, 0, 0},
        {false, R"({"data":{}})", ReportOutcome::NotDelivered, 0, "u1", "p1", 0, 0, 0},
        {false, "OK", ReportOutcome::NotDelivered, 0, "u1", "p1", 0, 0, 0},
        {false, "1 OK", ReportOutcome::NotDelivered, 0, "u1", "p1", 0, 0, 0},
        {false, "", ReportOutcome::NotDelivered, 0, "u1", "p1", 0, 0, 0},
        {true, R"({"error":0,"data":{"increment":60}})", ReportOutcome::NotDelivered, 0, "u1", "p1", 0, 0, 0},
    };
    for (const Row& row : rows) {
        PURCHASE_INFO info;
        info.increment = 99; // a previous purchase's figures never leak into this one
        EXPECT_EQ(row.outcome, ClassifyReportAnswer(row.failed, row.body, "u1", "p1", info)) << row.body;
        EXPECT_EQ(row.error, info.error) << row.body;
        EXPECT_EQ(row.uid, info.uid) << row.body;
        EXPECT_EQ(row.pid, info.pid) << row.body;
        EXPECT_EQ(row.ptype, info.ptype) << row.body;
        EXPECT_EQ(row.increment, info.increment) << row.body;
        EXPECT_EQ(row.total, info.total) << row.body;
    }
}

TEST(ProductListTest, ReadsProductsInOrderAndRefusesWhatIsNoList)
{
    // The three products differ on purpose: one is complete, one is the four-hour subscription
    // that depends on the developer flag, and one mixes types, with a number sent as text and an
    // image sent as a number.
    const std::string body = R"({"error":0,"data":{"count":3,"products":[
        {"pid":"com.reef.gem60","name":"60","quantity":60,"quantity2":0,"quantity3":0,"flag":0,"image":"a.png","price_dollar":"0.99"},
        {"pid":"com.reef.gem.4hourssub","name":"sub","quantity":5},
        {"pid":"com.reef.card","name":"card","quantity":300,"quantity2":100,"quantity3":"20","flag":1,"image":7,"price_dollar":""}]}})";
    std::vector<CSTORE_ITEM> items;
    ASSERT_TRUE(ParseProductList(body, "appstore", false, items));
    // The subscription is left out while the developer flag is false, so the card moves up to
    // index 1.
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ("com.reef.gem60", items[0].pid);
    EXPECT_EQ("$ 0.99", items[0].price);
    EXPECT_EQ("a.png", items[0].image);
    EXPECT_EQ(60, items[0].quantity);
    EXPECT_EQ("com.reef.card", items[1].pid);
    EXPECT_EQ(20, items[1].quantity3) << "numeric text reads as its number";
    EXPECT_EQ(1u, items[1].flag);
    EXPECT_EQ("", items[1].price) << "no price gets no sign";
    EXPECT_EQ("7", items[1].image);

    // The same vector is passed again and must hold 3 items, not 5, so a successful parse replaces
    // the earlier contents.
    ASSERT_TRUE(ParseProductList(body, "android_xiaomi", true, items));
    ASSERT_EQ(3u, items.size()) << "developer mode keeps the four-hour subscription";
    EXPECT_EQ("0.99", items[0].price) << "this channel's operator writes the price whole";

    // Refused are a non-zero error, a top-level array, cut-off or empty text, a bare word, and an
    // object that has no error field at all.
    for (const char* bad : {R"({"error":3,"data":{"products":[{"pid":"a"}]}})", "[1]", "{\"error\":0", "", "OK",
                            R"({"data":{"products":[]}})"})
        EXPECT_FALSE(ParseProductList(bad, "appstore", false, items)) << bad;
    // With error 0 the reply is accepted even though products is not an array, and the result is
    // an empty list.
    EXPECT_TRUE(ParseProductList(R"({"error":0,"data":{"products":"none"}})", "appstore", false, items));
    EXPECT_TRUE(items.empty());
}

// Replies of the purchase API's queue as its callbacks see them.
struct Replies {
    // Guards the list, because callbacks add lines from the HTTP thread while the test thread
    // waits for them.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> seen;

    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(line);
        changed.notify_all();
    }
    // Returns true once at least count replies are in, and false after ten seconds. The condition
    // is tested before sleeping and after each wake-up, so replies that came before the call are
    // not missed.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= count; });
    }
};

// The user pointer comes back untyped, so a request queued with this callback must have been given
// a Replies object.
void ListReply(const std::string& body, void* user)
{
    static_cast<Replies*>(user)->Add("list:" + body);
}

// Writes the failed flag as 0 or 1, then the status, the body and the transid of the request. The
// transid shows which report the answer was matched to.
void ReportReply(bool failed, int status, const std::string& body, const PurchaseWebRequest& request, void* user)
{
    static_cast<Replies*>(user)->Add("report:" + std::to_string(failed) + ":" + std::to_string(status) + ":" + body +
                                     ":" + httpstr::ToStd(request.params.get("transid", true)));
}

// Sets the pairs in the order written, which matters because the expected request bodies below are
// compared as text.
ParamList Params(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    ParamList params;
    for (const auto& [key, value] : pairs)
        params.set(key, value, true);
    return params;
}

TEST(StoreHttpTest, OneRequestAtATimeInQueueOrderWithTheBodyAsTheApiWantsIt)
{
    testkit::HttpResponder server;
    std::atomic<int> answered{0};
    // The two answers differ, so the recorded replies also show which request reached the server
    // first.
    server.Route("/api/iap.php", [&](const testkit::HttpRequestSeen&) {
        ++answered;
        return answered == 1 ? testkit::HttpReply::Json("{\"error\":0}") : testkit::HttpReply::Text(200, "second");
    });
    Replies replies;
    StoreHttp http;
    http.SetUrl(server.url("/api/iap.php"));
    http.SetClientVersion("1.2.3");
    http.update();
    EXPECT_EQ(0u, server.RequestCount()) << "an empty queue sends nothing";
    // The action given here is "mine", but the body expected below has getproducts in the same
    // position: the client overwrites the value and keeps its place.
    http.initPurchasableContentList(&ListReply, &replies, Params({{"ptype", "1"}, {"action", "mine"}, {"uid", "9"}}));
    http.initSubmitTransaction(&ReportReply, &replies,
                               Params({{"pid", "p"}, {"receipt", "ab+/cd=="}, {"transid", "77"}}));
    EXPECT_EQ(0u, server.RequestCount()) << "queuing sends nothing";
    // This one call starts only the first request. Nothing calls update again before the wait
    // ends, so the second must be sent when the first completes.
    http.update();
    ASSERT_TRUE(replies.WaitFor(2)) << "the second goes out from the first one's completion";
    http.update();
    EXPECT_EQ((std::vector<std::string>{"list:{\"error\":0}", "report:0:200:second:77"}), replies.seen);
    const auto requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("application/x-www-form-urlencoded", requests[0].Header("Content-Type"));
    const std::string channels = "&salechann=" + _app_sale_channel + "&paychann=" + _iap_pay_channel;
    EXPECT_EQ("ptype=1&action=getproducts&uid=9" + channels + "&cver=1.2.3&dtype=", requests[0].body);
    // Only the beginning is compared, because the device text after dtype= depends on the machine.
    // The receipt's +, / and = are expected exactly as they were passed in.
    EXPECT_EQ(0u, requests[1].body.find("pid=p&receipt=ab+/cd==&transid=77&action=purchase" + channels +
                                        "&cver=1.2.3&dtype="));
    // The last six characters would be "dtype=" if nothing followed it, as in the list request
    // above.
    EXPECT_NE("dtype=", requests[1].body.substr(requests[1].body.size() - 6)) << "a report names the device";
}

TEST(StoreHttpTest, ErrorPagesAreNoReplyAndFailuresReachTheReportCallback)
{
    struct Row {
        testkit::HttpReply reply;
        std::string seen;
    };
    // The HTML page and the text starting with an exclamation mark both reach the callback as an
    // empty body, with status 200 and no failure. The 500 answer is flagged as failed but keeps
    // its body.
    const Row rows[] = {
        {testkit::HttpReply::Text(200, "<html>busy</html>", "text/html"), "report:0:200::1"},
        {testkit::HttpReply::Text(200, "!maintenance"), "report:0:200::1"},
        {testkit::HttpReply::Json("{\"error\":0}", 500), "report:1:500:{\"error\":0}:1"},
        {testkit::HttpReply::Text(200, ""), "report:0:200::1"},
    };
    for (const Row& row : rows) {
        testkit::HttpResponder server;
        server.Route("/api/iap.php", row.reply);
        Replies replies;
        StoreHttp http;
        http.SetUrl(server.url("/api/iap.php"));
        http.initSubmitTransaction(&ReportReply, &replies, Params({{"transid", "1"}}));
        http.update();
        ASSERT_TRUE(replies.WaitFor(1));
        EXPECT_EQ(row.seen, replies.seen[0]);
    }
    // A transfer that breaks off, and a request that cannot start, fail and let the next one go.
    testkit::HttpResponder server;
    testkit::HttpReply cut;
    cut.closeAtOnce = true;
    server.Route("/api/iap.php", cut);
    Replies replies;
    StoreHttp http;
    http.SetUrl(server.url("/api/iap.php"));
    http.initSubmitTransaction(&ReportReply, &replies, Params({{"transid", "1"}}));
    http.initPurchasableContentList(&ListReply, &replies, Params({}));
    // A single update has to serve both requests, so the list request proves that the queue moves
    // on after the broken transfer.
    http.update();
    ASSERT_TRUE(replies.WaitFor(2));
    // Only the failed flag is compared, leaving open which status and body a broken transfer
    // reports.
    EXPECT_EQ(0u, replies.seen[0].find("report:1:"));
    // The list callback has no failed flag, so a failed list request appears as an empty body.
    EXPECT_EQ("list:", replies.seen[1]);

    Replies refused;
    StoreHttp unstartable;
    // With this address the request fails before any transfer begins, so no completion from the
    // network can move the queue on.
    unstartable.SetUrl("no-scheme:\x01");
    unstartable.initSubmitTransaction(&ReportReply, &refused, Params({{"transid", "2"}}));
    unstartable.initPurchasableContentList(&ListReply, &refused, Params({}));
    unstartable.update();
    ASSERT_TRUE(refused.WaitFor(2)) << "a refused start does not stall the queue";
    EXPECT_EQ(0u, refused.seen[0].find("report:1:"));
}

// While a report's answer is being recorded (its callback runs on the HTTP thread), the report
// still counts as queued: a submission of the saved purchase made then from another thread waits
// for the record instead of sending the transaction a second time.
struct QueuedDuringAnswer {
    // Set by the test to its own client, so that the callback can query the queue it is being
    // called from.
    StoreHttp* http = nullptr;
    Replies replies;
    // Written before the reply is added and read after WaitFor returns, so the mutex inside
    // Replies orders the two threads' accesses.
    bool queuedInCallback = false;
};

void ReportReplyAsksQueue(bool, int, const std::string&, const PurchaseWebRequest& request, void* user)
{
    auto* probe = static_cast<QueuedDuringAnswer*>(user);
    const std::string transid = httpstr::ToStd(request.params.get("transid", true));
    // The queue has to be asked before Add, because Add wakes the test, which then reads the flag.
    probe->queuedInCallback = probe->http->IsReportQueued(transid);
    probe->replies.Add("report:" + transid);
}

TEST(StoreHttpTest, AReportCountsAsQueuedUntilItsAnswerIsRecorded)
{
    testkit::HttpResponder server;
    server.Route("/api/iap.php", testkit::HttpReply::Json("{\"error\":0}"));
    StoreHttp http;
    QueuedDuringAnswer probe;
    probe.http = &http;
    http.SetUrl(server.url("/api/iap.php"));
    http.initSubmitTransaction(&ReportReplyAsksQueue, &probe, Params({{"transid", "77"}}));
    // The report counts as queued from the moment it is submitted, before any update has sent it.
    EXPECT_TRUE(http.IsReportQueued("77"));
    http.update();
    ASSERT_TRUE(probe.replies.WaitFor(1));
    EXPECT_TRUE(probe.queuedInCallback) << "the answered report left the queue before its answer was recorded";
    // Once recorded, it has gone.
    for (int i = 0; i < 500 && http.IsReportQueued("77"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The test is woken from inside the callback, so the report may still be queued for a moment.
    // The loop above therefore polls up to 500 times at 2 ms, about one second, before this check
    // decides.
    EXPECT_FALSE(http.IsReportQueued("77"));
}

} // namespace storekit_test
