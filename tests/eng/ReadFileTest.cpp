/*
 * Exercises the read and write file classes over disk, memory and windows into another file,
 * checking positions, short reads, ownership of buffers and completion of asynchronous reads.
 * Factory results are raw pointers that own one reference, so the tests wrap them with Adopt or
 * call drop themselves. Name resolution goes through static state in CFileOpener, which the disk
 * fixture clears around each of its tests. Disk reads queued with readAsync report through
 * callbacks, and the tests call the static waitAsyncIdle before they look at what the callbacks
 * recorded.
 */
#include "eng/io/CFileOpener.h"
#include "eng/io/CLimitReadFile.h"
#include "eng/io/CMemoryReadFile.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CReadFile.h"
#include "eng/io/CWriteFile.h"

#include "support/TempDir.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace test_ReadFileTest {

using namespace eng;
using namespace eng::io;

namespace {

// Takes over the reference that a create function or new already holds. Passing false stops
// intrusive_ptr from adding a second one, which nobody would release and which would keep the
// object alive for good.
template <class T>
boost::intrusive_ptr<T> Adopt(T* p)
{
    return boost::intrusive_ptr<T>(p, false);
}

// Gives n consecutive byte values, so that a wrong offset shows up as wrong content: Bytes(10,
// 'a') is "abcdefghij".
std::string Bytes(int n, int first = 0)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back((char)(first + i));
    return s;
}

// Resets the process-wide name resolution around a test.
struct DiskFixture : public ::testing::Test {
    void SetUp() override
    {
        // Both settings are static and shared by the tests in the process. They are cleared before
        // a test, so that nothing earlier affects it, and again afterwards, so that a test that
        // fails early leaves nothing behind.
        CFileOpener::setWorkingDirectory("");
        CFileOpener::ObfuscationMap.clear();
    }
    void TearDown() override
    {
        CFileOpener::setWorkingDirectory("");
        CFileOpener::ObfuscationMap.clear();
    }
    testkit::TempDir dir;
};

// Makes a single read call and cuts the buffer to the count returned, so a short read gives a
// short string. Zero or a negative result gives an empty one.
std::string ReadAll(IReadFile* f, u32 n)
{
    std::string out(n, '\0');
    const s32 r = f->read(&out[0], n);
    out.resize(r > 0 ? r : 0);
    return out;
}

} // namespace

// One table of seeks for every read file kind over the same 10 bytes.
TEST_F(DiskFixture, SeekTableForEveryReadFileKind)
{
    const std::string content = Bytes(10, 'a');
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("ten.bin"), content));
    const std::string padded = "XXXXX" + content + "YYYYY";
    // The block is passed on with the ownership flag true at "src" below, so the test must not
    // delete it itself.
    char* block = new char[padded.size()];
    std::memcpy(block, padded.data(), padded.size());

    auto disk = Adopt(createReadFile(dir.file("ten.bin").c_str()));
    ASSERT_TRUE(disk);
    auto mem = Adopt(createMemoryReadFile(content.data(), 10, "mem", false));
    auto src = Adopt(createMemoryReadFile(block, (long)padded.size(), "src", true));
    // The window starts at the source's current position, so this seek has to come before
    // createLimitReadFile. Bytes 5 to 14 of the padded data are then "abcdefghij", and any X or Y
    // in a result means the window leaked.
    src->seek(5);
    auto window = Adopt(createLimitReadFile("win", src.get(), 10));

    // The steps run in order and each starts where the one before ended: 4, then +2 gives 6, then
    // -6 gives 0. A refused step must leave the position alone, so 11, -1 and a relative -20 all
    // stay at 10.
    struct Step {
        long pos;
        bool relative;
        bool ok; // for memory and window files
        long after;
    } steps[] = {
        {4, false, true, 4}, {2, true, true, 6}, {-6, true, true, 0}, {10, false, true, 10},
        {11, false, false, 10}, {-1, false, false, 10}, {-20, true, false, 10}, {0, false, true, 0},
    };
    for (IReadFile* f : {mem.get(), window.get()}) {
        EXPECT_EQ(f->getSize(), 10);
        for (const Step& s : steps) {
            EXPECT_EQ(f->seek(s.pos, s.relative), s.ok) << f->getFileName() << " seek " << s.pos;
            EXPECT_EQ(f->getPos(), s.after) << f->getFileName() << " seek " << s.pos;
        }
        f->seek(4);
        // From position 4 six bytes are left, so asking for 100 returns "efghij" and the second
        // call, now at the end, returns nothing.
        EXPECT_EQ(ReadAll(f, 100), content.substr(4)) << f->getFileName();
        EXPECT_EQ(ReadAll(f, 100), "");
    }
    // The disk file follows fseek: beyond the end is allowed, before the start is not.
    EXPECT_EQ(disk->getSize(), 10);
    EXPECT_TRUE(disk->seek(4));
    EXPECT_TRUE(disk->seek(2, true));
    EXPECT_EQ(disk->getPos(), 6);
    EXPECT_EQ(ReadAll(disk.get(), 100), content.substr(6));
    EXPECT_FALSE(disk->seek(-1));
    // Goes back to a known position, since the test makes no claim about where the refused seek
    // left the stream.
    EXPECT_TRUE(disk->seek(0));
    EXPECT_EQ(ReadAll(disk.get(), 3), "abc");

    // A relative window seek past the end stops at the end.
    window->seek(4);
    EXPECT_TRUE(window->seek(3, true));
    // The position is 7 here, so +30 would be 37 and is cut to the size, 10, while still reporting
    // success. An absolute seek to 11 was refused in the table above.
    EXPECT_TRUE(window->seek(30, true));
    EXPECT_EQ(window->getPos(), 10);
}

