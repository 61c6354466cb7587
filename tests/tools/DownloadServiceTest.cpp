// The local server's download service and the kit's next version it serves.
#include "content_kit/KitFiles.h"
#include "local_server/DownloadAnswers.h"
#include "local_server/Scenario.h"

#include "authoring/FileBytes.h"
#include "base/io/IReadResFile.h"
#include "base/io/PackResReader.h"
#include "base/md5/MD5.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <map>

namespace {
namespace test_DownloadServiceTest {

using namespace localserver;

namespace {

std::string ServiceMd5(const std::string& bytes)
{
    // The expected sum is computed here from the bytes, so no digest has to be written into the
    // test. The length is passed as an int.
    MD5 md5;
    md5.feed(bytes.data(), int(bytes.size()));
    return md5.hex();
}

HttpAsk DownloadAsk(const std::string& path, const std::string& query = "", const std::string& range = "")
{
    HttpAsk ask;
    ask.method = "GET";
    ask.path = path;
    ask.query = query;
    // The target is the path and query as they stand in a request line, "/x?a=1"; without a query
    // it is the bare path, with no "?" left over.
    ask.target = query.empty() ? path : path + "?" + query;
    ask.range = range;
    return ask;
}

// The response's head and body.
std::pair<std::string, std::string> Split(const std::string& response)
{
    const size_t end = response.find("\r\n\r\n");
    // The 4 skips the blank line's "\r\n\r\n". A response without one comes back whole as the
    // head, with an empty body.
    return {response.substr(0, end), end == std::string::npos ? "" : response.substr(end + 4)};
}

class DownloadServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each digit equals its own offset, so a body shows which bytes were sent: from 6 on, it
        // reads "6789".
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("files/a.bin"), "0123456789"));
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("files/a_p1.bin"), "patch"));
        std::string error;
        // The line reads patch first, then the file it belongs to. It is set before Load, which is
        // given the scenario.
        ASSERT_TRUE(scenario.SetLine("download.patches = a_p1.bin:a.bin", error)) << error;
        ASSERT_TRUE(service.Load(dir.file("files"), scenario, error)) << error;
    }
    // Every request goes through here, so note holds what the service said about the latest one.
    std::string Get(const HttpAsk& ask) { return service.Answer(scenario, address, ask, note); }

    testkit::TempDir dir;
    Scenario scenario;
    DownloadService service;
    // The host and port from which the expected file addresses are built; no socket is opened by
    // the fixture.
    ServerAddress address{.host = "127.0.0.1", .httpPort = 8123};
    std::string note;
};

} // namespace

TEST_F(DownloadServiceTest, TheListNamesEveryFileWithItsAddressSizeSumAndOwner)
{
    const auto [head, body] = Split(Get(DownloadAsk(kDownloadListPath, "Ver=1.2.3&action=getFileList")));
    // Compares the first 15 characters, the whole status line, and leaves the headers free.
    EXPECT_EQ(head.compare(0, 15, "HTTP/1.1 200 OK"), 0) << head;
    Json::Value reply;
    ASSERT_TRUE(Json::Reader().parse(body, reply)) << body;
    const Json::Value& list = reply["fileList"];
    // Must stop the test on a wrong size, because the checks below index both entries. They also
    // expect "a.bin" ahead of "a_p1.bin".
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"].asString(), "a.bin");
    EXPECT_EQ(list[0]["url"].asString(), "http://127.0.0.1:8123/files/a.bin");
    EXPECT_EQ(list[0]["contentLength"].asUInt(), 10u);
    EXPECT_EQ(list[0]["md5"].asString(), ServiceMd5("0123456789"));
    EXPECT_EQ(list[0]["isPatch"].asString(), "false");
    // The owner is given for patches alone; a plain file must lack the member and not merely hold
    // an empty one.
    EXPECT_FALSE(list[0].isMember("ownerName"));
    EXPECT_EQ(list[1]["isPatch"].asString(), "true");
    EXPECT_EQ(list[1]["ownerName"].asString(), "a.bin");

    // The same address without the action is a bad request, not a list.
    EXPECT_EQ(Get(DownloadAsk(kDownloadListPath, "Ver=1.2.3")).compare(0, 12, "HTTP/1.1 400"), 0);
}

