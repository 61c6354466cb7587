#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SColor.h"
#include "eng/core/dimension2d.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"
#include "eng/video/PixelFormat.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {

// A rectangle of pixels of one format in main memory, optionally with a chain
// of mip levels. Buffers handed to an image to adopt must come from new u8[].
class CImage : public IReferenceCounted {
public:
    // An image whose buffer (Pitch x height bytes) it allocates and owns; contents undefined.
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<s32>& size);
    // With useCallerMemory the image points at data (adopted when deleteData is
    // set, borrowed otherwise); without it the pixels are copied into a buffer of its own.
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<s32>& size, void* data, bool useCallerMemory,
           bool deleteData);
    // Over a whole chain of levels in one buffer of dataSize bytes (0: Pitch x
    // height); mipLevelCount levels follow level 0.
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<s32>& size, void* data, u32 dataSize, u32 mipLevelCount,
           bool useCallerMemory, bool deleteData);
    // Level 0 of source converted to format; an empty image of format
    // EPF_UNKNOWN when the conversion fails, an empty one when source is null.
    CImage(E_PIXEL_FORMAT format, const boost::intrusive_ptr<CImage>& source);
    ~CImage() override;

    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    void* getData() const { return Data; }
    // Start of level `level` (0 is the image itself); null when there is no such level.
    void* getMipMapData(u32 level) const;
    u8** getMipMapsData() const { return MipMapsData; }
    const core::dimension2d<s32>& getDimension() const { return Size; }
    s32 getWidth() const { return Size.Width; }
    s32 getHeight() const { return Size.Height; }
    u32 getPitch() const { return Pitch; }
    u32 getDataSize() const { return DataSize; }
    E_PIXEL_FORMAT getColorFormat() const { return Format; }
    u32 getMipLevelCount() const { return MipLevelCount; }
    bool hasMipMaps() const { return HasMipMaps; }
    u32 getBytesPerPixel() const { return pixel_format::getDesc(Format).BlockBytes; }
    u32 getBitsPerPixel() const { return pixel_format::getDesc(Format).BitsPerPixel; }

    // The pixel widened to 8 bits per channel; all zero outside the image or
    // for formats other than A8, R5G6B5, A1R5G5B5 and the 24- and 32-bit RGB(A) orders.
    SColor getPixel(u32 x, u32 y) const;

    // Sets every pixel of level 0; only R5G6B5, A1R5G5B5, A8R8G8B8, B8G8R8A8 and R8G8B8A8.
    void fill(const SColor& color);

    // Converts sourceRect of this image into level `level` of target at destPos.
    void copyTo(const boost::intrusive_ptr<CImage>& target, const core::position2d<s32>& destPos,
                const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect = nullptr, u32 level = 0) const;

    // Blends sourceRect over target at destPos, modulated by color; both images
    // must have the same format (A1R5G5B5, A8R8G8B8, B8G8R8A8 or R8G8B8A8).
    void copyToWithAlpha(const boost::intrusive_ptr<CImage>& target, const core::position2d<s32>& destPos,
                         const core::rect<s32>& sourceRect, const SColor& color,
                         const core::rect<s32>* clipRect = nullptr) const;

    // The whole image scaled (area-weighted) to the target's size; pitch 0 is the target's own.
    void copyToScaling(const boost::intrusive_ptr<CImage>& target, u32 pitch = 0) const;
    void copyToScalingBoxFilter(const boost::intrusive_ptr<CImage>& target, u32 pitch = 0) const
    {
        copyToScaling(target, pitch);
    }
    // The scaling copy into a raw buffer of width x height pixels of format.
    void copyToScaling(void* target, u32 width, u32 height, E_PIXEL_FORMAT format, u32 pitch = 0,
                       s32 bias = 0) const;

protected:
    // Sets Pitch and DataSize and allocates Data when there is none; with
    // resetLevels the separate level buffers are (re)built when HasMipMaps is set.
    void initData(bool resetLevels);
    // Releases what the image owns and leaves it empty.
    void releaseData();
    // False (with a log line) when compressed level-0 data is shorter than its decoder reads.
    bool isLevelZeroWhole() const;

    u8* Data;
    u8** MipMapsData;
    core::dimension2d<s32> Size;
    u32 Pitch;
    u32 DataSize;
    E_PIXEL_FORMAT Format;
    u32 MipLevelCount;
    bool HasMipMaps;
    bool DeleteData;
};

typedef boost::intrusive_ptr<CImage> CImagePtr;

// Blitter operations.
enum eBlitter {
    EBLIT_COLOR = 1,
    EBLIT_COLOR_ALPHA = 2,
    EBLIT_TEXTURE_BLEND = 3,
    EBLIT_TEXTURE_BLEND_COLOR = 4
};

// Runs one blitter over the clipped area. Null clip, position and source
// rectangle mean the whole destination, (0, 0) and the whole source; source
// and destination must share their format. color is packed in the
// destination's byte order. Returns false when nothing was done.
bool blit(eBlitter op, CImage* destination, const core::rect<s32>* destinationClip,
          const core::position2d<s32>* destinationPos, const CImage* source, const core::rect<s32>* sourceRect,
          u32 color);

} // namespace video
} // namespace eng
