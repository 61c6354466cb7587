#include "eng/gui/CGUITTFont.h"

#include "eng/gui/CNoMipMaps.h"

#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <cstdio>
#include <vector>

namespace eng {
namespace gui {

namespace {

// The smallest power of two strictly greater than n (1 for 0).
u32 powerAbove(u32 n)
{
    u32 side = 1;
    while (side <= n)
        side <<= 1;
    return side;
}

// The grey rows of a FreeType bitmap as white pixels whose alpha is the grey level
// (A8R8G8B8 keeps alpha, red, green, blue in memory order). Rows are stepped by |pitch|;
// a negative pitch stores them from the bottom up.
std::vector<u8> whiteAlphaPixels(const FT_Bitmap& bitmap, u32 side)
{
    std::vector<u8> pixels((size_t)side * side * 4, 0);
    const s32 pitch = bitmap.pitch;
    const u32 stride = (u32)(pitch < 0 ? -pitch : pitch);
    for (u32 y = 0; y < bitmap.rows; ++y) {
        const u32 sourceRow = pitch < 0 ? bitmap.rows - 1 - y : y;
        const u8* source = bitmap.buffer + (size_t)sourceRow * stride;
        u8* target = pixels.data() + (size_t)y * side * 4;
        for (u32 x = 0; x < bitmap.width; ++x) {
            const u8 v = source[x];
            if (!v)
                continue;
            target[x * 4] = v;
            target[x * 4 + 1] = target[x * 4 + 2] = target[x * 4 + 3] = 255;
        }
    }
    return pixels;
}

} // namespace

void CGUITTGlyph::cache(u32 index, FT_Face face, video::IVideoDriver* driver, bool bold)
{
    if (!face || !driver)
        return;
    FT_Set_Pixel_Sizes(face, 0, size);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    if (bold && CGUITTFace::library) {
        FT_GlyphSlot_Own_Bitmap(slot);
        FT_Bitmap_Embolden(CGUITTFace::library->library, &slot->bitmap, borderStrength, borderStrength);
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    top = slot->bitmap_top;
    left = slot->bitmap_left;
    width = bitmap.width;
    rows = bitmap.rows;

    const u32 side = std::max(powerAbove(width), powerAbove(rows));
    texw = texh = side;
    std::vector<u8> pixels = whiteAlphaPixels(bitmap, side);

    char name[32];
    std::snprintf(name, sizeof(name), "TTFontGlyph%u", index);
    video::CTextureManager* manager = driver->getTextureManager();
    const boost::intrusive_ptr<video::CImage> image = manager->createImageFromData(
        video::EPF_A8R8G8B8, core::dimension2d<s32>((s32)side, (s32)side), pixels.data(), false, false);
    CNoMipMaps noMipMaps(driver);
    tex = manager->addTexture(name, image, false);
    cached = true;
}

void CGUITTGlyph::Free(video::IVideoDriver* driver)
{
    video::releaseTexture(driver, tex);
    cached = false;
}

} // namespace gui
} // namespace eng
