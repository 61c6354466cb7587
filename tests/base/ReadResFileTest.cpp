/*
 * These tests check the readers behind IReadResFile: disk files, memory blocks and windows that
 * show part of another reader, and finally a stream that reads through one. A reader keeps its own
 * position, and seek takes an absolute or, with true, a relative offset. Readers are reference
 * counted, so a test drops what it created or cloned, and a window or stream holds a reference to
 * the reader below it. The data comes from a pattern whose bytes depend on their index, so bytes
 * taken from a wrong offset show up as a mismatch.
 */
#include "base/io/ReadResFile.h"
#include "base/io/ResFileStream.h"
#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// The i / 251 term breaks the repeat that i * 7 alone would have every 256 bytes: byte 0 is 0, but
// byte 256 is (1792 + 1) & 0xFF = 1.
std::string BinaryPattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// Reading goes on from the reader's current position, so a clone standing at 500 yields
// data.substr(500).
std::string ReadAll(IReadResFile* f, unsigned chunk = 4096) { return testkit::ReadAll(f, chunk); }

} // namespace

TEST(ReadResFile, OpensLowerCasePathButKeepsName)
{
    testkit::TempDir dir;
    // The folder that exists keeps its capitals (a home folder); only the rest is lower-cased.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("Home/data/file.bin"), "hello"));
    // On a case-sensitive file system nothing has this exact path, so the open succeeds there only
    // if the part after Home is lower-cased.
    const std::string asked = dir.path() + "/Home/DATA/File.BIN";
    IReadResFile* f = createReadFile(asked.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->getFileName(), asked.c_str());
    EXPECT_EQ(f->getSize(), 5);
    EXPECT_EQ(ReadAll(f), "hello");
    f->drop();
}

TEST(ReadResFile, MissingAndEmptyNamesGiveNull)
{
    testkit::TempDir dir;
    EXPECT_EQ(createReadFile(""), nullptr);
    EXPECT_EQ(createReadFile(nullptr), nullptr);
    EXPECT_EQ(createReadFile(dir.file("nothing").c_str()), nullptr);
}

TEST(ReadResFile, DiskSeekReadAndClone)
{
    testkit::TempDir dir;
    const std::string data = BinaryPattern(1000);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("a"), data));
    IReadResFile* f = createReadFile(dir.file("a").c_str());
    ASSERT_NE(f, nullptr);
    // Of 1000 bytes 10 are left after 990, so a request for 20 gives 10 and the next one gives 0.
    EXPECT_TRUE(f->seek(990, false));
    char buf[20];
    EXPECT_EQ(f->read(buf, 20), 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(990));
    EXPECT_EQ(f->read(buf, 20), 0);
    EXPECT_TRUE(f->seek(-500, true));
    EXPECT_EQ(f->getPos(), 500);
    // A refused seek leaves the position alone: the clone made next still starts at 500.
    EXPECT_FALSE(f->seek(-1, false));
    IReadResFile* c = f->clone();
    EXPECT_EQ(c->getPos(), 500);
    EXPECT_EQ(ReadAll(c), data.substr(500));
    EXPECT_EQ(f->getPos(), 500); // the clone is independent
    EXPECT_EQ(f->GetBaseOffset(), 0);
    EXPECT_NE(f->GetFilePtr(), nullptr);
    c->drop();
    f->drop();
}

TEST(ReadResFile, CloneOfVanishedFileIsClosed)
{
    testkit::TempDir dir;
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("gone"), "abc"));
    IReadResFile* f = createReadFile(dir.file("gone").c_str());
    ASSERT_NE(f, nullptr);
    // On POSIX systems removing the name does not disturb a stream that is already open. The clone
    // made afterwards is still an object that must be dropped, but it reads nothing and refuses to
    // seek.
    std::remove(dir.file("gone").c_str());
    IReadResFile* c = f->clone();
    ASSERT_NE(c, nullptr);
    char b[4];
    EXPECT_EQ(c->read(b, 3), 0);
    EXPECT_FALSE(c->seek(0, false));
    EXPECT_EQ(f->read(b, 3), 3); // the open one still reads
    c->drop();
    f->drop();
}

