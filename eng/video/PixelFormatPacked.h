#pragma once
#include "eng/video/PixelFormat.h"

// Bit-field conversion between formats whose pixels read as one little-endian
// word. Internal to the pixel conversion.

namespace eng {
namespace video {
namespace pixel_format {
namespace detail {

// Channel method of a converter group.
enum E_PACKED_CONVERTER_TYPE {
    EPCT_SHIFT = 0,
    EPCT_REPLICATE = 1,
    EPCT_TABLE = 2
};

// Word kind of a format: 0 8-bit, 1 16-bit, 2 32-bit, 3 none.
u32 getPackedWordKind(E_PIXEL_FORMAT format);

// Pitches already resolved (never 0). False, without a message, for pairs of
// word kinds it does not handle.
bool convertPacked(E_PIXEL_FORMAT srcFormat, const void* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, void* dst,
                   u32 dstPitch, u32 width, u32 height, bool flip);

// The path for 3-byte sources: each pixel read as a 24-bit word, converted
// with <1,0> when the destination's green has 9 or more bits, else <0,0>.
bool convertFrom24(E_PIXEL_FORMAT srcFormat, const void* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, void* dst,
                   u32 dstPitch, u32 width, u32 height, bool flip);

} // namespace detail
} // namespace pixel_format
} // namespace video
} // namespace eng
