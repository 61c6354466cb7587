/*
 * Checks memory streams, file streams and the file system beneath them, chiefly by the exact
 * results of seeking, telling and reading. A stream hands out cursors that carry the read
 * position, and the tests give them back through DestroyCursor before the stream is deleted. File
 * tests open relative names from a scratch directory, or entries of a pack that SetArchive has
 * given to the file system.
 */
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include "base/io/PackPatchReader.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <algorithm>
#include <vector>
#include <unistd.h>

namespace {
namespace test_VurStreamTest {

using namespace vur;

namespace {

// Byte i is i * 7 + 1 cut to eight bits, so byte 0 is 1 and byte 15 is 106. As 7 is odd, no value
// repeats within 256 bytes, and a read that is off by a few bytes fails the comparison.
std::string Bytes(int n)
{
    std::string s(n, '\0');
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + 1);
    return s;
}

// The stream factories return objects that must go back through VurDelete, so the default deleter
// of unique_ptr would not do.
struct StreamDeleter {
    void operator()(StreamInterface* s) const { VurDelete(s); }
};
using StreamPtr = std::unique_ptr<StreamInterface, StreamDeleter>;

// Runs each test from a scratch directory so relative names resolve there.
class VurFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(m_old, sizeof(m_old)), nullptr);
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
        // Drops a file system left by an earlier test, so that its archive and directory stack
        // don't carry over into this one.
        FileSystemInterface::DestroyInstance();
    }
    void TearDown() override
    {
        FileSystemInterface::DestroyInstance();
        // m_dir is destroyed after TearDown, so the process has left the scratch directory by
        // then.
        ASSERT_EQ(chdir(m_old), 0);
    }
    testkit::TempDir m_dir;
    char m_old[4096];
};

} // namespace

TEST(VurMemoryStream, SeekAndReadTable)
{
    std::string data = Bytes(100);
    StreamMemoryBufferParams params{data.data(), 100, false, false};
    StreamPtr stream(StreamMemoryBufferFactory(&params));
    ASSERT_EQ(stream->GetType(), 0);
    ASSERT_EQ(stream->Size(), 100);
    StreamCursorInterface* c = stream->CreateNewCursor();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->AllowBufferReference());

    // The steps share one cursor, so each starts from the position the one before left. From the
    // end, the offset counts back from the last byte: {10, 2} gives 99 - 10 = 89. A refused seek
    // returns -1 and keeps the position: {60, 1} from 50 would reach 110, past the size of 100.
    struct Step { int offset, origin, result, position; };
    const Step steps[] = {
        {0, 2, 0, 99},   // the end seek lands on the last byte
        {101, 0, -1, 99}, // past the size: refused, position kept
        {100, 0, 0, 100}, // exactly the size is allowed
        {-1, 0, -1, 100},
        {-50, 1, 0, 50},
        {60, 1, -1, 50},
        {10, 2, 0, 89},
        {5, 7, 0, 89},    // unknown origin: stays
        {0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.offset << "/" << s.origin);
        EXPECT_EQ(c->Seek(s.offset, s.origin), s.result);
        EXPECT_EQ(c->Tell(), s.position);
    }
    unsigned char buf[200];
    EXPECT_EQ(c->Read(buf, 200), 100);
    EXPECT_EQ(std::memcmp(buf, data.data(), 100), 0);
    EXPECT_TRUE(c->EndOfStream());
    EXPECT_EQ(c->Read(buf, 10), 0);
    EXPECT_EQ(c->Read(nullptr, 10), 0);

    c->Seek(40, 0);
    unsigned char* ref = nullptr;
    // ReadRef copies nothing here: it points ref at the caller's own buffer, 40 bytes in, and
    // moves the cursor on to 50. The buffer must therefore outlive any use of ref.
    EXPECT_EQ(c->ReadRef(ref, 10), 10);
    EXPECT_EQ(ref, reinterpret_cast<unsigned char*>(data.data()) + 40);
    EXPECT_EQ(c->Tell(), 50);
    stream->DestroyCursor(c);
}

