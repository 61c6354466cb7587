#pragma once
#include "fplayer/src/fplayer/effect.h"

#include <cstdint>

namespace fplayer {

// Blurs coverage rasters for the glyph caches; works on caller memory and keeps no state.
class filter_engine {
public:
    // Pixel (column, row) is at data + x + (y + row) * pitch + column * bytes per pixel.
    struct raster {
        uint8_t* data = nullptr;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int pitch = 0;
        int bpp = 1; // 1 (coverage) or 4 (RGBA, alpha last)
    };

    struct params {
        const filter* m_filter = nullptr;
        raster src;
        raster dst;
    };

    // The widest radius the 256-tap kernel holds.
    static const int MAX_RADIUS = 127;

    // Blur: the result ends in dst. Drop shadow copies src to dst; glow swaps the two and clears
    // the new dst, leaving its look to the caller.
    static void apply(params& p);
    // One Gaussian pass along rows (blur x) or columns (blur y), src to dst.
    static void apply_blur_h(params& p);
    static void apply_blur_v(params& p);
    static void copy(const raster& src, raster& dst);
};

} // namespace fplayer
