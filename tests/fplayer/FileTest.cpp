/*
 * Tests the byte sources and small helpers of the base library: files over memory and disk, the
 * buffering and inflating wrappers, image layouts, logging, timers and random numbers. The wrapper
 * tests place a counting source underneath, so they can check how often the wrapper goes to its
 * source as well as which bytes come out. Test data is generated so that a byte read from a wrong
 * position is likely to show.
 */
#include "fplayer/src/base/image.h"
#include "fplayer/src/base/membuf.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_FileTest {

using namespace fplayer;

namespace {

// A source file that counts what is asked of it.
struct CountingSource {
    // The callbacks receive this as their handle and inner reads from data's storage, so the
    // object must stay where it was built. Members are initialised in declaration order, which is
    // why data has to be declared before inner.
    explicit CountingSource(const std::vector<uint8_t>& bytes)
        : data(bytes), inner(ut_file::memory_buffer, (int)data.size(), data.data()),
          file(this, read, nullptr, seek, seek_to_end, tell, eof, nullptr)
    {
    }
    static int read(void* dst, int n, void* self)
    {
        auto* s = static_cast<CountingSource*>(self);
        ++s->reads;
        // Adds the number of bytes asked for, which near the end can exceed the number delivered.
        s->bytesRead += n;
        return s->inner.read_bytes(dst, n);
    }
    static int seek(int p, void* self)
    {
        auto* s = static_cast<CountingSource*>(self);
        ++s->seeks;
        return s->inner.set_position(p);
    }
    // Going to the end is passed on without being added to seeks.
    static int seek_to_end(void* self) { return static_cast<CountingSource*>(self)->inner.go_to_end(); }
    static int tell(const void* self) { return static_cast<const CountingSource*>(self)->inner.get_position(); }
    static bool eof(void* self) { return static_cast<CountingSource*>(self)->inner.get_eof(); }

    std::vector<uint8_t> data;
    ut_file inner;
    ut_file file;
    int reads = 0;
    int seeks = 0;
    long bytesRead = 0;
};

// The i >> 8 term keeps the sequence from repeating every 256 bytes: index 0 gives 0, while index
// 256 gives 1793, which is 1 in a byte. An offset wrong by a whole block is therefore noticed.
std::vector<uint8_t> pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (uint8_t)(i * 7 + (i >> 8));
    return v;
}

// compressBound gives the worst-case size. compress then overwrites n with the real length, and
// the vector is cut to it.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& in)
{
    uLongf n = compressBound((uLong)in.size());
    std::vector<uint8_t> out(n);
    EXPECT_EQ(compress(out.data(), &n, in.data(), (uLong)in.size()), Z_OK);
    out.resize(n);
    return out;
}

} // namespace

TEST(MembufTest, CapacityPolicy)
{
    // Checks the edges of the growth step: zero still gets a block, an exact fit does not grow,
    // and one byte more does.
    EXPECT_EQ(membuf::capacity(0), 256);
    EXPECT_EQ(membuf::capacity(256), 256);
    EXPECT_EQ(membuf::capacity(257), 512);
}

TEST(MemoryFileTest, ReadsAreClampedToTheData)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    ut_file f(ut_file::memory_buffer, 4, bytes);
    uint8_t out[10] = {};
    EXPECT_EQ(f.read_bytes(out, 10), 4);
    EXPECT_TRUE(f.get_eof());
    EXPECT_EQ(f.read_bytes(out, 10), 0);
    // A seek out of range reports an error but still moves the position to the nearer end: -1
    // lands on 0, and 5 lands on 4.
    EXPECT_EQ(f.set_position(-1), ut_file::TU_FILE_SEEK_ERROR);
    EXPECT_EQ(f.get_position(), 0);
    EXPECT_EQ(f.set_position(5), ut_file::TU_FILE_SEEK_ERROR);
    EXPECT_EQ(f.get_position(), 4);
    EXPECT_EQ(f.write_bytes("x", 1), 0); // read-only past the end
    EXPECT_EQ(bytes[0], 1);
}

