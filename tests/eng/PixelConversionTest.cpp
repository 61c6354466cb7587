/*
 * Checks the pixel converters by feeding them small hand-made images and comparing the resulting
 * bytes with values written out in the tests. Single pixels cover the format pairs, and larger
 * rectangles then cover row pitches, flipping, in-place work, compressed copies and palettes.
 * Output buffers are often pre-filled with 0xEE past the expected bytes, which makes a write
 * beyond a pixel or into row padding visible. Refusals are judged by the return value and, where
 * one is due, by the message found in an ImageLogRecorder that is created before the call.
 */
#include "eng/video/PixelFormatConvert.h"
#include "eng/video/PixelFormatPacked.h"

#include "support/ImageLogRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace eng;
using namespace eng::video;
using namespace eng::video::pixel_format;

namespace {

typedef std::vector<u8> Bytes;

// Turns bytes into text such as "7D AE " so that a failed comparison prints the pixel values in
// readable form.
std::string hex(const Bytes& b)
{
    std::string s;
    // Two hex digits, a space and the terminating zero fill the four bytes exactly.
    char buf[4];
    for (u8 v : b) {
        std::snprintf(buf, sizeof(buf), "%02X ", v);
        s += buf;
    }
    return s;
}

// One conversion with its source and expected bytes in memory order. Packed 16-bit and 32-bit
// formats are therefore listed low byte first: {0x10, 0xFC} is the word 0xFC10, whose blue field
// 16 (binary 10000) widens to 10000100, which is 132.
struct PixelCase {
    E_PIXEL_FORMAT src;
    Bytes in;
    E_PIXEL_FORMAT dst;
    Bytes out;
};

// One pixel each, expected values worked out by hand from the channel layouts.
const PixelCase PixelCases[] = {
    // A1R5G5B5 alpha 1, red 31, green 0, blue 16: 1-bit table for alpha, 5 -> 8 by replication.
    {EPF_A1R5G5B5, {0x10, 0xFC}, EPF_R8G8B8A8, {255, 0, 132, 255}},
    {EPF_A1R5G5B5, {0x43, 0x04}, EPF_R8G8B8A8, {8, 16, 24, 0}},
    // Narrowing keeps the top bits.
    {EPF_R8G8B8A8, {0xAB, 0xCD, 0xEF, 0x12}, EPF_R5G6B5, {0x7D, 0xAE}},
    {EPF_R8G8B8A8, {0xAB, 0xCD, 0xEF, 0x12}, EPF_A8, {0x12}},
    {EPF_R8G8B8A8, {0x12, 0x34, 0x56, 0x78}, EPF_R4G4B4A4, {0x57, 0x13}},
    {EPF_R8G8B8A8, {0x12, 0x34, 0x56, 0x78}, EPF_A4R4G4B4, {0x35, 0x71}},
    {EPF_L8, {0x37}, EPF_A8, {0xFF}},
    {EPF_A8, {0x80}, EPF_R8G8B8A8, {0x80, 0x80, 0x80, 0x80}},
    {EPF_L8, {0x42}, EPF_R8G8B8A8, {0x42, 0x42, 0x42, 0xFF}},
    // R5G6B5 (31, 42, 5) -> A4R4G4B4 (F, A, 2) with full alpha.
    {EPF_R5G6B5, {0x45, 0xFD}, EPF_A4R4G4B4, {0xA2, 0xFF}},
    // R5G6B5 (16, 33, 1) widened by replication.
    {EPF_R5G6B5, {0x21, 0x84}, EPF_R8G8B8A8, {0x84, 0x86, 0x08, 0xFF}},
    {EPF_R5G6B5, {0xFF, 0xFF}, EPF_A1R5G5B5, {0xFF, 0xFF}},
    // A4R4G4B4 (9, 3, C, 1) -> A2B10G10R10: 4-bit table for colour, alpha truncated to 2 bits.
    {EPF_A4R4G4B4, {0xC1, 0x93}, EPF_A2B10G10R10, {0xCC, 0xCC, 0x4C, 0x84}},
    // A2B10G10R10 (3FF, 200, 001, 1) -> R8G8B8A8: 2-bit alpha through its table.
    {EPF_A2B10G10R10, {0xFF, 0x03, 0x18, 0x40}, EPF_R8G8B8A8, {0xFF, 0x80, 0x00, 0x55}},
    {EPF_R5G5B5A1, {0x03, 0xF8}, EPF_A1R5G5B5, {0x01, 0xFC}},
    // Three-byte sources.
    {EPF_R8G8B8, {0xFF, 0x80, 0x08}, EPF_R5G6B5, {0x01, 0xFC}},
    {EPF_R8G8B8, {0x11, 0x22, 0x33}, EPF_A8R8G8B8, {0xFF, 0x11, 0x22, 0x33}},
    {EPF_B8G8R8, {0x33, 0x22, 0x11}, EPF_R8G8B8A8, {0x11, 0x22, 0x33, 0xFF}},
    // Red 0xFF -> 0x3FF, blue 0x80 -> 0x202 by replication, alpha filled.
    {EPF_R8G8B8, {0xFF, 0x00, 0x80}, EPF_A2B10G10R10, {0xFF, 0x03, 0x20, 0xE0}},
    // Byte reorders.
    {EPF_B8G8R8A8, {1, 2, 3, 4}, EPF_R8G8B8A8, {3, 2, 1, 4}},
    {EPF_A8R8G8B8, {4, 1, 2, 3}, EPF_B8G8R8A8, {3, 2, 1, 4}},
    {EPF_R8G8B8A8, {1, 2, 3, 4}, EPF_A8B8G8R8, {4, 3, 2, 1}},
    {EPF_R8G8B8A8, {1, 2, 3, 4}, EPF_R8G8B8, {1, 2, 3}},
    {EPF_R8G8B8, {1, 2, 3}, EPF_B8G8R8, {3, 2, 1}},
    {EPF_L8, {9}, EPF_R8G8B8, {9, 9, 9}},
    {EPF_A8L8, {0x40, 0x90}, EPF_R8G8B8A8, {0x90, 0x90, 0x90, 0x40}},
    {EPF_A8L8, {0x40, 0x90}, EPF_L8A8, {0x90, 0x40}},
    {EPF_RGBA16F, {1, 2, 3, 4, 5, 6, 7, 8}, EPF_RGB16F, {1, 2, 3, 4, 5, 6}},
    {EPF_RGBA32F, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, EPF_RGB32F,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    // Luminance widths.
    {EPF_L16, {0x34, 0x12}, EPF_L8, {0x12}},
    {EPF_L8, {0xAB}, EPF_L16, {0xAB, 0xAB}},
    // Luminance from colour.
    {EPF_R8G8B8A8, {128, 128, 128, 255}, EPF_L8, {127}},
    {EPF_R8G8B8A8, {255, 255, 255, 255}, EPF_L8, {255}},
    {EPF_R8G8B8A8, {255, 0, 0, 255}, EPF_L8, {76}},
    {EPF_R8G8B8A8, {0, 0, 0, 0x80}, EPF_A8L8, {0x80, 0}},
    {EPF_R5G6B5, {0xFF, 0xFF}, EPF_L16, {0xFF, 0xFF}},
    {EPF_R5G6B5, {0xFF, 0xFF}, EPF_L8A8, {0xFF, 0xFF}},
    {EPF_R5G6B5, {0x00, 0xF8}, EPF_A8L8, {0xFF, 76}},
    {EPF_R8G8B8, {0, 255, 0}, EPF_L8, {150}},
    {EPF_A1R5G5B5, {0x00, 0x80}, EPF_L8A8, {0, 255}},
};

TEST(PixelConversionTest, SinglePixelsBetweenFormatPairs)
{
    testkit::ImageLogRecorder log;
    for (const PixelCase& c : PixelCases) {
        SCOPED_TRACE(std::string(getName(c.src)) + " -> " + getName(c.dst));
        // Both byte lists must match their format's pixel size before the call, since a list that
        // is too short would let convert read or write past the vector. ASSERT ends the whole test
        // here, so the rows after a malformed one don't run.
        ASSERT_EQ(c.in.size(), getBytesPerPixel(c.src));
        ASSERT_EQ(c.out.size(), getBytesPerPixel(c.dst));
        // Four spare bytes follow the pixel. A converter that stores a whole 32-bit word for a
        // one-byte or three-byte destination would overwrite some of them, and the loop below
        // would report which.
        Bytes out(c.out.size() + 4, 0xEE);
        // A pitch of 0 asks for the format's natural row size, so the table needs no pitch column.
        ASSERT_TRUE(convert(c.src, c.in.data(), 0, c.dst, out.data(), 0, 1, 1, false));
        EXPECT_EQ(hex(Bytes(out.begin(), out.begin() + c.out.size())), hex(c.out));
        // Nothing beyond the pixel.
        for (std::size_t i = c.out.size(); i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xEE) << "byte " << i;
    }
    // The recorder spans the whole loop, so a conversion that succeeds but still logs an error
    // fails the test as well.
    EXPECT_FALSE(log.hasError());
}

TEST(PixelConversionTest, RowsWithPitchesAndFlip)
{
    // 3 x 3 R5G6B5 with padded rows into R8G8B8A8 with its own padding, flipped.
    const u32 srcPitch = 8, dstPitch = 16;
    // Three 2-byte pixels use 6 of the 8 bytes in a row. The 0x5A filler in the other two would
    // turn up as a wrong colour if the converter ignored the pitch and read the rows as
    // contiguous.
    Bytes src(srcPitch * 3, 0x5A);
    const u16 words[3][3] = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0xF800}, {0x001F, 0x07E0, 0xFFFF}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // The low byte goes first, so 0xF800 (pure red) is stored as 00 F8 whatever the byte
            // order of the host.
            src[y * srcPitch + x * 2] = (u8)words[y][x];
            src[y * srcPitch + x * 2 + 1] = (u8)(words[y][x] >> 8);
        }
    Bytes dst(dstPitch * 3, 0xEE);
    ASSERT_TRUE(convert(EPF_R5G6B5, src.data(), srcPitch, EPF_R8G8B8A8, dst.data(), dstPitch, 3, 3, true));
    // Copies the four bytes of one destination pixel. It captures dst by reference and indexes
    // with the padded pitch, so y counts rows in the flipped result, not in the source.
    auto px = [&](int x, int y) {
        const u8* p = &dst[y * dstPitch + x * 4];
        return Bytes(p, p + 4);
    };
    // Source row 0 lands in destination row 2.
    EXPECT_EQ(px(0, 2), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(px(1, 2), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(px(2, 2), (Bytes{0, 0, 255, 255}));
    // With three rows the middle one keeps its place under a flip, so source row 1 (white, black,
    // red) is expected in row 1 again.
    EXPECT_EQ(px(0, 1), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(px(1, 1), (Bytes{0, 0, 0, 255}));
    // This is the last pixel of source row 2, the word 0xFFFF, now in the top row.
    EXPECT_EQ(px(2, 0), (Bytes{255, 255, 255, 255}));
    // Row padding untouched.
    for (int y = 0; y < 3; ++y)
        for (int i = 12; i < 16; ++i)
            EXPECT_EQ(dst[y * dstPitch + i], 0xEE);
}

// Numbers the bytes from 1 upwards so that a misplaced row or byte can be told apart. Values wrap
// after 255, so the bytes stay distinct only up to 255 of them; the largest buffer built here has
// 32.
Bytes rowsOf(u32 rows, u32 pitch)
{
    Bytes b(rows * pitch);
    for (u32 i = 0; i < b.size(); ++i)
        b[i] = (u8)(i + 1);
    return b;
}

TEST(PixelConversionTest, SameFormatCopies)
{
    // Natural pitches, no flip: a plain copy.
    Bytes src = rowsOf(4, 6);
    Bytes dst(24, 0);
    // Two R8G8B8 pixels make a row of 6 bytes, so the 4 rows match the 24 bytes of both buffers
    // without padding.
    ASSERT_TRUE(convert(EPF_R8G8B8, src.data(), 0, EPF_R8G8B8, dst.data(), 0, 2, 4, false));
    EXPECT_EQ(dst, src);

    // Flip into a separate buffer reverses the rows.
    Bytes flipped(24, 0);
    ASSERT_TRUE(convert(EPF_R8G8B8, src.data(), 6, EPF_R8G8B8, flipped.data(), 6, 2, 4, true));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(&flipped[y * 6], &src[(3 - y) * 6], 6)) << y;

    // Wider destination pitch: row bytes only.
    Bytes wide(4 * 8, 0xEE);
    ASSERT_TRUE(convert(EPF_R8G8B8, src.data(), 6, EPF_R8G8B8, wide.data(), 8, 2, 4, false));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(0, std::memcmp(&wide[y * 8], &src[y * 6], 6));
        // Byte 6 of each 8-byte destination row is the first padding byte. It must keep its
        // filler, which rules out copying by the wider pitch.
        EXPECT_EQ(wide[y * 8 + 6], 0xEE);
    }

    // In place with flip and an odd row count: the middle row stays.
    Bytes inPlace = rowsOf(5, 4);
    // The conversion overwrites its own input, so the expected rows have to come from a copy taken
    // beforehand.
    const Bytes original = inPlace;
    ASSERT_TRUE(convert(EPF_L8, inPlace.data(), 4, EPF_L8, inPlace.data(), 4, 4, 5, true));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(0, std::memcmp(&inPlace[y * 4], &original[(4 - y) * 4], 4)) << y;

    // In place without flip: nothing to do.
    ASSERT_TRUE(convert(EPF_L8, inPlace.data(), 4, EPF_L8, inPlace.data(), 4, 4, 5, false));
}

TEST(PixelConversionTest, SameCompressedFormatCopiesPartialBlockRows)
{
    // 8 x 6 DXT1: two blocks per row, two block rows (the second partial).
    Bytes src = rowsOf(2, 16);
    Bytes dst(32, 0);
    // A DXT1 block covers 4 x 4 pixels in 8 bytes. Width 8 gives 2 blocks or 16 bytes per row, and
    // height 6 rounds up to 2 block rows, which makes 32 bytes. Rounding down would lose the last
    // 16.
    ASSERT_TRUE(convert(EPF_COMPRESSED_RGB_S3TC_DXT1, src.data(), 0, EPF_COMPRESSED_RGB_S3TC_DXT1, dst.data(), 0, 8,
                        6, false));
    EXPECT_EQ(dst, src);

    // A destination pitch of 20 leaves 4 padding bytes after the 16 block bytes. The second block
    // row then occupies bytes 20 to 35, and byte 36 is the first that must stay untouched.
    Bytes padded(2 * 20, 0xEE);
    ASSERT_TRUE(convert(EPF_COMPRESSED_RGB_S3TC_DXT1, src.data(), 16, EPF_COMPRESSED_RGB_S3TC_DXT1, padded.data(),
                        20, 8, 6, false));
    EXPECT_EQ(0, std::memcmp(&padded[20], &src[16], 16));
    EXPECT_EQ(padded[36], 0xEE);
}

TEST(PixelConversionTest, InPlaceConversions)
{
    // R8G8B8A8 <-> B8G8R8A8 in place, flipped: rows and channels both move.
    Bytes img = {1, 2, 3, 4, 5, 6, 7, 8, /* row 1 */ 9, 10, 11, 12, 13, 14, 15, 16, /* row 2 */ 17, 18, 19, 20, 21,
                 22, 23, 24};
    // Rows 0 and 2 trade places while red and blue trade places within each pixel. The pixel 17,
    // 18, 19, 20 from the last row thus becomes 19, 18, 17, 20 at the start, and alpha keeps its
    // position. Each row has to be read before its partner is written over it.
    ASSERT_TRUE(convert(EPF_R8G8B8A8, img.data(), 8, EPF_B8G8R8A8, img.data(), 8, 2, 3, true));
    const Bytes expected = {19, 18, 17, 20, 23, 22, 21, 24, 11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8};
    EXPECT_EQ(hex(img), hex(expected));

    // 16-bit packed formats in place through the bit-field path.
    Bytes px = {0x1F, 0x00, 0x00, 0xF8}; // R5G6B5 blue, red
    // Blue 0x001F keeps its five bits and gains a full alpha bit, giving 0x801F, or 1F 80 in
    // memory. Red moves down one bit to make room for alpha: 0xF800 becomes 0xFC00.
    ASSERT_TRUE(convert(EPF_R5G6B5, px.data(), 0, EPF_A1R5G5B5, px.data(), 0, 2, 1, false));
    EXPECT_EQ(hex(px), hex(Bytes{0x1F, 0x80, 0x00, 0xFC}));

    // Bit fields in place with flip and an odd row count: rows swap pairwise, the middle one converts where it is.
    Bytes col = {0x00, 0xF8, /* */ 0xE0, 0x07, /* */ 0x1F, 0x00}; // 1 x 3 R5G6B5 red, green, blue
    ASSERT_TRUE(convert(EPF_R5G6B5, col.data(), 2, EPF_A1R5G5B5, col.data(), 2, 1, 3, true));
    // The middle word shows the green field narrowing from 6 to 5 bits: 0x07E0 holds 63, which
    // becomes 31, and with the alpha bit set the word is 0x83E0.
    EXPECT_EQ(hex(col), hex(Bytes{0x1F, 0x80, 0xE0, 0x83, 0x00, 0xFC}));

    // Luminance in place with flip: 1 x 2 R5G6B5 white and black into L16.
    Bytes lum = {0xFF, 0xFF, 0x00, 0x00};
    ASSERT_TRUE(convert(EPF_R5G6B5, lum.data(), 2, EPF_L16, lum.data(), 2, 1, 2, true));
    EXPECT_EQ(hex(lum), hex(Bytes{0x00, 0x00, 0xFF, 0xFF}));

    // Different natural pitches cannot share a buffer.
    testkit::ImageLogRecorder log;
    Bytes buf(16, 0);
    // Two R5G6B5 pixels take 4 bytes and two R8G8B8A8 pixels take 8, so writing the first row
    // would destroy the second before it was read.
    EXPECT_FALSE(convert(EPF_R5G6B5, buf.data(), 0, EPF_R8G8B8A8, buf.data(), 0, 2, 2, false));
    EXPECT_TRUE(log.contains("in place conversion with different format pitches not supported", ELL_ERROR));
    // Without clearing, the error from the previous call would still be in the recorder when the
    // next message is looked up.
    log.clear();
    // Equal formats don't help when the given pitches differ: with 4 and 8 in one buffer, source
    // and destination rows no longer coincide.
    EXPECT_FALSE(convert(EPF_L8, buf.data(), 4, EPF_L8, buf.data(), 8, 2, 2, true));
    EXPECT_TRUE(log.contains("Bad conversion parameters|in-place conversion with different pitch", ELL_ERROR));
}

TEST(PixelConversionTest, RefusedPairsLogAndFail)
{
    struct {
        E_PIXEL_FORMAT src, dst;
        bool flip;
        const char* message; // null: refused without a message
    } cases[] = {
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, EPF_R8G8B8A8, false, "decompression of DXT formats not implemented"},
        {EPF_R8G8B8A8, EPF_COMPRESSED_ETC_RGB, false, "Compressed destination format not supported|EPF_COMPRESSED_ETC_RGB"},
        {EPF_COMPRESSED_ETC_RGB, EPF_COMPRESSED_ETC_RGB, true, "flipping compressed pixel format not supported"},
        {EPF_RGB16F, EPF_RGBA16F, false, "handling floating point conversion"},
        {EPF_RGBA32F, EPF_R8G8B8A8, false, "handling floating point conversion"},
        {EPF_A8, EPF_L8, false, "conversion to luminance from float format not implemented yet"},
        {EPF_RGBA16F, EPF_L8, false, "conversion to luminance from float format not implemented yet"},
        {EPF_COMPRESSED_ATITC_RGB, EPF_R8G8B8A8, false, "decompression of ATC formats not implemented"},
        {EPF_STENCIL8, EPF_R8G8B8, false, "unsupported pixel conversion"},
        {EPF_STENCIL1, EPF_R8G8B8A8, false, nullptr},
        {EPF_R8G8B8A8, EPF_STENCIL4, false, nullptr},
        {EPF_A8L8, EPF_L8, false, nullptr},
        {EPF_UNKNOWN, EPF_L8, false, "Bad conversion parameters|unknown pixel format"},
    };
    // The largest source among the cases is RGBA32F: 4 x 4 pixels of 16 bytes need exactly 256. A
    // larger format or rectangle needs larger buffers, in case a pair is not refused and the
    // converter really runs.
    Bytes src(256, 0x11), dst(256, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(getName(c.src)) + " -> " + getName(c.dst));
        // A fresh recorder per case keeps a message from an earlier pair from satisfying this one.
        testkit::ImageLogRecorder log;
        EXPECT_FALSE(convert(c.src, src.data(), 0, c.dst, dst.data(), 0, 4, 4, c.flip));
        // A null message is a stricter demand than a text: the refusal must leave the log
        // completely empty, without even a warning.
        if (c.message)
            EXPECT_TRUE(log.contains(c.message, ELL_ERROR)) << (log.lines.empty() ? "" : log.lines[0]);
        else
            EXPECT_TRUE(log.lines.empty());
    }
}

