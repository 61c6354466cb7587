#pragma once
#include "eng/video/PixelFormat.h"

namespace eng {
namespace video {
namespace pixel_format {

// Moves a width x height rectangle from one format to another. A pitch of 0
// means the natural pitch of that format. With flip the rows are written
// bottom-up. src may equal dst when both formats have the same natural pitch
// and the pitches are equal. False (with a log line) when the pair is not
// supported; the destination is then in an unspecified state.
bool convert(E_PIXEL_FORMAT srcFormat, const void* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, void* dst,
             u32 dstPitch, u32 width, u32 height, bool flip);

// Bytes that convert reads from a block-compressed source of width x height
// (the decoders need whole blocks and PVRTC at least 2 x 2 of them); 0 for
// other formats.
u32 computeCompressedInputSize(E_PIXEL_FORMAT format, u32 width, u32 height);

// Expands rows of 1-, 2-, 4- or 8-bit palette indices (most significant field
// first) into pixels of the palette's format. The palette must hold
// 2^bitsPerIndex entries of the palette format's size.
bool unpackPalettized(const void* src, u32 srcPitch, u32 bitsPerIndex, E_PIXEL_FORMAT paletteFormat,
                      const void* palette, void* dst, u32 dstPitch, u32 width, u32 height, bool flip);

} // namespace pixel_format
} // namespace video
} // namespace eng
