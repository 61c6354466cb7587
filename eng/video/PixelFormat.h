#pragma once
#include "eng/core/engTypes.h"

namespace eng {
namespace video {

// The engine's one pixel-format type. Byte-aligned names list components in
// memory order; bit-field names list fields from the top bit of the
// little-endian word down. Fixed underlying type: values read from files may lie outside the list
// and are checked where they are used.
enum E_PIXEL_FORMAT : u32 {
    EPF_L8 = 0,
    EPF_L16 = 1,
    EPF_A8 = 2,
    EPF_A8L8 = 3,
    EPF_L8A8 = 4,
    EPF_R5G6B5 = 5,
    EPF_A4R4G4B4 = 6,
    EPF_R4G4B4A4 = 7,
    EPF_A1R5G5B5 = 8,
    EPF_R5G5B5A1 = 9,
    EPF_R8G8B8 = 10,
    EPF_B8G8R8 = 11,
    EPF_A8R8G8B8 = 12,
    EPF_B8G8R8A8 = 13,
    EPF_R8G8B8A8 = 14,
    EPF_A8B8G8R8 = 15,
    EPF_A2B10G10R10 = 16,
    EPF_COMPRESSED_RGB_S3TC_DXT1 = 17,
    EPF_COMPRESSED_RGBA_S3TC_DXT1 = 18,
    EPF_COMPRESSED_RGBA_S3TC_DXT3 = 19,
    EPF_COMPRESSED_RGBA_S3TC_DXT5 = 20,
    EPF_COMPRESSED_RGB_PVRTC_2BPP = 21,
    EPF_COMPRESSED_RGBA_PVRTC_2BPP = 22,
    EPF_COMPRESSED_RGB_PVRTC_4BPP = 23,
    EPF_COMPRESSED_RGBA_PVRTC_4BPP = 24,
    EPF_COMPRESSED_ATITC_RGBA = 25,
    EPF_COMPRESSED_ATITC_RGB = 26,
    EPF_COMPRESSED_ETC_RGB = 27,
    EPF_RGB16F = 28,
    EPF_RGBA16F = 29,
    EPF_RGB32F = 30,
    EPF_RGBA32F = 31,
    EPF_DEPTH16 = 32,
    EPF_DEPTH24 = 33,
    EPF_DEPTH32 = 34,
    EPF_DEPTH24_STENCIL8 = 35,
    EPF_STENCIL1 = 36,
    EPF_STENCIL4 = 37,
    EPF_STENCIL8 = 38,
    EPF_UNKNOWN = 39,
    EPF_COUNT = 39
};

// Printable names of values 0 to 38 (EPF_UNKNOWN has none; print "unknown").
const char* const* getStringsInternal(E_PIXEL_FORMAT*);

namespace pixel_format {

// Descriptor property bits.
enum E_PIXEL_FORMAT_FLAG {
    EPFF_ALPHA = 0x01,
    EPFF_FLOAT = 0x02,
    EPFF_LUMINANCE = 0x04,
    EPFF_COMPRESSED = 0x08,
    EPFF_DEPTH = 0x10,
    EPFF_STENCIL = 0x20,
    EPFF_PACKED = 0x40
};

// Storage type of one component unit.
enum E_UNIT_TYPE {
    EUT_U8 = 0,
    EUT_U16 = 1,
    EUT_U32 = 2,
    EUT_F16 = 3,
    EUT_F32 = 4,
    EUT_BELOW_BYTE = 255
};

// Channel slots of the per-channel arrays.
enum { EC_RED = 0, EC_GREEN = 1, EC_BLUE = 2, EC_ALPHA = 3 };

// One constant row per format.
struct SPixelFormatDesc {
    u32 Flags;
    // Red, green, blue, alpha inside the pixel read as a little-endian word.
    u32 Masks[4];
    u8 UnitType;
    // Bytes per pixel, or per block for block-compressed formats.
    u8 BlockBytes;
    u8 BitsPerPixel;
    u8 ComponentCount;
    u8 ComponentBits[4];
    u8 ComponentShifts[4];
    // Unit index holding each component; 255 when absent or a bit field.
    u8 ComponentUnits[4];
    u8 BlockWidth;
    u8 BlockHeight;
    u8 BlockDepth;
    // Smallest byte size of one mip level (0: none).
    u8 MinimumSize;
};

namespace detail {
// Rows for values 0 to 39, in value order.
extern const SPixelFormatDesc PFDTable[EPF_UNKNOWN + 1];
} // namespace detail

// The row of a format; values out of range give the EPF_UNKNOWN row.
inline const SPixelFormatDesc& getDesc(E_PIXEL_FORMAT format)
{
    const u32 v = (u32)format;
    return detail::PFDTable[v <= (u32)EPF_UNKNOWN ? v : (u32)EPF_UNKNOWN];
}

inline u32 getFlags(E_PIXEL_FORMAT format) { return getDesc(format).Flags; }
inline bool hasAlpha(E_PIXEL_FORMAT format) { return (getFlags(format) & EPFF_ALPHA) != 0; }
inline bool isCompressed(E_PIXEL_FORMAT format) { return (getFlags(format) & EPFF_COMPRESSED) != 0; }
inline bool isLuminance(E_PIXEL_FORMAT format) { return (getFlags(format) & EPFF_LUMINANCE) != 0; }
inline bool isFloat(E_PIXEL_FORMAT format) { return (getFlags(format) & EPFF_FLOAT) != 0; }
inline bool isPacked(E_PIXEL_FORMAT format) { return (getFlags(format) & EPFF_PACKED) != 0; }
inline u32 getBitsPerPixel(E_PIXEL_FORMAT format) { return getDesc(format).BitsPerPixel; }
inline u32 getBytesPerPixel(E_PIXEL_FORMAT format) { return getDesc(format).BlockBytes; }

// The printable name, "unknown" for EPF_UNKNOWN or a value out of range.
const char* getName(E_PIXEL_FORMAT format);

// The first format whose four masks equal these exactly; EPF_UNKNOWN when none does.
E_PIXEL_FORMAT getFormat(u32 redMask, u32 greenMask, u32 blueMask, u32 alphaMask);

// Bytes of one row of `width` pixels.
u32 computePitch(E_PIXEL_FORMAT format, u32 width);

// Bytes of mip level `level`. With uniformPitch every level keeps the row
// pitch of level 0.
u32 computeMipmapSizeInBytes(E_PIXEL_FORMAT format, u32 width, u32 height, u32 depth, u8 level, bool uniformPitch);
u32 computeMipmapSizeInBytes(E_PIXEL_FORMAT format, u32 width, u32 height, u8 level, bool uniformPitch);

// Destination unit i is read from source unit table[i]; entries for units the
// two formats do not share are left as the caller set them.
u8* computeRelativeSwizzleTable(E_PIXEL_FORMAT srcFormat, E_PIXEL_FORMAT dstFormat, u8* table);

// Big-endian pixel data to little-endian; false (nothing done) for compressed
// formats, byte units or data already little-endian. dst may equal src.
bool swapBytes(E_PIXEL_FORMAT format, const void* src, u32 size, bool isLittleEndian, void* dst);

} // namespace pixel_format
} // namespace video
} // namespace eng