TEST(PixelConversionTest, EmptyRectanglesSucceed)
{
    Bytes b(4, 0);
    EXPECT_TRUE(convert(EPF_R8G8B8A8, b.data(), 0, EPF_R5G6B5, b.data() + 0, 0, 0, 5, false));
    // The destination is null here, so an empty rectangle has to count as success before a missing
    // buffer counts as an error.
    EXPECT_TRUE(convert(EPF_R8G8B8A8, b.data(), 0, EPF_L8, nullptr, 0, 3, 0, true));
    // In-place conversion between these two formats is refused for a 2 x 2 image in
    // InPlaceConversions, but with nothing to convert the different pixel sizes must not matter.
    EXPECT_TRUE(convert(EPF_R5G6B5, b.data(), 0, EPF_R8G8B8A8, b.data(), 0, 0, 0, true));
}

// In this table kind 0 goes with one-byte pixels, 1 with two-byte and 2 with three-byte and
// four-byte ones. Kind 3 marks formats the packed path can't take: floating point, stencils
// smaller than a byte, and compressed blocks.
TEST(PixelConversionTest, PackedWordKindsAndRefusals)
{
    struct {
        E_PIXEL_FORMAT f;
        u32 kind;
    } kinds[] = {
        {EPF_L8, 0},          {EPF_A8, 0},        {EPF_STENCIL8, 0},      {EPF_L16, 1},
        {EPF_A8L8, 1},        {EPF_R5G6B5, 1},    {EPF_DEPTH16, 1},       {EPF_R8G8B8, 2},
        {EPF_R8G8B8A8, 2},    {EPF_DEPTH24, 2},   {EPF_A2B10G10R10, 2},   {EPF_DEPTH24_STENCIL8, 2},
        {EPF_RGBA16F, 3},     {EPF_RGB32F, 3},    {EPF_STENCIL1, 3},      {EPF_STENCIL4, 3},
        {EPF_COMPRESSED_ETC_RGB, 3},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(detail::getPackedWordKind(k.f), k.kind) << getName(k.f);

    Bytes src(16, 0), dst(16, 0);
    // Calls the packed converter directly to show that it refuses a kind 3 format itself, first as
    // the source and then as the destination, rather than relying on convert to filter such pairs.
    EXPECT_FALSE(detail::convertPacked(EPF_RGBA16F, src.data(), 8, EPF_R8G8B8A8, dst.data(), 4, 1, 1, false));
    EXPECT_FALSE(detail::convertPacked(EPF_R8G8B8A8, src.data(), 4, EPF_STENCIL1, dst.data(), 1, 1, 1, false));
}

TEST(PixelConversionTest, ThreeByteDestinationsGetThreeBytesPerPixel)
{
    // A 16-bit source into a 3-byte destination must not write a fourth byte per pixel.
    const Bytes src = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00};
    // Three pixels fill 9 bytes. A fourth byte written with the last pixel would land in the 3
    // spare ones; one written with an earlier pixel could be hidden by the next.
    Bytes dst(9 + 3, 0xEE);
    ASSERT_TRUE(convert(EPF_R5G6B5, src.data(), 0, EPF_R8G8B8, dst.data(), 0, 3, 1, false));
    EXPECT_EQ(hex(dst), hex(Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 0xEE, 0xEE, 0xEE}));

    const Bytes lum = {0x12, 0x34};
    Bytes bgr(6 + 2, 0xEE);
    // An A8 source spreads its value over the colour channels, so 0x12 becomes three bytes of
    // 0x12.
    ASSERT_TRUE(convert(EPF_A8, lum.data(), 0, EPF_B8G8R8, bgr.data(), 0, 2, 1, false));
    EXPECT_EQ(hex(bgr), hex(Bytes{0x12, 0x12, 0x12, 0x34, 0x34, 0x34, 0xEE, 0xEE}));
}

