/*
 * Holds a rectangle of pixels with optional mip levels and converts, copies, scales, fills and
 * blends it. Constructors set the members and then run initData, which derives Pitch and DataSize
 * and allocates Data when no buffer was given. DeleteData decides whether the destructor frees the
 * pixels, and HasMipMaps whether the entries of MipMapsData are separate buffers or pointers into
 * Data. copyTo clips and then hands the pixels to pixel_format::convert, while copyToScaling
 * averages source areas in 32-bit layouts. copyToWithAlpha goes through blit, which clips, fills
 * an SBlitJob and runs the executor chosen for the operation and format.
 */
#include "eng/video/CImage.h"

#include "eng/os/Printer.h"
#include "eng/video/PixelFormatConvert.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace eng {
namespace video {

namespace {

// Pixel buffers above this size are refused (the image stays empty).
const u64 MaxImageBytes = (u64)1 << 30;

// Returns null for a size of zero, a size above the limit and a failed allocation alike, so
// callers need one check and no exception leaves here. The limit is tested in 64 bits, before the
// cast to size_t.
u8* allocBytes(u64 size)
{
    if (size == 0 || size > MaxImageBytes)
        return nullptr;
    return new (std::nothrow) u8[(std::size_t)size];
}

// Length of one side at a mip level: 5 at level 1 gives 2, and at level 3 gives 1 rather than 0.
// Lengths below 1 come back unchanged so that an empty image stays empty at each level.
inline s32 atLeastOne(s32 v, u32 level)
{
    if (v < 1)
        return v;
    // Shifting a 32-bit value by 32 or more is undefined, and level comes from the caller, so
    // large levels skip the shift.
    const s32 s = level >= 31 ? 0 : (v >> level);
    return s < 1 ? 1 : s;
}

// The four word helpers go through memcpy because a pixel address need not be aligned for a u32 or
// u16, and a cast pointer would also break the aliasing rules.
inline u32 rd32(const u8* p)
{
    u32 w;
    std::memcpy(&w, p, 4);
    return w;
}
inline void wr32(u8* p, u32 w) { std::memcpy(p, &w, 4); }
inline u16 rd16(const u8* p)
{
    u16 w;
    std::memcpy(&w, p, 2);
    return w;
}
inline void wr16(u8* p, u16 w) { std::memcpy(p, &w, 2); }

} // namespace

// ---------------------------------------------------------------- construction

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<s32>& size)
    : Data(nullptr), MipMapsData(nullptr), Size(size), Pitch(0), DataSize(0), Format(format), MipLevelCount(0),
      HasMipMaps(false), DeleteData(true)
{
    // With Data null and DataSize 0, initData works out the size and allocates the buffer.
    initData(true);
}

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<s32>& size, void* data, bool useCallerMemory,
               bool deleteData)
    : Data(nullptr), MipMapsData(nullptr), Size(size), Pitch(0), DataSize(0), Format(format), MipLevelCount(0),
      HasMipMaps(false), DeleteData(deleteData)
{
    if (Size.Width < 0 || Size.Height < 0)
        Size.set(0, 0);
    // Data is set before initData so that it finds a buffer and only computes the sizes. If data
    // is null, initData allocates one instead and turns DeleteData on, whatever the caller passed.
    if (useCallerMemory) {
        Data = static_cast<u8*>(data);
        initData(true);
        return;
    }
    // A copy the image made is its own to free.
    DeleteData = true;
    initData(true);
    // Copies the DataSize that initData computed from format and size, so the caller's data must
    // be at least that long. After a failed allocation Data is null and nothing is copied.
    if (Data && data)
        std::memcpy(Data, data, DataSize);
}

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<s32>& size, void* data, u32 dataSize,
               u32 mipLevelCount, bool useCallerMemory, bool deleteData)
    : Data(nullptr), MipMapsData(nullptr), Size(size), Pitch(0), DataSize(dataSize), Format(format),
      MipLevelCount(0), HasMipMaps(false), DeleteData(deleteData)
{
    if (Size.Width < 0 || Size.Height < 0)
        Size.set(0, 0);
    if (useCallerMemory) {
        Data = static_cast<u8*>(data);
        // False keeps initData away from the level table, which is built below. A nonzero dataSize
        // is kept as the buffer size, and 0 lets initData compute it.
        initData(false);
    } else {
        DeleteData = true;
        initData(false);
        // The shorter of the two sizes limits the copy, so neither buffer is overrun.
        if (Data && data && dataSize)
            std::memcpy(Data, data, dataSize < DataSize ? dataSize : DataSize);
    }
    if (mipLevelCount == 0 || !Data)
        return;

    // Levels inside the one buffer; a level that would end past the buffer is not entered.
    if (mipLevelCount > 32)
        mipLevelCount = 32;
    // First pass: counts the levels that end inside the buffer. Level 0 takes part in the offset
    // but not in the count. If the levels take 64, 16 and 4 bytes and DataSize is 80, level 1 ends
    // exactly at 80 and is kept, level 2 would end at 84, and fitting is 1.
    u64 offset = 0;
    u32 fitting = 0;
    for (u32 k = 0; k <= mipLevelCount; ++k) {
        const u64 size = pixel_format::computeMipmapSizeInBytes(Format, (u32)Size.Width, (u32)Size.Height,
                                                                (u8)(k > 255 ? 255 : k), false);
        if (offset + size > DataSize)
            break;
        offset += size;
        if (k > 0)
            ++fitting;
    }
    if (fitting < mipLevelCount)
        os::Printer::log("image data too short for its mip levels", ELL_WARNING);
    if (fitting == 0)
        return;
    // One extra entry holds the terminating null. If the table can't be allocated, the image stays
    // usable with level 0 alone and a MipLevelCount of 0.
    MipMapsData = new (std::nothrow) u8*[fitting + 1];
    if (!MipMapsData)
        return;
    // Second pass: adding the size of level k gives the start of level k + 1, which is table entry
    // k. These entries point into Data and HasMipMaps stays false, which keeps releaseData from
    // freeing them one by one.
    offset = 0;
    for (u32 k = 0; k < fitting; ++k) {
        offset += pixel_format::computeMipmapSizeInBytes(Format, (u32)Size.Width, (u32)Size.Height,
                                                         (u8)(k > 255 ? 255 : k), false);
        MipMapsData[k] = Data + offset;
    }
    MipMapsData[fitting] = nullptr;
    MipLevelCount = fitting;
}

