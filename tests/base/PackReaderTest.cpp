/*
 * Builds packs in memory or on disk with the writer helper and checks that the reader lists, finds
 * and decodes their entries. A pack's entries come from a plain directory, a compressed directory
 * or, failing those, a scan of the local headers, and the tests push the reader down each path.
 * Many packs are damaged on purpose at computed offsets; the reader must then refuse single
 * entries or fall back, with a message on stdout that the tests capture. Files and heap-allocated
 * readers are reference counted, so each is released with drop. Bytes handed to a memory-backed
 * reader must stay alive as long as it does.
 */
#include "base/io/PackResReader.h"
#include "base/io/ReadResFile.h"
#include "support/FileContent.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using testkit::ContentOf;
using authoring::PackDirectory;
using authoring::PackEntry;
using authoring::PackMethod;
using authoring::PackOptions;
using authoring::PackWriter;
using testkit::ReadAll;

namespace {

// A reader over bytes held in memory (the bytes must outlive it).
CPackResReader* ReaderOver(const std::string& bytes)
{
    // The cast is needed because the memory file takes a non-const pointer.
    IReadResFile* f = createMemoryReadFile(const_cast<char*>(bytes.data()), static_cast<long>(bytes.size()), "pack", false);
    auto* r = new CPackResReader(f, true, true);
    // The reader holds its own reference to the file, so the one from creation is given up here.
    // The caller later drops the reader.
    f->drop();
    return r;
}

// The same for a broken pack, keeping the reader's complaints out of the test output.
CPackResReader* QuietReaderOver(const std::string& bytes)
{
    // Only construction is silenced. Messages from a later openFile need a capture of their own.
    testing::internal::CaptureStdout();
    CPackResReader* r = ReaderOver(bytes);
    testing::internal::GetCapturedStdout();
    return r;
}

std::string OpenAll(CPackResReader* r, const char* name) { return ContentOf(r->openFile(name)); }

// The corpus every directory variant is checked with.
std::vector<PackEntry> Corpus()
{
    // Covers each storage method, mixed-case names, a name with UTF-8 bytes, empty data both
    // stored and deflated, and a single byte in LZMA. The tests call this repeatedly and compare
    // the results, so it must return the same bytes every time.
    std::vector<PackEntry> v;
    auto add = [&](std::string name, std::string data, PackMethod m) {
        PackEntry e;
        e.name = std::move(name);
        e.data = std::move(data);
        e.method = m;
        v.push_back(e);
    };
    add("readme.txt", "hello pack", PackMethod::Stored);
    add("Tables/Item.TBL", authoring::TestBytes(50000, 1, true), PackMethod::Deflate);
    add("snd/theme.mpc", authoring::TestBytes(30000, 2, true), PackMethod::Lzma);
    add("bin/random.dat", authoring::TestBytes(4096, 3), PackMethod::Stored);
    add("empty", "", PackMethod::Stored);
    add("zero.def", "", PackMethod::Deflate);
    add("tiny.lzma", "x", PackMethod::Lzma);
    add(std::string("ui/\xE4\xB8\xAD.swf"), authoring::TestBytes(777, 4), PackMethod::Deflate);
    return v;
}

// One way to lay out a pack. The flags are copied into each entry or into the build options.
struct Variant {
    const char* label;
    PackDirectory directory;
    bool reef;
    bool descriptor;
    bool localHeadersInCompressed;
    // Adds an extra field and a comment to each entry, so that records vary in length and a reader
    // that assumes fixed sizes loses its place.
    bool extras;
};

class PackVariants : public ::testing::TestWithParam<Variant> {};


TEST_P(PackVariants, EveryEntryOpensWithItsContent)
{
    const Variant v = GetParam();
    PackWriter w;
    // Taken by copy, because the variant's flags are set on each entry before it is added.
    for (PackEntry e : Corpus()) {
        e.reef = v.reef;
        e.descriptor = v.descriptor;
        if (v.extras) {
            e.extra = "EXTRA!";
            e.comment = "a comment";
        }
        w.add(e);
    }
    PackOptions o;
    o.directory = v.directory;
    o.localHeadersInCompressed = v.localHeadersInCompressed;
    // Kept in a named variable since the reader works directly on these bytes.
    const std::string bytes = w.build(o);
    CPackResReader* r = ReaderOver(bytes);
    EXPECT_EQ(r->getFileCount(), static_cast<int>(Corpus().size()));
    EXPECT_EQ(r->isDirectoryCompressed(), v.directory == PackDirectory::Compressed);
    for (const PackEntry& e : Corpus()) {
        SCOPED_TRACE(e.name);
        const int i = r->findFile(e.name.c_str());
        ASSERT_GE(i, 0);
        const SPackResFileEntry* info = r->getFileInfo(i);
        ASSERT_NE(info, nullptr);
        // The listed name may keep its original case when it comes from a scan, but the hash is
        // taken over the lower-case form in all variants.
        std::string lowered = info->name;
        for (char& ch : lowered)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(info->hash, packfmt::hashName(lowered.c_str()));
        // Deflate is zip method 8. LZMA entries are recorded as stored, 0, and are told apart only
        // by the marker at the end of their data.
        EXPECT_EQ(info->method, e.method == PackMethod::Deflate ? 8 : 0);
        EXPECT_EQ(OpenAll(r, e.name.c_str()), e.data);
        // Opened again by index, to check that way in and to look at the file object itself.
        IReadResFile* f = r->openFile(i);
        ASSERT_NE(f, nullptr);
        // Stored entries are windows onto the pack; the others are decoded into memory.
        EXPECT_EQ(f->isAllInMemory(), e.method != PackMethod::Stored);
        EXPECT_EQ(f->getSize(), static_cast<long>(e.data.size()));
        f->drop();
    }
    r->drop();
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The None variants have no directory and can only be read by scanning.
INSTANTIATE_TEST_SUITE_P(
    Pack, PackVariants,
    ::testing::Values(Variant{"plain", PackDirectory::Plain, false, false, false, false},
                      Variant{"plain_reef", PackDirectory::Plain, true, false, false, false},
                      Variant{"plain_descriptor", PackDirectory::Plain, false, true, false, true},
                      Variant{"reef_descriptor", PackDirectory::Plain, true, true, false, false},
                      Variant{"compressed", PackDirectory::Compressed, false, false, false, false},
                      Variant{"compressed_with_headers", PackDirectory::Compressed, true, false, true, true},
                      Variant{"scan_only", PackDirectory::None, false, false, false, false},
                      Variant{"scan_reef_descriptor", PackDirectory::None, true, true, false, true}),
    [](const ::testing::TestParamInfo<Variant>& i) { return std::string(i.param.label); });

TEST(PackReader, NameHash)
{
    // The hash starts at 0 and for each character multiplies by 13 and adds it: "ab" gives 97 * 13
    // + 98 = 1359, and "abc" gives 1359 * 13 + 99 = 17766. Characters count as signed, so the byte
    // E4 adds -28; packs with non-ASCII names depend on that.
    EXPECT_EQ(packfmt::hashName(""), 0u);
    EXPECT_EQ(packfmt::hashName("ab"), 1359u);
    EXPECT_EQ(packfmt::hashName("abc"), 17766u);
    EXPECT_EQ(static_cast<int32_t>(packfmt::hashName("\xE4")), -28);
}

TEST(PackReader, LookupRules)
{
    PackWriter w;
    w.add("Data/Map/Level1.BIN", "level one");
    w.add("ab", "first");
    // 96 * 13 + 111 is 1359 as well, so a lookup that trusted the hash alone would return the
    // wrong entry.
    w.add("`o", "second"); // same hash as "ab"
    const std::string bytes = w.build();
    CPackResReader* r = ReaderOver(bytes);
    EXPECT_EQ(packfmt::hashName("ab"), packfmt::hashName("`o"));
    // One leading "./" is dropped and case is ignored. A second "./" is not dropped, and
    // backslashes are not turned into slashes.
    EXPECT_EQ(OpenAll(r, "./DATA/map/level1.bin"), "level one");
    // Names that come from a directory are listed in lower case, unlike scanned ones.
    EXPECT_STREQ(r->getFileInfo(r->findFile("data/map/level1.bin"))->name, "data/map/level1.bin");
    EXPECT_EQ(r->findFile("data\\map\\level1.bin"), -1);
    EXPECT_EQ(r->findFile("././data/map/level1.bin"), -1);
    EXPECT_EQ(OpenAll(r, "ab"), "first");
    EXPECT_EQ(OpenAll(r, "`O"), "second");
    EXPECT_EQ(r->findFile("missing"), -1);
    EXPECT_EQ(r->openFile("missing"), nullptr);
    EXPECT_EQ(r->openFile(99), nullptr);
    EXPECT_EQ(r->getFileInfo(-1), nullptr);
    // A name far longer than any entry must simply not be found.
    EXPECT_EQ(r->findFile(std::string(2000, 'a').c_str()), -1);
    r->drop();
}

TEST(PackReader, ScannedNamesKeepTheirCase)
{
    PackWriter w;
    w.add("Sub/Mixed.Case", "m");
    PackOptions o;
    // Without a directory the names come from the local headers, which hold them as they were
    // added. Lookup still ignores case.
    o.directory = PackDirectory::None;
    const std::string bytes = w.build(o);
    CPackResReader* r = ReaderOver(bytes);
    ASSERT_EQ(r->getFileCount(), 1);
    EXPECT_STREQ(r->getFileInfo(0)->name, "Sub/Mixed.Case");
    EXPECT_EQ(OpenAll(r, "sub/mixed.case"), "m");
    r->drop();
}

TEST(PackReader, MarkerEdgeCases)
{
    // The length is given explicitly because the first byte is zero and would end the string at
    // once. An entry that is longer than these six bytes and ends with them is decoded as LZMA.
    const std::string marker("\x00\x4B\x00\x51\xFF\x56", 6);
    PackWriter w;
    PackEntry six;
    six.name = "six";
    six.data = marker; // exactly the marker: a plain stored entry
    w.add(six);
    PackEntry zero;
    zero.name = "zero";
    zero.raw = authoring::LzmaFile("");
    // Bytes 5 to 12 of an LZMA file header are the 64-bit unpacked size. Here it is set to zero,
    // which the reader refuses.
    for (int i = 5; i < 13; ++i)
        zero.raw[static_cast<size_t>(i)] = 0;
    zero.raw += marker;
    w.add(zero);
    PackEntry shortHeader;
    shortHeader.name = "short";
    // Six bytes plus the six of the marker make 12, while the header alone takes 13.
    shortHeader.raw = std::string("\x5D\0\0\x01\0\x05", 6) + marker; // 12 bytes: shorter than an LZMA header
    w.add(shortHeader);
    PackEntry badProps;
    badProps.name = "props";
    badProps.raw = authoring::LzmaMarked("data data data");
    // The properties byte packs three settings and can be at most 8 + 9 * 4 + 45 * 4 = 224, so 225
    // is the first invalid value.
    badProps.raw[0] = static_cast<char>(225);
    w.add(badProps);
    PackEntry truncated;
    truncated.name = "trunc";
    const std::string full = authoring::LzmaFile(authoring::TestBytes(5000, 9));
    // The marker is put back after the cut; without it the entry would count as plain stored data
    // and open.
    truncated.raw = full.substr(0, full.size() / 2) + marker;
    w.add(truncated);
    PackEntry bigSize;
    bigSize.name = "bigsize";
    bigSize.raw = authoring::LzmaFile("abcabcabc");
    // This is the lowest byte of the size, raised from 9 to 100.
    bigSize.raw[5] = 100; // claims more output than the stream holds
    bigSize.raw += marker;
    w.add(bigSize);

    const std::string bytes = w.build();
    CPackResReader* r = ReaderOver(bytes);
    IReadResFile* f = r->openFile("six");
    ASSERT_NE(f, nullptr);
    // Not being in memory shows that the entry was served as a window on the pack, without any
    // decoding.
    EXPECT_FALSE(f->isAllInMemory());
    EXPECT_EQ(ReadAll(f), marker);
    f->drop();

    EXPECT_EQ(r->openFile("zero"), nullptr);
    for (const char* name : {"short", "props", "trunc", "bigsize"}) {
        SCOPED_TRACE(name);
        // Captured separately for each entry, so the message is known to belong to the one just
        // opened.
        testing::internal::CaptureStdout();
        EXPECT_EQ(r->openFile(name), nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("LZMA Decode error: " + std::string(name)), std::string::npos) << log;
    }
    r->drop();
}

TEST(PackReader, CorruptDeflateEntriesAreRefused)
{
    const std::string text = authoring::TestBytes(20000, 5, true);
    PackWriter w;
    PackEntry flipped;
    flipped.name = "flipped";
    flipped.data = text;
    flipped.method = PackMethod::Deflate;
    // Setting raw replaces the bytes written to the pack, while data still supplies the unpacked
    // size that is recorded. That is how size and stream are made to disagree.
    flipped.raw = authoring::DeflateRaw(text);
    flipped.raw[flipped.raw.size() / 2] ^= 0x55;
    flipped.raw[flipped.raw.size() / 2 + 1] ^= 0xAA;
    w.add(flipped);
    PackEntry cut;
    cut.name = "cut";
    cut.data = text;
    cut.method = PackMethod::Deflate;
    cut.raw = authoring::DeflateRaw(text).substr(0, 100); // stream stops early
    w.add(cut);
    w.add("good", text, PackMethod::Deflate);
    PackWriter longer;
    const std::string bytes = w.build();
    CPackResReader* r = ReaderOver(bytes);
    for (const char* name : {"flipped", "cut"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(r->openFile(name), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStdout().find(name), std::string::npos);
    }
    // Opened after the two failures, to show that they don't affect a sound entry.
    EXPECT_EQ(OpenAll(r, "good"), text);
    r->drop();

    // A recorded size that disagrees with the stream is an error in both directions.
    for (long delta : {-1L, 1L, 1000L}) {
        // With -1 the record is one byte shorter than the full text in the stream. With 1 and 1000
        // the record has the full size and the stream yields that many bytes too few.
        PackWriter x;
        PackEntry e;
        e.name = "sized";
        e.data = text.substr(0, static_cast<size_t>(static_cast<long>(text.size()) + std::min(delta, 0L)));
        e.method = PackMethod::Deflate;
        e.raw = authoring::DeflateRaw(text.substr(0, delta < 0 ? text.size() : text.size() - static_cast<size_t>(delta)));
        x.add(e);
        const std::string b = x.build();
        CPackResReader* rr = ReaderOver(b);
        testing::internal::CaptureStdout();
        EXPECT_EQ(rr->openFile("sized"), nullptr) << delta;
        // The text is discarded, since only the refusal matters here, but the capture has to be
        // ended before the next round begins one.
        testing::internal::GetCapturedStdout();
        rr->drop();
    }
}

TEST(PackReader, ArchiveCommentFallsBackToTheScan)
{
    PackWriter w;
    w.add("one", "1");
    w.add("two", authoring::TestBytes(3000, 7, true), PackMethod::Deflate);
    PackOptions o;
    // A comment follows the end record, which therefore no longer lies at the very end of the pack
    // where the reader expects it. The entries must still turn up through their local headers.
    o.archiveComment = "built by hand";
    const std::string bytes = w.build(o);
    CPackResReader* r = QuietReaderOver(bytes);
    EXPECT_TRUE(r->isDirectoryCompressed() == false);
    EXPECT_EQ(r->getFileCount(), 2);
    EXPECT_EQ(OpenAll(r, "one"), "1");
    EXPECT_EQ(OpenAll(r, "two"), authoring::TestBytes(3000, 7, true));
    r->drop();
}

TEST(PackReader, BrokenDirectoryUsesOnlyTheScan)
{
    PackWriter w;
    w.add("a", "AAA");
    w.add("b", "BBB");
    w.add("c", "CCC");
    std::string bytes = w.build();
    // Break the signature of the second directory record.
    const size_t second = w.directoryOffset() + 46 + 1;
    ASSERT_EQ(bytes.substr(second, 4), std::string("PK\x01\x02", 4));
    bytes[second] = 'X';
    CPackResReader* r = QuietReaderOver(bytes);
    // The first directory record was still readable. A count of 4 would mean that it was kept and
    // then found again by the scan.
    EXPECT_EQ(r->getFileCount(), 3);
    EXPECT_EQ(OpenAll(r, "c"), "CCC");
    r->drop();

    // Directory announcing more records than it holds, with the local headers destroyed too.
    std::string broken = w.build();
    // With its first local header unreadable the scan finds nothing, even though those of "b" and
    // "c" are intact.
    broken[0] = 'Z';
    // The end record is 22 bytes long when there is no archive comment, and the total entry count
    // starts at its byte 10. The low byte goes from 3 to 9.
    const size_t countAt = broken.size() - 22 + 10;
    broken[countAt] = 9;
    r = QuietReaderOver(broken);
    EXPECT_EQ(r->getFileCount(), 0);
    EXPECT_EQ(r->openFile("a"), nullptr);
    r->drop();
}

TEST(PackReader, HostileDirectoriesOpenEmptyOrScanned)
{
    PackWriter w;
    w.add("a", "AAA");
    w.add("b", authoring::TestBytes(1000, 1, true), PackMethod::Deflate);
    PackOptions c;
    c.directory = PackDirectory::Compressed;
    const std::string good = w.build(c);
    struct Case {
        const char* label;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Takes the pack by value and returns the patched copy, low byte first, so each case starts
    // from an undamaged original.
    auto patch32 = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    cases.push_back({"tiny", "PK\x05\x06"});
    cases.push_back({"empty", ""});
    // A compressed directory is located through numbers at the end of the pack. The last two
    // 32-bit values are patched one at a time with values that are far too large or too small.
    cases.push_back({"trailer_z_too_big", patch32(good, good.size() - 4, 0xFFFFFFF0u)});
    cases.push_back({"trailer_u_huge", patch32(good, good.size() - 8, 0xFFFFFFF0u)});
    cases.push_back({"trailer_u_small", patch32(good, good.size() - 8, 3)});
    cases.push_back({"trailer_u_off_by_one", patch32(good, good.size() - 8, 0) });
    std::string flipped = good;
    flipped[flipped.size() - 20] ^= 0x40;
    cases.push_back({"directory_stream_corrupt", flipped});
    cases.push_back({"garbage", authoring::TestBytes(5000, 77)});
    const std::string plain = w.build();
    // In the 22-byte end record the directory offset is at byte 16 and its size at byte 12, that
    // is 6 and 10 bytes before the end.
    cases.push_back({"dir_offset_past_end", patch32(plain, plain.size() - 6, 0x7FFFFFF0u)});
    cases.push_back({"dir_size_past_end", patch32(plain, plain.size() - 10, 0x7FFFFFF0u)});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        CPackResReader* r = QuietReaderOver(k.bytes);
        // Nothing found, or only real entries; never a crash or garbage.
        for (int i = 0; i < r->getFileCount(); ++i) {
            IReadResFile* f = r->openFile(i);
            // An entry may be listed and still refuse to open. Whatever does open is read to its
            // end, so that a bad range would show itself.
            if (f) {
                ReadAll(f);
                f->drop();
            }
        }
        // The intact pack has two entries, so more than that would have been made up from damaged
        // data. Zero is fine.
        EXPECT_LE(r->getFileCount(), 2);
        r->drop();
    }
}

TEST(PackReader, EntryRangesAreCheckedAgainstThePack)
{
    PackWriter w;
    w.add("deflated", authoring::TestBytes(300, 3, true), PackMethod::Deflate);
    w.add("stored", authoring::TestBytes(10000, 3));
    PackOptions o;
    o.directory = PackDirectory::Compressed;
    std::string bytes = w.build(o);
    // Cut the pack short of its data but keep the directory and trailer intact.
    const std::string tail = bytes.substr(w.directoryOffset());
    // Only 50 bytes of entry data remain, but the directory still records the old offsets and
    // sizes. It can be read all the same, because it is found from the end of the pack.
    const std::string cut = bytes.substr(0, 50) + tail;
    testing::internal::CaptureStdout();
    CPackResReader* r = ReaderOver(cut);
    EXPECT_EQ(r->openFile("deflated"), nullptr);
    IReadResFile* f = r->openFile("stored");
    testing::internal::GetCapturedStdout();
    // The stored entry no longer fits: it is refused rather than served short.
    EXPECT_EQ(f, nullptr);
    // Reached with a file only when the expectation above has failed, and then avoids a leak.
    if (f)
        f->drop();
    r->drop();
}

TEST(PackReader, WindowsOfOnePackReadFromTwoThreads)
{
    testkit::TempDir dir;
    const std::string a = authoring::TestBytes(1 << 20, 11), b = authoring::TestBytes(1 << 20, 12);
    PackWriter w;
    w.add("a", a);
    w.add("b", b);
    ASSERT_TRUE(w.write(dir.file("res.bin")));
    IReadResFile* file = createReadFile(dir.file("res.bin").c_str());
    ASSERT_NE(file, nullptr);
    auto* r = new CPackResReader(file, true, true);
    // The reader keeps the file alive from here on, as the windows later do for themselves.
    file->drop();
    IReadResFile* fa = r->openFile("a");
    IReadResFile* fb = r->openFile("b");
    r->drop(); // windows stay valid after the reader goes
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    char x[5], y[5];
    // The reads alternate between two windows on the same pack. The second read of "a" must
    // continue at its own byte 5, not where the read of "b" left the underlying file.
    ASSERT_EQ(fa->read(x, 5), 5);
    ASSERT_EQ(fb->read(y, 5), 5);
    ASSERT_EQ(fa->read(x, 5), 5);
    EXPECT_EQ(std::string(x, 5), a.substr(5, 5));
    // Both windows go back to the start, so the threaded read can be compared with the full
    // content.
    fa->seek(0, false);
    fb->seek(0, false);
    const auto [ra, rb] = testkit::ReadAllAtOnce(fa, 4093, fb, 8191);
    // Compared inside EXPECT_TRUE so that a failure doesn't print a megabyte of bytes.
    EXPECT_TRUE(ra == a);
    EXPECT_TRUE(rb == b);
    fa->drop();
    fb->drop();
}

TEST(PackReader, NullFileGivesEmptyReader)
{
    // Lives on the stack, so it is destroyed at the end of the scope and must not be dropped.
    CPackResReader r(nullptr, true, true);
    EXPECT_EQ(r.getFileCount(), 0);
    EXPECT_EQ(r.openFile("x"), nullptr);
}

// Cross-checks with Debian's zip tools.
bool HaveTool(const char* tool)
{
    // The shell's own lookup returns status 0 only when the tool is found. Where it is missing,
    // the test that asks is skipped, not failed.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(PackReaderZipTools, UnzipReadsOurPlainPacks)
{
    if (!HaveTool("unzip"))
        GTEST_SKIP() << "unzip not installed";
    testkit::TempDir dir;
    PackWriter w;
    w.add("docs/readme.txt", "read me\n");
    w.add("docs/big.txt", authoring::TestBytes(100000, 21, true), PackMethod::Deflate);
    PackEntry d;
    d.name = "docs/desc.txt";
    d.data = authoring::TestBytes(5000, 22, true);
    d.method = PackMethod::Deflate;
    w.add(d);
    ASSERT_TRUE(w.write(dir.file("t.zip")));
    // The test mode of unzip also verifies each CRC, which our reader ignores, so this is the
    // check that the writer records correct ones.
    EXPECT_EQ(std::system(("unzip -tqq " + dir.file("t.zip") + " >/dev/null 2>&1").c_str()), 0);
    // Changing directory first keeps the extracted files inside the temporary directory, which is
    // where they are read from below.
    ASSERT_EQ(std::system(("cd " + dir.path() + " && unzip -qq t.zip -d out >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(authoring::ReadFileBytes(dir.file("out/docs/big.txt")), authoring::TestBytes(100000, 21, true));
    EXPECT_EQ(authoring::ReadFileBytes(dir.file("out/docs/readme.txt")), "read me\n");
}

TEST(PackReaderZipTools, WeReadZipOutput)
{
    if (!HaveTool("zip"))
        GTEST_SKIP() << "zip not installed";
    testkit::TempDir dir;
    const std::string big = authoring::TestBytes(200000, 31, true), rnd = authoring::TestBytes(3000, 32);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("src/Sub/Big.txt"), big));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("src/rnd.bin"), rnd));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("src/empty"), ""));
    // Recursing with -r also adds an entry for the directory "Sub/" itself, and -X leaves out
    // extra file attributes.
    ASSERT_EQ(std::system(("cd " + dir.file("src") + " && zip -qX -r ../z.zip Sub rnd.bin empty >/dev/null 2>&1").c_str()), 0);
    IReadResFile* f = createReadFile(dir.file("z.zip").c_str());
    ASSERT_NE(f, nullptr);
    auto* r = new CPackResReader(f, true, true);
    f->drop();
    EXPECT_EQ(OpenAll(r, "Sub/Big.txt"), big);
    // Method 8 proves that the big file really went through inflating and wasn't merely stored.
    EXPECT_EQ(r->getFileInfo(r->findFile("sub/big.txt"))->method, 8);
    EXPECT_EQ(OpenAll(r, "rnd.bin"), rnd);
    EXPECT_EQ(OpenAll(r, "empty"), "");
    EXPECT_GE(r->findFile("sub/"), 0); // the directory entry
    r->drop();
}

TEST(PackReaderZipTools, XzLzmaOutputDecodes)
{
    if (!HaveTool("xz"))
        GTEST_SKIP() << "xz not installed";
    testkit::TempDir dir;
    const std::string data = authoring::TestBytes(70000, 41, true);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("d"), data));
    ASSERT_EQ(std::system(("xz --format=lzma -c " + dir.file("d") + " > " + dir.file("d.lzma")).c_str()), 0);
    std::string lz = authoring::ReadFileBytes(dir.file("d.lzma"));
    // The loop below writes into the header, so the file has to be longer than its 13 bytes.
    ASSERT_GT(lz.size(), 13u);
    // xz writes the size field as unknown, all bits set. The reader needs the real size, so it is
    // filled in here, low byte first, at bytes 5 to 12.
    for (int i = 0; i < 8; ++i)
        lz[5 + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint64_t>(data.size()) >> (8 * i)) & 0xFF);
    PackWriter w;
    PackEntry e;
    e.name = "x.lzma";
    e.data = data;
    e.raw = lz + std::string("\x00\x4B\x00\x51\xFF\x56", 6);
    w.add(e);
    const std::string bytes = w.build();
    CPackResReader* r = ReaderOver(bytes);
    EXPECT_TRUE(OpenAll(r, "x.lzma") == data);
    r->drop();

    int outSize = 0;
    // Decodes the same stream directly, without a pack and without the marker. The result is an
    // array that the caller owns and releases with delete[].
    char* out = decodeLzmaFileWithHeader(lz.data(), static_cast<int>(lz.size()), outSize);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(outSize, static_cast<int>(data.size()));
    EXPECT_EQ(std::memcmp(out, data.data(), data.size()), 0);
    delete[] out;
}