// A clone of a file over the caller's bytes holds its own copy: it reads the same after the
// caller has reused (or freed) them.
TEST(MemoryReadFileTest, ACloneOfBorrowedBytesOutlivesThem)
{
    std::vector<char> bytes(std::begin("borrowed"), std::end("borrowed") - 1);
    auto f = Adopt(createMemoryReadFile(bytes.data(), long(bytes.size()), "b.txt", false));
    f->seek(3);
    // Passing true carries the position 3 over to the clone, which is why its first read starts at
    // "rowed".
    auto c = Adopt(f->clone(true));
    f = nullptr;
    // The bytes are changed before they are released, so a clone that still pointed at the vector
    // could not return the original text.
    std::fill(bytes.begin(), bytes.end(), 'x');
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(ReadAll(c.get(), 10), "rowed");
    c->seek(0);
    EXPECT_EQ(ReadAll(c.get(), 3), "bor");
}

TEST(MemoryReadFileTest, BufferCloneAndOwnership)
{
    char* block = new char[6];
    std::memcpy(block, "hello!", 6);
    auto f = Adopt(createMemoryReadFile(block, 6, "m.txt", true));
    EXPECT_TRUE(f->isAllInMemory());
    f->seek(2);
    long pos = -1;
    // With ownership handed over, the file works directly on the caller's block and makes no copy.
    // The optional argument receives the current position.
    EXPECT_EQ(f->getBuffer(&pos), block);
    EXPECT_EQ(pos, 2);
    EXPECT_STREQ(f->getFullPath(), "m.txt");
    auto keep = Adopt(f->clone(true));
    auto fresh = Adopt(f->clone(false));
    // The flag given to clone decides the starting position: true copies the 2, false starts at 0.
    // After that the clones move independently.
    EXPECT_EQ(keep->getPos(), 2);
    EXPECT_EQ(fresh->getPos(), 0);
    f = nullptr; // the block lives on with the clones
    EXPECT_EQ(ReadAll(keep.get(), 10), "llo!");
    EXPECT_EQ(ReadAll(fresh.get(), 2), "he");
    EXPECT_EQ(fresh->getExternalBuffer("x", &pos), nullptr);

    // Asynchronous reads complete at once, error 1 when nothing was read.
    struct Result {
        // The -5 values are ones no read here reports, so a callback that did not run would be
        // noticed.
        s32 n = -5, err = -5;
        IReadFile* file = nullptr;
    } r;
    char buf[8];
    auto cb = [](s32 n, s32 err, IReadFile* file, void* user) {
        Result* res = static_cast<Result*>(user);
        res->n = n;
        res->err = err;
        res->file = file;
    };
    // The callback runs before readAsync returns, so r can be checked at once with no wait. The
    // third argument is an absolute offset: keep already stands at the end, yet offset 1 of
    // "hello!" gives "ell".
    EXPECT_TRUE(keep->readAsync(buf, 3, 1, cb, &r));
    EXPECT_EQ(r.n, 3);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.file, keep.get());
    EXPECT_EQ(std::string(buf, 3), "ell");
    // Offset 6 equals the size. The request is still accepted and the callback still runs, with 0
    // bytes and error 1.
    EXPECT_TRUE(keep->readAsync(buf, 3, 6, cb, &r));
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(r.err, 1);
    EXPECT_TRUE(keep->readAsync(buf, 3, 60, cb, &r)); // beyond the end: nothing, not old data
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(r.err, 1);
}