TEST_F(DownloadServiceTest, FilesAreSentWholeOrFromTheByteARangeAsksFor)
{
    // A null body or contentRange means that part is not checked. The file has 10 bytes, so its
    // last offset is 9: a range from 6 is answered as "6-9/10", and one from 10 starts past the
    // end and gives 416. Ranges with an end, "2-4", or counted from the back, "-4", are refused
    // with 400, as is a unit other than bytes.
    const struct {
        const char* path;
        const char* range;
        const char* status;
        const char* body;
        const char* contentRange;
    } cases[] = {
        {"/files/a.bin", "", "200", "0123456789", nullptr},
        {"/files/a.bin", "bytes=0-", "206", "0123456789", "bytes 0-9/10"},
        {"/files/a.bin", "bytes=6-", "206", "6789", "bytes 6-9/10"},
        {"/files/a.bin", "bytes=10-", "416", "", nullptr},
        {"/files/a.bin", "bytes=2-4", "400", nullptr, nullptr},
        {"/files/a.bin", "bytes=-4", "400", nullptr, nullptr},
        {"/files/a.bin", "items=2-", "400", nullptr, nullptr},
        {"/files/b.bin", "", "404", nullptr, nullptr},
        {"/files/../files/a.bin", "", "404", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Names the row in any failure, since the rows share the same checks.
        SCOPED_TRACE(std::string(c.path) + " " + c.range);
        const auto [head, body] = Split(Get(DownloadAsk(c.path, "", c.range)));
        // "HTTP/1.1 " takes 9 characters, so the status code is the three that follow.
        EXPECT_EQ(head.substr(9, 3), c.status) << head;
        if (c.body) {
            EXPECT_EQ(body, c.body);
            EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size())), std::string::npos) << head;
        }
        if (c.contentRange) {
            EXPECT_NE(head.find(std::string("Content-Range: ") + c.contentRange), std::string::npos) << head;
        }
    }
}

// The cut sending promises the whole file and stops halfway; the next sending is whole.
TEST_F(DownloadServiceTest, TheScenarioCutsTheFirstWholeSendingOfItsFileOnly)
{
    std::string error;
    ASSERT_TRUE(scenario.SetLine("download.cut = a.bin", error)) << error;
    const auto [head, body] = Split(Get(DownloadAsk("/files/a.bin", "", "bytes=0-")));
    // The head must still announce all 10 bytes, so a client can tell from the 5 it got that the
    // transfer broke off.
    EXPECT_NE(head.find("Content-Length: 10"), std::string::npos) << head;
    EXPECT_EQ(body, "01234");
    EXPECT_NE(note.find("cut at 5"), std::string::npos) << note;
    // A client resumes at the first byte it lacks: "01234" and "56789" join to the whole file.
    // This sending is not cut.
    EXPECT_EQ(Split(Get(DownloadAsk("/files/a.bin", "", "bytes=5-"))).second, "56789");
    // The same request as the first one, now answered in full, which shows that the cut was used
    // up.
    EXPECT_EQ(Split(Get(DownloadAsk("/files/a.bin", "", "bytes=0-"))).second, "0123456789");
}

TEST_F(DownloadServiceTest, AnUnreadableDirectoryIsRefusedAndNoneOffersNothing)
{
    // A service of its own leaves the fixture's loaded one alone. It is loaded again after the
    // failure, so a failed Load must not block a later one.
    DownloadService other;
    std::string error;
    EXPECT_FALSE(other.Load(dir.file("none"), scenario, error));
    EXPECT_NE(error.find("none"), std::string::npos);
    EXPECT_TRUE(other.Load("", scenario, error));
    EXPECT_TRUE(other.Files().empty());
}