TEST(PackReader, OneReaderOpensFromSeveralThreads)
{
    testkit::TempDir dir;
    PackWriter w;
    std::vector<std::pair<std::string, std::string>> want;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "e" + std::to_string(i);
        const std::string data = authoring::TestBytes(6000 + static_cast<size_t>(i) * 100, static_cast<uint32_t>(i), i % 2 == 1);
        // The entries rotate through the methods; the cast requires the values of PackMethod to be
        // 0 to 2.
        w.add(name, data, static_cast<PackMethod>(i % 3));
        want.emplace_back(name, data);
    }
    ASSERT_TRUE(w.write(dir.file("snd.bin")));
    IReadResFile* file = createReadFile(dir.file("snd.bin").c_str());
    auto* r = new CPackResReader(file, true, true);
    file->drop();
    std::vector<std::thread> threads;
    // Each thread counts in a slot of its own, so no lock is needed, and the totals are read only
    // after the joins.
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. Everything
        // else is captured by reference and outlives the joins.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (size_t k = 0; k < want.size(); ++k) {
                    // Thread t begins at entry t, so the threads tend to have different entries
                    // and methods open at the same moment.
                    const auto& [name, data] = want[(k + static_cast<size_t>(t)) % want.size()];
                    if (OpenAll(r, name.c_str()) != data)
                        ++bad[static_cast<size_t>(t)];
                }
        });
    }
    // All threads must be finished before their counts are read and the reader they share is
    // dropped.
    for (std::thread& th : threads)
        th.join();
    for (int b : bad)
        EXPECT_EQ(b, 0);
    r->drop();
}