TEST(MemoryFileTest, WritableFileGrows)
{
    ut_file f(ut_file::memory_buffer);
    const std::vector<uint8_t> data = pattern(700);
    // Two writes of different sizes, so growing for the second must keep the first 300 bytes.
    EXPECT_EQ(f.write_bytes(data.data(), 300), 300);
    EXPECT_EQ(f.write_bytes(data.data() + 300, 400), 400);
    EXPECT_EQ(f.set_position(0), 0);
    std::vector<uint8_t> back(700);
    EXPECT_EQ(f.read_bytes(back.data(), 700), 700);
    EXPECT_EQ(back, data);
}

// The buffer is larger than the source, so the returned 50 tells how much of it is valid, and only
// that part is compared.
TEST(MemoryFileTest, ReadFullyStopsAtTheEnd)
{
    const std::vector<uint8_t> data = pattern(50);
    ut_file f(ut_file::memory_buffer, 50, data.data());
    ut_file out(ut_file::memory_buffer);
    membuf buf;
    buf.resize(80);
    EXPECT_EQ(f.read_fully(&buf), 50);
    EXPECT_EQ(std::vector<uint8_t>(buf.data(), buf.data() + 50), data);
}

TEST(PlatformFileTest, OpensThroughTheFileFunctions)
{
    testkit::TempDir dir;
    // Opening a missing file still yields a usable object: the failure is kept as an error code
    // and reads return 0.
    ut_file missing(dir.file("none.swf").c_str(), "rb");
    EXPECT_EQ(missing.get_error(), ut_file::TU_FILE_OPEN_ERROR);
    uint8_t b;
    EXPECT_EQ(missing.read_bytes(&b, 1), 0);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("m.swf"), "FWS\x08"));
    ut_file f(dir.file("m.swf").c_str(), "rb");
    ASSERT_EQ(f.get_error(), 0);
    // The zeroed fifth byte ends the string for the comparison after four bytes are read.
    char sig[5] = {};
    EXPECT_EQ(f.read_bytes(sig, 4), 4);
    EXPECT_STREQ(sig, "FWS\x08");
    // Tries to read past the end before checking for end of file; the successful seek afterwards
    // must clear that state.
    EXPECT_EQ(f.read_bytes(sig, 1), 0);
    EXPECT_TRUE(f.get_eof());
    EXPECT_EQ(f.set_position(1), 0);
    EXPECT_FALSE(f.get_eof());
    EXPECT_EQ(f.get_position(), 1);
}

TEST(BufferedFileTest, ShortSeeksStayInTheBuffer)
{
    CountingSource src(pattern(10000));
    std::unique_ptr<ut_file> f(get_buffered_file(&src.file));
    std::vector<uint8_t> out(4096);
    EXPECT_EQ(f->read_bytes(out.data(), 4096), 4096);
    EXPECT_EQ(src.reads, 1);
    // Taken as a baseline, so seeks made before this point do not matter. Position 100 lies in the
    // 4096 bytes already read and costs the source nothing; 5000 lies outside and costs exactly
    // one seek.
    const int seeks = src.seeks;
    EXPECT_EQ(f->set_position(100), 0);
    EXPECT_EQ(src.seeks, seeks);
    uint8_t b = 0;
    EXPECT_EQ(f->read_bytes(&b, 1), 1);
    EXPECT_EQ(b, src.data[100]);
    EXPECT_EQ(src.reads, 1);
    EXPECT_EQ(f->set_position(5000), 0);
    EXPECT_EQ(src.seeks, seeks + 1);
    EXPECT_EQ(f->read_bytes(&b, 1), 1);
    EXPECT_EQ(b, src.data[5000]);
    EXPECT_EQ(f->get_position(), 5001);
}