CImage::CImage(E_PIXEL_FORMAT format, const boost::intrusive_ptr<CImage>& source)
    : Data(nullptr), MipMapsData(nullptr), Size(0, 0), Pitch(0), DataSize(0), Format(format), MipLevelCount(0),
      HasMipMaps(false), DeleteData(true)
{
    // A null source leaves the members as initialised: no buffer, size 0 x 0 and the requested
    // format.
    if (!source)
        return;
    Size = source->Size;
    // Copied before initData, which allocates separate level buffers only when this flag is set.
    // The conversion below fills level 0 only.
    HasMipMaps = source->HasMipMaps;
    initData(true);
    // isLevelZeroWhole must come before convert, because a compressed source built with a caller's
    // dataSize can hold fewer bytes than its decoder reads. The tests stop at the first failure,
    // and each failure ends in the same empty image.
    if (!Data || !source->Data || !source->isLevelZeroWhole() ||
        !pixel_format::convert(source->Format, source->Data, source->Pitch, Format, Data, Pitch, (u32)Size.Width,
                               (u32)Size.Height, false)) {
        releaseData();
        Format = EPF_UNKNOWN;
        DeleteData = false;
    }
}

CImage::~CImage()
{
    // A borrowed buffer belongs to the caller, so releaseData, which deletes Data, runs only for
    // an owned one.
    if (DeleteData)
        releaseData();
    else
        delete[] MipMapsData; // the table is always the image's own
}

void CImage::releaseData()
{
    // Only separately allocated levels are deleted here. Levels inside the one buffer go with
    // Data, and deleting them singly would free addresses that new never returned. The walk relies
    // on the null that ends the table.
    if (HasMipMaps && MipMapsData) {
        for (u8** level = MipMapsData; *level; ++level)
            delete[] *level;
    }
    delete[] MipMapsData;
    MipMapsData = nullptr;
    delete[] Data;
    Data = nullptr;
    Size.set(0, 0);
    Pitch = 0;
    DataSize = 0;
    MipLevelCount = 0;
}

void CImage::initData(bool resetLevels)
{
    if (Size.Width < 0 || Size.Height < 0)
        Size.set(0, 0);
    // Computed from the format and width in each case, so caller memory must have its rows laid
    // out with this pitch.
    Pitch = pixel_format::computePitch(Format, (u32)Size.Width);
    bool tooLarge = false;
    if (DataSize == 0) {
        // The product needs 64 bits: a pitch of 262144 bytes times 65536 rows is 2^34, which would
        // wrap to 0 in a u32 and pass the limit test.
        u64 bytes = (u64)Pitch * (u64)Size.Height;
        // Compressed data is read in whole blocks, whatever the pixel rows need.
        const u64 blocks = pixel_format::computeCompressedInputSize(Format, (u32)Size.Width, (u32)Size.Height);
        if (blocks > bytes)
            bytes = blocks;
        if (bytes > MaxImageBytes)
            tooLarge = true;
        else
            DataSize = (u32)bytes;
    }
    // A buffer supplied by the caller is left alone, and an image of zero bytes gets none. A
    // failed allocation is treated like an oversized image, so the size never promises pixels that
    // don't exist.
    if (!Data && DataSize && !tooLarge) {
        Data = allocBytes(DataSize);
        if (Data)
            DeleteData = true; // a buffer the image made is its own to free
        else
            tooLarge = true;
    }
    if (tooLarge) {
        os::Printer::log("image too large", ELL_ERROR);
        Size.set(0, 0);
        Pitch = 0;
        DataSize = 0;
    }
    // The constructor for a whole chain in one buffer stops here and builds its own table.
    if (!resetLevels)
        return;
    MipLevelCount = 0;
    if (!HasMipMaps || MipMapsData)
        return;

    // Counts halvings until both sides are 1, with a side that is already 1 staying there. An 8 x
    // 2 image gives 4 x 1, 2 x 1 and 1 x 1, so 3 steps, and a 1 x 1 or empty image gives none.
    u32 steps = 0;
    for (s32 w = Size.Width, h = Size.Height; w > 1 || h > 1; ++steps) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    MipMapsData = new (std::nothrow) u8*[steps + 1];
    if (!MipMapsData)
        return;
    const u32 bpp = pixel_format::getDesc(Format).BlockBytes;
    u8 fillValue = 0;
    s32 w = Size.Width, h = Size.Height;
    for (u32 i = 0; i < steps; ++i) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        const u64 bytes = (u64)w * (u64)h * bpp;
        // allocBytes refuses a size of 0, so at least one byte is requested.
        MipMapsData[i] = allocBytes(bytes ? bytes : 1);
        if (!MipMapsData[i]) {
            // A failed level shortens the chain instead of undoing it: the terminator and
            // MipLevelCount below then cover just the levels that were allocated.
            steps = i;
            break;
        }
        // Each level starts with one constant byte value, 15 higher than the level before: 0, 15,
        // 30 and so on.
        std::memset(MipMapsData[i], fillValue, (std::size_t)bytes);
        fillValue = (u8)(fillValue + 15);
    }
    MipMapsData[steps] = nullptr;
    MipLevelCount = steps;
}

