#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/texture_cache.h"
#include "support/MemoryRenderHandler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
namespace test_TextureCacheTest {

using namespace fplayer;

namespace {

struct Cell {
    int index, width, height;
};

std::vector<Cell> available(const texture_cache& c)
{
    std::vector<Cell> out;
    for (int i = 0; i < c.get_available().size(); i++) {
        const texture_cache::region* r = c.get_available()[i];
        out.push_back({c.region_index(r), r->m_width, r->m_height});
    }
    return out;
}

bool operator==(const Cell& a, const Cell& b)
{
    return a.index == b.index && a.width == b.width && a.height == b.height;
}

texture_cache::key key_of(uint32_t n)
{
    texture_cache::key k;
    k.m_words[0] = n;
    return k;
}

struct TextureCache : ::testing::Test {
    testkit::MemoryRenderHandler handler;
};

} // namespace

TEST(TextureCacheSize, RoundsUpToCells)
{
    const int cases[][2] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {113, 128}};
    for (const auto& c : cases) {
        int w = c[0], h = c[0];
        texture_cache::get_region_size_requirement(w, h);
        EXPECT_EQ(c[1], w) << c[0];
        EXPECT_EQ(c[1], h) << c[0];
    }
}

TEST_F(TextureCache, SplitsRightStripThenBottomStrip)
{
    texture_cache c(64, 64, 1, false);
    texture_cache::region* r = c.find_available_region(16, 16);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0, c.region_index(r));
    EXPECT_EQ(1, r->m_width);
    EXPECT_EQ(1, r->m_height);
    EXPECT_EQ((std::vector<Cell>{{1, 3, 1}, {4, 4, 3}}), available(c));

    // The right strip fits 48 x 16 exactly and is taken whole.
    texture_cache::region* strip = c.find_available_region(48, 16);
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(1, c.region_index(strip));
    EXPECT_EQ((std::vector<Cell>{{4, 4, 3}}), available(c));

    int x0, y0, x1, y1;
    c.get_region_texels(strip, &x0, &y0, &x1, &y1);
    EXPECT_EQ(16, x0);
    EXPECT_EQ(0, y0);
    EXPECT_EQ(64, x1);
    EXPECT_EQ(16, y1);
    EXPECT_EQ(nullptr, c.find_available_region(80, 16)) << "wider than the texture";
}

TEST_F(TextureCache, ALaterFitWinsWhenSmallerInEitherDirection)
{
    // 64 x 64: take 2 x 2 cells, leaving a 2 x 2 strip to the right and a 4 x 2 strip below.
    texture_cache c(64, 64, 1, false);
    c.find_available_region(32, 32);
    ASSERT_EQ((std::vector<Cell>{{2, 2, 2}, {8, 4, 2}}), available(c));
    // The bottom strip, later and at least as large in both directions, keeps the right one best.
    EXPECT_EQ(2, c.region_index(c.find_available_region(32, 32)));

    texture_cache d(64, 64, 1, false);
    // Both at once: 3 x 3 taken from a 4 x 4 gives right 1 x 3 and bottom 4 x 1.
    d.find_available_region(48, 48);
    ASSERT_EQ((std::vector<Cell>{{3, 1, 3}, {12, 4, 1}}), available(d));
    // The later 4 x 1 is lower than the 1 x 3, so it replaces it although it is wider.
    EXPECT_EQ(12, d.region_index(d.find_available_region(16, 16)));
}

TEST_F(TextureCache, UsedRegionReuseTakesTheOldestStamp)
{
    texture_cache c(64, 16, 1, false);
    texture_cache::region* r[3];
    for (int i = 0; i < 3; i++)
        r[i] = c.find_available_region(16, 16);
    const uint64_t stamps[3] = {5, 3, 7};
    for (int i = 0; i < 3; i++) {
        r[i]->m_stamp = stamps[i];
        c.add_used(key_of(i), r[i]);
    }
    EXPECT_EQ(r[1], c.find_used_region(16, 16));
    EXPECT_EQ(nullptr, c.get_used(key_of(1))) << "the image that was there is forgotten";
    EXPECT_EQ(r[0], c.get_used(key_of(0)));
    EXPECT_EQ(nullptr, c.find_used_region(32, 16)) << "no used region is that wide";
}

TEST_F(TextureCache, ReuseOfALargeRegionFreesTheRest)
{
    texture_cache c(32, 32, 1, false);
    texture_cache::region* r = c.find_available_region(32, 32);
    c.stamp(r);
    c.add_used(key_of(9), r);
    EXPECT_EQ(r, c.find_used_region(16, 16));
    EXPECT_EQ((std::vector<Cell>{{1, 1, 1}, {2, 2, 1}}), available(c));
}

