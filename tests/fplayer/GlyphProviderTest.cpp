/*
 * Checks how glyph_provider finds fonts, measures characters and places their images in its
 * glyph_texture_cache, using metrics read straight from FreeType as the reference. The fixture
 * registers a hook that sends font names to one DejaVu file, so the provider and the reference
 * read the same outlines. Tests then ask the provider for measurements and the cache for regions,
 * and look at the texels of a MemoryBitmap once the cache is unlocked. A derived fixture adds a
 * fake device rasteriser. Callbacks and call logs are global, so SetUp resets them and TearDown
 * unregisters the callbacks.
 */
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "support/MemoryRenderHandler.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
namespace test_GlyphProviderTest {

using namespace fplayer;
using testkit::MemoryBitmap;

namespace {

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// SetUp zeroes this count, and a test may zero it again midway to count only the lookups that
// follow.
int s_hook_calls = 0;

// Every name maps to DejaVu Sans, as the menus' hook maps every name to one file; "Missing" to nothing.
bool dejavu_hook(const char* name, bool, bool, char* out, int size)
{
    // Counted before the refusal below, so a lookup that fails is counted too.
    s_hook_calls++;
    // "Missing" has to match exactly, while "Times New Roman" is refused anywhere in the name. The
    // out buffer stays unwritten in both cases.
    if (std::strcmp(name, "Missing") == 0 || std::strstr(name, "Times New Roman"))
        return false;
    std::snprintf(out, (size_t)size, "%s", DEJAVU);
    return true;
}

bool have_dejavu()
{
    struct stat st;
    return stat(DEJAVU, &st) == 0;
}

// If the ASSERT in SetUp fails, googletest skips the test body but still runs TearDown, so
// unregistering must also work when nothing was registered.
struct GlyphProvider : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(have_dejavu()) << DEJAVU << " missing: scripts/setup.sh installs fonts-dejavu-core";
        register_fontfile_callback(dejavu_hook);
        s_hook_calls = 0;
    }
    // The callback is global and would otherwise stay in force for tests that do not use this
    // fixture.
    void TearDown() override { register_fontfile_callback(nullptr); }

    // FreeType's own metrics of a character at a pixel size.
    FT_Glyph_Metrics metrics(unsigned code, int pixels)
    {
        // A library and face separate from the provider's, so reading the reference cannot change
        // the provider's current size or glyph slot.
        FT_Library lib;
        FT_Init_FreeType(&lib);
        FT_Face face;
        EXPECT_EQ(0, FT_New_Face(lib, DEJAVU, 0, &face));
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels);
        // FT_LOAD_RENDER is needed for the bitmap's pitch; the metrics alone would not need it.
        FT_Load_Char(face, code, FT_LOAD_RENDER);
        // Copied by value because the glyph slot belongs to the face, which is freed just below.
        const FT_Glyph_Metrics m = face->glyph->metrics;
        pitch = face->glyph->bitmap.pitch;
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return m;
    }

    testkit::MemoryRenderHandler handler;
    // Set as a side effect of metrics(). A test that works out a region's width from it must call
    // metrics() first with the right character and pixel size.
    int pitch = 0;
};

} // namespace

TEST(FontFile, HookThenTimesNewRomanFallback)
{
    // With no hook, only the built-in fallback can answer. The cases show that it matches a
    // substring, respects case, and adds "b" before "i" for bold italic.
    register_fontfile_callback(nullptr);
    const struct {
        const char* name;
        bool bold, italic, found;
        const char* path;
    } cases[] = {
        {"Times New Roman", true, true, true, "/usr/share/fonts/truetype/timesbi.ttf"},
        {"Times New Roman", true, false, true, "/usr/share/fonts/truetype/timesb.ttf"},
        {"My Times New Roman", false, true, true, "/usr/share/fonts/truetype/timesi.ttf"},
        {"Times New Roman", false, false, true, "/usr/share/fonts/truetype/times.ttf"},
        {"times new roman", false, false, false, "untouched"},
        {"Arial", false, false, false, "untouched"},
    };
    for (const auto& c : cases) {
        // A marker value, so that a failed lookup can be seen to leave the path as it was.
        ut_string path = "untouched";
        EXPECT_EQ(c.found, get_fontfile(c.name, path, c.bold, c.italic)) << c.name;
        EXPECT_STREQ(c.path, path.c_str()) << c.name;
    }
    ut_string path;
    EXPECT_FALSE(get_fontfile(nullptr, path, false, false));
    register_fontfile_callback(dejavu_hook);
    // The same name failed in the table above, so this success comes from the hook alone.
    EXPECT_TRUE(get_fontfile("Arial", path, false, false));
    EXPECT_STREQ(DEJAVU, path.c_str());
    register_fontfile_callback(nullptr);
}

