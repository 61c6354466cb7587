/*
 * Checks the pak archive reader on archives built in memory. A writer makes the bytes, some tests
 * then damage them, and the reader opens them through a memory file. Lookup is tried with case and
 * paths ignored and again with both respected, and broken archives must give a reader with few or
 * no entries instead of a crash. Readers and opened files are reference counted, so the tests end
 * their use with drop().
 */
#include "eng/io/CPakReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "authoring/PakWriter.h"

namespace {
namespace test_PakTest {

using namespace eng;
using namespace eng::io;

namespace {

// Copies the bytes to a heap block that the file can go on using after the string is gone. An
// empty string still gets one byte, so the block is a real allocation of at least that size.
// Nothing here frees the block; it goes to the file together with the final true.
IReadFile* memFile(const std::string& bytes)
{
    char* block = new char[bytes.size() ? bytes.size() : 1];
    std::memcpy(block, bytes.data(), bytes.size());
    return createMemoryReadFile(block, (long)bytes.size(), "test.pak", true);
}

// Skips the read for an empty file, and otherwise requires a single read to deliver the whole
// size.
std::string readAll(IReadFile* f)
{
    std::string out((size_t)f->getSize(), '\0');
    if (!out.empty()) {
        EXPECT_EQ(f->read(&out[0], (u32)out.size()), (s32)out.size());
    }
    return out;
}

// The reader keeps the file in use after this function returns, so the drop() here gives up only
// the helper's own reference. The caller has to drop the reader.
CPakReader* makeReader(const std::string& bytes, bool ignoreCase, bool ignorePaths)
{
    IReadFile* f = memFile(bytes);
    CPakReader* r = new CPakReader(f, ignoreCase, ignorePaths);
    f->drop();
    return r;
}

} // namespace

TEST(PakTest, ReadsEntriesByName)
{
    const std::string longName(56, 'n');
    std::string pak = authoring::BuildPak({{"maps/Level1.bsp", "level one"}, {"sound/a.wav", "wave"},
                                         {longName, "long"}, {"top.txt", "top"}});
    CPakReader* r = makeReader(pak, true, true);
    ASSERT_EQ(r->getFileCount(), 4u);
    // With case and paths ignored, only "level1.bsp" takes part in the search. The directory part
    // is not compared, which is why "x\\a.wav" below finds the entry stored under "sound/".
    IReadFile* e = r->openFile("MAPS/level1.BSP");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(readAll(e), "level one");
    EXPECT_STREQ(e->getFileName(), "level1.bsp");
    EXPECT_STREQ(e->getFullPath(), "test.pak/level1.bsp");
    e->drop();
    e = r->openFile("x\\a.wav");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(readAll(e), "wave");
    e->drop();
    e = r->openFile(longName.c_str()); // a 56-character name without NUL is taken whole
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(readAll(e), "long");
    e->drop();
    e = r->openFile("./top.txt"); // found by its base name
    ASSERT_NE(e, nullptr);
    e->drop();
    EXPECT_EQ(r->findFile("nothing"), -1);
    r->drop();

    CPakReader* exact = makeReader(pak, false, false);
    EXPECT_GE(exact->findFile("maps/Level1.bsp"), 0);
    EXPECT_EQ(exact->findFile("maps/level1.bsp"), -1);
    EXPECT_EQ(exact->findFile("Level1.bsp"), -1);
    EXPECT_EQ(exact->findFile("./top.txt"), -1); // no "./" stripping here
    EXPECT_GE(exact->findFile("top.txt"), 0);
    exact->drop();
}

TEST(PakTest, DirectoryLengthCountsWholeEntries)
{
    std::string pak = authoring::BuildPak({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // directory length 130: two whole entries
    pak[8] = (char)130;
    // The directory length is little-endian and starts at byte 8. Each entry takes 64 bytes, so
    // 130 covers two and leaves 2 bytes over, and the third entry is not listed.
    pak[9] = 0;
    CPakReader* r = makeReader(pak, false, false);
    EXPECT_EQ(r->getFileCount(), 2u);
    r->drop();
}

TEST(PakTest, CorruptDirectoriesFailCleanly)
{
    std::string pak = authoring::BuildPak({{"a", "aaaa"}, {"b", "bbbb"}});
    // Pairs a damaged archive with the number of entries that may survive. Bytes 4 to 7 hold the
    // directory offset and bytes 8 to 11 its length, so changing byte 7 or 11 makes one of them
    // huge. The last byte of the archive is the top byte of the last entry's length, so only that
    // entry is lost and the one before it stays.
    struct Case {
        const char* label;
        std::string bytes;
        u32 entries;
    } cases[] = {
        {"bad tag", "XX" + pak.substr(2), 0},
        {"short header", pak.substr(0, 8), 0},
        {"directory past end", pak.substr(0, pak.size() - 1), 0},
        {"huge directory length", [&] { std::string b = pak; b[11] = 0x7F; return b; }(), 0},
        {"huge directory offset", [&] { std::string b = pak; b[7] = (char)0xFF; return b; }(), 0},
        {"entry data past end", [&] { std::string b = pak; b[b.size() - 1] = 0x7F; return b; }(), 1},
        {"empty", "", 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        CPakReader* r = makeReader(c.bytes, false, false);
        EXPECT_EQ(r->getFileCount(), c.entries);
        for (u32 i = 0; i < r->getFileCount(); ++i) {
            // An entry that is listed must also open and read in full, so a bad one has to be
            // rejected when the directory is loaded and not on first use.
            IReadFile* e = r->openFile(r->getFileInfo((s32)i)->simpleFileName.c_str());
            ASSERT_NE(e, nullptr);
            readAll(e);
            e->drop();
        }
        r->drop();
    }
    CPakReader* none = new CPakReader(nullptr, true, true);
    EXPECT_EQ(none->openFile("a"), nullptr);
    none->drop();
}

}  // namespace test_PakTest
}  // namespace
