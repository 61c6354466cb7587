/*
 * Describes each pixel format in one table row and derives names, row lengths, mipmap sizes,
 * channel reordering and byte swapping from those rows. The format value is the index into both
 * the name list and the table, so the two must keep the order of the enum. Level sizes build on
 * computePitch, which gives the bytes of one row, and the version with a depth builds on the one
 * without. Nothing here keeps state between calls.
 */
#include "eng/video/PixelFormat.h"

#include <cstring>

namespace eng {
namespace video {

namespace {

// One entry per format in enum order; a new format needs its entry at the same place here and in
// PFDTable.
const char* const PixelFormatNames[EPF_UNKNOWN + 1] = {
    "L8",
    "L16",
    "A8",
    "A8L8",
    "L8A8",
    "R5G6B5",
    "A4R4G4B4",
    "R4G4B4A4",
    "A1R5G5B5",
    "R5G5B5A1",
    "R8G8B8",
    "B8G8R8",
    "A8R8G8B8",
    "B8G8R8A8",
    "R8G8B8A8",
    "A8B8G8R8",
    "A2B10G10R10",
    "COMPRESSED_RGB_S3TC_DXT1",
    "COMPRESSED_RGBA_S3TC_DXT1",
    "COMPRESSED_RGBA_S3TC_DXT3",
    "COMPRESSED_RGBA_S3TC_DXT5",
    "COMPRESSED_RGB_PVRTC_2BPP",
    "COMPRESSED_RGBA_PVRTC_2BPP",
    "COMPRESSED_RGB_PVRTC_4BPP",
    "COMPRESSED_RGBA_PVRTC_4BPP",
    "EPF_COMPRESSED_ATITC_RGBA",
    "EPF_COMPRESSED_ATITC_RGB",
    "EPF_COMPRESSED_ETC_RGB",
    "RGB16F",
    "RGBA16F",
    "RGB32F",
    "RGBA32F",
    "DEPTH16",
    "DEPTH24",
    "DEPTH32",
    "DEPTH24_STENCIL8",
    "STENCIL1",
    "STENCIL4",
    "STENCIL8",
    "",
};

} // namespace

// The argument is never read; its type alone selects this overload.
const char* const* getStringsInternal(E_PIXEL_FORMAT*) { return PixelFormatNames; }

namespace pixel_format {

namespace detail {

namespace {
// Short names that keep each table row on one line.
const u32 A = EPFF_ALPHA;
const u32 F = EPFF_FLOAT;
const u32 L = EPFF_LUMINANCE;
const u32 K = EPFF_COMPRESSED;
const u32 D = EPFF_DEPTH;
const u32 S = EPFF_STENCIL;
const u32 P = EPFF_PACKED;
// Marks a channel that has no whole unit of its own, either because it is absent or because it
// shares a packed unit with others.
const u8 N = 255; // no unit
} // namespace

// clang-format off
const SPixelFormatDesc PFDTable[EPF_UNKNOWN + 1] = {
    // Flags, masks R G B A, unit, bytes, bits, comps, bits R G B A, shifts R G B A, units R G B A, block W H D, min
    /* 0 L8 */     {L, {0xFF, 0xFF, 0xFF, 0}, EUT_U8, 1, 8, 1, {8, 8, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    /* 1 L16 */    {L, {0xFFFF, 0xFFFF, 0xFFFF, 0}, EUT_U16, 2, 16, 1, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    /* 2 A8 */     {A, {0, 0, 0, 0xFF}, EUT_U8, 1, 8, 1, {0, 0, 0, 8}, {0, 0, 0, 0}, {N, N, N, 0}, 1, 1, 1, 0},
    /* 3 A8L8 */   {A | L, {0xFF00, 0xFF00, 0xFF00, 0xFF}, EUT_U8, 2, 16, 2, {8, 0, 0, 8}, {8, 0, 0, 0}, {1, 1, 1, 0}, 1, 1, 1, 0},
    /* 4 L8A8 */   {A | L, {0xFF, 0xFF, 0xFF, 0xFF00}, EUT_U8, 2, 16, 2, {8, 0, 0, 8}, {0, 0, 0, 8}, {0, 0, 0, 1}, 1, 1, 1, 0},
    /* 5 R5G6B5 */ {P, {0xF800, 0x7E0, 0x1F, 0}, EUT_U16, 2, 16, 3, {5, 6, 5, 0}, {11, 5, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* 6 A4R4G4B4 */ {A | P, {0xF00, 0xF0, 0xF, 0xF000}, EUT_U16, 2, 16, 4, {4, 4, 4, 4}, {8, 4, 0, 12}, {N, N, N, N}, 1, 1, 1, 0},
    /* 7 R4G4B4A4 */ {A | P, {0xF000, 0xF00, 0xF0, 0xF}, EUT_U16, 2, 16, 4, {4, 4, 4, 4}, {12, 8, 4, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* 8 A1R5G5B5 */ {A | P, {0x7C00, 0x3E0, 0x1F, 0x8000}, EUT_U16, 2, 16, 4, {5, 5, 5, 1}, {10, 5, 0, 15}, {N, N, N, N}, 1, 1, 1, 0},
    /* 9 R5G5B5A1 */ {A | P, {0xF800, 0x7C0, 0x3E, 0x1}, EUT_U16, 2, 16, 4, {5, 5, 5, 1}, {11, 6, 1, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* 10 R8G8B8 */ {0, {0xFF, 0xFF00, 0xFF0000, 0}, EUT_U8, 3, 24, 3, {8, 8, 8, 0}, {0, 8, 16, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    /* 11 B8G8R8 */ {0, {0xFF0000, 0xFF00, 0xFF, 0}, EUT_U8, 3, 24, 3, {8, 8, 8, 0}, {16, 8, 0, 0}, {2, 1, 0, N}, 1, 1, 1, 0},
    /* 12 A8R8G8B8 */ {A, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, EUT_U8, 4, 32, 4, {8, 8, 8, 8}, {8, 16, 24, 0}, {1, 2, 3, 0}, 1, 1, 1, 0},
    /* 13 B8G8R8A8 */ {A, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, EUT_U8, 4, 32, 4, {8, 8, 8, 8}, {16, 8, 0, 24}, {2, 1, 0, 3}, 1, 1, 1, 0},
    /* 14 R8G8B8A8 */ {A, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, EUT_U8, 4, 32, 4, {8, 8, 8, 8}, {0, 8, 16, 24}, {0, 1, 2, 3}, 1, 1, 1, 0},
    /* 15 A8B8G8R8 */ {A, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, EUT_U8, 4, 32, 4, {8, 8, 8, 8}, {24, 16, 8, 0}, {3, 2, 1, 0}, 1, 1, 1, 0},
    /* 16 A2B10G10R10 */ {A | P, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, EUT_U32, 4, 32, 4, {10, 10, 10, 2}, {0, 10, 20, 30}, {N, N, N, N}, 1, 1, 1, 0},
    /* 17 DXT1 RGB */  {K, {0, 0, 0, 0}, EUT_U8, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    /* 18 DXT1 RGBA */ {A | K, {0, 0, 0, 0}, EUT_U8, 8, 4, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    /* 19 DXT3 */      {A | K, {0, 0, 0, 0}, EUT_U8, 16, 8, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    /* 20 DXT5 */      {A | K, {0, 0, 0, 0}, EUT_U8, 16, 8, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 0},
    /* 21 PVRTC RGB 2 */  {K, {0, 0, 0, 0}, EUT_U8, 8, 2, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 8, 4, 1, 32},
    /* 22 PVRTC RGBA 2 */ {A | K, {0, 0, 0, 0}, EUT_U8, 8, 2, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 8, 4, 1, 32},
    /* 23 PVRTC RGB 4 */  {K, {0, 0, 0, 0}, EUT_U8, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 32},
    /* 24 PVRTC RGBA 4 */ {A | K, {0, 0, 0, 0}, EUT_U8, 8, 4, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 32},
    /* 25 ATITC RGBA */   {A | K, {0, 0, 0, 0}, EUT_U8, 8, 8, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 16},
    /* 26 ATITC RGB */    {K, {0, 0, 0, 0}, EUT_U8, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 4, 4, 1, 8},
    /* 27 ETC RGB */      {K, {0, 0, 0, 0}, EUT_U8, 8, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 8},
    /* 28 RGB16F */  {F, {0, 0, 0, 0}, EUT_F16, 6, 48, 3, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    /* 29 RGBA16F */ {A | F, {0, 0, 0, 0}, EUT_F16, 8, 64, 4, {16, 16, 16, 16}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    /* 30 RGB32F */  {F, {0, 0, 0, 0}, EUT_F32, 12, 96, 3, {32, 32, 32, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    /* 31 RGBA32F */ {A | F, {0, 0, 0, 0}, EUT_F32, 16, 128, 4, {32, 32, 32, 32}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    /* 32 DEPTH16 */ {D, {0xFFFF, 0, 0, 0}, EUT_U16, 2, 16, 1, {16, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    /* 33 DEPTH24 */ {D | P, {0xFFFFFF00, 0, 0, 0}, EUT_U32, 4, 32, 1, {24, 0, 0, 0}, {8, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    /* 34 DEPTH32 */ {D, {0xFFFFFFFF, 0, 0, 0}, EUT_U32, 4, 32, 1, {32, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    /* 35 DEPTH24_STENCIL8 */ {D | S | P, {0xFFFFFF00, 0xFF, 0, 0}, EUT_U32, 4, 32, 2, {24, 8, 0, 0}, {8, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* 36 STENCIL1 */ {S | P, {0xFFFFFFFE, 0, 0, 0}, EUT_BELOW_BYTE, 1, 1, 1, {1, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* 37 STENCIL4 */ {S | P, {0xFFFFFFF8, 0, 0, 0}, EUT_BELOW_BYTE, 1, 4, 1, {4, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* 38 STENCIL8 */ {S, {0xFFFFFFF0, 0, 0, 0}, EUT_U8, 1, 8, 1, {8, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    /* 39 UNKNOWN */  {0, {0, 0, 0, 0}, EUT_U8, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 0, 0, 0, 0},
};
// clang-format on

} // namespace detail

// The unsigned cast sends negative values the same way as those past the end, so every value
// outside the known formats gives the fixed word.
const char* getName(E_PIXEL_FORMAT format)
{
    const u32 v = (u32)format;
    if (v >= (u32)EPF_UNKNOWN)
        return "unknown";
    return PixelFormatNames[v];
}

// Finds a format by its four channel masks; all four must match, and the first matching row wins.
// Masks 0xF800, 0x7E0, 0x1F and 0 give R5G6B5.
E_PIXEL_FORMAT getFormat(u32 redMask, u32 greenMask, u32 blueMask, u32 alphaMask)
{
    for (u32 i = 0; i <= (u32)EPF_UNKNOWN; ++i) {
        const u32* m = detail::PFDTable[i].Masks;
        if (m[0] == redMask && m[1] == greenMask && m[2] == blueMask && m[3] == alphaMask)
            return (E_PIXEL_FORMAT)i;
    }
    return EPF_UNKNOWN;
}

// Bytes in one row of pixels, or in one row of blocks where the format has blocks at least two
// pixels wide.
u32 computePitch(E_PIXEL_FORMAT format, u32 width)
{
    const SPixelFormatDesc& d = getDesc(format);
    // A row of a plain format narrower than a byte takes its last partial byte whole; compressed
    // rows keep the stored files' rule.
    if (d.BlockWidth < 2) {
        // Five pixels of STENCIL1 take (5 + 7) / 8 = 1 byte, while five of ETC at 4 bits give 20 /
        // 8 = 2, rounded down. The product is made in 64 bits because width times up to 128 bits
        // can pass 32.
        const u64 round = (d.Flags & EPFF_COMPRESSED) ? 0 : 7;
        return (u32)(((u64)width * d.BitsPerPixel + round) / 8);
    }
    // Partial blocks count whole: a DXT1 row of 10 pixels needs 3 blocks of 8 bytes, so 24.
    return ((width + d.BlockWidth - 1) / d.BlockWidth) * d.BlockBytes;
}

namespace {
// Size of a dimension at a mipmap level, never below 1: 5 at level 3 shifts to 0 and becomes 1.
inline u32 shiftedAtLeastOne(u32 v, u32 level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such levels are handled apart.
    const u32 s = level >= 32 ? 0 : (v >> level);
    return s < 1 ? 1 : s;
}
} // namespace

// Bytes of one mipmap level of a 2D image. Width and height are those of level 0.
u32 computeMipmapSizeInBytes(E_PIXEL_FORMAT format, u32 width, u32 height, u8 level, bool uniformPitch)
{
    const SPixelFormatDesc& d = getDesc(format);
    // With uniformPitch each level keeps the row length of level 0, and only the number of rows
    // shrinks.
    const u32 rowWidth = uniformPitch ? width : shiftedAtLeastOne(width, level);
    const u32 rowBytes = computePitch(format, rowWidth);
    const u32 h = shiftedAtLeastOne(height, level);
    // Rows of blocks, rounded up: a height of 10 with blocks 4 high gives 3.
    const u32 rows = d.BlockHeight >= 2 ? (h + d.BlockHeight - 1) / d.BlockHeight : h;
    const u32 size = rowBytes * rows;
    // Small levels of some compressed formats have a least size. A 2 by 2 level of 4-bit PVRTC
    // comes to 8 bytes and is raised to 32.
    return size < d.MinimumSize ? d.MinimumSize : size;
}

// Depth shrinks with the level as well. The least size is applied to each slice before
// multiplying, not to the total.
u32 computeMipmapSizeInBytes(E_PIXEL_FORMAT format, u32 width, u32 height, u32 depth, u8 level, bool uniformPitch)
{
    return computeMipmapSizeInBytes(format, width, height, level, uniformPitch) * shiftedAtLeastOne(depth, level);
}

// For each unit of the destination pixel, stores which source unit to read. From R8G8B8A8 to
// B8G8R8A8 the table becomes 2, 1, 0, 3. Entries that no channel reaches keep what the caller put
// there, so the table should be filled beforehand.
u8* computeRelativeSwizzleTable(E_PIXEL_FORMAT srcFormat, E_PIXEL_FORMAT dstFormat, u8* table)
{
    const SPixelFormatDesc& s = getDesc(srcFormat);
    const SPixelFormatDesc& d = getDesc(dstFormat);
    // Unit indices of 255 would write outside the four entries.
    auto enter = [&](int c) {
        const u8 du = d.ComponentUnits[c];
        // The source unit isn't checked, so an entry of 255 means the source has no unit for that
        // channel.
        if (du < 4)
            table[du] = s.ComponentUnits[c];
    };
    enter(EC_RED);
    // In a luminance format red, green and blue name the same unit, so red alone fills it.
    if (!(d.Flags & EPFF_LUMINANCE)) {
        enter(EC_GREEN);
        enter(EC_BLUE);
    }
    // If either side lacks alpha, the alpha entry stays as the caller set it.
    if ((s.Flags & EPFF_ALPHA) && (d.Flags & EPFF_ALPHA))
        enter(EC_ALPHA);
    return table;
}

// Writes size bytes from src to dst with the bytes of each unit reversed. False means no swap was
// needed and dst was not written, so the caller has to go on with src.
bool swapBytes(E_PIXEL_FORMAT format, const void* src, u32 size, bool isLittleEndian, void* dst)
{
    const SPixelFormatDesc& d = getDesc(format);
    if ((d.Flags & EPFF_COMPRESSED) || isLittleEndian || d.UnitType == EUT_U8)
        return false;
    const u8* in = static_cast<const u8*>(src);
    u8* out = static_cast<u8*>(dst);
    if (d.UnitType == EUT_U16 || d.UnitType == EUT_F16) {
        // Only whole units are handled: with a size of 7, three are swapped and the last byte
        // isn't written.
        const u32 units = size / 2;
        for (u32 i = 0; i < units; ++i) {
            // Both bytes are read before either is written, so src and dst may be the same buffer.
            const u8 a = in[2 * i];
            const u8 b = in[2 * i + 1];
            out[2 * i] = b;
            out[2 * i + 1] = a;
        }
    } else {
        // Every remaining unit type is swapped in groups of four bytes, the 32-bit floats
        // included.
        const u32 words = size / 4;
        for (u32 i = 0; i < words; ++i) {
            u32 w;
            // Going through a local word avoids any need for alignment and lets src and dst be the
            // same buffer here too.
            std::memcpy(&w, in + 4 * i, 4);
            w = __builtin_bswap32(w);
            std::memcpy(out + 4 * i, &w, 4);
        }
    }
    return true;
}

} // namespace pixel_format
} // namespace video
} // namespace eng