TEST(PixelConversionTest, UnpackPalettized)
{
    // A 4-bit index can reach entry 15, so the palette has room for 16 entries of 4 bytes. The
    // entries not listed are zero-initialised.
    const u8 palette32[16 * 4] = {
        0,  0,  0,  0,  // 0
        10, 11, 12, 13, // 1
        20, 21, 22, 23, // 2
        30, 31, 32, 33, // 3
    };
    // 4-bit indices: high nibble first.
    {
        const u8 src[2] = {0x12, 0x30};
        u8 dst[4 * 4];
        // 0x12 yields indices 1 and 2, and 0x30 yields 3 and 0. Taking the low nibble first would
        // give 2, 1, 0, 3 and fail the comparison.
        ASSERT_TRUE(unpackPalettized(src, 2, 4, EPF_R8G8B8A8, palette32, dst, 16, 4, 1, false));
        const u8 expected[16] = {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 0, 0, 0, 0};
        EXPECT_EQ(0, std::memcmp(dst, expected, 16));
    }
    // 1-bit indices: bits 7 down to 0, rows flipped, second row has its own byte.
    {
        const u8 pal8[2] = {0x00, 0xFF};
        const u8 src[4] = {0xA5, 0x80, 0x01, 0x00};
        u8 dst[2 * 9];
        // Nine 1-bit pixels need 2 bytes per row, the second used for one bit. 0xA5 is 10100101
        // and the top bit of 0x80 supplies the ninth pixel; the flip puts that row at dst + 9.
        ASSERT_TRUE(unpackPalettized(src, 2, 1, EPF_L8, pal8, dst, 9, 9, 2, true));
        const u8 row0[9] = {0xFF, 0, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0xFF};
        const u8 row1[9] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0};
        EXPECT_EQ(0, std::memcmp(dst + 9, row0, 9));
        EXPECT_EQ(0, std::memcmp(dst, row1, 9));
    }
    // 2-bit indices into a 16-bit palette.
    {
        const u16 pal16[4] = {0x1111, 0x2222, 0x3333, 0x4444};
        const u8 src[1] = {0x1B}; // 0, 1, 2, 3
        u16 dst[4];
        // Binary 00 01 10 11 is read from the top pair of bits down. Both pitches are 0, which
        // stands for the natural row size: 1 byte of indices and 8 bytes of output.
        ASSERT_TRUE(unpackPalettized(src, 0, 2, EPF_R5G6B5, pal16, dst, 0, 4, 1, false));
        EXPECT_EQ(dst[0], 0x1111);
        EXPECT_EQ(dst[1], 0x2222);
        EXPECT_EQ(dst[2], 0x3333);
        EXPECT_EQ(dst[3], 0x4444);
    }
    // 8-bit indices.
    {
        u8 pal[256];
        // The palette runs backwards so that an index copied straight through is noticed: index 7
        // must give 248.
        for (int i = 0; i < 256; ++i)
            pal[i] = (u8)(255 - i);
        const u8 src[3] = {0, 7, 255};
        u8 dst[3];
        ASSERT_TRUE(unpackPalettized(src, 3, 8, EPF_A8, pal, dst, 3, 3, 1, false));
        EXPECT_EQ(dst[0], 255);
        EXPECT_EQ(dst[1], 248);
        EXPECT_EQ(dst[2], 0);
    }

    testkit::ImageLogRecorder log;
    u8 buf[64] = {};
    // The output starts at buf + 16, apart from the indices, so the refusal can't come from the
    // in-place check.
    EXPECT_FALSE(unpackPalettized(buf, 4, 3, EPF_R8G8B8A8, palette32, buf + 16, 0, 4, 1, false));
    EXPECT_TRUE(log.contains("invalid bpp value|should be 1, 2, 4 or 8", ELL_ERROR));
    EXPECT_FALSE(unpackPalettized(buf, 4, 16, EPF_R8G8B8A8, palette32, buf + 16, 0, 4, 1, false));
    EXPECT_FALSE(unpackPalettized(buf, 4, 4, EPF_R8G8B8A8, palette32, buf, 0, 4, 1, false));
    EXPECT_TRUE(log.contains("in-place unpacking of palettized image not supported", ELL_ERROR));
    // The palettes accepted above have entries of 1, 2 or 4 bytes; a 3-byte entry is refused, and
    // the message must name the format.
    EXPECT_FALSE(unpackPalettized(buf, 4, 4, EPF_R8G8B8, palette32, buf + 16, 0, 4, 1, false));
    EXPECT_TRUE(log.contains("palette format not supported|R8G8B8", ELL_ERROR));
    EXPECT_FALSE(unpackPalettized(buf, 4, 4, EPF_UNKNOWN, palette32, buf + 16, 0, 4, 1, false));
    EXPECT_TRUE(log.contains("palette format not supported|unknown", ELL_ERROR));
}

} // namespace
