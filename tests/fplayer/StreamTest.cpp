/*
 * Tests the reader for movie bytes: bit fields, aligned integers, reals, strings and nested tags,
 * including short, truncated and compressed input. Most tests write values with SwfWriter, wrap
 * the bytes in a StreamOver and read them back in the same order, since nothing in the data marks
 * a field's type or width. The later ones use BodyStream, which puts a buffered file or an
 * inflater under the stream, to check seeking and the sharing of one position between the stream
 * and its underlying file. Failed reads are observed through has_error and a PlayerLog.
 */
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/stream.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_StreamTest {

using namespace fplayer;
using authoring::SwfWriter;

namespace {

// Keeps the bytes in a heap block of exactly their size so ASan sees any overrun.
struct StreamOver {
    // The file and stream are built over the block before the bytes are copied in, so this depends
    // on neither constructor reading ahead. Empty input still gets a one-byte block, while the
    // file is told its size is 0.
    explicit StreamOver(const std::vector<uint8_t>& bytes, bool compressed = false)
        : block(new uint8_t[bytes.size() ? bytes.size() : 1]),
          file(ut_file::memory_buffer, (int)bytes.size(), block.get()), in(&file, compressed)
    {
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(block.get(), bytes.data(), bytes.size());
    }
    // Declared before file and in, which point into it, so it is created first and freed last.
    std::unique_ptr<uint8_t[]> block;
    ut_file file;
    stream in;
};

} // namespace

TEST(StreamTest, BitFieldsOfEveryWidthRoundTrip)
{
    struct Field {
        bool isSigned;
        int bits;
        // Wide enough to hold both 0xFFFFFFFF and INT32_MIN; each value is cast to its 32-bit type
        // when written and compared.
        int64_t value;
    };
    // The fields are packed with no padding, so most start inside a byte. The first 32-bit field
    // starts at bit 171, three bits into byte 21, and therefore touches five bytes. Signed entries
    // include the limits of their width, such as -64 and 63 for 7 bits.
    const Field fields[] = {
        {false, 0, 0},          {false, 1, 1},           {false, 3, 5},          {true, 1, -1},
        {true, 0, 0},           {false, 7, 100},         {true, 7, -64},         {true, 7, 63},
        {false, 8, 0xA5},       {true, 9, -200},         {false, 13, 0x1ABC},    {true, 16, -32768},
        {false, 17, 0x1FFFF},   {true, 20, -1},          {false, 31, 0x7FFFFFFF}, {true, 31, -(1 << 30)},
        {false, 32, 0xFFFFFFFF}, {true, 32, INT32_MIN},  {true, 32, 123456789},  {false, 5, 0},
    };
    SwfWriter w;
    for (const Field& f : fields) {
        if (f.isSigned)
            w.sb((int32_t)f.value, f.bits);
        else
            w.ub((uint32_t)f.value, f.bits);
    }
    StreamOver s(w.data());
    for (const Field& f : fields) {
        SCOPED_TRACE(testing::Message() << (f.isSigned ? "signed " : "unsigned ") << f.bits << " bits");
        if (f.isSigned)
            EXPECT_EQ(s.in.read_sint(f.bits), (int32_t)f.value);
        else
            EXPECT_EQ(s.in.read_uint(f.bits), (uint32_t)f.value);
    }
    EXPECT_FALSE(s.in.has_error());
}

TEST(StreamTest, BitsSpanBytesMostSignificantFirst)
{
    // In binary the bytes are 10101011 11001101. The first five bits, 10101, make 21; the
    // remaining 011 11001101 makes 0x3CD.
    StreamOver s({0xAB, 0xCD});
    EXPECT_EQ(s.in.read_uint(5), 21u);
    EXPECT_EQ(s.in.read_uint(11), 0x3CDu);
    EXPECT_EQ(s.in.get_position(), 2);
}

TEST(StreamTest, ZeroWidthSignedFieldConsumesNothing)
{
    // The byte is seven ones and a zero. Had the zero-width read taken a bit, the 7-bit read would
    // end in that zero and give -2 instead of -1.
    StreamOver s({0xFE});
    EXPECT_EQ(s.in.read_sint(0), 0);
    EXPECT_EQ(s.in.read_sint(7), -1);
    EXPECT_EQ(s.in.read_uint(1), 0u);
}

// Whole-byte reads start at a byte boundary, as the writer's whole-byte writes do. After the 3-bit
// field, the other five bits of its byte are skipped on both sides, so the two stay in step.
TEST(StreamTest, AlignedReadDropsPendingBits)
{
    SwfWriter w;
    w.ub(5, 3);
    w.u16(0xBEEF);
    w.ub(1, 1);
    w.u8(0x42);
    StreamOver s(w.data());
    EXPECT_EQ(s.in.read_uint(3), 5u);
    EXPECT_EQ(s.in.read_u16(), 0xBEEF);
    EXPECT_TRUE(s.in.read_bool());
    EXPECT_EQ(s.in.read_u8(), 0x42);

    // The dropped bits are ones: none of them may reach the next field.
    StreamOver ones({0xFF, 0xA8, 0xFF, 0x00});
    EXPECT_EQ(ones.in.read_uint(3), 7u);
    ones.in.align();
    EXPECT_EQ(ones.in.read_uint(5), 21u);
    ones.in.align();
    // Twelve bits from 0xFF 0x00 are 0xFF0, or 4080. The top bit is set, so as a signed value this
    // is 4080 - 4096 = -16.
    EXPECT_EQ(ones.in.read_sint(12), 0xFF0 - 0x1000);
}

TEST(StreamTest, LittleEndianIntegers)
{
    SwfWriter w;
    w.u8(0xFF);
    w.s8(-2);
    w.u16(0x1234);
    // Stored as D4 FE. The value fits no signed byte, so it checks that the sign is taken from the
    // high byte of the pair.
    w.s16(-300);
    w.u32(0xDEADBEEF);
    StreamOver s(w.data());
    EXPECT_EQ(s.in.read_u8(), 0xFF);
    EXPECT_EQ(s.in.read_s8(), -2);
    EXPECT_EQ(s.in.read_u16(), 0x1234);
    EXPECT_EQ(s.in.read_s16(), -300);
    EXPECT_EQ(s.in.read_u32(), 0xDEADBEEFu);
}

// Each byte carries seven bits, lowest group first, and its top bit says whether another follows:
// 0x80 0x01 is 0 + (1 << 7) = 128. Four bytes supply 28 bits, so only the low four bits of a fifth
// still fit in 32.
TEST(StreamTest, VariableLengthIntegers)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t value;
        int length;
    };
    const Case cases[] = {
        {{0x7F}, 127, 1},
        {{0x80, 0x01}, 128, 2},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFF, 5},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x55}, 0xFFFFFFFF, 5}, // fifth byte ends it, high bits lost
    };
    for (const Case& c : cases) {
        StreamOver s(c.bytes);
        EXPECT_EQ(s.in.read_vu32(), c.value);
        EXPECT_EQ(s.in.get_position(), c.length);
    }
    SwfWriter w;
    // Takes three bytes, E0 A7 12: 96 + 39 * 128 + 18 * 16384 = 300000.
    w.vu32(300000);
    StreamOver s(w.data());
    EXPECT_EQ(s.in.read_vu32(), 300000u);
}