bool CImage::isLevelZeroWhole() const
{
    // DataSize may come straight from a caller, so it is compared with what the decoder will read.
    // Copying and converting methods call this before they pass level 0 to convert.
    const u32 need = pixel_format::computeCompressedInputSize(Format, (u32)Size.Width, (u32)Size.Height);
    if (need > DataSize) {
        os::Printer::log("image data too short for its size", ELL_ERROR);
        return false;
    }
    return true;
}

void* CImage::getMipMapData(u32 level) const
{
    if (level == 0)
        return Data;
    if (!MipMapsData || level > MipLevelCount)
        return nullptr;
    // Level 0 is not in the table, so level n sits at entry n - 1.
    return MipMapsData[level - 1];
}

// ---------------------------------------------------------------- pixels

SColor CImage::getPixel(u32 x, u32 y) const
{
    if (!Data || x >= (u32)Size.Width || y >= (u32)Size.Height)
        return SColor(0);
    const u32 bpp = pixel_format::getDesc(Format).BlockBytes;
    // The row step is Width pixels, not Pitch, so this expects rows without padding between them.
    const u8* p = Data + ((std::size_t)y * (u32)Size.Width + x) * bpp;
    switch (Format) {
    case EPF_A8:
        return SColor(0, 0, 0, p[0]);
    case EPF_R5G6B5: {
        const u32 v = rd16(p);
        // The top bits of each channel are repeated in its low bits so that the full range is
        // reached: 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. A shift alone would end
        // at 248.
        const u32 r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
        return SColor((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255);
    }
    case EPF_A1R5G5B5: {
        const u32 v = rd16(p);
        const u32 r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
        return SColor((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2), (v & 0x8000) ? 255 : 0);
    }
    case EPF_R8G8B8:
        return SColor(p[0], p[1], p[2], 255);
    case EPF_A8R8G8B8:
        return SColor(p[1], p[2], p[3], p[0]);
    case EPF_B8G8R8A8:
        return SColor(p[2], p[1], p[0], p[3]);
    case EPF_R8G8B8A8:
        return SColor(p[0], p[1], p[2], p[3]);
    default:
        return SColor(0);
    }
}

void CImage::fill(const SColor& color)
{
    if (!Data)
        return;
    const u32 r = color.getRed(), g = color.getGreen(), b = color.getBlue(), a = color.getAlpha();
    // Level 0 is written as one run of Width x Height pixels, with no step over row padding. The
    // mip levels are not touched.
    const std::size_t pixels = (std::size_t)Size.Width * (std::size_t)Size.Height;
    u32 v16;
    switch (Format) {
    case EPF_R5G6B5:
        // Each channel loses its low bits and moves to its field, so full red becomes 0xF800.
        v16 = ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
        break;
    case EPF_A1R5G5B5:
        // Alpha is cut to its top bit, so 128 and above count as opaque. Opaque full red becomes
        // 0x8000 | 0x7C00 = 0xFC00.
        v16 = ((a & 0x80) << 8) | ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3);
        break;
    case EPF_A8R8G8B8:
    case EPF_B8G8R8A8:
    case EPF_R8G8B8A8: {
        // The bytes are set in memory order and read back as one word, which makes the stored
        // pixels right whatever the byte order of the machine.
        u8 bytes[4];
        if (Format == EPF_A8R8G8B8) {
            bytes[0] = (u8)a, bytes[1] = (u8)r, bytes[2] = (u8)g, bytes[3] = (u8)b;
        } else if (Format == EPF_B8G8R8A8) {
            bytes[0] = (u8)b, bytes[1] = (u8)g, bytes[2] = (u8)r, bytes[3] = (u8)a;
        } else {
            bytes[0] = (u8)r, bytes[1] = (u8)g, bytes[2] = (u8)b, bytes[3] = (u8)a;
        }
        const u32 word = rd32(bytes);
        for (std::size_t i = 0; i < pixels; ++i)
            wr32(Data + i * 4, word);
        return;
    }
    default:
        return;
    }
    // Two pixels per word, a trailing pixel on its own.
    const u32 word = v16 | (v16 << 16);
    const std::size_t pairs = pixels / 2;
    for (std::size_t i = 0; i < pairs; ++i)
        wr32(Data + i * 4, word);
    // An odd count leaves one pixel over: 9 pixels are 4 pairs, and the last goes to byte 16. A
    // full word there would write past the end.
    if (pixels & 1)
        wr16(Data + pairs * 4, (u16)v16);
}

// ---------------------------------------------------------------- copies

