/*
 * Pins down the pixel format table and the functions derived from it: names, channel layouts,
 * lookup by masks, row and mipmap sizes, swizzle tables and byte swapping. The expected values are
 * literals held in the tests, so a changed table entry shows up as a mismatch instead of being
 * compared with itself. Rows is the shared reference; its order must follow the enum values
 * because it is indexed by them. One test instead checks the table against itself, rebuilding
 * masks from bit counts and shifts.
 */
#include "eng/video/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_PixelFormatTest {

using namespace eng;
using namespace eng::video;
using namespace eng::video::pixel_format;

namespace {

// The expected descriptor of one format. For uncompressed formats the block is a single pixel, so
// bytes is the pixel size.
struct FormatRow {
    E_PIXEL_FORMAT format;
    const char* name;
    u32 flags;
    // The values follow the storage unit: 0 for bytes, 1 and 2 for 16-bit and 32-bit words, 3 and
    // 4 for 16-bit and 32-bit floats. The two stencils smaller than a byte carry 255, and
    // compressed formats carry 0.
    u8 unit;
    u8 bytes;
    u8 bits;
    u8 comps;
    u8 bw, bh, bd;
    // Lower limit in bytes for one mipmap slice, 0 meaning no limit. MipmapSizes shows its effect:
    // a 1 x 1 PVRTC level still takes 32 bytes.
    u8 minSize;
};

const u32 a = EPFF_ALPHA, f = EPFF_FLOAT, l = EPFF_LUMINANCE, k = EPFF_COMPRESSED, d = EPFF_DEPTH,
          s = EPFF_STENCIL, p = EPFF_PACKED;

// Written out from the format list independently of the library's table.
const FormatRow Rows[] = {
    {EPF_L8, "L8", l, 0, 1, 8, 1, 1, 1, 1, 0},
    {EPF_L16, "L16", l, 1, 2, 16, 1, 1, 1, 1, 0},
    {EPF_A8, "A8", a, 0, 1, 8, 1, 1, 1, 1, 0},
    {EPF_A8L8, "A8L8", a | l, 0, 2, 16, 2, 1, 1, 1, 0},
    {EPF_L8A8, "L8A8", a | l, 0, 2, 16, 2, 1, 1, 1, 0},
    {EPF_R5G6B5, "R5G6B5", p, 1, 2, 16, 3, 1, 1, 1, 0},
    {EPF_A4R4G4B4, "A4R4G4B4", a | p, 1, 2, 16, 4, 1, 1, 1, 0},
    {EPF_R4G4B4A4, "R4G4B4A4", a | p, 1, 2, 16, 4, 1, 1, 1, 0},
    {EPF_A1R5G5B5, "A1R5G5B5", a | p, 1, 2, 16, 4, 1, 1, 1, 0},
    {EPF_R5G5B5A1, "R5G5B5A1", a | p, 1, 2, 16, 4, 1, 1, 1, 0},
    {EPF_R8G8B8, "R8G8B8", 0, 0, 3, 24, 3, 1, 1, 1, 0},
    {EPF_B8G8R8, "B8G8R8", 0, 0, 3, 24, 3, 1, 1, 1, 0},
    {EPF_A8R8G8B8, "A8R8G8B8", a, 0, 4, 32, 4, 1, 1, 1, 0},
    {EPF_B8G8R8A8, "B8G8R8A8", a, 0, 4, 32, 4, 1, 1, 1, 0},
    {EPF_R8G8B8A8, "R8G8B8A8", a, 0, 4, 32, 4, 1, 1, 1, 0},
    {EPF_A8B8G8R8, "A8B8G8R8", a, 0, 4, 32, 4, 1, 1, 1, 0},
    {EPF_A2B10G10R10, "A2B10G10R10", a | p, 2, 4, 32, 4, 1, 1, 1, 0},
    {EPF_COMPRESSED_RGB_S3TC_DXT1, "COMPRESSED_RGB_S3TC_DXT1", k, 0, 8, 4, 3, 4, 4, 1, 0},
    {EPF_COMPRESSED_RGBA_S3TC_DXT1, "COMPRESSED_RGBA_S3TC_DXT1", a | k, 0, 8, 4, 4, 4, 4, 1, 0},
    {EPF_COMPRESSED_RGBA_S3TC_DXT3, "COMPRESSED_RGBA_S3TC_DXT3", a | k, 0, 16, 8, 4, 4, 4, 1, 0},
    {EPF_COMPRESSED_RGBA_S3TC_DXT5, "COMPRESSED_RGBA_S3TC_DXT5", a | k, 0, 16, 8, 4, 4, 4, 1, 0},
    {EPF_COMPRESSED_RGB_PVRTC_2BPP, "COMPRESSED_RGB_PVRTC_2BPP", k, 0, 8, 2, 3, 8, 4, 1, 32},
    {EPF_COMPRESSED_RGBA_PVRTC_2BPP, "COMPRESSED_RGBA_PVRTC_2BPP", a | k, 0, 8, 2, 4, 8, 4, 1, 32},
    {EPF_COMPRESSED_RGB_PVRTC_4BPP, "COMPRESSED_RGB_PVRTC_4BPP", k, 0, 8, 4, 3, 4, 4, 1, 32},
    {EPF_COMPRESSED_RGBA_PVRTC_4BPP, "COMPRESSED_RGBA_PVRTC_4BPP", a | k, 0, 8, 4, 4, 4, 4, 1, 32},
    {EPF_COMPRESSED_ATITC_RGBA, "EPF_COMPRESSED_ATITC_RGBA", a | k, 0, 8, 8, 4, 1, 1, 1, 16},
    {EPF_COMPRESSED_ATITC_RGB, "EPF_COMPRESSED_ATITC_RGB", k, 0, 8, 4, 3, 4, 4, 1, 8},
    {EPF_COMPRESSED_ETC_RGB, "EPF_COMPRESSED_ETC_RGB", k, 0, 8, 4, 3, 1, 1, 1, 8},
    {EPF_RGB16F, "RGB16F", f, 3, 6, 48, 3, 1, 1, 1, 0},
    {EPF_RGBA16F, "RGBA16F", a | f, 3, 8, 64, 4, 1, 1, 1, 0},
    {EPF_RGB32F, "RGB32F", f, 4, 12, 96, 3, 1, 1, 1, 0},
    {EPF_RGBA32F, "RGBA32F", a | f, 4, 16, 128, 4, 1, 1, 1, 0},
    {EPF_DEPTH16, "DEPTH16", d, 1, 2, 16, 1, 1, 1, 1, 0},
    {EPF_DEPTH24, "DEPTH24", d | p, 2, 4, 32, 1, 1, 1, 1, 0},
    {EPF_DEPTH32, "DEPTH32", d, 2, 4, 32, 1, 1, 1, 1, 0},
    {EPF_DEPTH24_STENCIL8, "DEPTH24_STENCIL8", d | s | p, 2, 4, 32, 2, 1, 1, 1, 0},
    {EPF_STENCIL1, "STENCIL1", s | p, 255, 1, 1, 1, 1, 1, 1, 0},
    {EPF_STENCIL4, "STENCIL4", s | p, 255, 1, 4, 1, 1, 1, 1, 0},
    {EPF_STENCIL8, "STENCIL8", s, 0, 1, 8, 1, 1, 1, 1, 0},
    {EPF_UNKNOWN, "unknown", 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

TEST(PixelFormatTest, EveryRowMatchesItsDescriptor)
{
    // The count is fixed on purpose: adding a format must also add a row here and raise the loop
    // bounds that use 40.
    ASSERT_EQ(sizeof(Rows) / sizeof(Rows[0]), 40u);
    for (u32 i = 0; i < 40; ++i) {
        const FormatRow& r = Rows[i];
        SCOPED_TRACE(r.name);
        // Enum value and row index must agree. ASSERT stops at the first difference, since a
        // shifted enum would make the later comparisons fail for the wrong reason.
        ASSERT_EQ((u32)r.format, i);
        const SPixelFormatDesc& desc = getDesc(r.format);
        EXPECT_EQ(desc.Flags, r.flags);
        EXPECT_EQ(desc.UnitType, r.unit);
        EXPECT_EQ(desc.BlockBytes, r.bytes);
        EXPECT_EQ(desc.BitsPerPixel, r.bits);
        EXPECT_EQ(desc.ComponentCount, r.comps);
        EXPECT_EQ(desc.BlockWidth, r.bw);
        EXPECT_EQ(desc.BlockHeight, r.bh);
        EXPECT_EQ(desc.BlockDepth, r.bd);
        EXPECT_EQ(desc.MinimumSize, r.minSize);
        EXPECT_STREQ(getName(r.format), r.name);
    }
}

TEST(PixelFormatTest, NameArrayHas39NamesAndAnEmptyTail)
{
    // The pointer is null, so it carries nothing but its type, which tells the function whose
    // names are wanted.
    const char* const* names = getStringsInternal((E_PIXEL_FORMAT*)nullptr);
    // Index 39 is EPF_UNKNOWN, which has no name in the array; the word "unknown" comes from
    // getName, not from here.
    for (u32 i = 0; i < 39; ++i)
        EXPECT_STREQ(names[i], Rows[i].name);
    EXPECT_STREQ(names[39], "");
    // 200 lies outside the enum, so getName must check the range instead of indexing the table
    // with it.
    EXPECT_STREQ(getName((E_PIXEL_FORMAT)200), "unknown");
}

// Expected layout of one format, with the array slots in the order red, green, blue, alpha for
// colour formats. Depth and stencil formats use the leading slots for their own parts, as
// DEPTH24_STENCIL8 does with 24 and 8 bits.
struct LayoutRow {
    E_PIXEL_FORMAT format;
    u32 masks[4];
    u8 bits[4];
    u8 shifts[4];
    u8 units[4];
};

// Marks a channel without a unit of its own, either because the format lacks it, like alpha in L8,
// or because it is a bit field inside a packed word, like the channels of R5G6B5.
const u8 X = 255;

TEST(PixelFormatTest, ChannelLayouts)
{
    // Masks and shifts of byte formats refer to the pixel read as a little-endian word. In
    // A8R8G8B8 red is byte 1, hence unit 1, shift 8 and mask 0xFF00. Luminance formats repeat one
    // mask for red, green and blue.
    const LayoutRow rows[] = {
        {EPF_L8, {0xFF, 0xFF, 0xFF, 0}, {8, 8, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, X}},
        {EPF_A8, {0, 0, 0, 0xFF}, {0, 0, 0, 8}, {0, 0, 0, 0}, {X, X, X, 0}},
        {EPF_A8L8, {0xFF00, 0xFF00, 0xFF00, 0xFF}, {8, 0, 0, 8}, {8, 0, 0, 0}, {1, 1, 1, 0}},
        {EPF_L8A8, {0xFF, 0xFF, 0xFF, 0xFF00}, {8, 0, 0, 8}, {0, 0, 0, 8}, {0, 0, 0, 1}},
        {EPF_R5G6B5, {0xF800, 0x7E0, 0x1F, 0}, {5, 6, 5, 0}, {11, 5, 0, 0}, {X, X, X, X}},
        {EPF_A4R4G4B4, {0xF00, 0xF0, 0xF, 0xF000}, {4, 4, 4, 4}, {8, 4, 0, 12}, {X, X, X, X}},
        {EPF_R5G5B5A1, {0xF800, 0x7C0, 0x3E, 0x1}, {5, 5, 5, 1}, {11, 6, 1, 0}, {X, X, X, X}},
        {EPF_B8G8R8, {0xFF0000, 0xFF00, 0xFF, 0}, {8, 8, 8, 0}, {16, 8, 0, 0}, {2, 1, 0, X}},
        {EPF_A8R8G8B8, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, {8, 8, 8, 8}, {8, 16, 24, 0}, {1, 2, 3, 0}},
        {EPF_A8B8G8R8, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {8, 8, 8, 8}, {24, 16, 8, 0}, {3, 2, 1, 0}},
        {EPF_A2B10G10R10, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, {10, 10, 10, 2}, {0, 10, 20, 30}, {X, X, X, X}},
        {EPF_RGBA16F, {0, 0, 0, 0}, {16, 16, 16, 16}, {0, 0, 0, 0}, {0, 1, 2, 3}},
        {EPF_DEPTH24_STENCIL8, {0xFFFFFF00, 0xFF, 0, 0}, {24, 8, 0, 0}, {8, 0, 0, 0}, {X, X, X, X}},
        {EPF_STENCIL4, {0xFFFFFFF8, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}, {X, X, X, X}},
        {EPF_STENCIL8, {0xFFFFFFF0, 0, 0, 0}, {8, 0, 0, 0}, {0, 0, 0, 0}, {0, X, X, X}},
    };
    for (const LayoutRow& r : rows) {
        SCOPED_TRACE(getName(r.format));
        const SPixelFormatDesc& desc = getDesc(r.format);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(desc.Masks[c], r.masks[c]) << c;
            EXPECT_EQ(desc.ComponentBits[c], r.bits[c]) << c;
            EXPECT_EQ(desc.ComponentShifts[c], r.shifts[c]) << c;
            EXPECT_EQ(desc.ComponentUnits[c], r.units[c]) << c;
        }
    }
}

TEST(PixelFormatTest, BitFieldMasksAgreeWithBitsAndShifts)
{
    // For every packed colour format each mask is exactly its field.
    for (u32 i = 0; i < 40; ++i) {
        const SPixelFormatDesc& desc = getDesc((E_PIXEL_FORMAT)i);
        // Depth and stencil formats are skipped even when packed, which leaves the 16-bit colour
        // formats and A2B10G10R10.
        if (!(desc.Flags & EPFF_PACKED) || (desc.Flags & (EPFF_DEPTH | EPFF_STENCIL)))
            continue;
        for (int c = 0; c < 4; ++c) {
            const u32 bits = desc.ComponentBits[c];
            // Green in R5G6B5 has 6 bits at shift 5: 63 << 5 is 0x7E0. The 64-bit literal keeps
            // the arithmetic clear of signed overflow for alpha in A2B10G10R10, where 3 << 30 sets
            // the top bit.
            const u32 field = bits ? (u32)(((1ull << bits) - 1) << desc.ComponentShifts[c]) : 0;
            EXPECT_EQ(desc.Masks[c], field) << getName((E_PIXEL_FORMAT)i) << " channel " << c;
        }
    }
}

TEST(PixelFormatTest, FindsFormatsByMasks)
{
    // A hit needs the four masks to match exactly: B8G8R8 and B8G8R8A8 differ in the alpha mask
    // alone, and R5G5B5 without alpha finds nothing. Where several formats share masks the order
    // decides: RGBA16F has four zero masks too, but the DXT1 format stands earlier in the enum and
    // is returned.
    struct {
        u32 r, g, b, a;
        E_PIXEL_FORMAT expected;
    } cases[] = {
        {0xFF, 0xFF, 0xFF, 0, EPF_L8},
        {0, 0, 0, 0, EPF_COMPRESSED_RGB_S3TC_DXT1},
        {0xF800, 0x7E0, 0x1F, 0, EPF_R5G6B5},
        {0x7C00, 0x3E0, 0x1F, 0x8000, EPF_A1R5G5B5},
        {0xF00, 0xF0, 0xF, 0xF000, EPF_A4R4G4B4},
        {0xFF0000, 0xFF00, 0xFF, 0xFF000000, EPF_B8G8R8A8},
        {0xFF0000, 0xFF00, 0xFF, 0, EPF_B8G8R8},
        {0xFF, 0xFF00, 0xFF0000, 0xFF000000, EPF_R8G8B8A8},
        {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, EPF_A2B10G10R10},
        {0xFFFF, 0, 0, 0, EPF_DEPTH16},
        {0xFFFFFF00, 0xFF, 0, 0, EPF_DEPTH24_STENCIL8},
        {0x7C00, 0x3E0, 0x1F, 0, EPF_UNKNOWN}, // X1R5G5B5 has no row
        {0x12345678, 0, 0, 0, EPF_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getFormat(c.r, c.g, c.b, c.a), c.expected) << getName(c.expected);
}

TEST(PixelFormatTest, Pitches)
{
    // Block formats round the width up to whole blocks: width 9 in 8-pixel PVRTC blocks of 8 bytes
    // gives 2 blocks, or 16. ETC is listed with 1 x 1 blocks and goes by bits instead, so 5 pixels
    // of 4 bits are 2.5 bytes and give 2, whereas the small stencils round up.
    struct {
        E_PIXEL_FORMAT f;
        u32 width;
        u32 pitch;
    } cases[] = {
        {EPF_R8G8B8, 5, 15},
        {EPF_R8G8B8A8, 7, 28},
        {EPF_R5G6B5, 3, 6},
        {EPF_L8, 0, 0},
        {EPF_RGBA32F, 2, 32},
        {EPF_COMPRESSED_RGB_PVRTC_2BPP, 9, 16},
        {EPF_COMPRESSED_RGB_PVRTC_2BPP, 8, 8},
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 5, 16},
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, 4, 16},
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, 1, 16},
        {EPF_COMPRESSED_ETC_RGB, 5, 2},
        {EPF_COMPRESSED_ETC_RGB, 8, 4},
        {EPF_COMPRESSED_ATITC_RGBA, 3, 3},
        {EPF_COMPRESSED_ATITC_RGB, 5, 16},
        {EPF_STENCIL1, 9, 2}, // a partial last byte counts whole
        {EPF_STENCIL1, 1, 1},
        {EPF_STENCIL4, 3, 2},
        {EPF_UNKNOWN, 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computePitch(c.f, c.width), c.pitch) << getName(c.f) << " width " << c.width;
}

TEST(PixelFormatTest, MipmapSizes)
{
    // Dimensions are halved per level and never drop below 1: 5 x 3 at level 1 is 2 x 1, so R8G8B8
    // needs 6 bytes. With uniform set, the row size stays that of level 0: 64 x 64 at level 2 has
    // 16 rows of 256 bytes instead of 64. Level 40 exceeds the width of a u32, so a bare shift by
    // the level would be undefined.
    struct {
        E_PIXEL_FORMAT f;
        u32 w, h;
        u8 level;
        bool uniform;
        u32 size;
    } cases[] = {
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 8, 8, 3, false, 32},
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 8, 8, 0, false, 32},
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 16, 16, 0, false, 128},
        {EPF_COMPRESSED_RGB_PVRTC_2BPP, 32, 16, 0, false, 128},
        {EPF_COMPRESSED_ETC_RGB, 8, 8, 3, false, 8},
        {EPF_COMPRESSED_ETC_RGB, 16, 16, 0, false, 128},
        {EPF_COMPRESSED_ATITC_RGBA, 4, 4, 2, false, 16},
        {EPF_COMPRESSED_RGBA_S3TC_DXT1, 8, 8, 3, false, 8},
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, 12, 6, 0, false, 96},
        {EPF_R8G8B8A8, 8, 8, 3, false, 4},
        {EPF_R8G8B8A8, 64, 64, 2, true, 256 * 16},
        {EPF_R8G8B8A8, 64, 64, 2, false, 64 * 16},
        {EPF_R8G8B8, 5, 3, 1, false, 6},
        {EPF_L8, 1, 1, 40, false, 1},
        {EPF_L8, 8, 2, 2, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computeMipmapSizeInBytes(c.f, c.w, c.h, c.level, c.uniform), c.size)
            << getName(c.f) << " " << c.w << "x" << c.h << " level " << (int)c.level;

    // This overload takes a depth before the level, and depth shrinks like the other two: 4 x 4 x
    // 4 at level 1 is 2 x 2 x 2, or 8 bytes, and at level 5 a single one.
    EXPECT_EQ(computeMipmapSizeInBytes(EPF_L8, 4, 4, 4, 1, false), 8u);
    EXPECT_EQ(computeMipmapSizeInBytes(EPF_L8, 4, 4, 4, 5, false), 1u);
    EXPECT_EQ(computeMipmapSizeInBytes(EPF_L8, 4, 4, 4, 0, false), 64u);
    // Minimum applied per slice, then multiplied by the depth.
    EXPECT_EQ(computeMipmapSizeInBytes(EPF_COMPRESSED_RGBA_PVRTC_4BPP, 4, 4, 2, 0, false), 64u);
}