TEST(StreamTest, EncodedReals)
{
    SwfWriter w;
    // The low half holds the fraction and comes first, so these bytes form 0x00018000, and 98304 /
    // 65536 = 1.5.
    w.bytes(std::vector<uint8_t>{0x00, 0x80, 0x01, 0x00}); // 1.5
    w.bytes(std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}); // -1.0
    w.fixed(-2.25);
    // The exponent field of 0x4000 is 16, which a bias of 16 turns into 1.0. The usual half-float
    // bias of 15 would give 2.0, so these values tell the two formats apart.
    w.float16(0x4000);
    w.float16(0xC000);
    w.float16(0x0000);
    w.float16(0x4400); // 2.0 with the bias of 16
    w.float32(3.75f);
    w.double64(-1234.5678);
    StreamOver s(w.data());
    EXPECT_FLOAT_EQ(s.in.read_fixed(), 1.5f);
    EXPECT_FLOAT_EQ(s.in.read_fixed(), -1.0f);
    EXPECT_FLOAT_EQ(s.in.read_fixed(), -2.25f);
    EXPECT_FLOAT_EQ(s.in.read_float16(), 1.0f);
    EXPECT_FLOAT_EQ(s.in.read_float16(), -1.0f);
    EXPECT_FLOAT_EQ(s.in.read_float16(), 0.0f);
    EXPECT_FLOAT_EQ(s.in.read_float16(), 2.0f);
    EXPECT_FLOAT_EQ(s.in.read_float(), 3.75f);
    EXPECT_DOUBLE_EQ(s.in.read_double(), -1234.5678);
    EXPECT_FALSE(s.in.has_error());
}

