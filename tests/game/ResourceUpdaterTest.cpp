// The download protocol's files and the updater's rounds against a local responder.
#include "Game/app/StartupIncludes.h"
#include "Game/game/PatchFileManager.h"
#include "Game/game/ResourceDownload.h"
#include "Game/game/ResourceUpdater.h"
#include "base/config/Config.h"
#include "base/md5/MD5.h"
#include "support/ChildProcess.h"
#include "support/HttpResponder.h"
#include "support/TempDir.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/vkrn_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testkit::HttpReply;
using testkit::HttpRequestSeen;
using testkit::ReadFileBytes;
using testkit::WriteFileBytes;

std::string Md5Of(const std::string& bytes)
{
    MD5 md5;
    md5.feed(bytes.data(), int(bytes.size()));
    return md5.hex();
}

// Length and MD5 are worked out from the content, so an entry matches the file it describes unless
// a test serves something else. The extra text goes in before the closing brace and has to bring
// its own leading comma.
std::string ListEntry(const std::string& name, const std::string& url, const std::string& content,
                      const std::string& extra = "")
{
    return "{\"name\":\"" + name + "\",\"url\":\"" + url + "\",\"contentLength\":" + std::to_string(content.size()) +
           ",\"md5\":\"" + Md5Of(content) + "\"" + extra + "}";
}

std::string ListOf(const std::vector<std::string>& entries)
{
    std::string json = "{\"fileList\":[";
    for (size_t i = 0; i < entries.size(); ++i)
        json += (i ? "," : "") + entries[i];
    return json + "]}";
}