TEST(LimitReadFileTest, WindowsSharingOneSourceReadTheirOwnBytes)
{
    const std::string data = Bytes(40, 'A');
    auto src = Adopt(createMemoryReadFile(data.data(), 40, "pack", false));
    // Each window takes its start from where the source stands when it is constructed, so the seek
    // must come first. w1 covers bytes 10 to 14, "KLMNO", and w2 covers bytes 20 to 27.
    src->seek(10);
    auto w1 = Adopt(new CLimitReadFile(src.get(), 5, "one", nullptr, false));
    src->seek(20);
    auto w2 = Adopt(new CLimitReadFile(src.get(), 8, "two", nullptr, false));
    EXPECT_STREQ(w1->getFullPath(), "pack/one");
    EXPECT_EQ(w1->getPos(), 0);
    EXPECT_EQ(w1->getSize(), 5);
    std::string a, b;
    char c;
    // The reads alternate on one source, so each window has to put the source back to its own
    // place before reading. Six rounds exhaust the five bytes of w1 but leave two of the eight in
    // w2.
    for (int i = 0; i < 6; ++i) {
        if (w1->read(&c, 1) == 1)
            a.push_back(c);
        if (w2->read(&c, 1) == 1)
            b.push_back(c);
    }
    EXPECT_EQ(a, data.substr(10, 5));
    EXPECT_EQ(b, data.substr(20, 6));

    // Reading 8 from a 5-byte window gives 5; seek(6) fails and keeps the position.
    w1->seek(0);
    char buf[8];
    EXPECT_EQ(w1->read(buf, 8), 5);
    w1->seek(4);
    // A relative move from 4 by 3 would reach 7 and stops at 5. The absolute seek to 6 below is
    // refused instead of being cut.
    EXPECT_TRUE(w1->seek(3, true));
    EXPECT_EQ(w1->getPos(), 5);
    EXPECT_FALSE(w1->seek(6));
    EXPECT_EQ(w1->getPos(), 5);

    // Clones keep the window, with their own source.
    w2->seek(3);
    auto c1 = Adopt(w2->clone(true));
    EXPECT_EQ(c1->getPos(), 3);
    EXPECT_EQ(c1->getSize(), 8);
    // Position 3 in a window that starts at 20 is byte 23 of the data, and five bytes remain up to
    // byte 27.
    EXPECT_EQ(ReadAll(c1.get(), 100), data.substr(23, 5));
    auto c2 = Adopt(w2->clone(false));
    // Without the position flag the test asks just that the clone's position lies inside the
    // window, from 0 to 8.
    EXPECT_GE(c2->getPos(), 0);
    EXPECT_LE(c2->getPos(), 8);

    // Asynchronous window reads pass the source's answer and stop at the end.
    struct Hit {
        s32 n = -1;
        IReadFile* file = nullptr;
    } hit;
    auto cb = [](s32 n, s32, IReadFile* f, void* u) {
        static_cast<Hit*>(u)->n = n;
        static_cast<Hit*>(u)->file = f;
    };
    // Offset 6 of 8 leaves two bytes, read from 20 + 6 = 26 in the source. The 100 must be cut to
    // 2 before it is passed on: the source has 14 bytes from there, more than the window allows
    // and more than buf can hold.
    EXPECT_TRUE(w2->readAsync(buf, 100, 6, cb, &hit));
    EXPECT_EQ(hit.n, 2);
    EXPECT_EQ(hit.file, src.get()); // the callback receives the source
    EXPECT_EQ(std::string(buf, 2), data.substr(26, 2));
    hit.n = -1;
    // Offset 8 is the end of the window, so the request is refused and no callback runs. A memory
    // file differs here: it accepts the request and reports error 1.
    EXPECT_FALSE(w2->readAsync(buf, 1, 8, cb, &hit));
    EXPECT_EQ(hit.n, -1);

    // With a null source the requested length of 10 is ignored: the size is 0 and reads return 0.
    CLimitReadFile empty(nullptr, 10, "none", nullptr, false);
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_EQ(empty.read(buf, 1), 0);
}

