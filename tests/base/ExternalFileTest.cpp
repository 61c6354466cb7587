/*
 * Exercises writing and reading named data in three base directories, either as loose files or as
 * records inside an archive made of a .pck data file and a .idx index file. A fixture points the
 * process-wide directory table at a temporary directory and puts it back afterwards. Archive tests
 * hand a FileItemMap to the calls as the in-memory index, then often repeat the lookup with a new
 * map, which has to be filled from disk and so shows whether the files agree with what the first
 * map held. Byte-level checks use a pair of little-endian helpers.
 */
#include "base/io/ExternalFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads four bytes at an offset, lowest byte first. There is no bounds check, so the caller must
// know that at + 4 lies within the string; the tests assert the index size before using it.
uint32_t U32At(const std::string& s, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    // The top byte is widened to uint32_t before its shift because a value of 0x80 or more moved
    // up by 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// Inverse of U32At, used to build index files by hand. U32(400) is 0x190 and gives the bytes 90 01
// 00 00.
std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
}

// The directory table is global, so the old entries are kept in the fixture and restored after
// each test. Without that, the test of the default prefixes would depend on the order in which
// tests run.
class ExternalFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved[0] = s_exFileDirectory[0];
        saved[1] = s_exFileDirectory[1];
        saved[2] = s_exFileDirectory[2];
        mkdir(dir.file("Documents").c_str(), 0775);
        mkdir(dir.file("Caches").c_str(), 0775);
        mkdir(dir.file("tmp").c_str(), 0775);
        SetExFileDirectory(EX_FILE_DOCUMENTS, dir.file("Documents").c_str());
        // Passed with a trailing slash while the other two have none; the tests build their
        // expected paths the same way for both, so either spelling has to work.
        SetExFileDirectory(EX_FILE_CACHES, dir.file("Caches/").c_str());
        SetExFileDirectory(EX_FILE_TMP, dir.file("tmp").c_str());
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) s_exFileDirectory[i] = saved[i];
        // One test lowers the archive limit to 100 bytes, and the limit outlives the fixture, so
        // it is put back here for whichever test follows.
        SetExFileArchiveLimit(EX_FILE_ARCHIVE_LIMIT);
    }
    std::string caches(const std::string& name) const { return dir.file("Caches/" + name); }

    testkit::TempDir dir;
    std::string saved[3];
};

// Uses no fixture on purpose of the values checked: the built-in relative prefixes are visible
// only while no test directory is set. The type of a path is the index of the prefix it starts
// with, the rest goes to the optional name, and -1 means that no prefix matched.
TEST(ExternalFilePaths, DefaultPrefixesAndTypeOfAPath)
{
    EXPECT_EQ(s_exFileDirectory[0], "../Documents/");
    EXPECT_EQ(s_exFileDirectory[1], "../Library/Caches/");
    EXPECT_EQ(s_exFileDirectory[2], "../tmp/");
    std::string name = "untouched";
    EXPECT_EQ(GetExFileType("../tmp/a/b.png", &name), 2);
    EXPECT_EQ(name, "a/b.png");
    EXPECT_EQ(GetExFileType("../Library/Caches/x", nullptr), 1);
    EXPECT_EQ(GetExFileType("/etc/passwd", &name), -1);
    std::string path;
    GetExFullFilePath("pic.png", path, EX_FILE_DOCUMENTS);
    EXPECT_EQ(path, "../Documents/pic.png");
}

TEST_F(ExternalFileTest, LooseFileCreatesDirectoriesAndIsOverwritten)
{
    ASSERT_TRUE(WriteExFile("a/b/pic.png", "first", EX_FILE_CACHES));
    EXPECT_EQ(authoring::ReadFileBytes(caches("a/b/pic.png")), "first");
    // The second text is shorter than the first, so a write that failed to cut the old file would
    // leave "2ndst".
    ASSERT_TRUE(WriteExFile("a/b/pic.png", "2nd", EX_FILE_CACHES));
    EXPECT_TRUE(IsExFileExist("a/b/pic.png", EX_FILE_CACHES));
    std::string data = "old";
    ASSERT_TRUE(LoadExFile("a/b/pic.png", data, EX_FILE_CACHES));
    EXPECT_EQ(data, "2nd");
    EXPECT_FALSE(LoadExFile("a/b/none.png", data, EX_FILE_CACHES));
    // A failed load must leave the caller's string as it was, here still holding the result of the
    // load before it.
    EXPECT_EQ(data, "2nd");
    EXPECT_FALSE(IsExFileExist("a/b/none.png", EX_FILE_CACHES));
}