TEST_F(GlyphProvider, NamesAndStylesOfOneFileShareOneFace)
{
    for (bool memory : {false, true}) {
        glyph_provider p(256, 256, memory, 1.0f, false, nullptr);
        face_entity* a = p.get_face_entity("Arial", false, false);
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, a->m_face);
        // Another name and other styles still lead to the same file, and the entity is shared by
        // file, so the pointers must be equal.
        EXPECT_EQ(a, p.get_face_entity("Verdana", true, true));
        EXPECT_EQ(a, p.get_face_entity("Arial", false, true));
        // Zeroed after "Arial" has been resolved. Of the three lookups that follow, only the first
        // "Missing" may reach the hook, which gives the expected count of 1.
        s_hook_calls = 0;
        EXPECT_EQ(a, p.get_face_entity("Arial", false, false));
        EXPECT_EQ(nullptr, p.get_face_entity("Missing", false, false));
        EXPECT_EQ(nullptr, p.get_face_entity("Missing", false, false));
        EXPECT_EQ(1, s_hook_calls) << "known keys, the missing one included, are remembered";
    }
}

namespace {
int null_loader(FT_LibraryRec_*, const char*, long, FT_FaceRec_** face)
{
    (void)face; // gives no face and leaves the out pointer alone
    return 1;
}
} // namespace

TEST_F(GlyphProvider, ALoaderThatGivesNoFaceLeavesTheEntityWithoutOne)
{
    register_font_loader_callback(null_loader);
    glyph_provider p(256, 256, false, 1.0f, false, nullptr);
    face_entity* e = p.get_face_entity("Arial", false, false);
    // Unregistered before the first ASSERT, since a failing ASSERT returns at once and would leave
    // the loader in place for later tests.
    register_font_loader_callback(nullptr);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(nullptr, e->m_face);
    rect bounds;
    float advance = -1;
    // The null loader is already gone here, so a null image also shows that the entity without a
    // face is remembered and not loaded again.
    EXPECT_EQ(nullptr, p.get_char_image('A', "Arial", false, false, 20, &bounds, &advance));
}

TEST_F(GlyphProvider, AdvancesAndBoundsFollowFreeTypeMetrics)
{
    for (float scale : {1.0f, 2.0f}) {
        glyph_provider p(256, 256, false, scale, false, nullptr);
        for (unsigned code : {'A', 'g', 'W'}) {
            const int size = 20;
            // The glyph is rasterised at size x scale, so the reference is taken at 40 pixels when
            // the scale is 2.
            const FT_Glyph_Metrics m = metrics(code, (int)(size * scale));
            rect b;
            float advance = 0;
            bitmap_info* bi = p.get_char_image((unsigned short)code, "Arial", false, false, size, &b, &advance);
            // With a cache, the bitmap returned is the one shared by all its glyphs, not an image
            // of this character.
            ASSERT_EQ(p.get_texture_cache()->get_bitmap_info(), bi);
            // FreeType's advance is in 64ths of a pixel, and advance / 64 x 1024 / size is the
            // same as advance x 16 / size. An advance of 12 pixels at size 20 is 768 x 16 / 20 =
            // 614.4.
            EXPECT_FLOAT_EQ(16.0f / size * m.horiAdvance, advance) << (char)code;
            int rw = (int)(m.width / 64) + 1, rh = (int)(m.height / 64) + 1;
            // Both arguments are changed in place to the size of the region the cache would
            // reserve. The divisions below need these raised values.
            texture_cache::get_region_size_requirement(rw, rh);
            // The upper bounds are the part of the region that the glyph fills: 10 pixels in a
            // 16-texel region give 0.625.
            EXPECT_FLOAT_EQ((float)(m.width / 64) / rw, b.m_x_max);
            EXPECT_FLOAT_EQ((float)(m.height / 64) / rh, b.m_y_max);
            // The bearing, negated and put in the same region units. With a width of 640, a
            // bearing of 128 and an upper bound of 0.625 this is -0.125, which is 2 pixels of 16.
            EXPECT_FLOAT_EQ(-(b.m_x_max * m.horiBearingX / m.width), b.m_x_min);
        }
    }
    // An advance at scale 1 is in 1024ths of the size: DejaVu's 'M' is wider than half an em.
    glyph_provider p(256, 256, false, 1.0f, false, nullptr);
    rect b;
    float advance = 0;
    p.get_char_image('M', "Arial", false, false, 64, &b, &advance);
    EXPECT_GT(advance, 512);
    EXPECT_LT(advance, 1024);
}