TEST_F(DiskFixture, WorkingDirectoryPrefixesRelativeNames)
{
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("level.bin"), "L"));
    // In turn: a plain join, a trailing slash that must not be doubled, an absolute name that gets
    // no prefix, a name with a colon that is left as it is, and an empty working directory that
    // adds nothing.
    struct Case {
        std::string wd;
        std::string name;
        std::string path;
    } cases[] = {
        {dir.path(), "level.bin", dir.path() + "/level.bin"},
        {dir.path() + "/", "level.bin", dir.path() + "/level.bin"},
        {dir.path(), dir.path() + "/level.bin", dir.path() + "/level.bin"},
        {"/nowhere", "c:level.bin", "c:level.bin"},
        {"", "rel/x.bin", "rel/x.bin"},
    };
    for (const Case& c : cases) {
        CFileOpener::setWorkingDirectory(c.wd.c_str());
        // Starts as true so that the check below proves resolve wrote false for a name that is not
        // in the map.
        bool scrambled = true;
        EXPECT_EQ(CFileOpener::resolve(c.name.c_str(), &scrambled), c.path) << c.wd << " + " << c.name;
        EXPECT_FALSE(scrambled);
    }
    CFileOpener::setWorkingDirectory(dir.path().c_str());
    auto f = Adopt(createReadFile("level.bin"));
    ASSERT_TRUE(f);
    // The file keeps the name it was asked for; the resolved path is available separately.
    EXPECT_STREQ(f->getFileName(), "level.bin");
    EXPECT_EQ(std::string(f->getFullPath()), dir.path() + "/level.bin");
    EXPECT_EQ(createReadFile(""), nullptr);
    EXPECT_EQ(createReadFile("missing.bin"), nullptr);
}

TEST_F(DiskFixture, DirectoryIsNotAReadFile)
{
    // Writing the inner file is what makes "sub" exist as a directory. On Linux fopen in read mode
    // succeeds on a directory, so opening alone cannot tell the two apart.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("sub/inner.bin"), "x"));
    CFileOpener::setWorkingDirectory(dir.path().c_str());
    EXPECT_EQ(createReadFile("sub"), nullptr);
    EXPECT_EQ(createReadFile(dir.path().c_str()), nullptr);
}

