#pragma once
#include "fplayer/src/base/image.h"
#include "support/RecordingRenderHandler.h"

#include <cstdint>
#include <vector>

namespace testkit {

// A bitmap whose texels live in memory; counts uploads.
class MemoryBitmap : public fplayer::bitmap_info {
public:
    MemoryBitmap(int w, int h, int bpp) : bitmap_info(w, h), texels((size_t)w * h * bpp, 0xAB), bpp(bpp) {}
    uint8_t* lock() override { return texels.data(); }
    void unlock() override { unlocks++; }
    uint8_t at(int x, int y) const { return texels[((size_t)y * get_width() + x) * bpp + bpp - 1]; }
    std::vector<uint8_t> texels;
    int bpp;
    int unlocks = 0;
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
        return new MemoryBitmap(im->m_width, im->m_height, 4);
    }
    void flush() override { flushes++; }
    int flushes = 0;
};

} // namespace testkit