TEST_F(GlyphProvider, WithoutACacheEachGlyphHasItsOwnImage)
{
    // A cache size of zero means no texture cache at all, so get_char_image has to return a bitmap
    // of the glyph's own.
    glyph_provider p(0, 0, false, 1.0f, false, nullptr);
    EXPECT_EQ(nullptr, p.get_texture_cache());
    rect b;
    float advance = 0;
    auto* bi = static_cast<MemoryBitmap*>(p.get_char_image('O', "Arial", false, false, 30, &b, &advance));
    ASSERT_NE(nullptr, bi);
    // n & (n - 1) is zero for powers of two: 32 & 31 is 0, but 33 & 32 is 32. It is zero for 0 as
    // well, which the next check excludes.
    EXPECT_EQ(0, bi->get_width() & (bi->get_width() - 1)) << "power-of-two sides";
    EXPECT_GE(bi->get_width(), 4);
    const FT_Glyph_Metrics m = metrics('O', 30);
    EXPECT_FLOAT_EQ((float)(m.width / 64) / bi->get_width(), b.m_x_max);
    int covered = 0;
    for (uint8_t t : bi->texels)
        covered += t > 128;
    // Guards against an image of the right size that was never drawn into.
    EXPECT_GT(covered, 20);
}

namespace {

// Texels of a region above a coverage threshold.
int covered(const MemoryBitmap* bi, const rect& r, int threshold = 0)
{
    // The upper edges are exclusive, so regions that touch do not count each other's texels.
    int n = 0;
    for (int y = (int)r.m_y_min; y < (int)r.m_y_max; y++)
        for (int x = (int)r.m_x_min; x < (int)r.m_x_max; x++)
            n += bi->at(x, y) > threshold;
    return n;
}

// The extent of covered texels along x inside a region.
int covered_width(const MemoryBitmap* bi, const rect& r)
{
    // Start values that any covered texel replaces; hi stays at -1 if there is none, and the width
    // is then 0.
    int lo = 1 << 30, hi = -1;
    for (int y = (int)r.m_y_min; y < (int)r.m_y_max; y++)
        for (int x = (int)r.m_x_min; x < (int)r.m_x_max; x++)
            if (bi->at(x, y)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    // Both ends are covered texels, hence the + 1: columns 3 to 9 are 7 wide.
    return hi < 0 ? 0 : hi - lo + 1;
}

} // namespace

TEST_F(GlyphProvider, PlainGlowingAndBlurredGlyphsTakeTheirOwnRegions)
{
    player_context context;
    glyph_provider p(1024, 1024, false, 2.0f, false, nullptr);
    // Puts the provider's cache into the context, so that unlock_glyph_caches below reaches it.
    context.set_glyph_texture_cache(player_context::DEVICE_GLYPH_CACHE, p.get_texture_cache());
    glyph_texture_cache* cache = p.get_texture_cache();
    auto* bi = static_cast<MemoryBitmap*>(cache->get_bitmap_info());
    face_entity* font = p.get_face_entity("Arial", false, false);

    glyph_texture_cache::filter_info plain, glow, blur;
    glow.m_glow = 3;
    blur.m_blur_x = 2;
    blur.m_blur_y = 2;
    rect a, g, bl;
    ASSERT_TRUE(cache->get_glyph_region('H', font, 20, plain, a));
    ASSERT_TRUE(cache->get_glyph_region('H', font, 20, glow, g));
    ASSERT_TRUE(cache->get_glyph_region('H', font, 20, blur, bl));
    EXPECT_FALSE(a.m_x_min == g.m_x_min && a.m_y_min == g.m_y_min) << "the filter is part of the key";
    // Texels and the list of written rectangles are examined only after this unlock.
    context.unlock_glyph_caches();
    EXPECT_FALSE(cache->is_locked());
    EXPECT_EQ(4u, bi->written.size()) << "the first phase's clear and one rectangle per glyph";

    // Called only to set pitch, at 40 pixels because size 20 is drawn at scale 2.
    metrics('H', 40);
    // One texel of margin, then rounded up to whole 16-texel cells. A pitch of 27 gives 28 and so
    // 32; with the glow's 12 it gives 40 and so 48.
    const int plain_w = ((pitch + 1) + 15) / 16 * 16;
    const int glow_w = ((pitch + 1 + 12) + 15) / 16 * 16; // 2 x glow 3 x scale 2
    EXPECT_EQ(plain_w, (int)a.width());
    EXPECT_EQ(glow_w, (int)g.width());
    EXPECT_GT(covered(bi, a, 200), 50);
    // The extent counts any nonzero texel, so even the faint outer edge of the glow is included.
    EXPECT_GT(covered_width(bi, g), covered_width(bi, a)) << "the glow spreads past the plain glyph";
    EXPECT_GT(covered_width(bi, bl), covered_width(bi, a));

    // A second lookup neither rasterises nor moves the glyph.
    const uint64_t counter = cache->get_counter();
    rect again;
    ASSERT_TRUE(cache->get_glyph_region('H', font, 20, plain, again));
    EXPECT_EQ(a.m_x_min, again.m_x_min);
    EXPECT_EQ(counter, cache->get_counter());

    // Same code and filter at sizes 256 apart: distinct regions.
    rect big;
    // Sizes 20 and 276 have the same low eight bits, so a key that kept only those would confuse
    // the two glyphs.
    ASSERT_TRUE(cache->get_glyph_region('H', font, 20 + 256, plain, big));
    EXPECT_FALSE(big.m_x_min == a.m_x_min && big.m_y_min == a.m_y_min);

    context.unlock_glyph_caches();
    EXPECT_FALSE(cache->is_locked());
    // Four rectangles from before and one for the new size: neither the clear nor the repeated
    // lookup adds another.
    EXPECT_EQ(5u, bi->written.size()) << "the new size's glyph alone";
    // Locals are destroyed in reverse order, the provider before the context, so the cache is
    // taken out of the context while both still exist.
    context.set_glyph_texture_cache(player_context::DEVICE_GLYPH_CACHE, nullptr);
}

TEST_F(GlyphProvider, ATinyCacheFailsCleanlyAfterFlushReuseAndReset)
{
    glyph_provider p(16, 16, false, 1.0f, false, nullptr);
    face_entity* font = p.get_face_entity("Arial", false, false);
    glyph_texture_cache::filter_info plain;
    // Four distinct values, so that the checks below can tell if a failed lookup wrote to its
    // output.
    rect out(1, 2, 3, 4);
    EXPECT_FALSE(p.get_texture_cache()->get_glyph_region('W', font, 40, plain, out));
    EXPECT_EQ(1, out.m_x_min);
    EXPECT_EQ(4, out.m_y_max);
    // The cache flushes once in search of room and then gives up, without trying again and again.
    EXPECT_EQ(1, handler.flushes);
    // A glyph that fits still goes in after the failure.
    EXPECT_TRUE(p.get_texture_cache()->get_glyph_region('.', font, 8, plain, out));
}

TEST_F(GlyphProvider, AFullCacheFlushesThenReusesTheOldestRegion)
{
    // Room for four cells of 16 x 16. The first four letters fill it and the fifth has to take a
    // place in use.
    glyph_provider p(32, 32, false, 1.0f, false, nullptr);
    glyph_texture_cache* cache = p.get_texture_cache();
    face_entity* font = p.get_face_entity("Arial", false, false);
    glyph_texture_cache::filter_info plain;
    rect r[5];
    const char codes[] = "abcde";
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(cache->get_glyph_region((unsigned short)codes[i], font, 12, plain, r[i]));
    EXPECT_EQ(1, handler.flushes);
    EXPECT_EQ(r[0].m_x_min, r[4].m_x_min);
    EXPECT_EQ(r[0].m_y_min, r[4].m_y_min) << "the oldest glyph's region is taken";
    // The evicted glyph's key must go along with its region, or a later lookup of 'a' would be
    // given the texels of 'e'.
    EXPECT_EQ(nullptr, cache->get_used(glyph_texture_cache::make_key('a', font, 12, plain)));
}

TEST_F(GlyphProvider, BlurRadiiAreClampedToTheKernel)
{
    glyph_provider p(1024, 1024, false, 2.0f, false, nullptr);
    face_entity* font = p.get_face_entity("Arial", false, false);
    glyph_texture_cache::filter_info wide;
    wide.m_blur_x = 255; // 510 px at scale 2
    rect out;
    ASSERT_TRUE(p.get_texture_cache()->get_glyph_region('I', font, 10, wide, out));
    // Allows 127 texels of blur on either side plus 64 for the glyph and the rounding, 318 in all.
    // An unclamped radius of 510 would need over 1000.
    EXPECT_LE(out.width(), 2 * 127 + 64);
}

namespace {

const unsigned short ZHONG = 0x4E2D;

// One request to the fake device, kept in order of arrival so that tests can tell measuring from
// drawing.
struct device_call {
    unsigned short code;
    int pixels;
    bool measure_only;
};
std::vector<device_call> s_device_calls;
// Static storage, because fake_device returns a pointer into it that must outlive the call. Each
// drawn glyph overwrites the last.
uint32_t s_device_pixels[12 * 16];

// A 10 x 12 box in a 16-pixel pitch for U+4E2D: coverage 200 in the first byte, noise in the others;
// an empty box (no such character) for every other code.
device_glyph fake_device(unsigned short code, int pixels, bool measure_only)
{
    // Logged before the code is looked at, so requests that get an empty box are counted too.
    s_device_calls.push_back({code, pixels, measure_only});
    device_glyph g;
    if (code != ZHONG)
        return g;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++) {
            uint8_t* px = reinterpret_cast<uint8_t*>(&s_device_pixels[y * 16 + x]);
            // A measuring call gets zero coverage, so texels of 200 in the cache can only come
            // from a drawing call.
            px[0] = x < 10 ? (measure_only ? 0 : 200) : 0;
            // Nonzero filler, so that code reading the wrong byte of a pixel shows up as coverage
            // outside the box.
            px[1] = px[2] = px[3] = 0x77;
        }
    g.m_width = 10;
    g.m_height = 12;
    // In pixels, not bytes: a row of 16 pixels takes 64 bytes.
    g.m_pitch = 16;
    g.m_pixels = reinterpret_cast<const uint8_t*>(s_device_pixels);
    return g;
}

struct DeviceGlyphs : GlyphProvider {
    void SetUp() override
    {
        // The base runs first to set up the font hook, which these tests still need for the face;
        // TearDown undoes the two in the opposite order.
        GlyphProvider::SetUp();
        s_device_calls.clear();
        register_device_glyph_callback(fake_device);
    }
    void TearDown() override
    {
        register_device_glyph_callback(nullptr);
        GlyphProvider::TearDown();
    }
};

} // namespace