TEST_F(ExternalFileTest, FailedLooseWriteReportsFalseAndKeepsTheOldFile)
{
    ASSERT_TRUE(WriteExFile("keep.png", "old", EX_FILE_TMP));
    // A directory where the file should go: the rename cannot replace it.
    mkdir(dir.file("tmp/blocked").c_str(), 0775);
    EXPECT_FALSE(WriteExFile("blocked", "data", EX_FILE_TMP));
    // A path below a plain file cannot be created at all.
    EXPECT_FALSE(WriteExFile("keep.png/inner", "data", EX_FILE_TMP));
    EXPECT_EQ(authoring::ReadFileBytes(dir.file("tmp/keep.png")), "old");
    // No temporary is left behind.
    EXPECT_EQ(access(dir.file("tmp/blocked").c_str(), F_OK), 0);
    // Exactly two entries may remain, the file keep.png and the directory blocked. A temporary
    // left by either failed write would raise the count to 3.
    int entries = 0;
    if (DIR* d = opendir(dir.file("tmp").c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) ++entries;
        closedir(d);
    }
    EXPECT_EQ(entries, 2);
}

// Data is padded with zeros to a multiple of 4, and a name takes its length plus terminator,
// rounded up the same way. "abcde" needs 6 bytes and gets 8, "abcd" needs 5 and gets 8, "abc"
// needs 4 and gets 4.
TEST_F(ExternalFileTest, ArchiveRecordsArePaddedAndNamesTakeTheirField)
{
    FileItemMap index;
    struct Case {
        const char* name;
        std::string data;
        uint32_t field;
    } cases[] = {{"abcde", "12345", 8}, {"abcd", "1", 8}, {"abc", "", 4}};
    for (const Case& c : cases) ASSERT_TRUE(WriteExFile(c.name, c.data, EX_FILE_CACHES, "http", &index));

    std::string pck = authoring::ReadFileBytes(caches("http.pck"));
    // The literal is split before the 1 because "\01" would be read as one octal escape. The
    // explicit length of 12 keeps the embedded zeros: 8 bytes for the first item, 4 for the
    // second, none for the empty third.
    EXPECT_EQ(pck, std::string("12345\0\0\0" "1\0\0\0", 12));
    std::string idx = authoring::ReadFileBytes(caches("http.idx"));
    ASSERT_EQ(idx.size(), (12u + 8) + (12 + 8) + (12 + 4));
    size_t at = 0;
    // Each position is the padded end of the item before: 0, then 5 rounded up to 8, then 8 + 4 =
    // 12. The empty item sits at the end of the data file and is still valid.
    uint32_t pos[] = {0, 8, 12};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(U32At(idx, at), pos[i]);
        // The index stores the size without padding, so loading returns 5 bytes and not 8.
        EXPECT_EQ(U32At(idx, at + 4), cases[i].data.size());
        EXPECT_EQ(U32At(idx, at + 8), cases[i].field);
        EXPECT_STREQ(idx.c_str() + at + 12, cases[i].name);
        // A record is three 32-bit numbers followed by the name field, hence the step of 12 plus
        // the field.
        at += 12 + cases[i].field;
    }

    // A fresh index reads the file back.
    FileItemMap again;
    std::string data;
    ASSERT_TRUE(LoadExFile("abcde", data, EX_FILE_CACHES, "http", &again));
    EXPECT_EQ(data, "12345");
    // One lookup brought in the whole index, not just the record asked for.
    EXPECT_EQ(again.Count(), 3u);
    ASSERT_TRUE(LoadExFile("abc", data, EX_FILE_CACHES, "http", &again));
    EXPECT_EQ(data, "");
}

TEST_F(ExternalFileTest, ArchiveKeepsTheFirstDataAndMatchesByHashThenCase)
{
    FileItemMap index;
    ASSERT_TRUE(WriteExFile("Pic", "one", EX_FILE_CACHES, "http", &index));
    // Writing a name that is already present reports success but stores nothing, so callers cannot
    // use it to update an item.
    ASSERT_TRUE(WriteExFile("Pic", "two", EX_FILE_CACHES, "http", &index));
    std::string data;
    ASSERT_TRUE(LoadExFile("Pic", data, EX_FILE_CACHES, "http", &index));
    EXPECT_EQ(data, "one");
    EXPECT_EQ(index.Count(), 1u);
    // The hash is taken over the name as passed, so another case usually misses.
    EXPECT_FALSE(IsExFileExist("pic", EX_FILE_CACHES, "http", &index));
    EXPECT_TRUE(IsExFileExist("Pic", EX_FILE_CACHES, "http", &index));
}