// LZMA entries decode through one decoder per thread that is kept between entries: sizes that
// grow, shrink, pass the size it keeps and come back, and corrupt entries in between, must not
// leak state from one entry into the next.
TEST(PackReader, LzmaDecoderIsReusedAcrossSizesAndCorruptEntries)
{
    const std::string marker("\x00\x4B\x00\x51\xFF\x56", 6);
    struct Case {
        const char* name;
        size_t size; // 0: a corrupt entry
        uint32_t seed;
    };
    // The order matters: each corrupt entry is followed by a sound one, and small sizes come right
    // after large ones. The huge entry unpacks to 9437189 bytes, and the last to exactly 131072.
    const Case cases[] = {
        {"small", 300, 1},         {"large", 600000, 2},       {"garbled", 0, 3}, {"medium", 70000, 4},
        {"huge", (9u << 20) + 5, 5}, {"truncated", 0, 6},       {"tiny", 1, 7},    {"again", 600000, 8},
        {"whole steps", 2u << 16, 9}, // the output is handed to liblzma a step at a time
    };
    PackWriter w;
    std::vector<std::string> want;
    for (const Case& c : cases) {
        PackEntry e;
        e.name = c.name;
        if (c.size != 0) {
            e.data = authoring::TestBytes(c.size, c.seed, true);
            e.method = PackMethod::Lzma;
        } else {
            // A stream whose first range-coder byte is not 0, or one cut short.
            std::string lz = authoring::LzmaFile(authoring::TestBytes(40000, c.seed, true));
            // The seed also selects the damage: 3 spoils the first byte after the 13-byte header,
            // and the other corrupt entry loses its last third.
            if (c.seed == 3)
                lz[13] = '\x7F';
            else
                lz.resize(lz.size() * 2 / 3);
            e.raw = lz + marker;
        }
        // Corrupt entries add an empty string, which keeps the indices of want in step with cases.
        want.push_back(e.data);
        w.add(e);
    }
    const std::string bytes = w.build();
    CPackResReader* r = ReaderOver(bytes);
    // Capturing stdout affects the whole process and can't be nested, so two runs of this must not
    // overlap. That is why the extra thread is joined before anything else happens.
    auto openAllInOrder = [&] {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            if (cases[i].size == 0) {
                testing::internal::CaptureStdout();
                EXPECT_EQ(r->openFile(cases[i].name), nullptr);
                const std::string log = testing::internal::GetCapturedStdout();
                EXPECT_NE(log.find("LZMA Decode error: " + std::string(cases[i].name)), std::string::npos) << log;
            } else {
                EXPECT_TRUE(OpenAll(r, cases[i].name) == want[i]);
            }
        }
    };
    openAllInOrder();
    openAllInOrder(); // the second pass starts with the decoder the first one left behind
    std::thread other(openAllInOrder); // another thread has a decoder of its own
    other.join();
    r->drop();
}

