// Glyph rasterisation and blur speed.
// Plain timed driver: glyphs per second rasterised into the glyph texture cache against FreeType's
// own rendering of the same characters at the same sizes (DejaVu Sans), then the Gaussian blur in
// Mpixel/s for radii 1 to 127 on one-byte and four-byte rasters.
//   cmake -S . -B build-glyphs-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-glyphs-bench bench_glyphs && build-glyphs-bench/bench/bench_glyphs
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/filter_engine.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "support/MemoryRenderHandler.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace fplayer;

namespace {

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int SIZES[] = {12, 16, 20, 24, 32, 40};

void quiet(bool, const char*) {}

bool dejavu(const char*, bool, bool, char* out, int size)
{
    std::snprintf(out, (size_t)size, "%s", DEJAVU);
    return true;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every printable ASCII character at every size, rounds times; the cache is reset per round.
double cache_glyphs_per_second(int rounds)
{
    glyph_provider p(1024, 1024, false, 1.0f, false, nullptr);
    glyph_texture_cache* cache = p.get_texture_cache();
    face_entity* font = p.get_face_entity("Any", false, false);
    glyph_texture_cache::filter_info plain;
    long n = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; r++) {
        cache->reset();
        for (int size : SIZES)
            for (unsigned short c = 33; c < 127; c++) {
                rect out;
                n += cache->get_glyph_region(c, font, size, plain, out);
            }
    }
    return (double)n / seconds_since(t0);
}

// sizeEachGlyph: the pixel size set before every glyph, as the cache did before it set it once per
// run of one size.
double freetype_glyphs_per_second(int rounds, bool sizeEachGlyph)
{
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    if (FT_New_Face(lib, DEJAVU, 0, &face)) {
        FT_Done_FreeType(lib);
        return 0;
    }
    long n = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; r++)
        for (int size : SIZES) {
            FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size);
            for (unsigned c = 33; c < 127; c++)
                n += (!sizeEachGlyph || FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size) == 0) &&
                     FT_Load_Char(face, c, FT_LOAD_RENDER) == 0;
        }
    const double rate = (double)n / seconds_since(t0);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return rate;
}

double blur_mpixels_per_second(int radius, int bpp)
{
    const int w = 256, h = 256;
    std::vector<uint8_t> a((size_t)w * h * bpp), b(a.size());
    for (size_t i = 0; i < a.size(); i++)
        a[i] = (uint8_t)(i * 131 % 251);
    filter f;
    f.m_kind = filter::BLUR;
    f.m_blur_x = f.m_blur_y = (float)radius;
    int passes = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (passes < 3 || seconds_since(t0) < 0.2) {
        filter_engine::params p;
        p.m_filter = &f;
        p.src = {a.data(), 0, 0, w, h, w * bpp, bpp};
        p.dst = {b.data(), 0, 0, w, h, w * bpp, bpp};
        filter_engine::apply(p);
        passes++;
    }
    return (double)passes * w * h / seconds_since(t0) / 1e6;
}

} // namespace

int main()
{
    register_log_callback(quiet);
    testkit::MemoryRenderHandler handler;
    register_fontfile_callback(dejavu);
    const double cache = cache_glyphs_per_second(20), alone = freetype_glyphs_per_second(20, false);
    const double sizing = freetype_glyphs_per_second(20, true);
    std::printf("glyphs into the cache:      %10.0f glyphs/s\n", cache);
    std::printf("FreeType rendering alone:   %10.0f glyphs/s   cache takes %.2fx its time (goal <= 2)\n", alone,
                alone / cache);
    std::printf("  sizing every glyph:       %10.0f glyphs/s   %.2fx the time of sizing once per size\n", sizing,
                alone / sizing);
    std::printf("blur (both directions), 256 x 256:\n");
    for (int radius : {1, 2, 4, 8, 16, 32, 64, 127})
        std::printf("  radius %3d: %8.2f Mpixel/s (1 byte)  %8.2f Mpixel/s (4 bytes)\n", radius,
                    blur_mpixels_per_second(radius, 1), blur_mpixels_per_second(radius, 4));
    register_fontfile_callback(nullptr);
    return 0;
}
