/*
 * Builds a small bitmap font file, lets the glyph provider find it through the font file callback,
 * and checks the decoded pixels, the metrics, the texture cache and the answers to damaged files.
 * The fixture saves the file and registers the hook before each of its tests. The hook reads the
 * path from s_path when asked, so a test can overwrite the file and then create a new provider to
 * load the changed bytes. The last test hands both kinds of provider to a player context.
 */
#include "fplayer/src/fplayer/bitmap_font.h"
#include "fplayer/src/fplayer/player.h"
#include "authoring/BitmapFontWriter.h"
#include "support/MemoryRenderHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace test_BitmapFontTest {

using namespace fplayer;
using authoring::BitmapFontWriter;

namespace {

std::string tmp_dir()
{
    const char* env = std::getenv("REEF_TEST_TMP");
    // One directory per process: test runs of several trees may run at once.
    std::string dir = env ? env : "/tmp/reef_bitmap_font_test." + std::to_string(getpid());
    // The call fails without effect when the directory is already there, so every SetUp can run
    // it. It creates just the last level, so the parent must exist.
    mkdir(dir.c_str(), 0755);
    return dir;
}

std::string s_path; // the ".fnt" file the hook names for "Pixel"

// Returns true once a path is written to the buffer. "pixel" in any case and the exact "Alias"
// lead to the same file, "Vector" to a file of another type, and other names are refused with the
// buffer untouched.
bool hook(const char* name, bool, bool, char* out, int size)
{
    if (strcasecmp(name, "pixel") == 0 || std::strcmp(name, "Alias") == 0)
        std::snprintf(out, (size_t)size, "%s", s_path.c_str());
    else if (std::strcmp(name, "Vector") == 0)
        std::snprintf(out, (size_t)size, "ui/fontin.ttf");
    else
        return false;
    return true;
}

// The red byte is the lowest, so on a little-endian machine the colours lie in memory as R, G, B,
// A.
const uint32_t RED = 0xFF0000FFu, CLEAR = 0, GREEN = 0xFF00FF00u;

// 'A': a red row, a literal row and two clear rows; 'C': all green. 'B' has no glyph.
BitmapFontWriter font()
{
    BitmapFontWriter w;
    w.width = 4;
    w.height = 4;
    w.baseline = 3;
    w.spacing = 2;
    w.firstCode = 'A';
    BitmapFontWriter::Glyph a;
    a.originX = 1;
    a.advanceBase = 25;
    // Sixteen pixels, four to a row from the top. The second row alternates colours so that it
    // can't be packed as one repeat.
    a.pixels = {RED, RED, RED, RED, RED, GREEN, RED, GREEN, CLEAR, CLEAR, CLEAR, CLEAR, CLEAR, CLEAR, CLEAR, CLEAR};
    w.glyphs['A'] = a;
    BitmapFontWriter::Glyph c;
    c.advanceBase = 3;
    c.pixels.assign(16, GREEN);
    w.glyphs['C'] = c;
    return w;
}

struct BitmapFont : ::testing::Test {
    void SetUp() override
    {
        s_path = tmp_dir() + "/pixel.fnt";
        ASSERT_TRUE(BitmapFontWriter::save(s_path, font().write()));
        register_fontfile_callback(hook);
    }
    // The callback is global, so it is taken out again to keep the hook from answering in later
    // tests.
    void TearDown() override { register_fontfile_callback(nullptr); }
    testkit::MemoryRenderHandler handler;
};

} // namespace

TEST(BitmapFontPackets, RepeatAndLiteralPackets)
{
    const BitmapFontWriter::Bytes p = BitmapFontWriter::packets({RED, RED, RED, GREEN, RED, CLEAR});
    // A repeat of 3, then a literal of 3.
    ASSERT_EQ(1u + 4 + 1 + 12, p.size());
    // The top bit marks a repeat and the low bits hold the count less one: 0x82 is a repeat of 3.
    // One header byte and one four-byte colour put the next header at index 5, where 0x02 is a
    // literal of 3.
    EXPECT_EQ(0x82, p[0]);
    EXPECT_EQ(0x02, p[5]);
}