// The CRC-32 a pack records is never compared: a packing tool may leave it zero or take it over
// other bytes. Members changed after the pack was built (so their CRCs no longer match) read as
// they lie, in every directory variant, with and without descriptors.
TEST(PackReader, RecordedCrcsAreNeverCompared)
{
    // The differing prefixes make each member easy to tell apart when its bytes are searched for
    // in the finished pack.
    const std::string stored = "stored member " + authoring::TestBytes(3000, 7, true);
    const std::string deflated = "deflated member " + authoring::TestBytes(3000, 8, true);
    for (PackDirectory dir : {PackDirectory::Plain, PackDirectory::Compressed, PackDirectory::None}) {
        for (bool descriptor : {false, true}) {
            SCOPED_TRACE(testing::Message() << "directory " << int(dir) << " descriptor " << descriptor);
            PackWriter w;
            PackEntry d;
            d.name = "d.bin";
            d.data = deflated;
            d.method = PackMethod::Deflate;
            d.raw = authoring::DeflateRaw(deflated, 0); // stored deflate blocks: a changed byte still inflates
            w.add("s.bin", stored, PackMethod::Stored).add(d);
            // Set through the writer's own list after adding, which covers both members before the
            // pack is built.
            for (PackEntry& e : w.entries())
                e.descriptor = descriptor;
            PackOptions o;
            o.directory = dir;
            std::string bytes = w.build(o);
            std::string changedStored = stored, changedDeflated = deflated;
            for (std::string* member : {&changedStored, &changedDeflated}) {
                // The search works for the deflated member too, because level 0 stores its text
                // unchanged, and about 3000 bytes fit into a single stored block.
                const size_t at = bytes.find(*member);
                ASSERT_NE(at, std::string::npos);
                const size_t middle = member->size() / 2;
                // The same bit is flipped in the pack and in the expected text, while the recorded
                // CRC still belongs to the old content.
                bytes[at + middle] ^= 0x20;
                (*member)[middle] ^= 0x20;
            }
            CPackResReader* r = ReaderOver(bytes);
            EXPECT_EQ(OpenAll(r, "s.bin"), changedStored);
            EXPECT_EQ(OpenAll(r, "d.bin"), changedDeflated);
            r->drop();
        }
    }
}