TEST_F(ExternalFileTest, ArchiveStartsAgainBeforeReachingTheLimit)
{
    SetExFileArchiveLimit(100);
    FileItemMap index;
    ASSERT_TRUE(WriteExFile("a", std::string(40, 'a'), EX_FILE_CACHES, "http", &index));
    ASSERT_TRUE(WriteExFile("b", std::string(50, 'b'), EX_FILE_CACHES, "http", &index));  // ends at 92
    // The 50 bytes of "b" were padded to 52, so the data ends at 40 + 52 = 92. Another 8 would end
    // exactly at the limit of 100, which already counts as too much, and the archive restarts with
    // "c" at position 0.
    ASSERT_TRUE(WriteExFile("c", std::string(8, 'c'), EX_FILE_CACHES, "http", &index));   // 92 + 8 = 100
    EXPECT_FALSE(IsExFileExist("a", EX_FILE_CACHES, "http", &index));
    EXPECT_FALSE(IsExFileExist("b", EX_FILE_CACHES, "http", &index));
    std::string data;
    ASSERT_TRUE(LoadExFile("c", data, EX_FILE_CACHES, "http", &index));
    EXPECT_EQ(data, std::string(8, 'c'));
    EXPECT_EQ(authoring::ReadFileBytes(caches("http.pck")), std::string(8, 'c'));
    std::string idx = authoring::ReadFileBytes(caches("http.idx"));
    ASSERT_EQ(idx.size(), 16u);
    EXPECT_EQ(U32At(idx, 0), 0u);

    // A fresh index agrees with the files.
    FileItemMap again;
    EXPECT_TRUE(IsExFileExist("c", EX_FILE_CACHES, "http", &again));
    EXPECT_FALSE(IsExFileExist("a", EX_FILE_CACHES, "http", &again));
    EXPECT_EQ(again.Count(), 1u);

    // An entry that could never fit is refused instead of breaking the bound.
    EXPECT_FALSE(WriteExFile("huge", std::string(100, 'h'), EX_FILE_CACHES, "http", &index));
    EXPECT_TRUE(IsExFileExist("c", EX_FILE_CACHES, "http", &index));
}

TEST_F(ExternalFileTest, DefaultLimitIsTwentyMillionBytes)
{
    // A sparse data file just below the limit, with no index yet.
    ASSERT_TRUE(authoring::WriteFileBytes(caches("http.pck"), ""));
    // 19999990 + 100 passes 20000000, so the write must start over even though no index describes
    // the existing data. The file is extended without writing its bytes, which keeps the test
    // quick.
    ASSERT_EQ(truncate(caches("http.pck").c_str(), 19999990), 0);
    FileItemMap index;
    ASSERT_TRUE(WriteExFile("pic", std::string(100, 'p'), EX_FILE_CACHES, "http", &index));
    EXPECT_EQ(authoring::ReadFileBytes(caches("http.pck")), std::string(100, 'p'));
    std::string idx = authoring::ReadFileBytes(caches("http.idx"));
    ASSERT_EQ(idx.size(), 16u);
    EXPECT_EQ(U32At(idx, 0), 0u);

    // Below the limit the data is appended.
    ASSERT_EQ(truncate(caches("http.pck").c_str(), 19999896), 0);
    ASSERT_TRUE(WriteExFile("more", std::string(100, 'm'), EX_FILE_CACHES, "http", &index));
    FileItemMap again;
    std::string data;
    ASSERT_TRUE(LoadExFile("more", data, EX_FILE_CACHES, "http", &again));
    EXPECT_EQ(data, std::string(100, 'm'));
    EXPECT_EQ(again.Find("more")->pos, 19999896u);
}