void CImage::copyTo(const boost::intrusive_ptr<CImage>& target, const core::position2d<s32>& destPos,
                    const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, u32 level) const
{
    // Level 0 always passes the level test, and any other level must exist in the target.
    if (!target || !Data || level > target->MipLevelCount)
        return;
    // Block-compressed pixels only move as a whole image.
    if (pixel_format::isCompressed(Format) &&
        (sourceRect != core::rect<s32>(0, 0, Size.Width, Size.Height) || destPos != core::position2d<s32>(0, 0) ||
         !isLevelZeroWhole()))
        return;
    const s32 levelW = atLeastOne(target->Size.Width, level);
    const s32 levelH = atLeastOne(target->Size.Height, level);
    const core::rect<s32> whole(0, 0, levelW, levelH);
    core::rect<s32> clip = clipRect ? *clipRect : whole;
    // A caller's clip never reaches outside the level.
    clip.clipAgainst(whole);

    s32 dx = destPos.X, dy = destPos.Y;
    s32 sx = sourceRect.UpperLeftCorner.X, sy = sourceRect.UpperLeftCorner.Y;
    if (dx > clip.LowerRightCorner.X || dy > clip.LowerRightCorner.Y)
        return;
    // Cutting the destination on the left moves the source start by the same amount, so the
    // remaining pixels keep their places. With destPos.X at -3 and a clip starting at 0, sx grows
    // by 3 and dx becomes 0.
    if (dx < clip.UpperLeftCorner.X) {
        sx += clip.UpperLeftCorner.X - dx;
        dx = clip.UpperLeftCorner.X;
    }
    if (dy < clip.UpperLeftCorner.Y) {
        sy += clip.UpperLeftCorner.Y - dy;
        dy = clip.UpperLeftCorner.Y;
    }
    s32 sx1 = sourceRect.LowerRightCorner.X, sy1 = sourceRect.LowerRightCorner.Y;
    // Nor does the source rectangle reach outside this image.
    if (sx < 0) {
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        sy = 0;
    }
    if (sx1 > Size.Width)
        sx1 = Size.Width;
    if (sy1 > Size.Height)
        sy1 = Size.Height;
    // The extent is taken only after both starting corners have settled, then cut to what the clip
    // leaves. A 10 wide source whose start moved to 3 gives 7 columns, or fewer if the clip ends
    // sooner.
    s32 width = sx1 - sx;
    s32 height = sy1 - sy;
    if (clip.LowerRightCorner.X - dx < width)
        width = clip.LowerRightCorner.X - dx;
    if (clip.LowerRightCorner.Y - dy < height)
        height = clip.LowerRightCorner.Y - dy;
    if (width < 1 || height < 1)
        return;

    u8* dest;
    u32 destPitch;
    if (level == 0) {
        dest = target->Data;
        destPitch = target->Pitch;
    } else {
        dest = target->MipMapsData ? target->MipMapsData[level - 1] : nullptr;
        // Mip levels have no stored pitch, so it is derived from the width of the level.
        destPitch = pixel_format::computePitch(target->Format, (u32)levelW);
    }
    if (!dest)
        return;
    // computePitch for sx pixels serves as the byte offset of column sx within its row.
    const u8* src = Data + (std::size_t)sy * Pitch + pixel_format::computePitch(Format, (u32)sx);
    u8* dst = dest + (std::size_t)dy * destPitch + pixel_format::computePitch(target->Format, (u32)dx);
    pixel_format::convert(Format, src, Pitch, target->Format, dst, destPitch, (u32)width, (u32)height, false);
}

void CImage::copyToWithAlpha(const boost::intrusive_ptr<CImage>& target, const core::position2d<s32>& destPos,
                             const core::rect<s32>& sourceRect, const SColor& color,
                             const core::rect<s32>* clipRect) const
{
    if (!target)
        return;
    const u32 r = color.getRed(), g = color.getGreen(), b = color.getBlue(), a = color.getAlpha();
    u32 word;
    // The color is packed in the target's byte order with the first byte lowest, because blit
    // combines it with raw pixel words.
    if (target->Format == EPF_B8G8R8A8)
        word = b | (g << 8) | (r << 16) | (a << 24);
    else if (target->Format == EPF_A8R8G8B8)
        word = a | (r << 8) | (g << 16) | (b << 24);
    else
        word = r | (g << 8) | (b << 16) | (a << 24);
    // White takes the plain blend because modulation is not neutral for it: 255 * 255 >> 8 is 254,
    // which would darken the pixels and make opaque ones slightly transparent.
    const bool white = r == 255 && g == 255 && b == 255 && a == 255;
    blit(white ? EBLIT_TEXTURE_BLEND : EBLIT_TEXTURE_BLEND_COLOR, target.get(), clipRect, &destPos, this,
         &sourceRect, word);
}

void CImage::copyToScaling(const boost::intrusive_ptr<CImage>& target, u32 pitch) const
{
    if (!target || !target->Data)
        return;
    if (target->Size == Size) {
        copyTo(target, core::position2d<s32>(0, 0), core::rect<s32>(0, 0, Size.Width, Size.Height), nullptr, 0);
        return;
    }
    // A pitch that would run past the target's buffer is replaced by its own.
    const u32 rowBytes = pixel_format::computePitch(target->Format, (u32)target->Size.Width);
    // A pitch of 0, the default, is below rowBytes and so also selects the target's own. The last
    // row needs only rowBytes, not a whole pitch, which is why Height - 1 rows are counted.
    if (pitch < rowBytes ||
        (target->Size.Height > 0 && (u64)pitch * (u64)(target->Size.Height - 1) + rowBytes > target->DataSize))
        pitch = target->Pitch;
    copyToScaling(target->Data, (u32)target->Size.Width, (u32)target->Size.Height, target->Format, pitch, 0);
}