TEST_F(DeviceGlyphs, ACharacterTheDeviceDrawsIsMeasuredAndRasterisedByIt)
{
    glyph_provider p(256, 256, false, 2.0f, true, nullptr);
    rect bounds;
    float advance = 0;
    ASSERT_EQ(p.get_texture_cache()->get_bitmap_info(),
              p.get_char_image(ZHONG, "Arial", false, false, 10, &bounds, &advance));
    // Measuring alone makes a single request, and get_char_image does not ask for the drawing.
    ASSERT_EQ(1u, s_device_calls.size());
    EXPECT_EQ(20, s_device_calls[0].pixels) << "size x scale";
    EXPECT_TRUE(s_device_calls[0].measure_only);
    EXPECT_FLOAT_EQ(10 * 1024 / 10, advance) << "W x 1024 / size";
    EXPECT_FLOAT_EQ(0, bounds.m_x_min);
    EXPECT_FLOAT_EQ(10.0f / 16, bounds.m_x_max);
    EXPECT_FLOAT_EQ(12.0f / 16, bounds.m_y_max);
    // Half the sum of the pixel size and the box height, in region units: (20 + 12) / 2 = 16
    // texels of 16, which is 1.
    EXPECT_FLOAT_EQ((20.0f + 12) / 16 * 0.5f, bounds.m_y_min);

    auto* bi = static_cast<MemoryBitmap*>(p.get_texture_cache()->get_bitmap_info());
    glyph_texture_cache::filter_info plain;
    rect r;
    ASSERT_TRUE(p.get_texture_cache()->get_glyph_region(ZHONG, p.get_face_entity("Arial", false, false), 10, plain, r));
    EXPECT_FALSE(s_device_calls.back().measure_only);
    EXPECT_EQ(16, (int)r.width()) << "W + 1 raised to one cell";
    p.get_texture_cache()->unlock();
    const int x0 = (int)r.m_x_min, y0 = (int)r.m_y_min;
    EXPECT_EQ(200, bi->at(x0, y0));
    // The last column and row of the 10 x 12 box, so a box cut short would fail here.
    EXPECT_EQ(200, bi->at(x0 + 9, y0 + 11));
    EXPECT_EQ(0, bi->at(x0 + 10, y0)) << "only the first byte of each pixel is coverage";
    EXPECT_EQ(0, bi->at(x0, y0 + 12));
}

