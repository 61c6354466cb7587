/*
 * Bitmaps created through the handler keep their texels and a log of accepted writes, so a test
 * can check both what was written and where.
 */
#pragma once
#include "fplayer/src/base/image.h"
#include "support/RecordingRenderHandler.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testkit {

// A bitmap whose texels live in memory; records the rectangles written into it.
class MemoryBitmap : public fplayer::bitmap_info {
public:
    struct Rect {
        int x, y, width, height;
        bool operator==(const Rect&) const = default;
    };
    // The 0xAB fill makes texels that no write has touched recognisable.
    MemoryBitmap(int w, int h, int bpp) : bitmap_info(w, h), texels((size_t)w * h * bpp, 0xAB), bpp(bpp) {}
    bool write_rect(int x, int y, int width, int height, const uint8_t* src) override
    {
        // A rectangle must lie wholly inside the bitmap: at width 8, x 6 with width 2 passes and
        // width 3 is refused, with nothing copied or logged.
        if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > get_width() || y + height > get_height())
            return false;
        // Source rows are packed at the rectangle's width, while destination rows step by the
        // bitmap's.
        for (int r = 0; r < height; r++)
            std::memcpy(texels.data() + ((size_t)(y + r) * get_width() + x) * bpp, src + (size_t)r * width * bpp,
                        (size_t)width * bpp);
        written.push_back({x, y, width, height});
        return true;
    }
    // Reads the texel's last byte: the fourth of an RGBA texel, or the only one in an alpha
    // bitmap.
    uint8_t at(int x, int y) const { return texels[((size_t)y * get_width() + x) * bpp + bpp - 1]; }
    std::vector<uint8_t> texels;
    int bpp;
    std::vector<Rect> written;
};

// Recording handler whose alpha and RGBA bitmaps are memory bitmaps; counts flushes.
class MemoryRenderHandler : public RecordingRenderHandler {
public:
    fplayer::bitmap_info* create_bitmap_info_alpha(int w, int h, const unsigned char* data) override
    {
        auto* bi = new MemoryBitmap(w, h, 1);
        if (data)
            bi->texels.assign(data, data + (size_t)w * h);
        return bi;
    }
    fplayer::bitmap_info* create_bitmap_info_rgba(fplayer::image_rgba* im) override
    {
        // Takes only the image's size; its pixels aren't copied, so the fill stays until
        // write_rect.
        return new MemoryBitmap(im->m_width, im->m_height, 4);
    }
    void flush() override { flushes++; }
    int flushes = 0;
};

} // namespace testkit