void CImage::copyToScaling(void* target, u32 width, u32 height, E_PIXEL_FORMAT format, u32 pitch, s32 bias) const
{
    if (!target || width == 0 || height == 0 || !Data || Size.Width < 1 || Size.Height < 1)
        return;
    if (pitch == 0)
        pitch = pixel_format::computePitch(format, width);
    if (!isLevelZeroWhole())
        return;
    const u32 srcW = (u32)Size.Width, srcH = (u32)Size.Height;
    // Equal sizes need no filtering, only a format conversion. A nonzero bias still has to go
    // through the averaging loop.
    if (srcW == width && srcH == height && bias == 0) {
        pixel_format::convert(Format, Data, Pitch, format, target, pitch, width, height, false);
        return;
    }
    if ((u64)width * height * 4 > MaxImageBytes)
        return;

    auto is32 = [](E_PIXEL_FORMAT f) {
        // True for formats with four separate bytes per pixel, which the loop can read and write
        // directly. Others pass through an R8G8B8A8 copy on the way in, on the way out or both.
        const pixel_format::SPixelFormatDesc& d = pixel_format::getDesc(f);
        return d.BitsPerPixel == 32 && !(d.Flags & pixel_format::EPFF_PACKED);
    };

    // Working source and destination in 32-bit layouts.
    std::unique_ptr<u8[]> srcTemp, dstTemp;
    const u8* ws = Data;
    u32 wsPitch = Pitch;
    E_PIXEL_FORMAT wsFormat = Format;
    if (!is32(Format)) {
        srcTemp.reset(allocBytes((u64)srcW * srcH * 4));
        if (!srcTemp)
            return;
        if (!pixel_format::convert(Format, Data, Pitch, EPF_R8G8B8A8, srcTemp.get(), srcW * 4, srcW, srcH, false))
            return;
        ws = srcTemp.get();
        wsPitch = srcW * 4;
        wsFormat = EPF_R8G8B8A8;
    }
    u8* wd = static_cast<u8*>(target);
    u32 wdPitch = pitch;
    E_PIXEL_FORMAT wdFormat = format;
    if (!is32(format)) {
        dstTemp.reset(allocBytes((u64)width * height * 4));
        if (!dstTemp)
            return;
        wd = dstTemp.get();
        wdPitch = width * 4;
        wdFormat = EPF_R8G8B8A8;
    }

    u8 table[4] = {0, 1, 2, 3};
    // table[k] names the source byte that feeds destination byte k, so channels are reordered
    // while averaging. Entries above 3 are set to 0 because they would index past the four sums.
    pixel_format::computeRelativeSwizzleTable(wsFormat, wdFormat, table);
    for (u8& t : table)
        if (t > 3)
            t = 0;

    // Ratios lowered until the last destination pixel ends inside the source.
    auto ratio = [](u32 srcLen, u32 dstLen) {
        // Rounding can make dstLen * r slightly larger than srcLen, so the numerator is lowered in
        // steps of 0.01. For large lengths a float can't resolve that step and would stay the
        // same, hence nextafter to guarantee progress.
        f32 num = (f32)srcLen;
        f32 r = num / (f32)dstLen;
        for (int i = 0; i < 10000 && (f32)dstLen * r > (f32)srcLen; ++i) {
            const f32 lowered = num - 0.01f;
            num = lowered < num ? lowered : std::nextafter(num, 0.0f);
            r = num / (f32)dstLen;
        }
        return r;
    };
    const f32 ry = ratio(srcH, height);
    const f32 rx = ratio(srcW, width);

    for (u32 i = 0; i < height; ++i) {
        const f32 y0 = (f32)i * ry;
        const f32 y1 = (f32)(i + 1) * ry;
        // The small offset keeps a start such as 2.99999 from counting as row 2, which would add a
        // sliver of the wrong row.
        const u32 firstRow = (u32)std::floor(y0 + 0.0001f);
        u8* outRow = wd + (std::size_t)i * wdPitch;
        for (u32 j = 0; j < width; ++j) {
            const f32 x0 = (f32)j * rx;
            const f32 x1 = (f32)(j + 1) * rx;
            const u32 firstCol = (u32)std::floor(x0 + 0.0001f);
            f32 sum[4] = {0, 0, 0, 0};
            f32 weights = 0;
            // Each source pixel is weighted by the part of it that the destination pixel covers.
            // Scaling 3 columns to 2 gives a ratio of 1.5: output 0 takes column 0 at 1 and column
            // 1 at 0.5, and output 1 takes column 1 at 0.5 and column 2 at 1.
            for (u32 r = firstRow; (f32)r < y1 && r < srcH; ++r) {
                f32 wy = 1.0f;
                if (y0 > (f32)r)
                    wy = (f32)(r + 1) - y0;
                else if (y1 < (f32)(r + 1))
                    wy = y1 - (f32)r;
                const u8* inRow = ws + (std::size_t)r * wsPitch;
                for (u32 c = firstCol; (f32)c < x1 && c < srcW; ++c) {
                    f32 w = wy;
                    if (x0 > (f32)c)
                        w = wy * ((f32)(c + 1) - x0);
                    else if (x1 < (f32)(c + 1))
                        w = wy * (x1 - (f32)c);
                    const u8* px = inRow + (std::size_t)c * 4;
                    for (int k = 0; k < 4; ++k)
                        sum[k] += px[k] * w;
                    weights += w;
                }
            }
            u8* out = outRow + (std::size_t)j * 4;
            for (int k = 0; k < 4; ++k) {
                // The bias is added to the weighted sum before the division, so its effect shrinks
                // with the covered area: at a weight of 4, a bias of 4 raises the result by 1. The
                // result is clamped to 0 to 255 and its fraction dropped.
                const f32 v = weights > 0.0f ? (sum[table[k]] + (f32)bias) / weights : 0.0f;
                out[k] = (u8)(v < 0.0f ? 0 : (v > 255.0f ? 255 : (int)v));
            }
        }
    }
    if (dstTemp)
        pixel_format::convert(EPF_R8G8B8A8, dstTemp.get(), width * 4, format, target, pitch, width, height, false);
}

