/*
 * Tests the ZIP writer and reader against exact bytes, each other, the zip and unzip tools and
 * damaged input. Archives come either from CZipWriter through writeZip() or from localEntry(),
 * which builds local headers by hand so that single fields can be wrong on purpose. A reader is
 * made over a file, entries are found by name or index, and opening one yields a file object that
 * is read and dropped. Hand-made archives have no central directory, so the reader has to find
 * entries from the local headers. Several tests turn on drop order, because readers, entries and
 * archive files hold references to one another.
 */
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CZipReader.h"
#include "eng/io/CZipWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {
namespace test_ZipTest {

using namespace eng;
using namespace eng::io;

namespace {

IReadFile* memFile(const std::string& bytes, const char* name = "mem.zip")
{
    // Allocates at least one byte, while the size passed on stays the true one, so an empty
    // archive is a file of size 0.
    char* block = new char[bytes.size() ? bytes.size() : 1];
    std::memcpy(block, bytes.data(), bytes.size());
    return createMemoryReadFile(block, (long)bytes.size(), name, true);
}

// Asks for getSize() bytes from the current position, so it fits a freshly opened entry and not
// one already partly read.
std::string readAll(IReadFile* f)
{
    std::string out((size_t)f->getSize(), '\0');
    if (!out.empty()) {
        EXPECT_EQ(f->read(&out[0], (u32)out.size()), (s32)out.size());
    }
    return out;
}

std::string writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    IWriteFile* w = createWriteFile(path.c_str(), false);
    EXPECT_NE(w, nullptr);
    {
        CZipWriter* z = new CZipWriter(w);
        for (auto& e : entries)
            EXPECT_TRUE(z->addNewFile(e.first, e.second.data(), e.second.size()));
        // There is no separate finishing call: the directory and end record depend on the last
        // entry and are in place once the writer is dropped. The output file must therefore be
        // dropped after it, and the bytes read back last.
        z->drop();
    }
    w->drop();
    return authoring::ReadFileBytes(path);
}

bool haveTool(const char* name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Appends the low byte first, as ZIP fields are little-endian: 0x1234 becomes 34 12.
void put16(std::string& b, unsigned v)
{
    b.push_back((char)(v & 0xFF));
    b.push_back((char)((v >> 8) & 0xFF));
}
void put32(std::string& b, unsigned v)
{
    // The low half goes first, so 0x352441C2 becomes C2 41 24 35.
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

unsigned crcOf(const std::string& s) { return (unsigned)crc32(0, (const Bytef*)s.data(), (uInt)s.size()); }

// A local header with the given magic, method, sizes and name, then the data. The CRC is that
// of `plain` (the uncompressed content), or of the data when none is given.
std::string localEntry(const char* magic, unsigned method, const std::string& name, const std::string& data,
                       unsigned usize, unsigned flags = 0, const std::string* plain = nullptr)
{
    std::string b(magic, 4);
    // The fixed header is 30 bytes. Tests below patch it by offset: the CRC starts at 14, the name
    // length at 26, the extra length at 28 and the name at 30. Adding or reordering a field here
    // would break them.
    put16(b, 20);
    put16(b, flags);
    put16(b, method);
    // One 32-bit zero fills the two 16-bit time and date fields.
    put32(b, 0);
    put32(b, crcOf(plain ? *plain : data));
    // The compressed size follows the data, while the uncompressed size is the caller's, so a test
    // can make the two disagree.
    put32(b, (unsigned)data.size());
    put32(b, usize);
    put16(b, (unsigned)name.size());
    put16(b, 0);
    return b + name + data;
}

// Negative window bits make zlib leave out its own header and trailer, which is the form a ZIP
// entry stores.
std::string rawDeflate(const std::string& in)
{
    z_stream s;
    std::memset(&s, 0, sizeof s);
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The spare 64 bytes give short inputs that do not shrink enough room to finish in a single
    // deflate() call.
    std::string out(in.size() + 64, '\0');
    s.next_in = (Bytef*)in.data();
    s.avail_in = (uInt)in.size();
    s.next_out = (Bytef*)&out[0];
    s.avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

} // namespace

TEST(ZipTest, WriterLayoutIsExact)
{
    testkit::TempDir dir;
    std::string empty = writeZip(dir.file("empty.zip"), {});
    ASSERT_EQ(empty.size(), 22u);
    EXPECT_EQ(empty, std::string("PK\x05\x06", 4) + std::string(18, '\0'));

    std::string one = writeZip(dir.file("one.zip"), {{"x", "abc"}});
    // A local header with name and data takes 30 + 1 + 3 = 34 bytes, the directory entry 46 + 1 =
    // 47, and the end record 22.
    ASSERT_EQ(one.size(), 34u + 47u + 22u);
    EXPECT_EQ(one.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(one.substr(30, 4), "xabc");
    EXPECT_EQ(one.substr(34, 4), std::string("PK\x01\x02", 4));
    EXPECT_EQ(one.substr(34 + 46, 1), "x");
    // 81 is 34 + 47, the start of the end record. Its low bytes at 12 and 16 repeat those two
    // numbers as directory size and offset.
    const std::string end = one.substr(81);
    EXPECT_EQ(end.substr(0, 4), std::string("PK\x05\x06", 4));
    EXPECT_EQ((unsigned char)end[8], 1);                // entries
    EXPECT_EQ((unsigned char)end[12], 47);              // directory size
    EXPECT_EQ((unsigned char)end[16], 34);              // directory offset
    // CRC-32 of "abc" is 0x352441C2
    EXPECT_EQ(one.substr(14, 4), std::string("\xC2\x41\x24\x35", 4));
    // The directory entry keeps the CRC at offset 16, two bytes later than the local header does.
    EXPECT_EQ(one.substr(34 + 16, 4), std::string("\xC2\x41\x24\x35", 4));
}

TEST(ZipTest, WriterOutputPassesUnzipAndReadsBack)
{
    testkit::TempDir dir;
    std::string path = dir.file("w.zip");
    std::string big(100000, 'q');
    // Gives a pattern that repeats every 256 bytes, so a shifted or cut block would show, unlike a
    // run of one letter.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 7);
    writeZip(path, {{"a/B.txt", "hello"}, {"c.txt", "world!"}, {"d/e/big.bin", big}, {"empty", ""}});

    if (haveTool("unzip")) {
        EXPECT_EQ(std::system(("unzip -tq " + path + " >/dev/null").c_str()), 0);
        std::string out = dir.file("out");
        ASSERT_EQ(std::system(("unzip -q " + path + " -d " + out).c_str()), 0);
        EXPECT_EQ(authoring::ReadFileBytes(out + "/d/e/big.bin"), big);
    }

    IReadFile* f = createReadFile(path.c_str());
    ASSERT_NE(f, nullptr);
    // Both flags are on, so big.bin is found without its directories d/e.
    CZipReader* r = new CZipReader(f, true, true);
    f->drop();
    EXPECT_EQ(r->getFileCount(), 4u);
    IReadFile* e = r->openFile("big.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(readAll(e), big);
    e->drop();
    e = r->openFile("empty");
    ASSERT_NE(e, nullptr);
    // An empty member opens as a file of size 0 and is not mistaken for a failure.
    EXPECT_EQ(e->getSize(), 0);
    e->drop();
    r->drop();
}

TEST(ZipTest, LookupRules)
{
    testkit::TempDir dir;
    std::string bytes = writeZip(dir.file("n.zip"), {{"a/B.txt", "first"}, {"c.txt", "second"}});

    // With paths ignored, directories are dropped from the stored and the requested name, so
    // a/c.txt finds c.txt, and a backslash separates like a slash. A leading ./ is ignored even
    // when paths count. A leading slash and an empty name find nothing here.
    struct Case {
        bool ignoreCase, ignorePaths;
        const char* name;
        bool found;
    } cases[] = {
        {true, true, "./A/b.TXT", true},   {true, true, "b.txt", true},     {true, true, "x\\b.txt", true},
        {true, true, "B.TXT", true},       {true, true, "a/c.txt", true},   {true, true, "zz", false},
        {true, false, "a/b.txt", true},    {true, false, "A/B.TXT", true},  {true, false, "b.txt", false},
        {true, false, "./a/b.txt", true},  {false, true, "B.txt", true},    {false, true, "b.txt", false},
        {false, false, "a/B.txt", true},   {false, false, "a/b.txt", false}, {true, true, "/b.txt", false},
        {true, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IReadFile* f = memFile(bytes);
        CZipReader* r = new CZipReader(f, c.ignoreCase, c.ignorePaths);
        f->drop();
        s32 idx = r->findFile(c.name);
        EXPECT_EQ(idx >= 0, c.found) << c.ignoreCase << c.ignorePaths;
        // Entries asked for as c.txt hold other content, so only the remaining hits are compared
        // with the first member.
        if (idx >= 0 && std::strstr(c.name, "c.txt") == nullptr) {
            IReadFile* e = r->openFile(idx);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(readAll(e), "first");
            e->drop();
        }
        r->drop();
    }
}

TEST(ZipTest, ReadsDebianZip)
{
    if (!haveTool("zip"))
        GTEST_SKIP() << "zip missing";
    testkit::TempDir dir;
    // Long repetitive text, so that zip chooses to deflate it in the first archive; the 0 option
    // stores it in the second.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("src/Sub/Text.txt"), text));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("src/raw.bin"), "rawdata"));
    std::string zipped = dir.file("d.zip");
    std::string stored = dir.file("s.zip");
    // Changing directory first keeps the stored names relative, as in Sub/Text.txt.
    ASSERT_EQ(std::system(("cd " + dir.file("src") + " && zip -qX -r " + zipped + " Sub raw.bin").c_str()), 0);
    ASSERT_EQ(std::system(("cd " + dir.file("src") + " && zip -qX0 -r " + stored + " Sub raw.bin").c_str()), 0);

    for (const std::string& path : {zipped, stored}) {
        SCOPED_TRACE(path);
        IReadFile* f = createReadFile(path.c_str());
        ASSERT_NE(f, nullptr);
        CZipReader* r = new CZipReader(f, true, false);
        f->drop();
        IReadFile* e = r->openFile("sub/text.txt");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(readAll(e), text);
        // The two archives take different routes: a deflated member is unpacked into memory, a
        // stored one is read through a window on the archive. Both report the lower-case name
        // because the reader was made with case ignored.
        if (path == zipped) {
            EXPECT_STREQ(e->getFileName(), "sub/text.txt"); // memory file: stored name
        } else {
            EXPECT_STREQ(e->getFileName(), "sub/text.txt"); // window: lookup name (whole name here)
            EXPECT_EQ(std::string(e->getFullPath()), std::string(path) + "/sub/text.txt");
        }
        e->drop();
        e = r->openFile("raw.bin");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(readAll(e), "rawdata");
        e->drop();
        EXPECT_GE(r->findFile("sub/"), 0); // the directory entry
        r->drop();
    }
}

TEST(ZipTest, PackMagicAndMethods)
{
    std::string payload = "pack payload pack payload pack payload";
    std::string def = rawDeflate(payload);
    // 0xFFF7 and 0xFFFF are the 16-bit complements of 8 and 0, and these entries carry deflated
    // and stored data to match. Method 12 stands for one the reader does not unpack.
    std::string bytes = localEntry("REEF", 0xFFF7, "Def.bin", def, (unsigned)payload.size(), 0, &payload) +
                        localEntry("REEF", 0xFFFF, "Sto.bin", payload, (unsigned)payload.size()) +
                        localEntry("PK\x03\x04", 12, "bz.bin", "xxxx", 4) +
                        localEntry("PK\x03\x04", 8, "ok.bin", def, (unsigned)payload.size(), 0, &payload);
    IReadFile* f = memFile(bytes);
    EXPECT_FALSE(CZipReader::isValid(f)); // the pack magic is not a zip signature
    CZipReader* r = new CZipReader(f, true, true);
    f->drop();
    // The unsupported entry is still counted, so the scan goes past it; it is opening that yields
    // null.
    ASSERT_EQ(r->getFileCount(), 4u);

    IReadFile* e = r->openFile("def.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(readAll(e), payload);
    EXPECT_STREQ(e->getFileName(), "def.bin");
    e->drop();
    e = r->openFile("sto.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(readAll(e), payload);
    e->drop();
    EXPECT_EQ(r->openFile("bz.bin"), nullptr);
    e = r->openFile("ok.bin");
    ASSERT_NE(e, nullptr);
    e->drop();
    EXPECT_EQ(r->openFile("missing"), nullptr);
    // Indexes outside the entry list give null, on the negative side as well.
    EXPECT_EQ(r->openFile(-1), nullptr);
    EXPECT_EQ(r->openFile(99), nullptr);
    r->drop();

    // a descriptor after the extra field replaces the header's sizes
    std::string withDesc = localEntry("PK\x03\x04", 0, "d.txt", "", 0, 0x8);
    put32(withDesc, crcOf("abc"));
    put32(withDesc, 3);
    put32(withDesc, 3);
    withDesc += "abc";
    f = memFile(withDesc);
    r = new CZipReader(f, false, false);
    f->drop();
    e = r->openFile("d.txt");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(readAll(e), "abc");
    e->drop();
    r->drop();
}

TEST(ZipTest, StoredWindowsReadIndependently)
{
    testkit::TempDir dir;
    std::string bytes = writeZip(dir.file("w.zip"), {{"a/b.txt", "0123456789"}, {"c.txt", "abcdefghij"}});
    IReadFile* f = memFile(bytes, "arch.zip");
    CZipReader* r = new CZipReader(f, true, true);
    f->drop();
    IReadFile* one = r->openFile("b.txt");
    // A second window on the same member. Each keeps its own position, so the reads below can be
    // mixed without disturbing one another.
    IReadFile* two = r->openFile("b.txt");
    ASSERT_TRUE(one && two);
    EXPECT_STREQ(one->getFileName(), "b.txt");
    EXPECT_STREQ(one->getFullPath(), "arch.zip/b.txt");
    char buf[4] = {};
    ASSERT_EQ(one->read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "012");
    ASSERT_EQ(two->read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "01");
    ASSERT_EQ(one->read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "34");
    // 3 + 2 + 4 bytes are now used, which leaves one of the ten for the next read even though more
    // archive data follows.
    EXPECT_EQ(one->read(buf, 4), 4);
    EXPECT_EQ(one->read(buf, 4), 1); // the window ends with the entry
    // Once mounted, full paths of newly opened entries leave out the archive's name.
    r->setMounted(true);
    IReadFile* three = r->openFile("c.txt");
    EXPECT_STREQ(three->getFullPath(), "c.txt");
    // the reader may go first: a stored window holds its own clone
    r->drop();
    EXPECT_EQ(readAll(three), "abcdefghij");
    three->drop();
    one->drop();
    two->drop();
}

TEST(ZipTest, HandlePool)
{
    testkit::TempDir dir;
    std::string bytes = writeZip(dir.file("p.zip"), {{"a", "AAAA"}, {"b", "BBBB"}, {"c", "CCCC"}, {"d", "DDDD"}});
    IReadFile* f = memFile(bytes);
    // The fourth argument asks for a pool of three handles; the tests that leave it out or pass 0
    // read without one.
    CZipReader* r = new CZipReader(f, false, false, 3);
    f->drop();
    EXPECT_TRUE(r->getFlags() & EZRF_POOLED);

    IReadFile* a = r->openFile("a");
    IReadFile* b = r->openFile("b");
    IReadFile* c = r->openFile("c");
    ASSERT_TRUE(a && b && c);
    // interleaved reads on three handles
    char x[2] = {};
    a->read(x, 2);
    EXPECT_EQ(std::string(x, 2), "AA");
    b->read(x, 2);
    EXPECT_EQ(std::string(x, 2), "BB");
    c->read(x, 2);
    EXPECT_EQ(std::string(x, 2), "CC");
    // Gives the second half of AAAA, although b and c were read in between.
    a->read(x, 2);
    EXPECT_EQ(std::string(x, 2), "AA");

    c->drop();
    b->drop();
    EXPECT_EQ(r->releaseUnusedPoolHandles(), 0); // one slot in use
    IReadFile* d = r->openFile("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(r->releaseUnusedPoolHandles(), 1); // keeps the handle of slot 1
    EXPECT_EQ(readAll(d), "DDDD");
    a->read(x, 2);
    EXPECT_EQ(std::string(x, 2), "AA"); // slot 0 was not moved
    // a pooled entry keeps its reader alive
    r->drop();
    d->drop();
    a->drop();
}

// Windows given back in any order leave each handle in use with its window: the archive's own
// handle, given back first and taken by the next window, is not released under it once a later
// window goes.
TEST(ZipTest, HandlesGivenBackOutOfOrderStayWithTheirWindows)
{
    testkit::TempDir dir;
    std::string bytes =
        writeZip(dir.file("q.zip"), {{"a", "AAAA"}, {"b", "BBBB"}, {"c", "CCCC"}, {"d", "DDDD"}, {"e", "EEEE"}});
    IReadFile* f = memFile(bytes); // kept: its count shows who holds it
    CZipReader* r = new CZipReader(f, false, false, 3);
    IReadFile* a = r->openFile("a");
    IReadFile* b = r->openFile("b");
    IReadFile* c = r->openFile("c");
    ASSERT_TRUE(a && b && c);
    // The window opened first goes first, so the next one opened takes over its handle while b and
    // c are still in use.
    a->drop();
    IReadFile* d = r->openFile("d");
    c->drop();
    IReadFile* e = r->openFile("e");
    ASSERT_TRUE(d && e);
    e->drop();
    // Taken after e is gone and before the release, so a difference can come only from the release
    // itself. Comparing with a saved value avoids fixing how many references the reader holds.
    const s32 held = f->getReferenceCount();
    EXPECT_EQ(r->releaseUnusedPoolHandles(), 1);
    EXPECT_EQ(f->getReferenceCount(), held) << "the handle d reads through was released";
    EXPECT_EQ(readAll(d), "DDDD");
    EXPECT_EQ(readAll(b), "BBBB");
    d->drop();
    b->drop();
    r->drop();
    // The test kept its own reference for the counts above, so it is given up last.
    f->drop();
}

// A byte flipped inside a member is caught by its CRC-32; a stored deflate block keeps the
// damaged stream inflatable, so nothing else could tell.
TEST(ZipTest, AFlippedByteFailsItsMemberWhileTheOthersRead)
{
    const std::string text = "member text, member text, member text";
    z_stream s;
    std::memset(&s, 0, sizeof s);
    // Level 0 wraps the text in a stored block without compressing it, so the text bytes lie
    // readable at the end of the stream.
    ASSERT_EQ(deflateInit2(&s, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string level0(text.size() + 64, '\0');
    s.next_in = (Bytef*)text.data();
    s.avail_in = (uInt)text.size();
    s.next_out = (Bytef*)&level0[0];
    s.avail_out = (uInt)level0.size();
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    level0.resize(s.total_out);
    deflateEnd(&s);
    auto flip = [](std::string b) {
        // The fifth byte from the end lies inside the text in both forms: it is the space before
        // the last word, and 0x20 ^ 0x20 makes it zero. Block header and lengths stay intact.
        b[b.size() - 5] ^= 0x20;
        return b;
    };
    std::string badStored = localEntry("PK\x03\x04", 0, "bad.sto", text, (unsigned)text.size());
    std::string badDeflated = localEntry("PK\x03\x04", 8, "bad.def", level0, (unsigned)text.size(), 0, &text);
    // Both ways of holding the archive must check the CRC.
    for (bool pooled : {false, true}) {
        SCOPED_TRACE(pooled ? "pooled" : "plain");
        IReadFile* f = memFile(flip(badStored) + flip(badDeflated) +
                               localEntry("PK\x03\x04", 0, "ok.sto", text, (unsigned)text.size()) +
                               localEntry("PK\x03\x04", 8, "ok.def", level0, (unsigned)text.size(), 0, &text));
        CZipReader* r = new CZipReader(f, false, false, pooled ? 3 : 0);
        f->drop();
        // Damaged members are still listed, since their headers are sound. The check takes effect
        // on opening, and the good members behind them remain reachable.
        ASSERT_EQ(r->getFileCount(), 4u);
        EXPECT_EQ(r->openFile("bad.sto"), nullptr);
        EXPECT_EQ(r->openFile("bad.def"), nullptr);
        for (const char* name : {"ok.sto", "ok.def"}) {
            IReadFile* e = r->openFile(name);
            ASSERT_NE(e, nullptr) << name;
            EXPECT_EQ(readAll(e), text) << name;
            e->drop();
        }
        r->drop();
    }
}

// Every count and size read from the archive is checked before use.
TEST(ZipTest, CorruptArchivesFailCleanly)
{
    testkit::TempDir dir;
    std::string good = writeZip(dir.file("g.zip"), {{"one", "1111"}, {"two", "2222"}});

    // every prefix: entries wholly inside stay readable, nothing reads outside
    for (size_t n = 0; n <= good.size(); ++n) {
        IReadFile* f = memFile(good.substr(0, n));
        CZipReader* r = new CZipReader(f, false, false);
        f->drop();
        for (u32 i = 0; i < r->getFileCount(); ++i) {
            IReadFile* e = r->openFile((s32)i);
            ASSERT_NE(e, nullptr);
            readAll(e);
            e->drop();
        }
        // each entry takes 30 + 3 + 4 bytes
        EXPECT_EQ(r->getFileCount(), n >= 74 ? 2u : n >= 37 ? 1u : 0u) << n;
        r->drop();
    }

    // The first case keeps 32 bytes, so one of three data bytes is present. The next sets the top
    // bit of the name length, which is negative when read as signed 16-bit. The third claims a
    // name of 0x0400 = 1024 bytes, and the last 16 extra bytes that are not there.
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"size past end", localEntry("PK\x03\x04", 0, "a", "abc", 3).substr(0, 32)},
        {"negative name length", [] { std::string b = localEntry("PK\x03\x04", 0, "a", "x", 1); b[27] = (char)0x80; return b; }()},
        {"name too long", [] { std::string b = localEntry("PK\x03\x04", 0, "a", "x", 1); b[26] = 0x00; b[27] = 0x04; return b; }()},
        {"extra past end", [] { std::string b = localEntry("PK\x03\x04", 0, "a", "x", 1); b[28] = 0x10; return b; }()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The first 37 bytes are one complete entry, so the expected count of 1 shows that the
        // damaged one after it is refused.
        IReadFile* f = memFile(good.substr(0, 37) + c.bytes);
        CZipReader* r = new CZipReader(f, false, false);
        f->drop();
        EXPECT_EQ(r->getFileCount(), 1u); // the entry before stays usable
        r->drop();
    }

    // a deflated entry that claims more than deflate can produce, and one that is corrupt
    std::string def = rawDeflate("some text some text");
    // Deflate expands by at most about 1032 to 1, so a few bytes cannot yield 2147483647. The
    // claim can be refused before a buffer of that size is allocated.
    std::string lie = localEntry("PK\x03\x04", 8, "lie", def, 0x7FFFFFFF);
    std::string bad = localEntry("PK\x03\x04", 8, "bad", std::string("\xFF\xFF\xFF\xFF\xFF", 5), 100);
    // The stream is valid but yields 19 bytes where the header promises 1000.
    std::string shortStream = localEntry("PK\x03\x04", 8, "short", def, 1000);
    // a stored entry whose uncompressed size runs past the archive
    std::string over = localEntry("PK\x03\x04", 0, "over", "abc", 1000000);
    IReadFile* f = memFile(lie + bad + shortStream + over);
    CZipReader* r = new CZipReader(f, false, false);
    f->drop();
    // The data sizes fit the archive, so all four are listed and each must fail when opened.
    ASSERT_EQ(r->getFileCount(), 4u);
    EXPECT_EQ(r->openFile("lie"), nullptr);
    EXPECT_EQ(r->openFile("bad"), nullptr);
    EXPECT_EQ(r->openFile("short"), nullptr);
    EXPECT_EQ(r->openFile("over"), nullptr);
    r->drop();

    // no archive file at all, and a file that is not a zip
    CZipReader* none = new CZipReader(nullptr, true, true);
    EXPECT_EQ(none->findFile("x"), -1);
    EXPECT_EQ(none->openFile("x"), nullptr);
    none->drop();
    f = memFile("not a zip at all, just text");
    EXPECT_FALSE(CZipReader::isValid(f));
    // A file without a local header gives a usable reader with no entries, so a caller that wants
    // a verdict has isValid().
    r = new CZipReader(f, false, false);
    EXPECT_EQ(r->getFileCount(), 0u);
    r->drop();
    f->drop();
}

TEST(ZipTest, WriterRefusesMoreEntriesThanTheFormatHolds)
{
    testkit::TempDir dir;
    CMemoryWriteFile* w = new CMemoryWriteFile(4u << 20);
    CZipWriter* z = new CZipWriter(w);
    // Empty members keep the archive small while the entry count reaches its limit.
    for (u32 i = 0; i < CZipWriter::MaxEntries; ++i)
        ASSERT_TRUE(z->addNewFile("e" + std::to_string(i), "", 0));
    EXPECT_FALSE(z->addNewFile("one-too-many", "x", 1));
    z->drop();
    // Copied with an explicit length because the bytes contain zeros, and before the file that
    // owns the buffer is dropped.
    std::string bytes((const char*)w->getBuffer(), w->getBufferSize());
    w->drop();

    std::string end = bytes.substr(bytes.size() - 22);
    // The end record is the last 22 bytes, with the count in bytes 8 and 9. Both are 0xFF, or
    // 65535, the most a 16-bit field holds; one more entry would wrap to 0.
    EXPECT_EQ((unsigned char)end[8], 0xFF);
    EXPECT_EQ((unsigned char)end[9], 0xFF);
    if (haveTool("unzip")) {
        std::string path = dir.file("many.zip");
        ASSERT_TRUE(authoring::WriteFileBytes(path, bytes));
        EXPECT_EQ(std::system(("unzip -tq " + path + " >/dev/null").c_str()), 0);
    }

    IReadFile* f = memFile(bytes);
    CZipReader* r = new CZipReader(f, false, false);
    f->drop();
    EXPECT_EQ(r->getFileCount(), CZipWriter::MaxEntries);
    // Numbering starts at 0, so e65534 is the last accepted entry. The refused one must leave no
    // trace in the archive.
    EXPECT_GE(r->findFile("e65534"), 0);
    EXPECT_EQ(r->findFile("one-too-many"), -1);
    r->drop();
}

}  // namespace test_ZipTest
}  // namespace