TEST_F(DeviceGlyphs, WhatTheDeviceLacksComesFromTheFace)
{
    glyph_provider p(256, 256, false, 1.0f, true, nullptr);
    face_entity* font = p.get_face_entity("Arial", false, false);
    rect bounds;
    float advance = 0;
    ASSERT_NE(nullptr, p.get_char_image('H', "Arial", false, false, 20, &bounds, &advance));
    // This call also sets pitch, which the width check further down relies on.
    EXPECT_FLOAT_EQ((float)metrics('H', 20).horiAdvance * 16 / 20, advance);
    glyph_texture_cache::filter_info plain;
    rect r;
    ASSERT_TRUE(p.get_texture_cache()->get_glyph_region('H', font, 20, plain, r));
    EXPECT_EQ(((pitch + 1) + 15) / 16 * 16, (int)r.width());
    // The device's empty answer to the measuring call does not stop the cache from asking again
    // when it draws.
    EXPECT_EQ(2u, s_device_calls.size()) << "asked once to measure, once to draw";
}

TEST_F(DeviceGlyphs, WithoutTheFlagTheDeviceIsNeverAsked)
{
    glyph_provider p(256, 256, false, 1.0f, false, nullptr);
    face_entity* font = p.get_face_entity("Arial", false, false);
    rect bounds, r;
    float advance = 0;
    // Neither this result nor the region below is checked; the calls only give the provider a
    // chance to ask the device.
    p.get_char_image(ZHONG, "Arial", false, false, 20, &bounds, &advance);
    glyph_texture_cache::filter_info plain;
    p.get_texture_cache()->get_glyph_region(ZHONG, font, 20, plain, r);
    EXPECT_TRUE(s_device_calls.empty());
}

}  // namespace test_GlyphProviderTest
}  // namespace