TEST(PixelFormatTest, RelativeSwizzleTables)
{
    // Entry i names the source component that feeds destination component i. For B8G8R8A8 to
    // R8G8B8A8 the first entry is 2, because red is the third source byte.
    struct {
        E_PIXEL_FORMAT src, dst;
        u8 expected[4];
    } cases[] = {
        {EPF_B8G8R8A8, EPF_R8G8B8A8, {2, 1, 0, 3}},
        {EPF_R8G8B8A8, EPF_R8G8B8, {0, 1, 2, 9}},
        {EPF_L8, EPF_R8G8B8, {0, 0, 0, 9}},
        {EPF_A8L8, EPF_R8G8B8A8, {1, 1, 1, 0}},
        {EPF_R8G8B8, EPF_R8G8B8A8, {0, 1, 2, 9}}, // no alpha in the source
        {EPF_A8R8G8B8, EPF_A8B8G8R8, {0, 3, 2, 1}},
        {EPF_R8G8B8A8, EPF_L8, {0, 9, 9, 9}}, // luminance takes red alone
        {EPF_R8G8B8A8, EPF_L8A8, {0, 3, 9, 9}},
        {EPF_RGBA16F, EPF_RGB16F, {0, 1, 2, 9}},
    };
    for (const auto& c : cases) {
        // The 9s reveal which entries the function leaves alone: those past the destination's
        // component count, and alpha when the source has none. A caller therefore has to fill in
        // such an alpha itself rather than read the entry.
        u8 t[4] = {9, 9, 9, 9};
        // Compares addresses: the function returns the table it was given.
        EXPECT_EQ(computeRelativeSwizzleTable(c.src, c.dst, t), t);
        EXPECT_EQ(std::vector<u8>(t, t + 4), std::vector<u8>(c.expected, c.expected + 4))
            << getName(c.src) << " -> " << getName(c.dst);
    }
}