TEST(LimitReadResFile, WindowBoundsAndSeeks)
{
    const std::string data = BinaryPattern(300);
    // The last argument false leaves the memory with data, which must therefore outlive the reader
    // and its window.
    IReadResFile* mem = createMemoryReadFile(const_cast<char*>(data.data()), 300, "m", false);
    // createLimitReadFile takes the reader's current position as the window's start, here 100;
    // createLimitReadFileAt is given the start instead.
    ASSERT_TRUE(mem->seek(100, false));
    IReadResFile* w = createLimitReadFile("w", mem, 10);
    ASSERT_NE(w, nullptr);
    mem->drop(); // the window holds its own reference
    char buf[20];
    EXPECT_EQ(w->read(buf, 20), 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(100, 10));
    EXPECT_EQ(w->read(buf, 20), 0);
    EXPECT_TRUE(w->seek(5, false));
    EXPECT_EQ(w->getPos(), 5);
    // A relative seek past the end stops at the end and succeeds, while the absolute seek to 11
    // below is refused.
    EXPECT_TRUE(w->seek(100, true));
    EXPECT_EQ(w->getPos(), 10);
    EXPECT_FALSE(w->seek(11, false));
    EXPECT_EQ(w->getPos(), 10);
    EXPECT_FALSE(w->seek(-11, true)); // before the window start
    EXPECT_EQ(w->getPos(), 10);
    // From 10 back to 7, which is byte 107 of the block, so 3 bytes are left in the window.
    EXPECT_TRUE(w->seek(-3, true));
    EXPECT_EQ(w->read(buf, 20), 3);
    EXPECT_EQ(std::string(buf, 3), data.substr(107, 3));
    w->drop();
}

TEST(LimitReadResFile, WindowWhoseEndOverflowsIsRefused)
{
    const std::string data = BinaryPattern(16);
    IReadResFile* mem = createMemoryReadFile(const_cast<char*>(data.data()), 16, "m", false);
    // In each case start + size is greater than LONG_MAX, if only by 1 as in the last two.
    struct Case {
        long start, size;
    } cases[] = {{LONG_MAX - 5, 10}, {LONG_MAX, 1}, {1, LONG_MAX}};
    for (const Case& c : cases) {
        IReadResFile* w = createLimitReadFileAt("w", mem, c.start, c.size);
        EXPECT_EQ(w, nullptr) << c.start << " + " << c.size;
        if (w)
            w->drop();
    }
    // Here the sum is exactly LONG_MAX and the window is accepted, although the block has 16
    // bytes: creation does not compare the window with the size of the reader below.
    IReadResFile* edge = createLimitReadFileAt("w", mem, LONG_MAX - 10, 10);
    EXPECT_NE(edge, nullptr);
    if (edge)
        edge->drop();
    mem->drop();
}

TEST(LimitReadResFile, BaseOffsetAddsNestedStartsAndOwnStream)
{
    testkit::TempDir dir;
    const std::string data = BinaryPattern(500);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("p"), data));
    IReadResFile* f = createReadFile(dir.file("p").c_str());
    IReadResFile* outer = createLimitReadFileAt("o", f, 100, 300);
    IReadResFile* inner = createLimitReadFileAt("i", outer, 50, 20);
    EXPECT_EQ(outer->GetBaseOffset(), 100);
    // The inner start counts from the outer window, so the offset in the disk file is 100 + 50 =
    // 150.
    EXPECT_EQ(inner->GetBaseOffset(), 150);
    EXPECT_EQ(ReadAll(inner), data.substr(150, 20));
    FILE* s = inner->GetFilePtr();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s, f->GetFilePtr());
    // The stream covers the whole disk file and knows nothing of the window, so its user must seek
    // to the base offset and stop after the window's 20 bytes.
    ASSERT_EQ(std::fseek(s, inner->GetBaseOffset(), SEEK_SET), 0);
    char b[20];
    ASSERT_EQ(std::fread(b, 1, 20, s), 20u);
    EXPECT_EQ(std::string(b, 20), data.substr(150, 20));
    inner->drop();
    outer->drop();
    f->drop();
}

