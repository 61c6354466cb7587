/*
 * Turns pixel buffers from one format into another, steered by the descriptor rows that getDesc
 * returns. The entry point convert checks its arguments, replaces pitches of 0 and hands the image
 * to the first route that fits: row copy, decoding, luminance, component reorder, then the 24-bit
 * and bit-field converters. A compressed source may be decoded into a temporary buffer and sent
 * through convert a second time. Luminance and reorder share forEachPixel, which deals with row
 * order and in-place work. Palette expansion is a separate path that uses the descriptors only for
 * the size of an entry.
 */
#include "eng/video/PixelFormatConvert.h"

#include "eng/core/ProcessBuffer.h"
#include "eng/os/Printer.h"
#include "eng/video/PixelFormatPacked.h"
#include "eng/video/TextureDecompress.h"
#include "eng/core/engMath.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace eng {
namespace video {
namespace pixel_format {

namespace {

// Decoded temporaries above this many bytes are refused.
const std::size_t MaxDecodeBytes = (std::size_t)1 << 30;

void logError(const char* text, const char* hint = nullptr)
{
    if (hint)
        os::Printer::log(text, hint, ELL_ERROR);
    else
        os::Printer::log(text, ELL_ERROR);
}

using core::isPowerOfTwo;

// Switches the process-buffer heap's fall-back on for a scope.
class SExcessScope {
public:
    // The earlier setting is remembered rather than assumed to be off, so scopes can nest without
    // an inner one disabling the fall-back for an outer one.
    SExcessScope() : m_previous(core::isProcessBufferHeapExcessEnabled())
    {
        core::setProcessBufferHeapExcessEnabled(true);
    }
    ~SExcessScope() { core::setProcessBufferHeapExcessEnabled(m_previous); }

private:
    bool m_previous;
};

// Copies or flips an image whose format does not change. It works on rows of blocks, so compressed
// data is moved whole and padding beyond rowBytes is left alone in the destination.
bool sameFormat(E_PIXEL_FORMAT format, const u8* src, u32 srcPitch, u8* dst, u32 dstPitch, u32 width, u32 height,
                bool flip)
{
    const SPixelFormatDesc& d = getDesc(format);
    // Reversing the order of block rows would still leave the pixels inside each block upright, so
    // compressed data cannot be flipped by moving rows.
    if ((d.Flags & EPFF_COMPRESSED) && flip) {
        logError("flipping compressed pixel format not supported");
        return false;
    }
    const std::size_t rowBytes = computePitch(format, width);
    const u32 blockHeight = d.BlockHeight ? d.BlockHeight : 1;
    // Rounds up so that a partial last block row is included: height 10 with 4-high blocks gives
    // (10 + 3) / 4 = 3 rows.
    const u32 rows = (height + blockHeight - 1) / blockHeight;

    if (src == dst) {
        // With one shared buffer, different pitches would make a row's destination overlap other
        // rows that are still to be read.
        if (srcPitch != dstPitch) {
            logError("Bad conversion parameters", "in-place conversion with different pitch");
            return false;
        }
        // Without a flip the data is already in place. The rows < 2 test also keeps rows - 1 below
        // from wrapping when the height is 0.
        if (!flip || rows < 2 || rowBytes == 0)
            return true;
        // Declared before the row buffer, so it is destroyed after it and the fall-back stays on
        // for the buffer's whole life.
        SExcessScope excess;
        core::SScopedProcessArray<u8> row(rowBytes);
        if (!row && rowBytes) {
            logError("Bad conversion parameters", "no memory for a row");
            return false;
        }
        // Swaps rows from the outside in; with an odd count the middle row stays where it is. Five
        // rows swap 0 with 4 and 1 with 3.
        for (u32 top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
            u8* a = dst + (std::size_t)top * dstPitch;
            u8* b = dst + (std::size_t)bottom * dstPitch;
            std::memcpy(row.get(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.get(), rowBytes);
        }
        return true;
    }

    // Rows without padding on either side form one continuous run, so a single move covers the
    // image.
    if (!flip && srcPitch == rowBytes && dstPitch == rowBytes) {
        std::memmove(dst, src, (std::size_t)rows * rowBytes);
        return true;
    }
    for (u32 i = 0; i < rows; ++i) {
        const u32 di = flip ? rows - 1 - i : i;
        std::memmove(dst + (std::size_t)di * dstPitch, src + (std::size_t)i * srcPitch, rowBytes);
    }
    return true;
}

// Calls fn(sourcePixel, destinationPixel) for every pixel, rows bottom-up with
// flip. In place, each source pixel is copied out before its destination is written.
template <class Fn>
void forEachPixel(const u8* src, u32 srcPitch, u32 srcBytes, u8* dst, u32 dstPitch, u32 dstBytes, u32 width,
                  u32 height, bool flip, Fn fn)
{
    if (width == 0 || height == 0)
        return;
    // Each holds one source pixel, so srcBytes must not exceed 16, the size of four 32-bit
    // components.
    u8 tmpA[16];
    u8 tmpB[16];
    if ((const void*)src == (void*)dst) {
        if (!flip) {
            for (u32 y = 0; y < height; ++y) {
                u8* row = dst + (std::size_t)y * dstPitch;
                for (u32 x = 0; x < width; ++x) {
                    // The callback may write a byte of the destination before reading the source
                    // byte at the same place, as when red and blue trade positions, so it must
                    // read from a copy.
                    std::memcpy(tmpA, row + (std::size_t)x * srcBytes, srcBytes);
                    fn(tmpA, row + (std::size_t)x * dstBytes);
                }
            }
            return;
        }
        // Converts the rows in pairs, each into the other's place. Both source pixels are saved
        // first, because the first write lands on the partner's pixel.
        for (u32 top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
            u8* a = dst + (std::size_t)top * dstPitch;
            u8* b = dst + (std::size_t)bottom * dstPitch;
            for (u32 x = 0; x < width; ++x) {
                std::memcpy(tmpA, a + (std::size_t)x * srcBytes, srcBytes);
                std::memcpy(tmpB, b + (std::size_t)x * srcBytes, srcBytes);
                fn(tmpA, b + (std::size_t)x * dstBytes);
                // The middle row of an odd height is its own partner and has already been
                // converted by the call above.
                if (a != b)
                    fn(tmpB, a + (std::size_t)x * dstBytes);
            }
            // The counters are unsigned: with height 1, decrementing bottom from 0 would wrap to
            // 0xFFFFFFFF and the loop would run on past the image.
            if (bottom == 0)
                break;
        }
        return;
    }
    for (u32 y = 0; y < height; ++y) {
        const u8* in = src + (std::size_t)y * srcPitch;
        u8* out = dst + (std::size_t)(flip ? height - 1 - y : y) * dstPitch;
        for (u32 x = 0; x < width; ++x)
            fn(in + (std::size_t)x * srcBytes, out + (std::size_t)x * dstBytes);
    }
}

// Builds the word byte by byte, so the result does not depend on the host's byte order or on the
// alignment of p. The bytes 0x34, 0x12 give 0x1234. At most 4 bytes fit.
inline u32 readLE(const u8* p, u32 bytes)
{
    u32 w = 0;
    for (u32 i = 0; i < bytes; ++i)
        w |= (u32)p[i] << (8 * i);
    return w;
}

inline void writeLE16(u8* p, u32 v)
{
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}

// Bytes of the word a luminance source pixel is read as; 0 when not supported.
u32 luminanceSourceWordBytes(const SPixelFormatDesc& s)
{
    // These pixels are one 16-bit or 32-bit unit that the descriptor masks apply to directly.
    // Other unit types, such as a lone byte or a float, give 0, which toLuminance refuses.
    if ((s.Flags & EPFF_PACKED) || s.ComponentCount == 1) {
        if (s.UnitType == EUT_U16)
            return 2;
        if (s.UnitType == EUT_U32)
            return 4;
        return 0;
    }
    if (s.UnitType == EUT_U8 && s.BlockBytes >= 3)
        return s.BlockBytes; // a 3-byte pixel as its three bytes
    return 0;
}

// Weights red, green and blue by 0.3, 0.59 and 0.11 after bringing each to the range 0 to 1.
// Channels are picked out by mask and shift from the little-endian word, so one loop serves both
// bit-field and byte formats.
bool toLuminance(E_PIXEL_FORMAT srcFormat, const u8* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, u8* dst,
                 u32 dstPitch, u32 width, u32 height, bool flip)
{
    const SPixelFormatDesc& s = getDesc(srcFormat);
    const SPixelFormatDesc& d = getDesc(dstFormat);
    const u32 wordBytes = luminanceSourceWordBytes(s);
    const bool dst8 = d.UnitType == EUT_U8;
    const bool dst16 = dstFormat == EPF_L16;
    if (wordBytes == 0 || !(dst8 || dst16)) {
        logError("conversion to luminance from float format not implemented yet");
        return false;
    }

    // The largest value of each field, used to normalise it: mask 0xF800 with shift 11 gives 31.
    // Pure red in such a field then yields 0.3 * 255 = 76.5, stored as 76 because the cast drops
    // the fraction.
    u32 maxima[4];
    for (int i = 0; i < 4; ++i)
        maxima[i] = s.Masks[i] >> s.ComponentShifts[i];
    // A channel the source lacks (field maximum 0) adds nothing.
    const f32 wR = maxima[0] ? 0.3f / (f32)maxima[0] : 0.0f;
    const f32 wG = maxima[1] ? 0.59f / (f32)maxima[1] : 0.0f;
    const f32 wB = maxima[2] ? 0.11f / (f32)maxima[2] : 0.0f;
    const f32 scale = dst16 ? 65535.0f : 255.0f;
    const bool srcAlpha = (s.Flags & EPFF_ALPHA) && maxima[3] != 0;
    // Stretches the source alpha to 8 bits: a 4-bit field has maximum 15 and scale 17, so the
    // value 8 becomes 136.
    const f32 alphaScale = srcAlpha ? 255.0f / (f32)maxima[3] : 0.0f;
    const bool dstAlpha = (d.Flags & EPFF_ALPHA) != 0;
    // Luminance formats keep their grey value in the red slot of the descriptor. The units say
    // which byte it goes to, so both orders of luminance and alpha work.
    const u32 lumUnit = d.ComponentUnits[EC_RED];
    const u32 alphaUnit = d.ComponentUnits[EC_ALPHA];
    const u32 mask[4] = {s.Masks[0], s.Masks[1], s.Masks[2], s.Masks[3]};
    const u32 shift[4] = {s.ComponentShifts[0], s.ComponentShifts[1], s.ComponentShifts[2], s.ComponentShifts[3]};

    forEachPixel(src, srcPitch, s.BlockBytes, dst, dstPitch, d.BlockBytes, width, height, flip,
                 [&](const u8* in, u8* out) {
                     const u32 word = readLE(in, wordBytes);
                     const f32 r = (f32)((word & mask[0]) >> shift[0]);
                     const f32 g = (f32)((word & mask[1]) >> shift[1]);
                     const f32 b = (f32)((word & mask[2]) >> shift[2]);
                     f32 l = (wR * r + wG * g + wB * b) * scale;
                     if (l > scale)
                         l = scale;
                     if (l < 0.0f)
                         l = 0.0f;
                     const u32 lum = (u32)l;
                     if (dst16) {
                         // A 16-bit luminance pixel has no alpha unit, so the pixel ends here.
                         writeLE16(out, lum);
                         return;
                     }
                     out[lumUnit] = (u8)lum;
                     if (dstAlpha) {
                         // A source without alpha counts as fully opaque.
                         u32 a = 255;
                         if (srcAlpha) {
                             f32 af = (f32)((word & mask[3]) >> shift[3]) * alphaScale;
                             a = af > 255.0f ? 255u : (u32)af;
                         }
                         out[alphaUnit] = (u8)a;
                     }
                 });
    return true;
}

// Tells whether the pixels can be converted by moving whole units. Both sides need the same unit
// type and no bit fields. Dropping alpha is allowed, but an alpha that the source lacks cannot be
// produced by a move.
bool canSwizzle(const SPixelFormatDesc& s, const SPixelFormatDesc& d, E_PIXEL_FORMAT srcFormat,
                E_PIXEL_FORMAT dstFormat)
{
    if (s.UnitType != d.UnitType)
        return false;
    if ((s.Flags & EPFF_PACKED) || (d.Flags & EPFF_PACKED))
        return false;
    if ((d.Flags & EPFF_ALPHA) && !(s.Flags & EPFF_ALPHA))
        return false;
    return srcFormat != EPF_A8 && dstFormat != EPF_A8;
}

// Gives 0 for a type with no whole-byte unit, which makes swizzle give up before it divides by
// this size.
u32 unitBytes(u8 unitType)
{
    switch (unitType) {
    case EUT_U8:
        return 1;
    case EUT_U16:
    case EUT_F16:
        return 2;
    case EUT_U32:
    case EUT_F32:
        return 4;
    default:
        return 0;
    }
}

// Reorders components by copying units unchanged, so it works for floats as well as integers. The
// unit size is taken from the source alone, which relies on canSwizzle having found both unit
// types equal.
bool swizzle(E_PIXEL_FORMAT srcFormat, const u8* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, u8* dst, u32 dstPitch,
             u32 width, u32 height, bool flip)
{
    const SPixelFormatDesc& s = getDesc(srcFormat);
    const SPixelFormatDesc& d = getDesc(dstFormat);
    const u32 comps = d.ComponentCount;
    // The table below has four entries, so a larger count would run past its end.
    if (comps < 2 || comps > 4)
        return false;
    const u32 unit = unitBytes(s.UnitType);
    if (unit == 0)
        return false;
    // computeRelativeSwizzleTable leaves entries for unshared units untouched, so 0xFF marks a
    // destination unit that has no source.
    u8 table[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    computeRelativeSwizzleTable(srcFormat, dstFormat, table);
    const u32 srcUnits = s.BlockBytes / unit;
    for (u32 i = 0; i < comps; ++i) {
        // Checked once before any pixel is written. It catches the 0xFF marks too, since a source
        // pixel has at most 16 units, and so a refused conversion leaves the destination
        // unchanged.
        if (table[i] >= srcUnits) {
            logError("unsupported pixel conversion", getName(dstFormat));
            return false;
        }
    }
    forEachPixel(src, srcPitch, s.BlockBytes, dst, dstPitch, d.BlockBytes, width, height, flip,
                 [&](const u8* in, u8* out) {
                     for (u32 i = 0; i < comps; ++i)
                         std::memcpy(out + i * unit, in + table[i] * unit, unit);
                 });
    return true;
}

// Decodes ETC and PVRTC data; DXT and ATC are refused. The decoders write tightly packed pixels in
// one fixed format, R8G8B8 for ETC and R8G8B8A8 for PVRTC. Other destination formats or pitches,
// and in-place calls, go through a temporary buffer and a second convert, which cannot come back
// here because its source is uncompressed.
bool decompress(E_PIXEL_FORMAT srcFormat, const u8* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, u8* dst,
                u32 dstPitch, u32 width, u32 height, bool flip)
{
    // Relies on the DXT formats having consecutive enum values, 17 to 20.
    if (srcFormat >= EPF_COMPRESSED_RGB_S3TC_DXT1 && srcFormat <= EPF_COMPRESSED_RGBA_S3TC_DXT5) {
        logError("decompression of DXT formats not implemented");
        return false;
    }
    if (srcFormat == EPF_COMPRESSED_ATITC_RGBA || srcFormat == EPF_COMPRESSED_ATITC_RGB) {
        // The PVRTC decoder would turn ATC data into a wrong picture.
        logError("decompression of ATC formats not implemented");
        return false;
    }
    // The decoders are given no pitch, so source rows must lie exactly as computePitch lays them
    // out.
    if (srcPitch != computePitch(srcFormat, width)) {
        logError("decompressing PVRTC formats with non \"natural\" pitch size not supported");
        return false;
    }
    if (width == 0 || height == 0)
        return true;

    const bool inPlace = (const void*)src == (void*)dst;
    if (srcFormat == EPF_COMPRESSED_ETC_RGB) {
        // Straight into the destination only when it is what the decoder writes.
        if (!inPlace && !flip && dstFormat == EPF_R8G8B8 && dstPitch == computePitch(EPF_R8G8B8, width)) {
            u8* out = dst;
            return ETCDecompress(src, &out, width, height);
        }
        const std::size_t bytes = (std::size_t)width * height * 3;
        // Checked before allocating, so that a huge width and height from a damaged file cannot
        // ask for unlimited memory. A size equal to the limit still passes.
        if (bytes > MaxDecodeBytes) {
            logError("image too large to decompress");
            return false;
        }
        std::unique_ptr<u8[]> tmp(new (std::nothrow) u8[bytes]);
        if (!tmp) {
            logError("image too large to decompress");
            return false;
        }
        u8* out = tmp.get();
        ETCDecompress(src, &out, width, height);
        // The inner call also applies the flip and the destination pitch, even when the format is
        // already R8G8B8. It never sees an in-place conversion, because the temporary is a
        // different buffer from dst.
        return convert(EPF_R8G8B8, tmp.get(), width * 3, dstFormat, dst, dstPitch, width, height, flip);
    }

    // PVRTC.
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        logError("decompressing PVRTC data needs power-of-two sizes");
        return false;
    }
    const bool twoBit = srcFormat == EPF_COMPRESSED_RGB_PVRTC_2BPP || srcFormat == EPF_COMPRESSED_RGBA_PVRTC_2BPP;
    const u32 naturalOut = computePitch(EPF_R8G8B8A8, width);
    std::unique_ptr<u8[]> tmp;
    u8* out = dst;
    // Decoding in place would overwrite blocks that are still to be read, so that case needs the
    // temporary as well.
    if (inPlace || dstFormat != EPF_R8G8B8A8 || dstPitch != naturalOut) {
        if (!inPlace)
            os::Printer::log("slow path decompression",
                             "destination is not R8G8B8A8 or does not have the \"natural\" pitch of that format",
                             ELL_WARNING);
        const std::size_t bytes = (std::size_t)width * height * 4;
        // At four bytes per pixel, 16384 x 16384 comes to exactly 1 << 30 bytes and is the largest
        // square power-of-two image accepted.
        if (bytes > MaxDecodeBytes) {
            logError("image too large to decompress");
            return false;
        }
        tmp.reset(new (std::nothrow) u8[bytes]);
        if (!tmp) {
            logError("image too large to decompress");
            return false;
        }
        out = tmp.get();
    }
    PVRTCDecompress(src, twoBit ? 1 : 0, (int)width, (int)height, out);
    // With a flip but no temporary, out is dst itself in the right format and pitch, so this
    // becomes an in-place row swap in sameFormat.
    if (tmp || flip)
        return convert(EPF_R8G8B8A8, out, naturalOut, dstFormat, dst, dstPitch, width, height, flip);
    return true;
}

} // namespace

// The order of the steps matters. Pitches are filled in before anything compares them. Luminance
// comes before the reorder, which would otherwise copy the red unit as grey instead of weighting
// the three colours. The reorder comes before the floating-point refusal, so float formats that
// differ only in their components still convert. Returns false when no route accepts the pair.
bool convert(E_PIXEL_FORMAT srcFormat, const void* srcData, u32 srcPitch, E_PIXEL_FORMAT dstFormat, void* dstData,
             u32 dstPitch, u32 width, u32 height, bool flip)
{
    // The comparison as u32 also rejects values outside the enum, which can come from files. From
    // here on each format indexes its own descriptor row.
    if ((u32)srcFormat >= (u32)EPF_UNKNOWN || (u32)dstFormat >= (u32)EPF_UNKNOWN) {
        logError("Bad conversion parameters", "unknown pixel format");
        return false;
    }
    // Null buffers are accepted for an empty image, since no pixel is then touched.
    if ((width && height) && (!srcData || !dstData)) {
        logError("Bad conversion parameters", "no pixel buffer");
        return false;
    }
    const u8* src = static_cast<const u8*>(srcData);
    u8* dst = static_cast<u8*>(dstData);
    const SPixelFormatDesc& s = getDesc(srcFormat);
    const SPixelFormatDesc& d = getDesc(dstFormat);

    // 1. Natural pitches for 0.
    if (srcPitch == 0)
        srcPitch = computePitch(srcFormat, width);
    if (dstPitch == 0)
        dstPitch = computePitch(dstFormat, width);

    // 2. Same format.
    if (srcFormat == dstFormat)
        return sameFormat(srcFormat, src, srcPitch, dst, dstPitch, width, height, flip);

    // 3. Different formats in place.
    if ((const void*)src == (void*)dst) {
        // The natural pitches must agree so that a converted row fills the same space as the
        // original, and the actual pitches so that each row starts at the same place.
        if (computePitch(srcFormat, width) != computePitch(dstFormat, width) || srcPitch != dstPitch) {
            logError("in place conversion with different format pitches not supported");
            return false;
        }
    }

    // 4. Compressed destination.
    if (d.Flags & EPFF_COMPRESSED) {
        logError("Compressed destination format not supported", getName(dstFormat));
        return false;
    }

    // 5. Compressed source.
    if (s.Flags & EPFF_COMPRESSED)
        return decompress(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip);

    // 6. Luminance from a non-luminance source.
    if ((d.Flags & EPFF_LUMINANCE) && !(s.Flags & EPFF_LUMINANCE))
        return toLuminance(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip);

    // 7. Component reorder.
    if (canSwizzle(s, d, srcFormat, dstFormat))
        return swizzle(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip);

    // 8. Floating point.
    if ((s.Flags & EPFF_FLOAT) || (d.Flags & EPFF_FLOAT)) {
        logError("handling floating point conversion (except swizzle from RGBA to RGB with same component type) not "
                 "implemented yet");
        return false;
    }

    // 9. Three-byte sources.
    if (srcFormat == EPF_R8G8B8 || srcFormat == EPF_B8G8R8)
        return detail::convertFrom24(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip);

    // 10. Bit fields.
    return detail::convertPacked(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip);
}

// Gives the number of source bytes to have ready before decoding: the larger of the mip level's
// size and what the decoder works through. Uncompressed formats and empty images give 0.
u32 computeCompressedInputSize(E_PIXEL_FORMAT format, u32 width, u32 height)
{
    if (!isCompressed(format) || width == 0 || height == 0)
        return 0;
    // Kept in 64 bits so that the decoder's figure can exceed 32 bits without wrapping. For ETC
    // that figure is 8 bytes per started 4 x 4 block, so 5 x 5 pixels need 2 * 2 * 8 = 32 bytes.
    u64 size = computeMipmapSizeInBytes(format, width, height, 0, false);
    u64 decoder = 0;
    if (format == EPF_COMPRESSED_ETC_RGB)
        decoder = (u64)((width + 3) / 4) * ((height + 3) / 4) * 8;
    else if (format >= EPF_COMPRESSED_RGB_PVRTC_2BPP && format <= EPF_COMPRESSED_RGBA_PVRTC_4BPP &&
             width <= 0x7FFFFFFF && height <= 0x7FFFFFFF)
        decoder = PVRTCDataSize(format <= EPF_COMPRESSED_RGBA_PVRTC_2BPP ? 1 : 0, (int)width, (int)height);
    if (decoder > size)
        size = decoder;
    // Saturates instead of truncating, so an oversized image cannot look like a small one.
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)size;
}

// Replaces each index by its palette entry, copied unchanged, so the output has the palette's
// format. Indices are not checked against a palette length: the caller must supply an entry for
// each index that occurs, up to 1 << bitsPerIndex of them.
bool unpackPalettized(const void* srcData, u32 srcPitch, u32 bitsPerIndex, E_PIXEL_FORMAT paletteFormat,
                      const void* palette, void* dstData, u32 dstPitch, u32 width, u32 height, bool flip)
{
    if (srcData == dstData) {
        logError("in-place unpacking of palettized image not supported");
        return false;
    }
    // Only powers of two up to 8 divide a byte evenly; the loop depends on no index crossing a
    // byte boundary.
    if (bitsPerIndex == 0 || bitsPerIndex > 8 || (bitsPerIndex & (bitsPerIndex - 1)) != 0) {
        logError("invalid bpp value", "should be 1, 2, 4 or 8");
        return false;
    }
    // An unknown format gives size 0, which the next test rejects along with 3-byte entries and
    // the 8- or 16-byte blocks of compressed formats.
    const u32 entryBytes = (u32)paletteFormat < (u32)EPF_UNKNOWN ? getDesc(paletteFormat).BlockBytes : 0;
    if (entryBytes != 1 && entryBytes != 2 && entryBytes != 4) {
        logError("palette format not supported", getName(paletteFormat));
        return false;
    }
    if (width == 0 || height == 0)
        return true;
    if (!srcData || !dstData || !palette) {
        logError("Bad conversion parameters", "no pixel buffer");
        return false;
    }
    // Source rows are rounded up to whole bytes: 5 pixels of 4 bits are 20 bits, so (20 + 7) / 8 =
    // 3 bytes.
    if (srcPitch == 0)
        srcPitch = (u32)(((u64)width * bitsPerIndex + 7) / 8);
    if (dstPitch == 0)
        dstPitch = width * entryBytes;

    const u8* src = static_cast<const u8*>(srcData);
    u8* dst = static_cast<u8*>(dstData);
    const u8* pal = static_cast<const u8*>(palette);
    const u32 mask = (1u << bitsPerIndex) - 1;
    for (u32 y = 0; y < height; ++y) {
        const u8* in = src + (std::size_t)y * srcPitch;
        u8* out = dst + (std::size_t)(flip ? height - 1 - y : y) * dstPitch;
        // The first pixel sits in the highest bits. With 2 bits per index the shift runs 6, 4, 2,
        // 0, so the byte 0xB4 gives the indices 2, 3, 1, 0. Each row starts afresh on a new byte.
        int shift = 8 - (int)bitsPerIndex;
        u32 byte = *in;
        for (u32 x = 0; x < width; ++x) {
            // The next byte is fetched only when another pixel needs it, so nothing is read past
            // the end of the last row.
            if (shift < 0) {
                byte = *++in;
                shift = 8 - (int)bitsPerIndex;
            }
            const u32 index = (byte >> shift) & mask;
            shift -= (int)bitsPerIndex;
            std::memcpy(out + (std::size_t)x * entryBytes, pal + (std::size_t)index * entryBytes, entryBytes);
        }
    }
    return true;
}

} // namespace pixel_format
} // namespace video
} // namespace eng