TEST_F(DiskFixture, NameMapLookupAndHeaderFixUp)
{
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("stored/0001"), std::string("\x01\x02\x03\x04\x05\x06", 6)));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("stored/short"), std::string("\x01\x02\x03", 3)));
    CFileOpener::setWorkingDirectory(dir.path().c_str());
    CFileOpener::ObfuscationMap["tex/a.png"] = "stored/0001";
    CFileOpener::ObfuscationMap["tex/short.png"] = "stored/short";

    // Four spellings of one map key. A leading "./", backslashes and the working directory prefix
    // must be evened out before the lookup, and the mapped name is then placed under the working
    // directory.
    const std::string names[] = {"tex/a.png", "./tex/a.png", "tex\\a.png", dir.path() + "/tex/a.png"};
    for (const std::string& n : names) {
        bool scrambled = false;
        EXPECT_EQ(CFileOpener::resolve(n.c_str(), &scrambled), dir.path() + "/stored/0001") << n;
        EXPECT_TRUE(scrambled) << n;
    }
    bool scrambled = true;
    // Keys are matched by exact case, so "tex/A.png" does not hit the entry for "tex/a.png".
    CFileOpener::resolve("tex/A.png", &scrambled);
    EXPECT_FALSE(scrambled);

    auto f = Adopt(new CReadFile("tex/a.png"));
    ASSERT_TRUE(f->isOpen());
    EXPECT_TRUE(f->isHeaderScrambled());
    // For a mapped file the first four bytes are delivered as zeros and the rest as stored. The
    // explicit lengths keep std::string from stopping at the first zero.
    EXPECT_EQ(ReadAll(f.get(), 6), std::string("\0\0\0\0\x05\x06", 6));
    // The fix-up follows the position in the file, not in the caller's buffer: three bytes from
    // position 2 cover two header bytes and then the stored 05.
    f->seek(2);
    EXPECT_EQ(ReadAll(f.get(), 3), std::string("\0\0\x05", 3));
    f->seek(4);
    EXPECT_EQ(ReadAll(f.get(), 2), "\x05\x06");
    f->seek(1);
    EXPECT_EQ(ReadAll(f.get(), 1), std::string("\0", 1));

    // The clone keeps the flag.
    f->seek(0);
    auto c = Adopt(f->clone(false));
    EXPECT_EQ(ReadAll(c.get(), 4), std::string("\0\0\0\0", 4));

    // Shorter than four bytes: delivered as stored.
    auto s = Adopt(new CReadFile("tex/short.png"));
    // The flag is off even though the name came through the map, because the three stored bytes do
    // not fill the header.
    EXPECT_FALSE(s->isHeaderScrambled());
    EXPECT_EQ(ReadAll(s.get(), 3), "\x01\x02\x03");
}

TEST_F(DiskFixture, WriteFilesTruncateAndAppend)
{
    const std::string path = dir.file("out.bin");
    {
        auto w = Adopt(createWriteFile(path.c_str(), false));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->getPos(), 0);
        EXPECT_EQ(w->write("hello", 5), 5);
        EXPECT_TRUE(w->seek(1));
        EXPECT_EQ(w->write("E", 1), 1);
        EXPECT_TRUE(w->seek(-1, true));
        EXPECT_EQ(w->getPos(), 1);
        // The writer is still open, so its buffered bytes have to be flushed before the path is
        // read back separately.
        w->flush();
        EXPECT_EQ(authoring::ReadFileBytes(path), "hEllo");
    }
    {
        // Each writer has its own scope, so it is closed before the file is read or opened again.
        // Append mode keeps the five bytes and adds the sixth after them.
        auto w = Adopt(createWriteFile(path.c_str(), true));
        EXPECT_EQ(w->write("!", 1), 1);
    }
    EXPECT_EQ(authoring::ReadFileBytes(path), "hEllo!");
    {
        // Nothing is written here: opening without append is enough to empty the file.
        auto w = Adopt(createWriteFile(path.c_str(), false));
        EXPECT_EQ(std::string(w->getFullPath()), path);
    }
    EXPECT_EQ(authoring::ReadFileBytes(path), "");
    EXPECT_EQ(createWriteFile(dir.file("no/such/dir/x").c_str(), false), nullptr);
    EXPECT_EQ(createWriteFile("", false), nullptr);
}