TEST(LimitReadResFile, TwoWindowsAlternateAndAcrossThreads)
{
    testkit::TempDir dir;
    const std::string data = BinaryPattern(1 << 20);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("pack"), data));
    IReadResFile* f = createReadFile(dir.file("pack").c_str());
    ASSERT_NE(f, nullptr);
    IReadResFile* a = createLimitReadFileAt("a", f, 0, 1 << 19);
    IReadResFile* b = createLimitReadFileAt("b", f, 1 << 19, 1 << 19);
    char x[7], y[7];
    std::string ga, gb;
    // Both windows lie over the same reader. If they shared its position, each read would go on
    // where the other window stopped; instead each gets its own 5 * 7 = 35 bytes in a row.
    for (int i = 0; i < 5; ++i) {
        ga.append(x, static_cast<size_t>(a->read(x, 7)));
        gb.append(y, static_cast<size_t>(b->read(y, 7)));
    }
    EXPECT_EQ(ga, data.substr(0, 35));
    EXPECT_EQ(gb, data.substr(1 << 19, 35));
    // Without the rewind the whole-window reads below would start at 35.
    a->seek(0, false);
    b->seek(0, false);

    // Each window read whole by its own thread while the other one reads too.
    const auto [ra, rb] = testkit::ReadAllAtOnce(a, 333, b, 517);
    // EXPECT_EQ would print both half-megabyte strings on a mismatch.
    EXPECT_TRUE(ra == data.substr(0, 1 << 19));
    EXPECT_TRUE(rb == data.substr(1 << 19));
    a->drop();
    b->drop();
    f->drop();
}

TEST(MemoryReadResFile, SeekReadBufferAndSharedOwnership)
{
    char* block = new char[8];
    std::memcpy(block, "01234567", 8);
    // With true the reader takes over the block, so the test never deletes it.
    IReadResFile* m = createMemoryReadFile(block, 8, "mem", true);
    EXPECT_TRUE(m->isAllInMemory());
    // The end itself, 8, is a valid position at which reads give 0; 9 is refused.
    EXPECT_TRUE(m->seek(8, false));
    char b[4];
    EXPECT_EQ(m->read(b, 4), 0);
    EXPECT_FALSE(m->seek(9, false));
    EXPECT_EQ(m->getPos(), 8);
    EXPECT_TRUE(m->seek(3, false));
    long pos = -1;
    // getBuffer returns the start of the block, not the current place, and reports the position
    // through its argument.
    EXPECT_EQ(m->getBuffer(&pos), block);
    EXPECT_EQ(pos, 3);
    IReadResFile* c = m->clone();
    m->drop(); // the clone keeps the block alive (ASan checks the read below)
    EXPECT_EQ(c->getPos(), 3);
    EXPECT_EQ(c->read(b, 4), 4);
    EXPECT_EQ(std::string(b, 4), "3456");
    c->drop();
}

TEST(ResFileStream, EndFlag)
{
    char data[3] = {1, 2, 3};
    IReadResFile* m = createMemoryReadFile(data, 3, "m", false);
    CResFileStream empty;
    unsigned char b[8];
    EXPECT_EQ(empty.read(b, 8), 0);
    EXPECT_FALSE(empty.isEnd());
    {
        CResFileStream s(m);
        EXPECT_EQ(s.read(b, 8), 3);
        // A short read does not set the end flag; it takes a read that returns 0.
        EXPECT_FALSE(s.isEnd());
        EXPECT_EQ(s.read(b, 8), 0);
        EXPECT_TRUE(s.isEnd());
    }
    empty.setInputFileObject(m);
    m->drop();
    // The one reference left is the stream's: s gave its own back at the end of its scope, and the
    // test dropped the one from creation.
    EXPECT_EQ(empty.getFile()->getReferenceCount(), 1);
}