// Each case spoils one rule of the index while the data file stays at 8 bytes. The wrapping case
// adds 8 and 0xFFFFFFFC, which in 32 bits gives 4 and would seem to fit, so the check must not add
// in 32 bits.
TEST_F(ExternalFileTest, CorruptIndexIsRefusedAndTheArchiveStartsAfresh)
{
    ASSERT_TRUE(authoring::WriteFileBytes(caches("http.pck"), std::string(8, 'x')));
    std::string good = U32(0) + U32(8) + U32(4) + std::string("abc\0", 4);
    struct Case {
        const char* what;
        std::string idx;
    } cases[] = {
        {"name field past the end", U32(0) + U32(8) + U32(400) + std::string("abc\0", 4)},
        {"name field not a multiple of 4", U32(0) + U32(8) + U32(5) + std::string("abcd\0", 5) + "xxx"},
        {"name without terminator", U32(0) + U32(8) + U32(4) + "abcd"},
        {"data past the data file", U32(4) + U32(8) + U32(4) + std::string("abc\0", 4)},
        {"huge size wrapping the position", U32(8) + U32(0xFFFFFFFC) + U32(4) + std::string("abc\0", 4)},
        {"trailing bytes", good + "zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(authoring::WriteFileBytes(caches("http.idx"), c.idx));
        FileItemMap index;
        EXPECT_FALSE(readPackFileIndexMap(EX_FILE_CACHES, "http", &index));
        // Refusal is all or nothing: with trailing bytes the first record is sound, yet it must
        // not stay in the map.
        EXPECT_TRUE(index.Empty());
        EXPECT_TRUE(index.m_refused);
        std::string data = "kept";
        EXPECT_FALSE(LoadExFile("abc", data, EX_FILE_CACHES, "http", &index));
        EXPECT_EQ(data, "kept");
    }

    // The sound index is taken.
    ASSERT_TRUE(authoring::WriteFileBytes(caches("http.idx"), good));
    FileItemMap ok;
    EXPECT_TRUE(readPackFileIndexMap(EX_FILE_CACHES, "http", &ok));
    EXPECT_TRUE(IsExFileExist("abc", EX_FILE_CACHES, "http", &ok));

    // After a refusal the next write empties both files, so the archive is consistent again.
    ASSERT_TRUE(authoring::WriteFileBytes(caches("http.idx"), good + "zz"));
    FileItemMap index;
    ASSERT_TRUE(WriteExFile("new", "data", EX_FILE_CACHES, "http", &index));
    // Only the 4 new bytes remain; the 8 old ones were dropped because no valid index describes
    // them.
    EXPECT_EQ(authoring::ReadFileBytes(caches("http.pck")), "data");
    FileItemMap again;
    EXPECT_TRUE(readPackFileIndexMap(EX_FILE_CACHES, "http", &again));
    EXPECT_EQ(again.Count(), 1u);
    std::string data;
    ASSERT_TRUE(LoadExFile("new", data, EX_FILE_CACHES, "http", &again));
    EXPECT_EQ(data, "data");
}

// Lookups run every frame: an archive with no index file is looked for once, and a first write
// after that still lands in it.
TEST_F(ExternalFileTest, AbsentIndexIsLookedForOnce)
{
    FileItemMap index;
    std::string data;
    EXPECT_FALSE(IsExFileExist("abc", EX_FILE_CACHES, "http", &index));
    // The map remembers that it has looked, so the files created next stay unseen by it until
    // Clear.
    EXPECT_TRUE(index.m_probed);
    ASSERT_TRUE(authoring::WriteFileBytes(caches("http.pck"), std::string(8, 'x')));
    ASSERT_TRUE(authoring::WriteFileBytes(caches("http.idx"), U32(0) + U32(8) + U32(4) + std::string("abc\0", 4)));
    EXPECT_FALSE(IsExFileExist("abc", EX_FILE_CACHES, "http", &index));
    EXPECT_FALSE(LoadExFile("abc", data, EX_FILE_CACHES, "http", &index));
    index.Clear(); // forgets the look, so the file appears
    EXPECT_TRUE(IsExFileExist("abc", EX_FILE_CACHES, "http", &index));

    FileItemMap fresh;
    EXPECT_FALSE(IsExFileExist("pic", EX_FILE_CACHES, "other", &fresh));
    // The earlier miss must not block the write, and the item has to reach both the map in use and
    // the files, which the second map reads.
    ASSERT_TRUE(WriteExFile("pic", "bytes", EX_FILE_CACHES, "other", &fresh));
    ASSERT_TRUE(LoadExFile("pic", data, EX_FILE_CACHES, "other", &fresh));
    EXPECT_EQ(data, "bytes");
    FileItemMap reread;
    ASSERT_TRUE(LoadExFile("pic", data, EX_FILE_CACHES, "other", &reread));
    EXPECT_EQ(data, "bytes");
}

// An archive keeps names inside its index, where no file system limit applies, so the refusal
// there has to come from the archive code itself.
TEST_F(ExternalFileTest, OverlongNamesAreRefused)
{
    std::string name(600, 'n');
    FileItemMap index;
    EXPECT_FALSE(WriteExFile(name.c_str(), "x", EX_FILE_CACHES, "http", &index));
    EXPECT_FALSE(WriteExFile(name.c_str(), "x", EX_FILE_CACHES));
    EXPECT_FALSE(IsExFileExist(name.c_str(), EX_FILE_CACHES));
}

TEST_F(ExternalFileTest, CreateDirectoryMakesEachMissingLevel)
{
    std::string path = dir.file("Documents/x/y/z/file");
    // The second argument is the length of the temporary directory's path, a part that already
    // exists. Documents exists too, from SetUp, which leaves x, y and z to be made.
    EXPECT_TRUE(MyCreateDirectory(path.c_str(), int(dir.path().size())));
    struct stat st {};
    ASSERT_EQ(stat(dir.file("Documents/x/y/z").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(stat(path.c_str(), &st), -1);  // the last piece is a file name
    EXPECT_FALSE(MyCreateDirectory(std::string(1100, 'a').c_str(), 0));
}

}  // namespace