TEST(VurMemoryStream, CopyAndOwnership)
{
    std::string data = Bytes(16);
    StreamMemoryBufferParams copy{data.data(), 16, true, false};
    StreamPtr copied(StreamMemoryBufferFactory(&copy));
    data[0] = 'X'; // the copy must not see this
    StreamCursorInterface* c = copied->CreateNewCursor();
    unsigned char b = 0;
    ASSERT_EQ(c->Read(&b, 1), 1);
    EXPECT_EQ(b, 1);
    copied->DestroyCursor(c);

    // Taking ownership of an engine buffer: freed by the stream (ASan checks the leak).
    void* owned = VurAlloc(8, __FILE__, __LINE__);
    std::memset(owned, 3, 8);
    StreamMemoryBufferParams take{owned, 8, false, true};
    StreamPtr taking(StreamMemoryBufferFactory(&take));
    EXPECT_EQ(taking->Size(), 8);

    // Null parameters still give a stream object, one of size 0 with no cursor to offer, so
    // callers have to check the cursor and not just the stream.
    StreamPtr empty(StreamMemoryBufferFactory(nullptr));
    EXPECT_EQ(empty->Size(), 0);
    EXPECT_EQ(empty->CreateNewCursor(), nullptr);
}

TEST_F(VurFileTest, FileCursorSeekReadAndEnd)
{
    std::string data = Bytes(100);
    ASSERT_TRUE(authoring::WriteFileBytes(m_dir.file("a.bin"), data));
    StreamPtr stream(StreamCFileFactory(const_cast<char*>("a.bin")));
    ASSERT_EQ(stream->GetType(), 1);
    ASSERT_EQ(stream->Size(), 100);
    StreamCursorInterface* c = stream->CreateNewCursor();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->AllowBufferReference());
    EXPECT_EQ(c->Tell(), 0);
    unsigned char buf[200];
    EXPECT_EQ(c->Read(buf, 10), 10);
    EXPECT_EQ(std::memcmp(buf, data.data(), 10), 0);
    EXPECT_EQ(c->Seek(5, 1), 0);
    EXPECT_EQ(c->Tell(), 15);
    EXPECT_EQ(c->Read(buf, 1), 1);
    EXPECT_EQ(buf[0], static_cast<unsigned char>(data[15]));
    EXPECT_EQ(c->Seek(101, 0), -1);
    EXPECT_EQ(c->Seek(0, 2), 0);
    EXPECT_EQ(c->Tell(), 99);
    EXPECT_TRUE(c->EndOfStream()); // a file cursor ends one byte early
    EXPECT_EQ(c->Seek(98, 0), 0);
    EXPECT_FALSE(c->EndOfStream());
    EXPECT_EQ(c->Seek(0, 0), 0);
    // From 0 all 100 bytes arrive, so the early end shows in EndOfStream alone and the last byte
    // can still be read.
    EXPECT_EQ(c->Read(buf, 200), 100);
    EXPECT_EQ(std::memcmp(buf, data.data(), 100), 0);

    // Two cursors read independently.
    StreamCursorInterface* d = stream->CreateNewCursor();
    EXPECT_EQ(d->Read(buf, 3), 3);
    EXPECT_EQ(buf[0], static_cast<unsigned char>(data[0]));
    stream->DestroyCursor(d);
    stream->DestroyCursor(c);

    StreamPtr missing(StreamCFileFactory(const_cast<char*>("nope.bin")));
    EXPECT_EQ(missing->Size(), 0);
    EXPECT_EQ(missing->CreateNewCursor(), nullptr);
}

TEST_F(VurFileTest, DirectoryStackAndModes)
{
    // The two files differ in length, 5 against 6 bytes, and the end position tells them apart
    // below.
    ASSERT_TRUE(authoring::WriteFileBytes(m_dir.file("sfx/a.wav"), "inner"));
    ASSERT_TRUE(authoring::WriteFileBytes(m_dir.file("a.wav"), "outer!"));
    FileSystemInterface* fs = FileSystemInterface::GetInstance();
    EXPECT_EQ(fs->PushDirectory(static_cast<char*>(nullptr)), -1);
    EXPECT_EQ(fs->PushDirectory("sfx/"), 0);
    FileInterface* f = fs->OpenFile("a.wav", 6);
    ASSERT_NE(f, nullptr);
    // On a FileInterface an end seek lands past the last byte, so Tell gives the length, 5; a
    // stream cursor would give 4.
    EXPECT_EQ(f->Seek(0, 2), 0);
    EXPECT_EQ(f->Tell(), 5);
    fs->CloseFile(f);
    // The result is -1 even though the directory is removed; the 6-byte file opened next proves
    // that it was.
    EXPECT_EQ(fs->PopDirectory(), -1);
    f = fs->OpenFile("a.wav", 6);
    ASSERT_NE(f, nullptr);
    f->Seek(0, 2);
    EXPECT_EQ(f->Tell(), 6);
    fs->CloseFile(f);
    EXPECT_EQ(fs->PopDirectory(), -1); // nothing left: still -1
    EXPECT_EQ(fs->OpenFile("a.wav", 12), nullptr);
    EXPECT_EQ(fs->OpenFile("a.wav", -1), nullptr);
    EXPECT_EQ(fs->CloseFile(nullptr), -1);
}