TEST(StreamTest, Strings)
{
    SwfWriter w;
    w.string("hello");
    w.stringWithLength("counted");
    // The length is passed because the literal holds a zero byte. The reader must consume all five
    // bytes although the C string ends after "ab"; stopping early would make the next string begin
    // with "cd".
    w.bytes("ab\0cd", 5);
    w.string(std::string(300, 'x')); // longer than the reserved scratch buffer
    StreamOver s(w.data());
    ut_string a, b, c, d;
    s.in.read_string(&a);
    s.in.read_string_with_length(&b);
    s.in.read_string_with_length(5, &c);
    s.in.read_string(&d);
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(b.c_str(), "counted");
    EXPECT_STREQ(c.c_str(), "ab");
    EXPECT_EQ(d.length(), 300);
    EXPECT_EQ(s.in.get_position(), (int)w.size());
}

// Decodes by hand what the writer's record methods emit, so the bit layout is checked without the
// stream's own record readers. Each record starts with fresh bits, hence the align calls between
// them.
TEST(StreamTest, RecordsFromTheWriterDecode)
{
    SwfWriter w;
    w.rect(-20, 9600, 0, 6400);
    SwfWriter::Matrix m;
    m.hasScale = true;
    m.scaleX = 1.5;
    m.scaleY = -0.5;
    m.translateX = -100;
    m.translateY = 2000;
    w.matrix(m);
    SwfWriter::Cxform cx;
    cx.hasAdd = true;
    cx.add[0] = -255;
    cx.add[3] = 10;
    w.cxform(cx, true);
    StreamOver s(w.data());
    // A 5-bit count gives the width of the four signed values that follow. It has to be at least
    // 15 here, because 9600 needs 14 bits plus a sign.
    int n = (int)s.in.read_uint(5);
    EXPECT_EQ(s.in.read_sint(n), -20);
    EXPECT_EQ(s.in.read_sint(n), 9600);
    EXPECT_EQ(s.in.read_sint(n), 0);
    EXPECT_EQ(s.in.read_sint(n), 6400);
    s.in.align();
    // The flag announces a scale pair with its own width, stored as 16.16 fixed point: 1.5 is
    // 98304. The false flag further on means no rotation is stored, so the translation's width
    // comes next.
    ASSERT_TRUE(s.in.read_bool());
    n = (int)s.in.read_uint(5);
    EXPECT_FLOAT_EQ(s.in.read_sint(n) / 65536.0f, 1.5f);
    EXPECT_FLOAT_EQ(s.in.read_sint(n) / 65536.0f, -0.5f);
    EXPECT_FALSE(s.in.read_bool());
    n = (int)s.in.read_uint(5);
    EXPECT_EQ(s.in.read_sint(n), -100);
    EXPECT_EQ(s.in.read_sint(n), 2000);
    s.in.align();
    EXPECT_TRUE(s.in.read_bool());  // has add
    EXPECT_FALSE(s.in.read_bool()); // no mult
    // The colour transform's width takes only four bits. Four values follow, because the writer
    // was asked to include alpha.
    n = (int)s.in.read_uint(4);
    EXPECT_EQ(s.in.read_sint(n), -255);
    EXPECT_EQ(s.in.read_sint(n), 0);
    EXPECT_EQ(s.in.read_sint(n), 0);
    EXPECT_EQ(s.in.read_sint(n), 10);
    EXPECT_EQ(s.in.get_position(), (int)w.size());
}