// ---------------------------------------------------------------- blitters

namespace {

// One clipped blit, as blit prepares it for an executor. The source and destination rectangles
// have the same size, and Src and Dest already point at their first pixel, so executors do no
// clipping.
struct SBlitJob {
    s32 DestX0, DestY0, DestX1, DestY1;
    s32 SrcX0, SrcY0, SrcX1, SrcY1;
    // The 32-bit executors use Color in the destination's byte order, with Alpha as a weight in
    // 256ths. The 16-bit ones use the same color as A1R5G5B5 in Color16, with Alpha5, 0 to 31, as
    // a weight in 32nds.
    u32 Color;
    u32 Alpha;
    u16 Color16;
    u16 Alpha5;
    // Null for operations without a source.
    const u8* Src;
    u8* Dest;
    u32 Width;
    u32 Height;
    u32 SrcPitch;
    u32 DestPitch;
    u32 SrcBytes;
    u32 DestBytes;
};

typedef void (*BlitExecutor)(const SBlitJob& job);

// Moves D towards S by a / 256 in bytes 0 to 2; byte 3 of the result is 0.
inline u32 blend(u32 s, u32 d, u32 a)
{
    // Bytes 0 and 2 are blended in one multiplication, as the empty byte between them takes the
    // overflow. Negative differences wrap in u32, and the mask removes the excess: s 0, d 255 and
    // a 128 give 127.
    const u32 s02 = s & 0x00FF00FFu, d02 = d & 0x00FF00FFu;
    const u32 rb = (d02 + (((s02 - d02) * a) >> 8)) & 0x00FF00FFu;
    const u32 g = ((d & 0xFF00u) + ((((s & 0xFF00u) - (d & 0xFF00u)) * a) >> 8)) & 0xFF00u;
    return rb | g;
}

// Word layouts: alpha in the low byte (true) or in the high byte (false).
template <bool AlphaLow>
inline u32 alphaOf(u32 w)
{
    return AlphaLow ? (w & 0xFF) : (w >> 24);
}

template <bool AlphaLow>
inline u32 blendOpaque(u32 s, u32 d, u32 a)
{
    // The shift brings the three color bytes to positions 0 to 2, where blend works, and drops
    // alpha. Either way the result is fully opaque.
    if (AlphaLow)
        return (blend(s >> 8, d >> 8, a) << 8) | 0xFFu;
    return blend(s, d, a) | 0xFF000000u;
}

template <bool AlphaLow>
inline u32 textureBlend32(u32 s, u32 d)
{
    // A clear source pixel leaves the destination color but makes it opaque, and an opaque one
    // replaces the pixel without rounding loss.
    const u32 a = alphaOf<AlphaLow>(s);
    if (a == 0)
        return AlphaLow ? (d | 0xFFu) : (d | 0xFF000000u);
    if (a == 255)
        return s;
    // Alpha from 128 up is raised by one to suit the division by 256 in blend: 127 stays 127, 128
    // becomes 129 and 254 becomes 255.
    return blendOpaque<AlphaLow>(s, d, a + (a >> 7));
}

// Multiplies the words byte by byte, alpha included, and divides by 256, so 200 times 128 gives
// 100. Since both words share one layout, the channel order doesn't matter.
inline u32 modulate32(u32 s, u32 c)
{
    u32 m = 0;
    for (int k = 0; k < 4; ++k)
        m |= ((((s >> (8 * k)) & 0xFF) * ((c >> (8 * k)) & 0xFF)) >> 8) << (8 * k);
    return m;
}

// Calls fn with the source and destination word of each pixel and stores what it returns. Without
// a source the first argument is 0. Rows advance by their pitches, so padding is left untouched.
template <class Fn>
inline void eachPixel32(const SBlitJob& job, Fn fn)
{
    for (u32 y = 0; y < job.Height; ++y) {
        const u8* s = job.Src ? job.Src + (std::size_t)y * job.SrcPitch : nullptr;
        u8* d = job.Dest + (std::size_t)y * job.DestPitch;
        for (u32 x = 0; x < job.Width; ++x)
            wr32(d + x * 4, fn(s ? rd32(s + x * 4) : 0u, rd32(d + x * 4)));
    }
}

template <class Fn>
inline void eachPixel16(const SBlitJob& job, Fn fn)
{
    for (u32 y = 0; y < job.Height; ++y) {
        const u8* s = job.Src ? job.Src + (std::size_t)y * job.SrcPitch : nullptr;
        u8* d = job.Dest + (std::size_t)y * job.DestPitch;
        for (u32 x = 0; x < job.Width; ++x)
            wr16(d + x * 2, (u16)fn(s ? rd16(s + x * 2) : 0u, rd16(d + x * 2)));
    }
}

void executeBlit_Color_32_to_32(const SBlitJob& job)
{
    eachPixel32(job, [&](u32, u32) { return job.Color; });
}

void executeBlit_Color_16_to_16(const SBlitJob& job)
{
    eachPixel16(job, [&](u32, u32) { return (u32)job.Color16; });
}

template <bool AlphaLow>
void executeBlit_ColorAlpha_32_to_32(const SBlitJob& job)
{
    eachPixel32(job, [&](u32, u32 d) { return blendOpaque<AlphaLow>(job.Color, d, job.Alpha); });
}

void executeBlit_ColorAlpha_16_to_16(const SBlitJob& job)
{
    const u32 c = job.Color16, a5 = job.Alpha5;
    eachPixel16(job, [&](u32, u32 d) {
        // Red and blue are blended together, with the gap left by green taking the overflow, and
        // green on its own. The masks also clear the alpha bit of the result. Green 31 over 0 at
        // weight 16 gives 15.
        const u32 rb = ((d & 0x7C1Fu) + ((((c & 0x7C1Fu) - (d & 0x7C1Fu)) * a5) >> 5)) & 0x7C1Fu;
        const u32 g = ((d & 0x03E0u) + ((((c & 0x03E0u) - (d & 0x03E0u)) * a5) >> 5)) & 0x03E0u;
        return rb | g;
    });
}

template <bool AlphaLow>
void executeBlit_TextureBlend_32_to_32(const SBlitJob& job)
{
    eachPixel32(job, [](u32 s, u32 d) { return textureBlend32<AlphaLow>(s, d); });
}

template <bool AlphaLow>
void executeBlit_TextureBlendColor_32_to_32(const SBlitJob& job)
{
    eachPixel32(job, [&](u32 s, u32 d) { return textureBlend32<AlphaLow>(modulate32(s, job.Color), d); });
}

void executeBlit_TextureBlend_16_to_16(const SBlitJob& job)
{
    // An opaque source pixel replaces the destination. A transparent one has its color bits ORed
    // into the destination color, so they must be 0 for that color to stay as it was, and the
    // alpha bit ends up clear.
    eachPixel16(job, [](u32 s, u32 d) { return (s & 0x8000u) ? s : (s | (d & 0x7FFFu)); });
}

void executeBlit_TextureBlendColor_16_to_16(const SBlitJob& job)
{
    const u32 c = job.Color16;
    eachPixel16(job, [c](u32 s, u32 d) {
        // k keeps the alpha bit only if both the pixel and the color have it, and that decides
        // between replacing and ORing. The channels are multiplied in 5 bits and divided by 32, so
        // 31 times 31 gives 30.
        const u32 k = s & c;
        const u32 r = ((((s >> 10) & 0x1F) * ((c >> 10) & 0x1F)) >> 5) << 10;
        const u32 g = ((((s >> 5) & 0x1F) * ((c >> 5) & 0x1F)) >> 5) << 5;
        const u32 b = ((s & 0x1F) * (c & 0x1F)) >> 5;
        const u32 result = r | g | b;
        return (k & 0x8000u) ? (result | 0x8000u) : (result | (d & 0x7FFFu));
    });
}

BlitExecutor pickExecutor(eBlitter op, E_PIXEL_FORMAT format)
{
    // Groups the formats by word layout: 0 is 16-bit, 1 has alpha in the low byte and 2 has it in
    // the high byte. Any other format yields null, which makes blit return false.
    const int group = format == EPF_A1R5G5B5 ? 0 : format == EPF_A8R8G8B8 ? 1
                                                 : (format == EPF_B8G8R8A8 || format == EPF_R8G8B8A8) ? 2
                                                                                                      : -1;
    if (group < 0)
        return nullptr;
    switch (op) {
    case EBLIT_COLOR:
        if (group == 0)
            return executeBlit_Color_16_to_16;
        // A plain color fill is offered for A8R8G8B8 and R8G8B8A8 but not for B8G8R8A8, although
        // both of the latter are in group 2.
        if (group == 1 || format == EPF_R8G8B8A8)
            return executeBlit_Color_32_to_32;
        return nullptr;
    case EBLIT_COLOR_ALPHA:
        return group == 0 ? executeBlit_ColorAlpha_16_to_16
                          : group == 1 ? executeBlit_ColorAlpha_32_to_32<true> : executeBlit_ColorAlpha_32_to_32<false>;
    case EBLIT_TEXTURE_BLEND:
        return group == 0 ? executeBlit_TextureBlend_16_to_16
                          : group == 1 ? executeBlit_TextureBlend_32_to_32<true>
                                       : executeBlit_TextureBlend_32_to_32<false>;
    case EBLIT_TEXTURE_BLEND_COLOR:
        return group == 0 ? executeBlit_TextureBlendColor_16_to_16
                          : group == 1 ? executeBlit_TextureBlendColor_32_to_32<true>
                                       : executeBlit_TextureBlendColor_32_to_32<false>;
    }
    return nullptr;
}

} // namespace