TEST_F(VurFileTest, ArchiveEntriesAndLimitedFile)
{
    std::string entry = Bytes(1000);
    authoring::PackWriter pack;
    pack.add("snd/a.wav", entry);
    pack.add("b.wav", "packed");
    ASSERT_TRUE(pack.write(m_dir.file("snd.bin")));
    ASSERT_TRUE(authoring::WriteFileBytes(m_dir.file("b.wav"), "from disk"));

    IReadResFile* packFile = createReadFile(m_dir.file("snd.bin").c_str());
    ASSERT_NE(packFile, nullptr);
    CPackPatchReader* reader = new CPackPatchReader(packFile);
    packFile->drop();

    FileSystemInterface* fs = FileSystemInterface::GetInstance();
    EXPECT_EQ(fs->SetArchive(reader, true), 0);
    FileInterface* f = fs->OpenFile("snd/a.wav", 6);
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> buf(1200);
    // Read counts whole items as fread does: 300 items of 4 bytes are asked for, and 1000 / 4 =
    // 250 are there.
    EXPECT_EQ(f->Read(buf.data(), 4, 300), 250); // only what the entry holds
    EXPECT_EQ(std::memcmp(buf.data(), entry.data(), 1000), 0);
    EXPECT_EQ(f->Tell(), 1000);
    EXPECT_EQ(f->Read(buf.data(), 1, 1), 0);

    // These rules differ from the stream cursor's. End offsets are added to the length, 1000 - 10
    // = 990, and an unknown origin fails. A failed seek with a known origin still moves the
    // position, to 1000 when past the end and to -1 when before the start, so a caller can't count
    // on the old position after a failure.
    struct Step { int offset, origin, result, position; };
    const Step steps[] = {
        {10, 0, 0, 10}, {1001, 0, -1, 1000}, {-1, 0, -1, -1}, {20, 0, 0, 20}, {5, 1, 0, 25},
        {-10, 2, 0, 990}, {1, 2, -1, 1000}, {-1001, 2, -1, -1}, {3, 0, 0, 3}, {0, 9, -1, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.offset << "/" << s.origin);
        EXPECT_EQ(f->Seek(s.offset, s.origin), s.result);
        EXPECT_EQ(f->Tell(), s.position);
    }
    unsigned char b[2];
    EXPECT_EQ(f->Read(b, 1, 2), 2);
    EXPECT_EQ(b[0], static_cast<unsigned char>(entry[3]));
    EXPECT_EQ(f->Write(b, 1, 2), 0);

    // A file stream over a pack entry sees the entry's bytes.
    StreamPtr stream(StreamCFileFactory(const_cast<char*>("snd/a.wav")));
    EXPECT_EQ(stream->Size(), 1000);
    fs->CloseFile(f);

    // Archive first: the pack wins; archive last: the disk wins.
    f = fs->OpenFile("b.wav", 6);
    ASSERT_NE(f, nullptr);
    f->Seek(0, 2);
    EXPECT_EQ(f->Tell(), 6);
    fs->CloseFile(f);
    fs->SetArchive(reader, false);
    f = fs->OpenFile("b.wav", 6);
    ASSERT_NE(f, nullptr);
    f->Seek(0, 2);
    EXPECT_EQ(f->Tell(), 9);
    fs->CloseFile(f);
    // Not on disk: falls back to the pack.
    f = fs->OpenFile("snd/a.wav", 6);
    ASSERT_NE(f, nullptr);
    fs->CloseFile(f);
    EXPECT_EQ(fs->OpenFile("none.wav", 6), nullptr);

    // Order matters: the stream over a pack entry goes first, then the file system lets go of the
    // archive, and only then does the test drop its reference to the reader.
    stream.reset();
    fs->SetArchive(nullptr, false);
    reader->drop();
}

}  // namespace test_VurStreamTest
}  // namespace