// A short header is two bytes and holds lengths up to 62; a length field of 63 means that four
// more bytes carry the real length. That makes a long header six bytes, so the tags here end at
// 64, 80 and 149.
TEST(StreamTest, ShortAndLongTagHeaders)
{
    SwfWriter w;
    w.tag(9, SwfWriter::Bytes(62, 0x11));        // short form, 62 bytes
    w.tag(0, SwfWriter::Bytes(10, 0x22), true);  // forced long form of a short body
    w.tag(777, SwfWriter::Bytes(63, 0x33));      // 63 needs the long form
    StreamOver s(w.data());
    EXPECT_EQ(s.in.open_tag(), 9);
    EXPECT_EQ(s.in.get_tag_end_position(), 2 + 62);
    s.in.close_tag();
    EXPECT_EQ(s.in.open_tag(), 0);
    EXPECT_EQ(s.in.get_tag_end_position(), 64 + 6 + 10);
    EXPECT_EQ(s.in.read_u8(), 0x22);
    // Only one of the ten body bytes has been read; closing moves on to the tag's end regardless.
    s.in.close_tag();
    EXPECT_EQ(s.in.get_position(), 80);
    EXPECT_EQ(s.in.open_tag(), 777);
    EXPECT_EQ(s.in.get_tag_end_position(), 80 + 6 + 63);
    s.in.close_tag();
    EXPECT_EQ(s.in.get_position(), (int)w.size());
    EXPECT_FALSE(s.in.has_error());
}

// Open tags form a stack: close_tag ends the innermost one and moves to its end, wherever reading
// stopped. The sprite tag's two leading bytes have to be read before its first inner tag can be
// opened.
TEST(StreamTest, NestedTagsCloseToTheirOwnEnds)
{
    SwfWriter inner;
    inner.tag(1, {1, 2, 3, 4});
    inner.tag(2, {5});
    SwfWriter::Bytes sprite = {0xAA, 0xBB};
    sprite.insert(sprite.end(), inner.data().begin(), inner.data().end());
    SwfWriter w;
    w.tag(39, sprite);
    w.u8(0x99);
    StreamOver s(w.data());
    ASSERT_EQ(s.in.open_tag(), 39);
    s.in.read_u16();
    ASSERT_EQ(s.in.open_tag(), 1);
    EXPECT_EQ(s.in.read_u8(), 1); // a loader that reads only part of its tag
    s.in.close_tag();
    ASSERT_EQ(s.in.open_tag(), 2);
    // The sprite tag and tag 2; tag 1 was already closed.
    EXPECT_EQ(s.in.open_tag_count(), 2);
    s.in.close_tag();
    s.in.close_tag();
    EXPECT_EQ(s.in.read_u8(), 0x99);
}

TEST(StreamTest, ReadingPastTheTagEndIsBoundedAndLogged)
{
    SwfWriter w;
    w.tag(5, {0x01, 0x02});
    w.u32(0xFFFFFFFF); // must not leak into the tag's reads
    StreamOver s(w.data());
    testkit::PlayerLog log;
    ASSERT_EQ(s.in.open_tag(), 5);
    // The tag holds just 01 02, so the low half is 0x0201 and the high half stays zero.
    EXPECT_EQ(s.in.read_u32(), 0x0201u); // the missing bytes read as zero
    EXPECT_TRUE(s.in.has_error());
    EXPECT_EQ(log.errors(), 1);
    EXPECT_EQ(s.in.read_uint(8), 0u);
    ut_string str;
    s.in.read_string(&str); // would otherwise run on into the next bytes
    EXPECT_STREQ(str.c_str(), "");
    s.in.close_tag();
    // Two header bytes plus two body bytes. The overrun did not move the end, and the error flag
    // does not stop later reads from returning real data.
    EXPECT_EQ(s.in.get_position(), 4);
    EXPECT_EQ(s.in.read_u32(), 0xFFFFFFFFu);
}