TEST(PixelFormatTest, SwapBytes)
{
    const u8 data[7] = {1, 2, 3, 4, 5, 6, 7};
    u8 out[7];

    // Out starts as a copy of data, so the memcmp after the three refused calls detects swapped
    // bytes but would accept a plain copy.
    std::memcpy(out, data, 7);
    EXPECT_FALSE(swapBytes(EPF_R8G8B8A8, data, 4, false, out));
    // R5G6B5 is swapped further down with the fourth argument false; passing true is what turns
    // the swap off here.
    EXPECT_FALSE(swapBytes(EPF_R5G6B5, data, 6, true, out));
    EXPECT_FALSE(swapBytes(EPF_COMPRESSED_RGBA_PVRTC_4BPP, data, 4, false, out));
    EXPECT_EQ(0, std::memcmp(out, data, 7));

    // Three 16-bit units; the seventh byte is not touched.
    u8 r5[7] = {1, 2, 3, 4, 5, 6, 7};
    // Source and destination are the same array, so a unit's bytes must be read before they are
    // overwritten. The size is given in bytes, not in units.
    EXPECT_TRUE(swapBytes(EPF_R5G6B5, r5, 6, false, r5));
    const u8 r5Expected[7] = {2, 1, 4, 3, 6, 5, 7};
    EXPECT_EQ(0, std::memcmp(r5, r5Expected, 7));

    u8 half[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    u8 halfOut[8] = {};
    // The swap works per component, not per pixel: the 8-byte pixel is treated as four 16-bit
    // halves, so their order stays the same.
    EXPECT_TRUE(swapBytes(EPF_RGBA16F, half, 8, false, halfOut));
    const u8 halfExpected[8] = {2, 1, 4, 3, 6, 5, 8, 7};
    EXPECT_EQ(0, std::memcmp(halfOut, halfExpected, 8));

    // 32-bit units: whole words only.
    u8 w[7] = {1, 2, 3, 4, 5, 6, 7};
    // Seven bytes hold one whole 32-bit word. It is reversed, and the 3 bytes left over keep their
    // values although they lie within the given size.
    EXPECT_TRUE(swapBytes(EPF_A2B10G10R10, w, 7, false, w));
    const u8 wExpected[7] = {4, 3, 2, 1, 5, 6, 7};
    EXPECT_EQ(0, std::memcmp(w, wExpected, 7));
}

} // namespace

}  // namespace test_PixelFormatTest
}  // namespace