bool blit(eBlitter op, CImage* destination, const core::rect<s32>* destinationClip,
          const core::position2d<s32>* destinationPos, const CImage* source, const core::rect<s32>* sourceRect,
          u32 color)
{
    if (!destination || !destination->getData())
        return false;
    const bool needsSource = op == EBLIT_TEXTURE_BLEND || op == EBLIT_TEXTURE_BLEND_COLOR;
    // The executors combine raw pixel words without converting them, so the formats have to be
    // equal.
    if (needsSource && (!source || !source->getData() || source->getColorFormat() != destination->getColorFormat()))
        return false;
    const E_PIXEL_FORMAT format = destination->getColorFormat();
    const BlitExecutor exec = pickExecutor(op, format);
    if (!exec)
        return false;

    const core::rect<s32> wholeDest(0, 0, destination->getWidth(), destination->getHeight());
    core::rect<s32> clip = destinationClip ? *destinationClip : wholeDest;
    clip.clipAgainst(wholeDest);
    core::position2d<s32> pos = destinationPos ? *destinationPos : core::position2d<s32>(0, 0);

    core::rect<s32> srcRect;
    if (needsSource) {
        const core::rect<s32> wholeSrc(0, 0, source->getWidth(), source->getHeight());
        srcRect = sourceRect ? *sourceRect : wholeSrc;
        // Only pixels that exist in the source are read.
        if (srcRect.UpperLeftCorner.X < 0) {
            // Dropping source columns left of 0 moves the target position right by as many, which
            // keeps the rest in place: a rectangle starting at -2 and placed at 5 becomes one
            // starting at 0 and placed at 7.
            pos.X -= srcRect.UpperLeftCorner.X;
            srcRect.UpperLeftCorner.X = 0;
        }
        if (srcRect.UpperLeftCorner.Y < 0) {
            pos.Y -= srcRect.UpperLeftCorner.Y;
            srcRect.UpperLeftCorner.Y = 0;
        }
        srcRect.clipAgainst(wholeSrc);
    } else if (sourceRect) {
        srcRect = *sourceRect; // only its size counts without a source
    }

    SBlitJob job;
    // Intersects the clip with the placed source rectangle: the larger of the starts and the
    // smaller of the ends. With a clip of 0 to 10, a position of -3 and a source of 0 to 8,
    // columns 0 to 5 are written.
    job.DestX0 = clip.UpperLeftCorner.X > pos.X ? clip.UpperLeftCorner.X : pos.X;
    job.DestY0 = clip.UpperLeftCorner.Y > pos.Y ? clip.UpperLeftCorner.Y : pos.Y;
    job.DestX1 = clip.LowerRightCorner.X < pos.X + srcRect.getWidth() ? clip.LowerRightCorner.X
                                                                        : pos.X + srcRect.getWidth();
    job.DestY1 = clip.LowerRightCorner.Y < pos.Y + srcRect.getHeight() ? clip.LowerRightCorner.Y
                                                                         : pos.Y + srcRect.getHeight();
    if (job.DestX1 <= job.DestX0 || job.DestY1 <= job.DestY0)
        return false;
    // Carries the destination clipping over to the source. In that example SrcX0 is 0 + 3 + 0 = 3
    // and SrcX1 is 8.
    job.SrcX0 = job.DestX0 - pos.X + srcRect.UpperLeftCorner.X;
    job.SrcY0 = job.DestY0 - pos.Y + srcRect.UpperLeftCorner.Y;
    job.SrcX1 = job.SrcX0 + (job.DestX1 - job.DestX0);
    job.SrcY1 = job.SrcY0 + (job.DestY1 - job.DestY0);
    job.Width = (u32)(job.DestX1 - job.DestX0);
    job.Height = (u32)(job.DestY1 - job.DestY0);

    job.Color = color;
    const u32 destBytes = destination->getBytesPerPixel();
    if (destBytes == 2) {
        // For a 16-bit destination the color comes as 8-bit channels with red in the low byte and
        // alpha in the high one, the order copyToWithAlpha uses by default. It is then packed as
        // A1R5G5B5, the one 16-bit format pickExecutor accepts.
        const u32 r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF, a = color >> 24;
        job.Alpha = a;
        job.Color16 = (u16)(((a & 0x80) << 8) | ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
        job.Alpha5 = (u16)(a >> 3);
    } else {
        // ComponentUnits gives the byte position of each channel, so alpha is found wherever the
        // destination format keeps it.
        const u32 alphaUnit = pixel_format::getDesc(format).ComponentUnits[pixel_format::EC_ALPHA];
        const u32 unitOf[3] = {pixel_format::getDesc(format).ComponentUnits[0],
                               pixel_format::getDesc(format).ComponentUnits[1],
                               pixel_format::getDesc(format).ComponentUnits[2]};
        const u32 a = (color >> (8 * alphaUnit)) & 0xFF;
        const u32 r = (color >> (8 * unitOf[0])) & 0xFF;
        const u32 g = (color >> (8 * unitOf[1])) & 0xFF;
        const u32 b = (color >> (8 * unitOf[2])) & 0xFF;
        job.Alpha = a;
        job.Color16 = (u16)(((a & 0x80) << 8) | ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
        job.Alpha5 = (u16)(a >> 3);
    }
    job.DestBytes = destBytes;
    job.DestPitch = destination->getPitch();
    // The pointer starts at the first clipped pixel, and the executors advance from there by
    // DestPitch.
    job.Dest = static_cast<u8*>(destination->getData()) + (std::size_t)job.DestY0 * job.DestPitch +
               (std::size_t)job.DestX0 * destBytes;
    if (needsSource) {
        job.SrcBytes = source->getBytesPerPixel();
        job.SrcPitch = source->getPitch();
        job.Src = static_cast<const u8*>(source->getData()) + (std::size_t)job.SrcY0 * job.SrcPitch +
                  (std::size_t)job.SrcX0 * job.SrcBytes;
    } else {
        job.SrcBytes = destBytes;
        job.SrcPitch = job.Width * destBytes;
        job.Src = nullptr;
    }
    exec(job);
    return true;
}

} // namespace video
} // namespace eng
