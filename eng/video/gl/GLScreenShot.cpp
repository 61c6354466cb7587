// Screenshots arrive from glReadPixels bottom row first; the picture is put upright
// for the screen's orientation.
#include "eng/core/ProcessBuffer.h"
#include "eng/video/gl/CCommonGLDriver.h"

#include <cstring>

namespace eng {
namespace video {

namespace {
// Puts a picture that starts with its bottom row upright for a screen orientation. At 0 and 180
// degrees orientScreenShot changes the caller's image in place and returns it; at 90 and 270 it
// returns a new image with width and height swapped. Single pixels are moved as u32, so the image
// must have four bytes a pixel.
u32* pixelAt(const CImage& image, s32 x, s32 y)
{
    return reinterpret_cast<u32*>((u8*)image.getData() + (size_t)y * image.getPitch()) + x;
}

void reverseRows(CImage& image)
{
    const s32 h = image.getDimension().Height;
    const u32 pitch = image.getPitch();
    core::SScopedProcessArray<u8> scratch(pitch);
    // Without the scratch row the image stays bottom row first.
    if (!scratch)
        return;
    u8* data = (u8*)image.getData();
    // Swaps from both ends inwards; with 5 rows it swaps 0 with 4 and 1 with 3, and row 2 stays.
    for (s32 top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::memcpy(scratch.get(), data + (size_t)top * pitch, pitch);
        std::memcpy(data + (size_t)top * pitch, data + (size_t)bottom * pitch, pitch);
        std::memcpy(data + (size_t)bottom * pitch, scratch.get(), pitch);
    }
}

// Bottom row first is already half of a 180 degree turn, so only left and right remain to be
// swapped.
void reversePixelsOfRows(CImage& image)
{
    const s32 w = image.getDimension().Width, h = image.getDimension().Height;
    for (s32 y = 0; y < h; ++y)
        for (s32 a = 0, b = w - 1; a < b; ++a, --b)
            std::swap(*pixelAt(image, a, y), *pixelAt(image, b, y));
}

// A turned copy: new[j][k] = old[k][j], or old[H-1-k][W-1-j] when reversed.
boost::intrusive_ptr<CImage> transposed(const CImage& old, bool reversed)
{
    const s32 W = old.getDimension().Width, H = old.getDimension().Height;
    // The false makes the pointer take over the new object's first reference instead of adding
    // one.
    boost::intrusive_ptr<CImage> out(new CImage(EPF_R8G8B8A8, core::dimension2d<s32>(H, W)), false);
    if (!out->getData())
        return nullptr;
    for (s32 j = 0; j < W; ++j)
        for (s32 k = 0; k < H; ++k)
            *pixelAt(*out, k, j) = reversed ? *pixelAt(old, W - 1 - j, H - 1 - k) : *pixelAt(old, j, k);
    return out;
}
} // namespace

boost::intrusive_ptr<CImage> detail::orientScreenShot(const boost::intrusive_ptr<CImage>& image, E_ORIENTATION o)
{
    if (!image || !image->getData())
        return nullptr;
    switch (o) {
    case EOO_0: reverseRows(*image); return image;
    case EOO_180: reversePixelsOfRows(*image); return image;
    case EOO_90: return transposed(*image, false);
    case EOO_270: return transposed(*image, true);
    }
    return image;
}

} // namespace video
} // namespace eng