TEST(BufferedFileTest, SeekInsideTheWindowBeyondTheBytesHeld)
{
    CountingSource src(pattern(300));
    std::unique_ptr<ut_file> f(get_buffered_file(&src.file));
    uint8_t b = 0;
    EXPECT_EQ(f->read_bytes(&b, 1), 1); // the buffer holds all 300 bytes
    EXPECT_NE(f->set_position(1000), 0); // past the source's end
    EXPECT_EQ(f->read_bytes(&b, 1), 0);
    // A failed seek must not spoil the wrapper: going back to the last byte works, and reading it
    // reaches the end.
    EXPECT_EQ(f->set_position(299), 0);
    EXPECT_EQ(f->read_bytes(&b, 1), 1);
    EXPECT_EQ(b, src.data[299]);
    EXPECT_TRUE(f->get_eof());
}

TEST(BufferedFileTest, ReadsEverythingInPieces)
{
    CountingSource src(pattern(9000));
    std::unique_ptr<ut_file> f(get_buffered_file(&src.file));
    std::vector<uint8_t> out;
    uint8_t chunk[333];
    int n;
    // 9000 bytes make 27 full chunks of 333 and one of 9; the next read returns 0 and ends the
    // loop.
    while ((n = f->read_bytes(chunk, sizeof(chunk))) > 0)
        out.insert(out.end(), chunk, chunk + n);
    EXPECT_EQ(out, src.data);
    EXPECT_TRUE(f->get_eof());
}

TEST(InflaterTest, SeekingBackwardsRestartsAndLandsExactly)
{
    const std::vector<uint8_t> plain = pattern(20000);
    const std::vector<uint8_t> z = deflate(plain);
    std::vector<uint8_t> file = {0xEE, 0xEE};
    file.insert(file.end(), z.begin(), z.end());
    CountingSource src(file);
    // The compressed data starts after two filler bytes. The inflater has to take its start from
    // the source's position here and return to 2, not 0, when it restarts.
    src.file.set_position(2);
    std::unique_ptr<ut_file> f(zlib_adapter::make_inflater(&src.file));
    std::vector<uint8_t> out(12000);
    EXPECT_EQ(f->read_bytes(out.data(), 12000), 12000);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 12000), out);
    // Compressed data cannot be decoded backwards, so going from 12000 to 777 means starting again
    // and discarding 777 bytes. The later move to 15000 only has to decode forwards. Positions
    // count plain bytes.
    EXPECT_EQ(f->set_position(777), 0);
    EXPECT_EQ(f->get_position(), 777);
    uint8_t b = 0;
    EXPECT_EQ(f->read_bytes(&b, 1), 1);
    EXPECT_EQ(b, plain[777]);
    EXPECT_EQ(f->set_position(15000), 0);
    EXPECT_EQ(f->read_bytes(&b, 1), 1);
    EXPECT_EQ(b, plain[15000]);
    EXPECT_EQ(f->go_to_end(), 0);
    EXPECT_EQ(f->get_position(), 20000);
    EXPECT_TRUE(f->get_eof());
}

TEST(InflaterTest, CloseLeavesTheSourceAfterTheCompressedData)
{
    const std::vector<uint8_t> plain(100, 'a');
    std::vector<uint8_t> file = deflate(plain);
    const int zsize = (int)file.size();
    file.push_back(0x77);
    file.push_back(0x78);
    CountingSource src(file);
    {
        // The inner scope destroys the inflater before the source is checked. Any compressed input
        // it read ahead must be given back, leaving the source on the first of the two trailing
        // bytes.
        std::unique_ptr<ut_file> f(zlib_adapter::make_inflater(&src.file));
        std::vector<uint8_t> out(100);
        EXPECT_EQ(f->read_bytes(out.data(), 100), 100);
    }
    EXPECT_EQ(src.file.get_position(), zsize);
}