// A record of a compressed directory whose offset lies past the end of the pack fails that
// entry alone; the other entries still open.
TEST(PackReader, ARecordPastTheEndFailsOnlyItsEntry)
{
    PackWriter w;
    w.add("first", "FIRST").add("big", authoring::TestBytes(10000, 5)).add("last", "LAST");
    PackOptions o;
    o.directory = PackDirectory::Compressed;
    const std::string bytes = w.build(o);
    // Only the first entry's data stays; "last" now starts far past the end.
    const std::string cut = bytes.substr(0, 5) + bytes.substr(w.directoryOffset());
    // Without local headers the data is packed back to back, so "last" starts at 5 + 10000 =
    // 10005. This confirms that the shortened pack really ends before it.
    ASSERT_GT(w.offsets()[2], cut.size());
    CPackResReader* r = QuietReaderOver(cut);
    // All three entries are still listed: ranges are checked when an entry is opened, not when the
    // directory is read.
    EXPECT_EQ(r->getFileCount(), 3);
    EXPECT_EQ(OpenAll(r, "first"), "FIRST");
    testing::internal::CaptureStdout();
    EXPECT_EQ(r->openFile("big"), nullptr);
    EXPECT_EQ(r->openFile("last"), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Pack entry last lies outside its pack"), std::string::npos) << log;
    r->drop();
}

} // namespace