// Random allocations and reuses: every cell stays in exactly one live region.
TEST_F(TextureCache, EveryCellBelongsToExactlyOneRegion)
{
    std::mt19937 rng(42);
    texture_cache c(256, 128, 1, false);
    const int n = c.cells_per_row(), rows = 128 / 16;
    uint32_t next_key = 0;
    for (int step = 0; step < 2000; step++) {
        const int w = 16 * (1 + (int)(rng() % 5)), h = 16 * (1 + (int)(rng() % 4));
        texture_cache::region* r = c.find_available_region(w, h);
        if (!r)
            r = c.find_used_region(w, h);
        if (!r) {
            c.reset();
            continue;
        }
        c.stamp(r);
        c.add_used(key_of(next_key++), r);

        std::vector<int> owners(n * rows, 0);
        auto cover = [&](const texture_cache::region* q) {
            const int i = c.region_index(q);
            for (int y = 0; y < q->m_height; y++)
                for (int x = 0; x < q->m_width; x++) {
                    ASSERT_LT(i % n + x, n);
                    ASSERT_LT(i / n + y, rows);
                    owners[(i / n + y) * n + i % n + x]++;
                }
        };
        for (int i = 0; i < c.get_available().size(); i++)
            cover(c.get_available()[i]);
        for (uint32_t k = 0; k < next_key; k++)
            if (texture_cache::region* u = c.get_used(key_of(k)))
                cover(u);
        for (int cell = 0; cell < n * rows; cell++)
            ASSERT_EQ(1, owners[cell]) << "cell " << cell << " at step " << step;
    }
}

// A writing phase sends its regions, each whole, when it ends; the first phase and a reset inside one
// clear the whole texture first. A later phase sends only its own regions, so what earlier phases
// wrote stays in the texture.
TEST_F(TextureCache, AWritingPhaseSendsItsRegionsWholeAndKeepsEarlierOnes)
{
    using Rect = testkit::MemoryBitmap::Rect;
    player_context context;
    texture_cache c(64, 32, 1, false);
    context.set_glyph_texture_cache(player_context::DEVICE_GLYPH_CACHE, &c);
    auto* bi = static_cast<testkit::MemoryBitmap*>(c.get_bitmap_info());
    uint64_t before = 0;
    ASSERT_TRUE(context.get_glyph_cache_stamp(0, &before));
    uint64_t none = 0;
    EXPECT_FALSE(context.get_glyph_cache_stamp(1, &none));

    // Writes one region of w x h texels filled with `value`; answers its texel rectangle.
    auto fill = [&](uint32_t k, int w, int h, uint8_t value) {
        EXPECT_TRUE(c.begin_fill());
        texture_cache::region* r = c.find_available_region(w, h);
        EXPECT_NE(nullptr, r);
        if (!r)
            return Rect{};
        c.stamp(r);
        c.add_used(key_of(k), r);
        int pitch = 0;
        uint8_t* texels = c.clear_region(r, &pitch);
        EXPECT_NE(nullptr, texels);
        EXPECT_EQ(w, pitch);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                EXPECT_EQ(0, texels[y * pitch + x]) << "a region starts cleared";
                texels[y * pitch + x] = value;
            }
        int x0, y0, x1, y1;
        c.get_region_texels(r, &x0, &y0, &x1, &y1);
        return Rect{x0, y0, x1 - x0, y1 - y0};
    };

    const Rect first = fill(1, 16, 16, 7);
    EXPECT_TRUE(bi->written.empty()) << "nothing goes before the phase ends";
    EXPECT_TRUE(c.is_locked());
    context.unlock_glyph_caches();
    context.unlock_glyph_caches();
    EXPECT_EQ(bi->written, (std::vector<Rect>{{0, 0, 64, 32}, first})) << "the clear, then the region, once";
    EXPECT_FALSE(c.is_locked());
    EXPECT_EQ(7, bi->at(first.x, first.y));
    EXPECT_EQ(0, bi->at(63, 31)) << "the rest of the texture is cleared";

    bi->written.clear();
    const Rect second = fill(2, 32, 16, 9);
    context.unlock_glyph_caches();
    EXPECT_EQ(bi->written, (std::vector<Rect>{second})) << "a later phase sends only its region";
    EXPECT_EQ(7, bi->at(first.x, first.y)) << "the earlier region keeps its texels";
    EXPECT_EQ(9, bi->at(second.x, second.y));

    // A reset inside a phase forgets what it wrote and clears everything.
    bi->written.clear();
    fill(3, 16, 16, 5);
    c.reset();
    uint64_t after = 0;
    context.get_glyph_cache_stamp(0, &after);
    EXPECT_NE(before, after);
    context.unlock_glyph_caches();
    EXPECT_EQ(bi->written, (std::vector<Rect>{{0, 0, 64, 32}}));
    for (uint8_t t : bi->texels)
        ASSERT_EQ(0, t);
    context.set_glyph_texture_cache(player_context::DEVICE_GLYPH_CACHE, nullptr);
}

TEST(TextureCacheNoHandler, ABitmapWithoutTexelsGivesNoRegion)
{
    texture_cache c(64, 64, 4, false);
    EXPECT_EQ(nullptr, c.find_available_region(16, 16));
    EXPECT_FALSE(c.begin_fill());
}

}  // namespace test_TextureCacheTest
}  // namespace