TEST(MemoryWriteFileTest, GrowthAndSeekTable)
{
    // The 4 is not content, so the size starts at 0. This object is held by a raw pointer and
    // released with drop at the end.
    CMemoryWriteFile* f = new CMemoryWriteFile(4);
    EXPECT_EQ(f->getBufferSize(), 0u);
    EXPECT_STREQ(f->getFileName(), "<memory>");
    EXPECT_EQ(f->write("abc", 3), 3);
    // Position 3 plus 5 is 8, beyond the content, so the buffer grows to one past it, 9. Writing
    // two bytes at 8 makes it 10, with five zeros filling positions 3 to 7.
    EXPECT_TRUE(f->seek(5, true));
    EXPECT_EQ(f->getBufferSize(), 9u);
    EXPECT_EQ(f->getPos(), 8);
    EXPECT_EQ(f->write("yz", 2), 2);
    EXPECT_EQ(f->getBufferSize(), 10u);
    EXPECT_EQ(std::string((const char*)f->getBuffer(), 10), std::string("abc\0\0\0\0\0yz", 10));

    // The steps build on each other, starting from position 10 and size 10. The last one goes from
    // 12 to 13, which equals the size, so nothing grows.
    struct Step {
        long pos;
        bool relative;
        bool ok;
        long after;
        unsigned long size;
    } steps[] = {
        {-100, true, true, 0, 10},   // clamps at 0
        {2, false, true, 2, 10},     // absolute seeks move
        {10, false, true, 10, 10},   // at the end: nothing grows
        {12, false, true, 12, 13},   // beyond: grows to one past
        {-1, false, false, 12, 13},  // negative absolute fails
        {1, true, true, 13, 13},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(f->seek(s.pos, s.relative), s.ok) << s.pos;
        EXPECT_EQ(f->getPos(), s.after) << s.pos;
        EXPECT_EQ(f->getBufferSize(), s.size) << s.pos;
    }
    f->seek(2);
    f->write("C", 1); // overwrite inside leaves the size alone
    EXPECT_EQ(f->getBufferSize(), 13u);
    EXPECT_EQ(f->getBuffer()[2], 'C');
    // Growing to one past this position would take 2147483648 bytes; the seek has to report
    // failure.
    EXPECT_FALSE(f->seek(0x7fffffffL));
    f->drop();
}

namespace {
// Collects one entry per callback in each vector. Callbacks append under m; the tests read without
// it, which is sound because waitAsyncIdle has returned by then.
struct AsyncLog {
    std::mutex m;
    std::vector<int> order;
    std::vector<bool> pendingSeen;
    std::vector<s32> results;
};
// Passed as the user pointer of a request, so it and the log must stay in place until the callback
// has run.
struct AsyncReq {
    AsyncLog* log;
    int id;
};
// Turns an error into -1000 - err, so error 1 is logged as -1001 and cannot pass for a byte count.
// The pending state is sampled inside the callback to show that the request no longer counts as
// pending by then.
void OnAsync(s32 n, s32 err, IReadFile* file, void* user)
{
    AsyncReq* r = static_cast<AsyncReq*>(user);
    std::lock_guard<std::mutex> lock(r->log->m);
    r->log->order.push_back(r->id);
    r->log->pendingSeen.push_back(file->isReadPending());
    r->log->results.push_back(err ? -1000 - err : n);
}
} // namespace