TEST_F(BitmapFont, DecodesImagesAndMetricsPreloadedOrNot)
{
    // Loading up front and reading on demand must give the same pixels and metrics.
    for (bool preload : {false, true}) {
        default_bitmap_glyph_provider provider(preload, 64, 64);
        bitmap_font_entity* e = provider.get_font_entity("Pixel", false, false);
        ASSERT_NE(nullptr, e);
        bitmap_glyph_data data;
        bitmap_glyph_metrics m;
        ASSERT_EQ(1, e->get_char_image(&data, 'A', 2, &m));
        // Four pixels of four bytes make a row of 16 bytes.
        EXPECT_EQ(16, data.pitch);
        const uint32_t want[] = {RED, RED, RED, RED, RED, GREEN, RED, GREEN, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(0, std::memcmp(want, data.pixels, sizeof want));
        EXPECT_EQ(1, m.origin_x);
        EXPECT_EQ(3, m.baseline_y);
        // The sum is 27, and 27 * 1024 / 40 = 691.2, which the cast cuts to 691.
        EXPECT_EQ((int)((25 + 2 + 1 - 1) * 1024.0 / 40.0), m.advance);
        ASSERT_EQ(1, e->get_char_image(&data, 'C', 2, nullptr));
        EXPECT_EQ(GREEN, data.pixels[15]);
        // Outside the code range, and a code with no data.
        for (unsigned short code : {(unsigned short)'@', (unsigned short)'B', (unsigned short)'D', (unsigned short)0xFFFF})
            EXPECT_EQ(0, e->get_char_image(&data, code, 2, &m)) << code;
        EXPECT_EQ(0, e->get_char_image(&data, 'A', 0, &m)) << "size 0 gives no glyph";
    }
}

TEST_F(BitmapFont, NamesMapToEntitiesThroughTheHook)
{
    default_bitmap_glyph_provider provider(false, 64, 64);
    bitmap_font_entity* e = provider.get_font_entity("Pixel", false, false);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(e, provider.get_font_entity("PIXEL", false, false)) << "names compare without case";
    EXPECT_EQ(e, provider.get_font_entity("Alias", true, false)) << "one entity per file";
    EXPECT_EQ(nullptr, provider.get_font_entity("Vector", false, false)) << "not a .fnt file";
    EXPECT_EQ(nullptr, provider.get_font_entity("Unknown", false, false));
}

TEST_F(BitmapFont, GlyphsGoIntoTheRgbaCacheWithTheirBounds)
{
    default_bitmap_glyph_provider provider(false, 64, 64);
    bitmap_font_entity* e = provider.get_font_entity("Pixel", false, false);
    rect b;
    float advance = 0;
    bitmap_info* bi = e->get_char_image('A', 2, &b, &advance);
    // The bitmap returned is the cache's shared texture, so the bounds are needed to find the
    // glyph in it.
    ASSERT_EQ(provider.get_texture_cache()->get_bitmap_info(), bi);
    // The glyph fills 4/16 = 0.25 in x. The next two checks place the glyph's origin inside that:
    // x_min is a quarter of it, for an origin of 1 in 4 pixels, and y_min three quarters of y_max,
    // for a baseline of 3 in 4.
    EXPECT_FLOAT_EQ(4.0f / 16, b.m_x_max);
    EXPECT_FLOAT_EQ(b.m_x_max * 1 / 4, b.m_x_min);
    EXPECT_FLOAT_EQ(b.m_y_max * 3 / 4, b.m_y_min);
    // The same 691 as in the metrics, times 20, gives 13820.
    EXPECT_EQ((float)(int)((25 + 2 + 1 - 1) * 1024.0 / 40.0) * 20, advance);

    rect r;
    ASSERT_TRUE(provider.get_texture_cache()->get_glyph_region('A', e, 2, r));
    provider.get_texture_cache()->unlock();
    auto* texture = static_cast<testkit::MemoryBitmap*>(bi);
    // Start of the glyph's second row in a texture 64 pixels wide with 4 bytes each. That row is
    // red, green, red, green, so 4 bytes on is green, and 16 bytes on is the column just past the
    // glyph.
    const uint8_t* row1 = texture->texels.data() + ((size_t)r.m_y_min + 1) * 64 * 4 + (size_t)r.m_x_min * 4;
    uint32_t px;
    std::memcpy(&px, row1 + 4, 4);
    EXPECT_EQ(GREEN, px) << "the pixel's bytes reach the texture unchanged";
    std::memcpy(&px, row1 + 16, 4);
    EXPECT_EQ(0u, px) << "the region's spare column is cleared";
    EXPECT_FALSE(provider.get_texture_cache()->get_glyph_region('B', e, 2, r));

    // With a cache of size 0 there is no texture to place the glyph in, so the font is found but
    // its image is null.
    default_bitmap_glyph_provider uncached(false, 0, 0);
    EXPECT_EQ(nullptr, uncached.get_font_entity("Pixel", false, false)->get_char_image('A', 2, &b, &advance));
}

TEST_F(BitmapFont, DamagedFilesGiveNoGlyph)
{
    const BitmapFontWriter::Bytes good = font().write();
    // Writes a number with its highest byte first, the order the file uses. The bytes are taken by
    // value, so the good file stays unchanged for the next case.
    auto set32 = [](BitmapFontWriter::Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (24 - 8 * i));
        return b;
    };
    // This comes to 56. The word at 40 is where A's data starts and the word at 44 where it ends,
    // which the cases below alter.
    const size_t glyph_a = 44 + 4 * 3; // after the three-entry table
    struct Case {
        const char* what;
        BitmapFontWriter::Bytes bytes;
    } cases[] = {
        {"short header", BitmapFontWriter::Bytes(good.begin(), good.begin() + 30)},
        {"table past the end", set32(good, 12, 1000)},
        {"offset past the end", set32(good, 44, 100000)},
        {"start after end", set32(good, 40, (uint32_t)good.size() - 4)},
        {"start inside the header", set32(good, 40, 8)},
        {"truncated file", BitmapFontWriter::Bytes(good.begin(), good.begin() + glyph_a + 10)},
        {"packets cut short", set32(good, 44, (uint32_t)glyph_a + 10)},
        {"repeat past the image", [&] {
             BitmapFontWriter::Bytes b = good;
             // The first packet header follows four bytes of glyph data. 0xFF is a repeat whose
             // low seven bits, 127, plus one make 128.
             b[glyph_a + 4] = 0xFF; // 128 pixels wanted of 16
             return b;
         }()},
        {"huge cells", set32(good, 16, 1u << 30)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(BitmapFontWriter::save(s_path, c.bytes));
        default_bitmap_glyph_provider provider(true, 64, 64);
        bitmap_font_entity* e = provider.get_font_entity("Pixel", false, false);
        // A damaged file still yields a font entity; the failure shows when a glyph is asked for.
        // Callers have to check the result of get_char_image and can't rely on the entity alone.
        ASSERT_NE(nullptr, e) << c.what;
        bitmap_glyph_data data;
        bitmap_glyph_metrics m;
        EXPECT_EQ(0, e->get_char_image(&data, 'A', 2, &m)) << c.what;
        // The same damage is read without preloading, since that way reads the file at another
        // time and needs its own bounds checks.
        default_bitmap_glyph_provider streamed(false, 64, 64);
        EXPECT_EQ(0, streamed.get_font_entity("Pixel", false, false)->get_char_image(&data, 'A', 2, &m)) << c.what;
    }
}

TEST_F(BitmapFont, TheContextOwnsBothProvidersAndUnlocksTheirCaches)
{
    player_context context;
    uint64_t stamp = 0;
    // Without a provider there is no cache to stamp, so the call reports false.
    EXPECT_FALSE(context.get_glyph_cache_stamp(player_context::BITMAP_GLYPH_CACHE, &stamp));
    context.set_glyph_provider(new glyph_provider(64, 64, false, 1.0f, false, nullptr));
    auto* bitmaps = new default_bitmap_glyph_provider(false, 64, 64);
    context.set_bitmap_glyph_provider(bitmaps);
    ASSERT_TRUE(context.get_glyph_cache_stamp(player_context::BITMAP_GLYPH_CACHE, &stamp));
    uint64_t device = 0;
    EXPECT_TRUE(context.get_glyph_cache_stamp(player_context::DEVICE_GLYPH_CACHE, &device));

    rect r;
    ASSERT_TRUE(bitmaps->get_texture_cache()->get_glyph_region('C', bitmaps->get_font_entity("Pixel", false, false), 3, r));
    uint64_t after = 0;
    context.get_glyph_cache_stamp(player_context::BITMAP_GLYPH_CACHE, &after);
    EXPECT_NE(stamp, after) << "a new glyph invalidates recorded text";
    context.unlock_glyph_caches();
    EXPECT_FALSE(bitmaps->get_texture_cache()->is_locked());
    // Two writes reached the texture: one for the initial clear and one for C.
    EXPECT_EQ(2u, static_cast<testkit::MemoryBitmap*>(bitmaps->get_texture_cache()->get_bitmap_info())->written.size())
        << "the clear and the glyph";
}

}  // namespace test_BitmapFontTest
}  // namespace