// The next version is what the server's default scenario expects: a changed pack and a patch of
// "res.bin" that holds a file of its own.
TEST(ContentKitUpdateTest, TheNextVersionIsAChangedPackAndAPatchTheServerKnows)
{
    // The patch list exists twice, in the scenario's default and in the kit, and this holds the
    // two together.
    EXPECT_EQ(Scenario().Text("download.patches"), kit::UpdatePatches());
    const kit::DataFiles next = kit::UpdateFiles();
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].path, "misc.bin");
    // If the pack equalled the current one, there would be nothing for an update to replace.
    EXPECT_NE(next[0].bytes, kit::PackBytes("misc.bin"));
    EXPECT_EQ(next[1].path, "res_p1.bin");
    for (const kit::DataFile& f : next)
        EXPECT_EQ(f.path.find('-'), std::string::npos) << "progress records split at '-': " << f.path;
    // The reader wants a writable pointer, hence the cast. The bytes belong to next, which stays
    // in scope until the pack has been dropped.
    IReadResFile* file = createMemoryReadFile(const_cast<char*>(next[1].bytes.data()), long(next[1].bytes.size()),
                                              "res_p1.bin", false);
    auto* patch = new CPackResReader(file, false, false);
    // Gives up the test's own reference. The pack still reads from the file below, so this relies
    // on the pack holding a reference itself.
    file->drop();
    IReadResFile* patched = patch->openFile(kit::kUpdatePatchFile);
    ASSERT_NE(patched, nullptr);
    // The string is sized before reading because read fills the memory it is given and does not
    // grow it.
    std::string text(size_t(patched->getSize()), '\0');
    patched->read(text.data(), (unsigned)text.size());
    EXPECT_EQ(text, kit::UpdatePatchText());
    patched->drop();
    patch->drop();
}

TEST(ContentKitUpdateTest, TheConfigurationPointsTheFileListAtTheGivenServer)
{
    const std::string conf = kit::ConfPack("http://127.0.0.1:4321");
    IReadResFile* file = createMemoryReadFile(const_cast<char*>(conf.data()), long(conf.size()), "conf.bin", false);
    auto* pack = new CPackResReader(file, false, false);
    file->drop();
    // These two need only be present, so a missing one is reported and the loop goes on; the null
    // check keeps drop off a file that did not open.
    for (const char* name : {"version.conf", "channel.conf"}) {
        IReadResFile* f = pack->openFile(name);
        EXPECT_NE(f, nullptr) << name;
        if (f)
            f->drop();
    }
    IReadResFile* game = pack->openFile("game.conf");
    // Has to end the test, since the lines below use the pointer.
    ASSERT_NE(game, nullptr);
    std::string text(size_t(game->getSize()), '\0');
    game->read(text.data(), (unsigned)text.size());
    game->drop();
    pack->drop();
    // The newline is part of the search, so the value must end right after "/files/list"; anything
    // appended to it would fail.
    EXPECT_NE(text.find("download_url_1 = http://127.0.0.1:4321/files/list\n"), std::string::npos) << text;
}

// The packs the start-up reads before the update, and the worlds the states load.
TEST(ContentKitUpdateTest, TheStartPacksHoldTheUpdateScreenAndTheWorlds)
{
    std::map<std::string, std::string> packs;
    for (const kit::DataFile& f : kit::BuildDataFiles())
        packs[f.path] = f.bytes;
    // Lists what must be present, not all that a pack holds. The font is asked for as both
    // "Fontin.ttf" and "fontin.ttf", and both lookups must succeed.
    const struct {
        const char* pack;
        std::vector<const char*> files;
    } expected[] = {
        {"conf.bin", {"game.conf", "version.conf", "channel.conf"}},
        {"init.bin", {"texture/2d/1.png", "texture/2d/2.png", "texture/2d/3.png", "texture/2d/4.png", "texture/2d/5.png"}},
        {"map.bin", {"world/aquarium.wld", "world/reef.wld", "world/reef/terrain/0000_0000.trn"}},
        {"fnt.bin", {"ui/fontEN.ttf", "ui/Fontin.ttf", "ui/fontin.ttf"}},
        {"misc.bin", {"tables/map_info.tbl"}},
        {"tex.bin", {"texture/tiles/sand.png"}},
    };
    for (const auto& e : expected) {
        // Checked first because the indexing below would quietly add an empty pack under a missing
        // name.
        ASSERT_EQ(packs.count(e.pack), 1u) << e.pack;
        // A reference and not a copy, so the memory file reads bytes that live in packs for the
        // whole loop.
        std::string& bytes = packs[e.pack];
        IReadResFile* file = createMemoryReadFile(bytes.data(), long(bytes.size()), e.pack, false);
        auto* pack = new CPackResReader(file, false, false);
        file->drop();
        for (const char* name : e.files)
            EXPECT_GE(pack->findFile(name), 0) << e.pack << ": " << name;
        pack->drop();
    }
}

}  // namespace test_DownloadServiceTest
}  // namespace