TEST(StreamTest, TagLengthBeyondTheEnclosingTagIsClamped)
{
    SwfWriter inner;
    // A length of 1000 needs the six-byte header, so with one body byte the sprite tag's content
    // is just seven bytes.
    inner.tagHeader(1, 1000);
    inner.u8(7);
    SwfWriter w;
    w.tag(39, inner.data());
    w.u8(0x55);
    StreamOver s(w.data());
    testkit::PlayerLog log;
    ASSERT_EQ(s.in.open_tag(), 39);
    ASSERT_EQ(s.in.open_tag(), 1);
    EXPECT_TRUE(s.in.has_error());
    EXPECT_EQ(s.in.get_tag_end_position(), 2 + 6 + 1); // the end of the sprite tag
    s.in.close_tag();
    s.in.close_tag();
    EXPECT_EQ(s.in.read_u8(), 0x55);
    EXPECT_GE(log.errors(), 1);
}

TEST(StreamTest, TagLengthBeyondTheFileEndIsClamped)
{
    SwfWriter w;
    w.tagHeader(12, 0x7FFFFFF0u, true);
    w.u8(1);
    StreamOver s(w.data());
    testkit::PlayerLog log;
    // With no enclosing tag, this is the limit the length is cut to, so it must be set before the
    // tag is opened.
    s.in.set_file_end((int)w.size());
    ASSERT_EQ(s.in.open_tag(), 12);
    EXPECT_EQ(s.in.get_tag_end_position(), (int)w.size());
    EXPECT_EQ(s.in.read_u8(), 1);
    // The single body byte is used up, so this read crosses the clamped end and gives zero.
    EXPECT_EQ(s.in.read_u8(), 0);
    s.in.close_tag();
    EXPECT_TRUE(s.in.has_error());
}

// Relies on StreamOver's exact-size block: a read beyond the prefix would leave the heap
// allocation. The prefixes run from empty up to one byte short of the whole, so each one must end
// in an error.
TEST(StreamTest, TruncatedInputNeverReadsOutOfBounds)
{
    // Every prefix of a small movie body is read in full without overrunning the buffer.
    SwfWriter w;
    w.rect(0, 9600, 0, 6400);
    w.tag(9, {1, 2, 3});
    w.tag(26, SwfWriter::Bytes(80, 0x40));
    SwfWriter body;
    // Matches the order of the reads in the loop below, so a complete tag 12 decodes normally
    // until the final variable-length read finds nothing left.
    body.string("name");
    body.stringWithLength("abc");
    body.double64(1.0);
    w.tag(12, body.data());
    const SwfWriter::Bytes all = w.data();
    testkit::PlayerLog log;
    for (size_t cut = 0; cut < all.size(); ++cut) {
        SwfWriter::Bytes part(all.begin(), all.begin() + (long)cut);
        StreamOver s(part);
        const int n = (int)s.in.read_uint(5);
        for (int i = 0; i < 4; ++i)
            s.in.read_sint(n);
        // The same reads are applied whatever a tag contains, so short bodies such as the three
        // bytes of tag 9 are overrun too. The fourth pass looks for a tag after the last one; type
        // 0 ends the loop.
        for (int t = 0; t < 4; ++t) {
            const int type = s.in.open_tag();
            ut_string str;
            s.in.read_string(&str);
            s.in.read_string_with_length(&str);
            s.in.read_double();
            s.in.read_vu32();
            s.in.close_tag();
            if (type == 0)
                break;
        }
        EXPECT_TRUE(s.in.has_error()) << "cut at " << cut;
    }
}