TEST(DownloadProtocol, FileListRepliesBecomeEntriesAndPatches)
{
    // The length is cut to a whole number and kept within 32 bits: 1.9 gives 1, -4 gives 0 and
    // 5e10 gives 4294967295, while a length sent as a string counts as 0. Only the string "true"
    // makes a patch. Entries whose name, or whose owner's name, is not a plain file name are left
    // out without failing the rest.
    struct Case {
        const char* json;
        size_t entries;
        uint32_t firstLength;
        int patches;
    } cases[] = {
        {R"({"fileList":[{"name":"a.bin","url":"u/a.bin","contentLength":1.9,"md5":"m"}]})", 1, 1, 0},
        {R"({"fileList":[{"name":"a.bin","contentLength":-4}]})", 1, 0, 0},
        {R"({"fileList":[{"name":"a.bin","contentLength":5e10}]})", 1, 4294967295u, 0},
        {R"({"fileList":[{"name":"a.bin","contentLength":"12"}]})", 1, 0, 0},
        {R"({"fileList":[{"name":"p.bin","isPatch":"true","ownerName":"res.bin"},{"name":"q.bin","isPatch":"false","ownerName":"res.bin"}]})", 2, 0, 1},
        {R"({"fileList":{"name":"a.bin"}})", 0, 0, 0},
        {R"({"other":[]})", 0, 0, 0},
        {R"([1,2])", 0, 0, 0},
        {R"({"fileList":[{"name":"../evil.bin"},{"name":"sub/x.bin"},{"name":""},7,{"name":"ok.bin"}]})", 1, 0, 0},
        {R"({"fileList":[{"name":"p.bin","isPatch":"true","ownerName":"../res.bin"}]})", 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<DownLoadFileInfo> list;
        PatchFileManager patches;
        // Success means that the text was JSON, not that it held a list. An object without a list,
        // or a bare array, gives true and no entries.
        ASSERT_TRUE(initFileListFromText(c.json, list, patches)) << c.json;
        ASSERT_EQ(list.size(), c.entries) << c.json;
        if (!list.empty()) {
            EXPECT_EQ(list[0].contentLength, c.firstLength) << c.json;
            EXPECT_EQ(list[0].currentPos, 0u);
        }
        EXPECT_EQ(patches.GetPatchFileListSizeByName("res.bin"), c.patches) << c.json;
    }
    std::vector<DownLoadFileInfo> list;
    PatchFileManager patches;
    EXPECT_FALSE(initFileListFromText("not json", list, patches));
    EXPECT_TRUE(list.empty());
}

TEST(DownloadProtocol, ProgressRecordsRoundTripAndSkipLinesWithoutAValue)
{
    testkit::TempDir dir;
    const DownLoadFileInfo info("a.bin", "http://h/x/a.bin", 300, "0123abcd", 120);
    // The progress record is one "key->value" pair on each line, in this order. Records on a
    // player's device have this form, so changing it would make them unreadable.
    EXPECT_EQ(info.getSaveContent(),
              "name->a.bin\nfileUrl->http://h/x/a.bin\ncontentLength->300\ncurrentPos->120\nmd5->0123abcd\n");
    ASSERT_TRUE(WriteFileBytes(dir.file("a.bin.info"), info.getSaveContent()));
    auto record = loalLocalFileInfo(dir.file("a.bin.info"));
    EXPECT_EQ(record["contentLength"], "300");
    EXPECT_EQ(record["currentPos"], "120");
    EXPECT_EQ(record["md5"], "0123abcd");
    // The first line has no value after trimming and is skipped. The key currentPos comes twice,
    // and the later line wins. Its doubled separator and the text after the number do not keep 9
    // from being read.
    ASSERT_TRUE(WriteFileBytes(dir.file("b.info"), "  md5->\r\n\ncurrentPos->5\ncurrentPos-->>9 tail\n"));
    record = loalLocalFileInfo(dir.file("b.info"));
    EXPECT_EQ(record.count("md5"), 0u);
    EXPECT_EQ(stringToUnsignLong(record["currentPos"]), 9u);
    // A missing record reads as an empty map, so the updater needs no separate check for the file.
    EXPECT_TRUE(loalLocalFileInfo(dir.file("absent.info")).empty());
    // Leading spaces are passed over and reading stops at the first character that is no digit.
    // Text without any digits gives 0, which as a position means starting from the beginning.
    EXPECT_EQ(stringToUnsignLong("  42x"), 42u);
    EXPECT_EQ(stringToUnsignLong("x"), 0u);
}

TEST(DownloadProtocol, TheSavedListIsItsTrimmedLinesJoined)
{
    testkit::TempDir dir;
    // Carriage returns, tabs and blank lines go, and the rest is joined without a break, so a list
    // spread over lines comes back as one JSON text.
    ASSERT_TRUE(WriteFileBytes(dir.file("fileList.info"), "  {\"fileList\":\r\n\n\t[{\"name\":\"a.bin\"}]}  \n"));
    EXPECT_EQ(ReadSavedFileList(dir.file("fileList.info")), "{\"fileList\":[{\"name\":\"a.bin\"}]}");
    EXPECT_EQ(ReadSavedFileList(dir.file("none")), "");
}

TEST(DownloadProtocol, FileMd5MatchesMd5sum)
{
    testkit::TempDir dir;
    std::string bytes;
    // Multiplying by 7 alone would repeat every 256 bytes. Adding i >> 8 shifts each block by one,
    // so a block read twice or in the wrong order changes the sum.
    for (int i = 0; i < 200000; ++i)
        bytes += char(i * 7 + (i >> 8));
    ASSERT_TRUE(WriteFileBytes(dir.file("big.bin"), bytes));
    std::string reference;
    // The system's md5sum serves as an independent reference. Its line starts with the 32 hex
    // digits, followed by the file name, so only those are taken. If the command cannot be run,
    // the length check below stops the test.
    if (std::FILE* p = popen(("md5sum '" + dir.file("big.bin") + "'").c_str(), "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof(line), p))
            reference.assign(line, 32);
        pclose(p);
    }
    ASSERT_EQ(reference.size(), 32u);
    EXPECT_EQ(getLocalFileMd5(dir.file("big.bin")), reference);
    // The answer for a missing file can never equal a real MD5, so comparing it with the listed
    // one fails as it should.
    EXPECT_EQ(getLocalFileMd5(dir.file("missing.bin")), "-1");
}

TEST(DownloadProtocol, TheFileListAddressCarriesTheEncodedQuery)
{
    Config::instance()->UpdateConfig("[network]|download_url_1 = http://h/list|download_url_2 = http://g/list");
    // The channel is a global that other tests in this process read, so its value is kept and put
    // back at the end.
    const std::string sale = _app_sale_channel;
    _app_sale_channel = "a&b c";
    g_version = "1.0.2";
    // The number picks the address from the configuration. Finding the text at position 0 makes
    // this a check of the beginning, and the "&" and the space in the channel have to arrive as
    // %26 and %20 so that they do not split the query.
    EXPECT_EQ(getFileListUrl(2).rfind("http://g/list?_app_sale_channel=a%26b%20c&_iap_pay_channel=", 0), 0u);
    EXPECT_NE(getFileListUrl(1).find("&Ver=1.0.2&release_region="), std::string::npos);
    // The action comes last; 19 is the length of that piece of text.
    EXPECT_EQ(getFileListUrl(1).substr(getFileListUrl(1).size() - 19), "&action=getFileList");
    _app_sale_channel = sale;
    g_version = "";
    // Only the part after the last slash names the file, and an address without a slash is used
    // whole.
    EXPECT_EQ(DownloadSaveName("/d/", "http://h/x/a.bin"), "/d/a.bin");
    EXPECT_EQ(DownloadSaveName("/d/", "a.bin"), "/d/a.bin");
}

// ---- the updater ----

std::atomic<uint32_t> s_fakeNow{0};
// The updater's time comes from here, so a wait of 15 seconds passes when a test adds 15001, with
// no real waiting. The value is atomic so that any thread may read it.
uint32_t FakeNow()
{
    return s_fakeNow;
}

// Runs the static updater frame by frame against a local server, with a temporary documents
// directory and a clock the test sets. Lists are set as routes, and all other paths are answered
// from the files map. The updater's state is static, so it is released before and after each test.
// A test with several cases calls TearDown and SetUp itself between them, and the directory and
// the server live on through that.
class ResourceUpdaterTest : public ::testing::Test {
public:
    void SetUp() override
    {
        s_fakeNow = 1000;
        // Comes first, so that nothing an earlier test left in the static state meets the new
        // clock, directory and addresses.
        ResourceUpdater::Release();
        ResourceUpdater::SetClock(&FakeNow);
        Game::SetDocumentDirectory(docs.path());
        _app_in_china = false;
        _app_use_data_split = false;
        Config::instance()->UpdateConfig("[network]|download_url_1 = " + server.url("/list1") +
                                         "|download_url_2 = " + server.url("/list2"));
        // The map is looked up at each request, so files may be added after SetUp, and a path
        // without an entry gets a 404. With wholeReplies set the Range header is ignored and the
        // full content sent, as a server without range support would do.
        server.SetFallback([this](const HttpRequestSeen& r) {
            auto it = files.find(r.path);
            if (it == files.end())
                return HttpReply::NoBody(404);
            HttpReply reply = wholeReplies ? HttpReply::Text(200, it->second) : HttpReply::Ranged(it->second, r);
            reply.chunkSize = paceBytes;
            reply.chunkDelayMS = paceBytes ? 1 : 0;
            return reply;
        });
    }
    void TearDown() override
    {
        ResourceUpdater::Release();
        ResourceUpdater::SetClock(nullptr);
        _app_in_china = true;
        _app_use_data_split = false;
        Game::SetDocumentDirectory("");
    }
    // Frames until the updater hands over (9 or 10) or a real-time bound passes.
    int Run(const std::function<void()>& eachFrame = {})
    {
        // This limit uses the real clock, since the updater's own stands still unless a test moves
        // it. If it passes, the state reached so far is returned, so the caller's check fails
        // instead of the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ResourceUpdater::updateState < 9 && std::chrono::steady_clock::now() < deadline) {
            ResourceUpdater::update(nullptr);
            if (eachFrame)
                eachFrame();
            // The full bar stays a second of the updater's clock.
            if (ResourceUpdater::updateState == 8)
                s_fakeNow += 100;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ResourceUpdater::updateState;
    }
    void ServeList(const std::string& json)
    {
        server.Route("/list1", HttpReply::Json(json));
        server.Route("/list2", HttpReply::Json(json));
    }
    std::vector<HttpRequestSeen> DataRequests(const std::string& path) const
    {
        // The server keeps its requests for the whole test, so tests with several cases take the
        // count beforehand and compare with that.
        std::vector<HttpRequestSeen> out;
        for (const HttpRequestSeen& r : server.Requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }
    std::string Record(const std::string& name, uint32_t length, uint32_t pos, const std::string& md5)
    {
        // The record the updater would write for this file, made by the same class so that the
        // format cannot differ.
        return DownLoadFileInfo(name, server.url("/data/" + name), length, md5, pos).getSaveContent();
    }

    testkit::TempDir docs;
    testkit::HttpResponder server;
    std::map<std::string, std::string> files;
    bool wholeReplies = false;
    // >0: data replies are sent in pieces of this size, a millisecond apart.
    size_t paceBytes = 0;
};

TEST_F(ResourceUpdaterTest, AllCurrentFilesFetchNothingAndDrawNoBar)
{
    const std::string content = "current pack";
    files["/data/a.bin"] = content;
    ServeList(ListOf({ListEntry("a.bin", server.url("/data/a.bin"), content)}));
    ASSERT_TRUE(WriteFileBytes(docs.file("a.bin"), content));
    // The record claims the full length and the listed MD5, and the data file is there, so nothing
    // is left to ask for.
    ASSERT_TRUE(WriteFileBytes(docs.file("a.bin.info"), Record("a.bin", uint32_t(content.size()), uint32_t(content.size()), Md5Of(content))));
    EXPECT_EQ(Run(), 9);
    EXPECT_TRUE(DataRequests("/data/a.bin").empty());
    EXPECT_FALSE(ResourceUpdater::hasResourceUpdated);
    EXPECT_TRUE(ResourceUpdater::instance->IsWaiting());
    // The list is saved even when there was nothing to fetch, since a later start without a reply
    // falls back on it.
    EXPECT_NE(ReadFileBytes(docs.file("fileList.info")).find("a.bin"), std::string::npos);
}

TEST_F(ResourceUpdaterTest, MissingPartialAndStaleFilesAreFetchedFromTheRightPlace)
{
    const std::string content(5000, 'x');
    // Same length as the old content and the same first 4000 bytes, so only the MD5 tells the two
    // versions apart.
    const std::string changed = content.substr(0, 4000) + std::string(1000, 'y');
    // Each case prepares what an earlier run left behind and names the range the one request must
    // ask for. A download resumes only if the data file and a record with the listed MD5 are both
    // there; otherwise it starts at 0. The place comes from the data file's size and not from the
    // record: with 5000 bytes on disk and 4000 recorded it asks from 5000. A full reply to a range
    // must replace the 700 bytes already there, not be added after them.
    struct Case {
        const char* what;
        std::function<void(ResourceUpdaterTest&)> before;
        const char* firstRange;
    } cases[] = {
        {"record without data file", [&](ResourceUpdaterTest& t) {
             WriteFileBytes(t.docs.file("a.bin.info"), t.Record("a.bin", 5000, 5000, Md5Of(changed)));
         }, "bytes=0-"},
        {"data file without record", [&](ResourceUpdaterTest& t) {
             WriteFileBytes(t.docs.file("a.bin"), changed.substr(0, 100));
         }, "bytes=0-"},
        {"partial file resumes", [&](ResourceUpdaterTest& t) {
             WriteFileBytes(t.docs.file("a.bin"), changed.substr(0, 1200));
             WriteFileBytes(t.docs.file("a.bin.info"), t.Record("a.bin", 5000, 1200, Md5Of(changed)));
         }, "bytes=1200-"},
        {"changed md5 in the list", [&](ResourceUpdaterTest& t) {
             WriteFileBytes(t.docs.file("a.bin"), content);
             WriteFileBytes(t.docs.file("a.bin.info"), t.Record("a.bin", 5000, 5000, Md5Of(content)));
         }, "bytes=0-"},
        {"200 to a range", [&](ResourceUpdaterTest& t) {
             t.wholeReplies = true;
             WriteFileBytes(t.docs.file("a.bin"), changed.substr(0, 700));
             WriteFileBytes(t.docs.file("a.bin.info"), t.Record("a.bin", 5000, 700, Md5Of(changed)));
         }, "bytes=700-"},
        {"stopped after the last bytes, before their record", [&](ResourceUpdaterTest& t) {
             WriteFileBytes(t.docs.file("a.bin"), changed);
             WriteFileBytes(t.docs.file("a.bin.info"), t.Record("a.bin", 5000, 4000, Md5Of(changed)));
         }, "bytes=5000-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Releases the updater and sets it up again for the next case. The directory outlives
        // this, so the files of the case before are removed by hand.
        TearDown();
        std::remove(docs.file("a.bin").c_str());
        std::remove(docs.file("a.bin.info").c_str());
        wholeReplies = false;
        SetUp();
        files["/data/a.bin"] = changed;
        ServeList(ListOf({ListEntry("a.bin", server.url("/data/a.bin"), changed)}));
        c.before(*this);
        // The requests of earlier cases are still in the server's tally, and exactly one more is
        // expected.
        const size_t seen = DataRequests("/data/a.bin").size();
        EXPECT_EQ(Run(), 9);
        const auto requests = DataRequests("/data/a.bin");
        ASSERT_EQ(requests.size(), seen + 1);
        EXPECT_EQ(requests.back().Header("Range"), c.firstRange);
        EXPECT_EQ(requests.back().Header("Referer"), server.url("/data/a.bin"));
        EXPECT_EQ(ReadFileBytes(docs.file("a.bin")), changed);
        EXPECT_EQ(loalLocalFileInfo(docs.file("a.bin.info"))["currentPos"], "5000");
        EXPECT_TRUE(ResourceUpdater::hasResourceUpdated);
    }
}

// A patch is fetched like any other file and is also listed under its owner, here res.bin, which
// itself need not be in the list.
TEST_F(ResourceUpdaterTest, PatchesJoinTheirOwnersList)
{
    files["/data/res_p1.bin"] = "patch";
    ServeList(ListOf({ListEntry("res_p1.bin", server.url("/data/res_p1.bin"), "patch",
                                ",\"isPatch\":\"true\",\"ownerName\":\"res.bin\"")}));
    EXPECT_EQ(Run(), 9);
    EXPECT_EQ(ReadFileBytes(docs.file("res_p1.bin")), "patch");
    EXPECT_EQ(ResourceUpdater::patchFileManager.GetPatchFileListSizeByName("res.bin"), 1);
}

TEST_F(ResourceUpdaterTest, WithoutAReplyTheSavedListIsUsedAfter15Seconds)
{
    // The delay is real time and only keeps the replies away while the updater's clock is moved
    // past its limit.
    const auto slow = [](const HttpRequestSeen&) {
        HttpReply r = HttpReply::Json("{\"fileList\":[]}");
        r.delayMS = 1500;
        return r;
    };
    server.Route("/list1", slow);
    server.Route("/list2", slow);
    files["/data/a.bin"] = "saved list file";
    ASSERT_TRUE(WriteFileBytes(docs.file("fileList.info"),
                               ListOf({ListEntry("a.bin", server.url("/data/a.bin"), "saved list file")})));
    // However many frames run, the state stays at 1 while the clock stands still: the wait is
    // measured in time, not in frames.
    for (int i = 0; i < 20; ++i)
        ResourceUpdater::update(nullptr);
    EXPECT_EQ(ResourceUpdater::updateState, 1);
    s_fakeNow += 15001;
    EXPECT_EQ(Run(), 9);
    EXPECT_EQ(ReadFileBytes(docs.file("a.bin")), "saved list file");
    // The saved list brought the file, yet the total stays 0 on this path.
    EXPECT_EQ(ResourceUpdater::instance->TotalBytes(), 0u);
}

// With data split on, 15 seconds without a reply do not lead to the saved list. The updater goes
// on waiting, and after 30 seconds it gives up with state 10 instead of 9.
TEST_F(ResourceUpdaterTest, WithDataSplitTheUpdateIsAbandonedAfter30Seconds)
{
    _app_use_data_split = true;
    const auto slow = [](const HttpRequestSeen&) {
        HttpReply r;
        r.delayMS = 2000;
        return r;
    };
    server.Route("/list1", slow);
    server.Route("/list2", slow);
    ResourceUpdater::update(nullptr);
    s_fakeNow += 15001;
    ResourceUpdater::update(nullptr);
    EXPECT_EQ(ResourceUpdater::updateState, 1);
    s_fakeNow += 15000;
    EXPECT_EQ(Run(), 10);
}

// The two addresses offer different files, so the sum of the requests shows whether one list was
// taken or both. Which one answers first is left open.
TEST_F(ResourceUpdaterTest, OnlyTheFirstAcceptedReplyFillsTheList)
{
    _app_in_china = true;
    files["/data/a.bin"] = "from one";
    files["/data/b.bin"] = "from two";
    server.Route("/list1", HttpReply::Json(ListOf({ListEntry("a.bin", server.url("/data/a.bin"), "from one")})));
    server.Route("/list2", HttpReply::Json(ListOf({ListEntry("b.bin", server.url("/data/b.bin"), "from two")})));
    EXPECT_EQ(Run(), 9);
    EXPECT_EQ(DataRequests("/data/a.bin").size() + DataRequests("/data/b.bin").size(), 1u);
}

// An error page neither replaces the saved list nor keeps the other address's good list out.
TEST_F(ResourceUpdaterTest, AnErrorStatusReplyIsNoList)
{
    const std::string saved = ListOf({ListEntry("old.bin", server.url("/data/old.bin"), "old")});
    ASSERT_TRUE(WriteFileBytes(docs.file("fileList.info"), saved));
    files["/data/b.bin"] = "from two";
    server.Route("/list1", HttpReply::Text(500, "<html>server error</html>"));
    HttpReply good = HttpReply::Json(ListOf({ListEntry("b.bin", server.url("/data/b.bin"), "from two")}));
    // Holds the good list back, so that the error page is the reply that arrives first.
    good.delayMS = 200;
    server.Route("/list2", good);
    EXPECT_EQ(Run(), 9);
    EXPECT_EQ(ReadFileBytes(docs.file("b.bin")), "from two");
    EXPECT_EQ(ReadFileBytes(docs.file("fileList.info")).find("server error"), std::string::npos);
}

// A 200 reply that is no list is no reply either: it is never saved over the list it would
// have to be read against, and the other address's good list is taken.
TEST_F(ResourceUpdaterTest, AReplyThatIsNoListKeepsTheSavedList)
{
    const std::string saved = ListOf({ListEntry("old.bin", server.url("/data/old.bin"), "old")});
    ASSERT_TRUE(WriteFileBytes(docs.file("fileList.info"), saved));
    files["/data/b.bin"] = "from two";
    // Cut off in the middle, so it does not parse even though the status is 200.
    server.Route("/list1", HttpReply::Json("{\"fileList\":[{\"name\":"));
    HttpReply good = HttpReply::Json(ListOf({ListEntry("b.bin", server.url("/data/b.bin"), "from two")}));
    good.delayMS = 200;
    server.Route("/list2", good);
    EXPECT_EQ(Run(), 9);
    EXPECT_EQ(ReadFileBytes(docs.file("b.bin")), "from two");
    EXPECT_NE(ReadFileBytes(docs.file("fileList.info")).find("b.bin"), std::string::npos);
}

TEST_F(ResourceUpdaterTest, AReplyLaterThanTheTimeOutChangesNothing)
{
    files["/data/a.bin"] = "late";
    HttpReply late = HttpReply::Json(ListOf({ListEntry("a.bin", server.url("/data/a.bin"), "late")}));
    late.delayMS = 300;
    server.Route("/list1", late);
    server.Route("/list2", late);
    // This first frame starts the wait, so the jump of the clock that follows counts as time spent
    // waiting.
    ResourceUpdater::update(nullptr);
    s_fakeNow += 15001;
    EXPECT_EQ(Run(), 9);
    // The replies have to be on their way before the silence means anything. The sleep after it is
    // twice their 300 ms delay, so they have arrived by the time the list is checked.
    ASSERT_TRUE(server.WaitForRequests(2, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(ResourceUpdater::instance->DownloadList().empty());
    EXPECT_TRUE(DataRequests("/data/a.bin").empty());
}

TEST_F(ResourceUpdaterTest, AFileThatNeverValidatesEndsTheUpdateAfterBoundedRounds)
{
    files["/data/a.bin"] = "served bytes";
    // The length is right, 12 bytes, and only the MD5 can never match. Each round fetches the file
    // again, and the limit on rounds is what ends it. The update still finishes with 9, so the
    // game goes on without the file.
    ServeList("{\"fileList\":[{\"name\":\"a.bin\",\"url\":\"" + server.url("/data/a.bin") +
              "\",\"contentLength\":12,\"md5\":\"00000000000000000000000000000000\"}]}");
    EXPECT_EQ(Run(), 9);
    EXPECT_EQ(DataRequests("/data/a.bin").size(), size_t(ResourceUpdater::kMaxRounds));
}

// A listed name, or an address whose last part names the data file, that is no plain file name
// inside the documents directory is passed over without a request; the files after it come.
TEST_F(ResourceUpdaterTest, ANameThatLeavesTheDocumentsDirectoryIsRefused)
{
    files["/data/evil.bin"] = "evil";
    files["/data/good.bin"] = "good";
    // The first case has a bad name with a good address. The others have a good name, but the
    // address ends in nothing, in "..", or in a name with a control character, and that last part
    // would name the file on disk.
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"../evil.bin", "/data/evil.bin"},
        {"evil.bin", "/data/"},
        {"evil.bin", "/data/.."},
        {"evil.bin", "/data/evil\u0001.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TearDown();
        SetUp();
        const size_t before = server.Requests().size();
        ServeList(ListOf({ListEntry(c.name, server.url(c.path), "evil"),
                          ListEntry("good.bin", server.url("/data/good.bin"), "good")}));
        EXPECT_EQ(Run(), 9);
        const auto requests = server.Requests();
        for (size_t i = before; i < requests.size(); ++i)
            if (requests[i].path.rfind("/data/", 0) == 0) {
                // Requests for the list are passed over by the check above; among the data
                // requests only the good file may appear.
                EXPECT_EQ(requests[i].path, "/data/good.bin");
            }
        EXPECT_EQ(ReadFileBytes(docs.file("good.bin")), "good");
        // Left in place, the file would count as current in the next case, and its fetch would
        // prove nothing.
        std::remove(docs.file("good.bin").c_str());
        std::remove(docs.file("good.bin.info").c_str());
    }
}

// ---- resuming after the process is killed ----

constexpr const char* kResumeDocs = "REEF_RESUME_DOCS";
constexpr const char* kResumeList = "REEF_RESUME_LIST";

// Not a test of its own: the process that AKilledDownloadResumesToTheWholeFile starts and kills.
// It runs the updater over the documents directory and list address it is given until the files
// are fetched.
TEST(DownloadResumeChild, DISABLED_Fetch)
{
    // The environment is how the parent passes its directory and address. Without it, as when
    // someone runs the disabled tests by hand, the test skips itself.
    const char* docs = std::getenv(kResumeDocs);
    const char* list = std::getenv(kResumeList);
    if (!docs || !list)
        GTEST_SKIP() << "run by AKilledDownloadResumesToTheWholeFile";
    Game::SetDocumentDirectory(docs);
    _app_in_china = false;
    _app_use_data_split = false;
    Config::instance()->UpdateConfig(std::string("[network]|download_url_1 = ") + list + "|download_url_2 = " + list);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Stops at 8, when the files are there, and does not wait for the bar. The clock here is the
    // real one, since no other is set in this process.
    while (ResourceUpdater::updateState < 8 && std::chrono::steady_clock::now() < deadline) {
        ResourceUpdater::update(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ResourceUpdater::Release();
}

// A missing file gives -1 and an empty one 0. The kill point 0 relies on the difference: it waits
// until the file exists.
long long FileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

std::string SelfPath()
{
    char path[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. On
    // failure the result is empty, which the caller checks before it starts a child.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// The download is killed (SIGKILL) at each point in turn, each time in a new process that resumes
// what the last one left; then it runs to the end. Each kill leaves a record that belongs to the
// file and never claims more than the data file holds; each run resumes from the data file's size
// when the record is there; and the file ends whole, with the listed MD5.
TEST_F(ResourceUpdaterTest, AKilledDownloadResumesToTheWholeFile)
{
    // One MiB from a generator with a fixed start value, so each run has the same bytes. They
    // follow no short pattern, so a piece written at the wrong place changes the MD5.
    std::string content(1 << 20, '\0');
    uint32_t x = 7;
    for (char& c : content) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    const long long length = (long long)content.size();
    files["/data/a.bin"] = content;
    // Pieces of 16 KiB a millisecond apart make 64 of them, which stretches the transfer enough
    // for a kill to land inside it.
    paceBytes = 16 << 10;
    ServeList(ListOf({ListEntry("a.bin", server.url("/data/a.bin"), content)}));
    const std::string data = docs.file("a.bin");
    const std::string record = data + ".info";
    // Kill points: bytes the data file holds when the kill is sent (0: as soon as it exists).
    struct Case {
        const char* what;
        std::vector<long long> killAt;
    } cases[] = {
        {"before the first byte", {0}},
        {"after the first bytes", {1}},
        {"midway", {length / 2}},
        {"at an odd point", {length / 3 + 4321}},
        {"three times", {length / 5, length / 2 + 999, length * 4 / 5}},
        {"at the last bytes", {length}},
    };
    const std::string self = SelfPath();
    ASSERT_FALSE(self.empty());
    // Kills that left part of the file: a transfer that always ended first would prove nothing.
    int partial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(data.c_str());
        std::remove(record.c_str());
        for (long long point : c.killAt) {
            SCOPED_TRACE(point);
            ::setenv(kResumeDocs, docs.path().c_str(), 1);
            ::setenv(kResumeList, server.url("/list1").c_str(), 1);
            // The child inherits the two variables set above; they are removed again once it has
            // started, so nothing later in this process sees them.
            testkit::ChildProcess child;
            ASSERT_TRUE(child.Start({self, "--gtest_also_run_disabled_tests", "--gtest_filter=DownloadResumeChild.*"},
                                    docs.file("child.log")));
            ::unsetenv(kResumeDocs);
            ::unsetenv(kResumeList);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // Looks at the size every 100 microseconds until the point is reached. It also stops
            // if the child has ended by itself or the time is up, so a child that fails cannot
            // hang the test.
            while (FileSize(data) < std::max(point, 0LL) && child.Running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            child.Kill();
            const long long size = FileSize(data);
            ASSERT_GE(size, 0);
            // Adds 1 if the kill left some bytes but not all of them.
            partial += size > 0 && size < length;
            std::map<std::string, std::string> saved = loalLocalFileInfo(record);
            // A kill can come before the first record is written, so having none is allowed. One
            // that exists must not claim more than the file holds, or a resumed download would
            // leave a gap.
            if (!saved.empty()) {
                EXPECT_EQ(saved["md5"], Md5Of(content));
                EXPECT_EQ(saved["contentLength"], std::to_string(length));
                EXPECT_LE((long long)stringToUnsignLong(saved["currentPos"]), size);
            }
        }
        const long long left = FileSize(data);
        // Without a record the bytes on disk cannot be matched to the listed file, so the next run
        // must start from 0 whatever the size.
        const bool recorded = !loalLocalFileInfo(record).empty();
        // A request the killed child had sent may reach the server a moment after the kill: count
        // once the server's tally has stood still.
        size_t seen = DataRequests("/data/a.bin").size();
        // Ends after 150 ms without a new request, or after 2 seconds in any case. Each change of
        // the tally starts the quiet time anew.
        for (auto still = std::chrono::steady_clock::now(), end = still + std::chrono::seconds(2);
             std::chrono::steady_clock::now() < end && std::chrono::steady_clock::now() - still < std::chrono::milliseconds(150);) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (const size_t now = DataRequests("/data/a.bin").size(); now != seen) {
                seen = now;
                still = std::chrono::steady_clock::now();
            }
        }
        TearDown();
        SetUp();
        EXPECT_EQ(Run(), 9);
        const auto requests = DataRequests("/data/a.bin");
        // If the file is whole and has a record, the record may or may not have caught up with the
        // last bytes, so the run may send a request or none. Only the other cases have a fixed
        // answer.
        if (left < length || !recorded) {
            ASSERT_EQ(requests.size(), seen + 1);
            EXPECT_EQ(requests.back().Header("Range"), "bytes=" + std::to_string(recorded ? left : 0) + "-");
        }
        // Compared as a plain condition, so that a failure does not print a megabyte of bytes.
        EXPECT_TRUE(ReadFileBytes(data) == content);
        EXPECT_EQ(getLocalFileMd5(data), Md5Of(content));
        EXPECT_EQ(loalLocalFileInfo(record)["currentPos"], std::to_string(length));
    }
    // The cases kill eight times in all. The first and the last may well find an empty or a
    // finished file, so at least three partial ones are asked for.
    EXPECT_GE(partial, 3);
}

} // namespace