TEST(InflaterTest, CorruptDataStopsReads)
{
    std::vector<uint8_t> file = deflate(pattern(5000));
    // Starts at byte 10 to leave the two-byte zlib header intact, so that decoding begins and
    // fails inside the data. The error then sticks: later reads give 0 and even a seek to the
    // start fails.
    for (size_t i = 10; i < file.size(); i += 3)
        file[i] ^= 0x5A;
    CountingSource src(file);
    std::unique_ptr<ut_file> f(zlib_adapter::make_inflater(&src.file));
    std::vector<uint8_t> out(5000);
    const int got = f->read_bytes(out.data(), 5000);
    EXPECT_LT(got, 5000);
    EXPECT_EQ(f->read_bytes(out.data(), 5000), 0);
    EXPECT_NE(f->set_position(0), 0);
}

// RGB rows are padded to four bytes, so 3 pixels take 9 bytes and a pitch of 12. RGBA needs no
// padding, and alpha rows get none, as the pitch of 7 shows. Pixel 4 of an RGBA row begins at byte
// 16.
TEST(ImageTest, PitchesAndPixels)
{
    std::unique_ptr<image_rgb> rgb(create_rgb(3, 2));
    EXPECT_EQ(rgb->m_pitch, 12);
    EXPECT_EQ(rgb->m_type, image_base::RGB);
    EXPECT_EQ(scanline(rgb.get(), 1), rgb->m_data + 12);
    std::unique_ptr<image_rgba> rgba(create_rgba(5, 3));
    EXPECT_EQ(rgba->m_pitch, 20);
    rgba->set_pixel(4, 2, 1, 2, 3, 4);
    const uint8_t* p = scanline(rgba.get(), 2) + 16;
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 4);
    std::unique_ptr<image_alpha> a(create_alpha(7, 1));
    EXPECT_EQ(a->m_pitch, 7);
    EXPECT_EQ(a->m_type, image_base::ALPHA);
}

TEST(MiscTest, RandomGeneratorFirstValue)
{
    // The generator's state is shared, so without this reset the first value would depend on
    // earlier draws.
    ut_random::reset_generator();
    EXPECT_EQ(ut_random::next_random(), 0xBCDDA782u);
    EXPECT_NE(ut_random::next_random(), 0xBCDDA782u);
}

TEST(MiscTest, LoadlibIsInert)
{
    // Capture has to begin before the object is built, because the constructor prints the message.
    testing::internal::CaptureStdout();
    ut_loadlib lib("abc");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "can't load shared library 'libabc.so'\n");
    EXPECT_EQ(lib.get_function("f"), nullptr);
    EXPECT_TRUE(ut_types_validate());
}

namespace {
// Global because the log callback receives no context pointer. Each message is copied into a
// string, so the logger's buffer may be reused after the call.
std::vector<std::pair<bool, std::string>> g_logged;
void record(bool error, const char* message)
{
    g_logged.emplace_back(error, message);
}
} // namespace

TEST(MiscTest, LogMessagesAreCutAtTheBuffer)
{
    g_logged.clear();
    register_log_callback(record);
    log_msg("hello %d", 5);
    const std::string longText(800, 'z');
    log_error("%s", longText.c_str());
    // A null callback silences logging, so the next message must not be recorded. The standard
    // logger is put back afterwards for the tests that follow.
    register_log_callback(nullptr);
    log_msg("silenced");
    register_log_callback(standard_logger);
    ASSERT_EQ(g_logged.size(), 2u);
    EXPECT_FALSE(g_logged[0].first);
    EXPECT_EQ(g_logged[0].second, "hello 5");
    EXPECT_TRUE(g_logged[1].first);
    EXPECT_EQ(g_logged[1].second.size(), 499u);
}

TEST(MiscTest, TimerFunctions)
{
    // Whole seconds since 1970, so the milliseconds come out as 0. The two year functions are
    // compared with each other and not with 1971, which keeps the local time zone out of the
    // result.
    const int64_t t = 86400 * 365; // 1971
    EXPECT_EQ(ut_timer::get_time(t), t * 1000);
    EXPECT_EQ(ut_timer::get_fullyear(t), ut_timer::get_year(t) + 1900);
    EXPECT_EQ(ut_timer::get_milli(t), 0);
    EXPECT_GT(ut_timer::get_ticks(), 0);
}

}  // namespace test_FileTest
}  // namespace