TEST(StreamTest, ReadsACompressedMovieThroughTheInflater)
{
    SwfWriter tags;
    tags.tag(9, {0x10, 0x20, 0x30});
    SwfWriter::MovieHeader h;
    h.frameRate = 24.0;
    h.frameCount = 3;
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        const SwfWriter::Bytes movie = SwfWriter::movie(h, tags.data(), compressed);
        ut_file file(ut_file::memory_buffer, (int)movie.size(), movie.data());
        char sig[4] = {};
        ASSERT_EQ(file.read_bytes(sig, 3), 3);
        EXPECT_STREQ(sig, compressed ? "CWS" : "FWS");
        uint8_t hdr[5];
        ASSERT_EQ(file.read_bytes(hdr, 5), 5);
        // The length is stored low byte first and counts the uncompressed movie with its 8-byte
        // header, which is why it equals the file size only for FWS.
        const int length = hdr[1] | hdr[2] << 8 | hdr[3] << 16 | hdr[4] << 24;
        EXPECT_EQ(hdr[0], 8);
        if (!compressed) {
            EXPECT_EQ(length, (int)movie.size());
        }
        std::unique_ptr<ut_file> body(compressed ? zlib_adapter::make_inflater(&file) : get_buffered_file(&file));
        stream s(body.get(), compressed);
        // Positions on the buffered file include the header already read, while the inflater
        // counts from 0 at the first inflated byte. The end of a compressed movie is therefore 8
        // lower.
        if (!compressed)
            s.set_file_end(length);
        else
            s.set_file_end(length - 8);
        const int n = (int)s.read_uint(5);
        EXPECT_EQ(s.read_sint(n), 0);
        // Stage sizes are stored in twips, 20 to a pixel.
        EXPECT_EQ(s.read_sint(n), 480 * 20);
        EXPECT_EQ(s.read_sint(n), 0);
        EXPECT_EQ(s.read_sint(n), 320 * 20);
        // The frame rate is 8.8 fixed point, so 24.0 is read as 24 << 8.
        EXPECT_EQ(s.read_u16(), 24 << 8);
        EXPECT_EQ(s.read_u16(), 3);
        EXPECT_EQ(s.open_tag(), 9);
        EXPECT_EQ(s.read_u8(), 0x10);
        s.close_tag();
        EXPECT_EQ(s.open_tag(), 0);
        s.close_tag();
        EXPECT_FALSE(s.has_error());
        EXPECT_EQ(s.get_position() + (compressed ? 8 : 0), length);
    }
}


namespace {

// A movie's body read as the player reads it: through the inflater or the buffered file, after the
// 8-byte header.
struct BodyStream {
    // Initialisers run in member order, and that order matters: the file must stand at byte 8
    // before the inflater or buffered file is put on top of it. The start position is taken from
    // the stream because it differs between the two encodings.
    BodyStream(const SwfWriter::Bytes& tags, bool compressed)
        : file_bytes(fileOf(tags, compressed)), file(ut_file::memory_buffer, (int)file_bytes.size(), file_bytes.data()),
          header(file.set_position(8)),
          body(compressed ? zlib_adapter::make_inflater(&file) : get_buffered_file(&file)), in(body.get(), compressed),
          start(in.get_position())
    {
        // The end is counted in uncompressed bytes from start, so the same expression serves both
        // encodings.
        in.set_file_end(start + (int)tags.size());
    }
    // The eight header bytes stay zero because nothing here parses them; BodyStream seeks past
    // them.
    static SwfWriter::Bytes fileOf(const SwfWriter::Bytes& tags, bool compressed)
    {
        SwfWriter::Bytes out(8, 0);
        if (!compressed) {
            out.insert(out.end(), tags.begin(), tags.end());
            return out;
        }
        // compressBound gives the largest size the output can need. compress then sets n to the
        // bytes actually written, and the second resize cuts the buffer to that.
        uLongf n = compressBound((uLong)tags.size());
        out.resize(8 + n);
        EXPECT_EQ(compress(out.data() + 8, &n, tags.data(), (uLong)tags.size()), Z_OK);
        out.resize(8 + n);
        return out;
    }
    SwfWriter::Bytes file_bytes;
    ut_file file;
    // Holds the result of the seek, but exists mainly so that the seek happens between the setup
    // of file and body.
    int header;
    std::unique_ptr<ut_file> body;
    stream in;
    int start;
};

// Byte i of a pattern that shows any shift or lost block.
uint8_t patternByte(int i)
{
    return (uint8_t)(i * 7 + (i >> 8));
}

SwfWriter::Bytes pattern(int n)
{
    SwfWriter::Bytes b((size_t)n);
    for (int i = 0; i < n; ++i)
        b[(size_t)i] = patternByte(i);
    return b;
}

} // namespace