TEST_F(DiskFixture, AsyncReadsCompleteInRequestOrderOnAThread)
{
    std::string big(256 * 1024, 'q');
    // 7 is odd, so the low byte runs through all 256 values before it repeats; a read from a
    // slightly wrong offset gives different data.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 7);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("a.bin"), big));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("b.bin"), "0123456789"));
    auto a = Adopt(createReadFile(dir.file("a.bin").c_str()));
    auto b = Adopt(createReadFile(dir.file("b.bin").c_str()));
    ASSERT_TRUE(a && b);

    AsyncLog log;
    std::vector<AsyncReq> reqs;
    // All entries are added before an address is taken, since a growing vector would move them and
    // leave queued requests with stale pointers.
    for (int i = 0; i < 6; ++i)
        reqs.push_back({&log, i});
    std::string bufA(big.size(), '\0'), bufB(4, '\0'), bufC(8, '\0'), bufD(4, '\0');
    a->seek(100);
    ASSERT_TRUE(a->readAsync(&bufA[0], (u32)big.size(), 0, &OnAsync, &reqs[0]));
    ASSERT_TRUE(b->readAsync(&bufB[0], 4, 3, &OnAsync, &reqs[1]));
    ASSERT_TRUE(b->readAsync(&bufC[0], 8, 6, &OnAsync, &reqs[2])); // short read at the end
    ASSERT_TRUE(a->readAsync(&bufD[0], 4, &OnAsync, &reqs[3]));    // at the current position
    EXPECT_EQ(a->getPos(), 100); // the position does not move
    ASSERT_TRUE(CReadFile::waitAsyncIdle(5000));

    // The order holds across both files, not just within each one: the small reads of b wait
    // behind the large read of a.
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(log.pendingSeen, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(log.results, (std::vector<s32>{(s32)big.size(), 4, 4, 4}));
    EXPECT_EQ(bufA, big);
    EXPECT_EQ(bufB, "3456");
    EXPECT_EQ(bufC.substr(0, 4), "6789");
    EXPECT_EQ(bufD, big.substr(100, 4));
    EXPECT_FALSE(a->isReadPending());
    EXPECT_FALSE(b->isReadPending());
}

namespace {
// The file pointer is left unadopted because the callback gives up its reference. The counter is
// atomic because the callback can run on another thread.
struct DropInCallback {
    IReadFile* file;
    std::atomic<int> calls{0};
};
void OnAsyncDrop(s32, s32, IReadFile* file, void* user)
{
    DropInCallback* d = static_cast<DropInCallback*>(user);
    ++d->calls;
    file->drop(); // the callback may release its file
}
} // namespace

TEST_F(DiskFixture, AsyncCallbackMayReleaseItsFileAndReleaseWaitsForReads)
{
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("c.bin"), Bytes(64)));
    DropInCallback d;
    d.file = createReadFile(dir.file("c.bin").c_str());
    char buf[16];
    ASSERT_TRUE(d.file->readAsync(buf, 16, 0, &OnAsyncDrop, &d));
    // The file may already be gone at this point, so the test no longer touches d.file. The wait
    // is static and needs no file.
    ASSERT_TRUE(CReadFile::waitAsyncIdle(5000));
    EXPECT_EQ(d.calls.load(), 1);

    // Dropping a file with reads still queued waits for them instead of leaving dangling requests.
    IReadFile* f = createReadFile(dir.file("c.bin").c_str());
    AsyncLog log;
    AsyncReq r0{&log, 0}, r1{&log, 1};
    char b0[8], b1[8];
    ASSERT_TRUE(f->readAsync(b0, 8, 0, &OnAsync, &r0));
    ASSERT_TRUE(f->readAsync(b1, 8, 8, &OnAsync, &r1));
    f->drop();
    ASSERT_TRUE(CReadFile::waitAsyncIdle(5000));
    // Both ids are logged, so the queued reads were carried out and not cancelled.
    EXPECT_EQ(log.order, (std::vector<int>{0, 1}));
}

TEST_F(DiskFixture, StreamHandlesTakenAndDroppedOnTwoThreadsKeepTheirCount)
{
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("s.bin"), "stream"));
    CFilePtr shared = CFileOpener::open(dir.file("s.bin").c_str(), "rb");
    ASSERT_TRUE(shared);
    // Every pass adds a reference and releases it again. Both threads just read the handle itself,
    // so the count is the one thing they change together.
    auto churn = [&] {
        for (int i = 0; i < 200000; ++i) {
            CFilePtr copy = shared;
            (void)copy;
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(shared->getRefCount(), 1); // a lost update would leak or close the stream early
}

TEST_F(DiskFixture, ReleasingFilesAsTheirReadsFinishReadsNoFreedRequest)
{
    // Each release asks the worker about its running request while that request finishes.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("r.bin"), Bytes(64)));
    std::atomic<int> calls{0};
    auto cb = [](s32, s32, IReadFile*, void* user) { ++*static_cast<std::atomic<int>*>(user); };
    char buf[64];
    // Repeating this lets the release meet the request at different stages: queued, running or
    // finishing. The single buffer can be reused because drop waits for the read into it.
    for (int i = 0; i < 500; ++i) {
        IReadFile* f = createReadFile(dir.file("r.bin").c_str());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->readAsync(buf, 64, 0, cb, &calls));
        f->drop();
    }
    ASSERT_TRUE(CReadFile::waitAsyncIdle(5000));
    EXPECT_EQ(calls.load(), 500);
}

}  // namespace test_ReadFileTest
}  // namespace