TEST(StreamTest, ValuesAcrossLongBodiesReadTheSameInEveryPlace)
{
    // Values at every offset of a body several read-ahead blocks long, in both encodings, then
    // read again after seeks backwards and forwards past what was read ahead.
    SwfWriter w;
    std::vector<std::string> texts;
    // Lengths step by 37 modulo 700, starting with an empty string, so strings and numbers fall at
    // ever different offsets and some cross a block boundary. The letter changes with each entry,
    // which exposes text taken from a neighbour.
    for (int i = 0; w.size() < 20000; ++i) {
        texts.push_back(std::string((size_t)(i * 37 % 700), (char)('a' + i % 26)));
        w.string(texts.back());
        w.u32(0xA0000000u + (uint32_t)i);
        w.u16((uint16_t)i);
        w.u8((uint8_t)i);
    }
    const SwfWriter::Bytes tags = w.data();
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        BodyStream b(tags, compressed);
        std::vector<int> positions;
        for (size_t i = 0; i < texts.size(); ++i) {
            // Recorded from the stream itself, so the later seeks use positions valid for the
            // encoding under test.
            positions.push_back(b.in.get_position());
            ut_string text;
            b.in.read_string(&text);
            ASSERT_STREQ(text.c_str(), texts[i].c_str()) << "string " << i;
            ASSERT_EQ(b.in.read_u32(), 0xA0000000u + (uint32_t)i) << "value " << i;
            ASSERT_EQ(b.in.read_u16(), (uint16_t)i);
            ASSERT_EQ(b.in.read_u8(), (uint8_t)i);
        }
        EXPECT_EQ(b.in.get_position(), b.start + (int)tags.size());
        // Reading has reached the end, so this order seeks back to the start, forward to the last
        // entry, then back twice more.
        for (size_t i : {(size_t)0, texts.size() - 1, texts.size() / 2, (size_t)1}) {
            b.in.set_position(positions[i]);
            ut_string text;
            b.in.read_string(&text);
            EXPECT_STREQ(text.c_str(), texts[i].c_str()) << "string " << i << " after a seek";
            EXPECT_EQ(b.in.read_u32(), 0xA0000000u + (uint32_t)i);
        }
        EXPECT_FALSE(b.in.has_error());
    }
}

// Reading through the stream and through its underlying file must act as one cursor, even when the
// stream has read ahead. The open tag also limits the raw file, so a consumer handed that file
// cannot run into the next tag.
TEST(StreamTest, TheUnderlyingFileGoesOnFromTheStreamAndStopsAtTheTag)
{
    const int length = 9000;
    SwfWriter w;
    w.tag(20, pattern(length));
    w.tag(9, {0x5A});
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        BodyStream b(w.data(), compressed);
        testkit::PlayerLog log;
        ASSERT_EQ(b.in.open_tag(), 20);
        const int body = b.in.get_position();
        EXPECT_EQ(b.in.read_u8(), patternByte(0));
        EXPECT_EQ(b.in.read_u16(), patternByte(1) | patternByte(2) << 8);
        ut_file* raw = b.in.get_underlying_stream();
        // Three bytes were taken through the stream, so the file has to report that point and not
        // the end of what was buffered.
        EXPECT_EQ(raw->get_position(), body + 3);
        // The buffer is 100 bytes larger than the tag, so the request goes past its end. The read
        // must return just the 8997 bytes left and report end of file, without logging an error.
        std::vector<uint8_t> rest(length + 100, 0xEE);
        EXPECT_EQ(raw->read_bytes(rest.data(), (int)rest.size()), length - 3);
        for (int i = 3; i < length; ++i)
            ASSERT_EQ(rest[(size_t)(i - 3)], patternByte(i)) << "byte " << i;
        EXPECT_TRUE(raw->get_eof());
        EXPECT_EQ(b.in.get_position(), body + length);
        // Stepping back through the file moves the stream too.
        EXPECT_EQ(raw->set_position(body + 100), ut_file::TU_FILE_NO_ERROR);
        EXPECT_EQ(b.in.read_u8(), patternByte(100));
        // The stream now stands near the start of the tag again, so closing has to skip almost
        // 9000 unread bytes to reach tag 9.
        b.in.close_tag();
        EXPECT_EQ(b.in.open_tag(), 9);
        EXPECT_EQ(b.in.read_u8(), 0x5A);
        b.in.close_tag();
        EXPECT_FALSE(b.in.has_error());
        EXPECT_EQ(log.errors(), 0);
    }
}

}  // namespace test_StreamTest
}  // namespace
