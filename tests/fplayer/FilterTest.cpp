/*
 * Tests filters in two stages: reading filter records from a SWF tag into an effect, and running
 * blur passes over byte rasters. The parsing tests wrap a record list in a complete tag and check
 * both the values and the final stream position. The engine tests compare pixels with weights
 * worked out in double precision. After a full apply the result has to be looked up through the
 * params, because the source and destination buffers may have been exchanged.
 */
#include "fplayer/src/fplayer/effect.h"
#include "fplayer/src/fplayer/filter_engine.h"
#include "fplayer/src/fplayer/stream.h"
#include "authoring/SwfFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
namespace test_FilterTest {

using namespace fplayer;
using authoring::swftags::FilterRecord;
using authoring::swftags::filterList;

namespace {

// The bytes in a heap block of exactly their size, read inside one tag.
struct TagOver {
    explicit TagOver(const std::vector<uint8_t>& body)
    {
        // Long tag header: the code sits above the low six bits, and 0x3F in those bits says that
        // a 32-bit length follows. 70 << 6 | 0x3F is 0x11BF, stored low byte first as BF 11; 70 >>
        // 2 gives the 0x11.
        std::vector<uint8_t> bytes = {(uint8_t)(70 << 6 | 0x3F), (uint8_t)(70 >> 2), 0, 0, 0, 0};
        const uint32_t n = (uint32_t)body.size();
        std::memcpy(&bytes[2], &n, 4);
        bytes.insert(bytes.end(), body.begin(), body.end());
        bytes.push_back(0xEE); // the next tag's byte, never to be read
        // A vector may own spare capacity, so the bytes move to a block of exact size, where a
        // memory checker can notice a read past the end.
        block.reset(new uint8_t[bytes.size()]);
        std::memcpy(block.get(), bytes.data(), bytes.size());
        file = std::make_unique<ut_file>(ut_file::memory_buffer, (int)bytes.size(), block.get());
        in = std::make_unique<stream>(file.get(), false);
        // Consumes the header, which sets the tag end that the tests compare against.
        in->open_tag();
    }
    // Each member points into the one before it. Destruction runs in reverse order, so the stream
    // goes first and the bytes last.
    std::unique_ptr<uint8_t[]> block;
    std::unique_ptr<ut_file> file;
    std::unique_ptr<stream> in;
};

FilterRecord blur(double x, double y)
{
    FilterRecord f;
    f.id = 1;
    f.blurX = x;
    f.blurY = y;
    return f;
}

} // namespace

TEST(FilterList, KeepsDropShadowBlurAndGlowAndReadsPastTheRest)
{
    FilterRecord shadow;
    shadow.id = 0;
    shadow.rgba[0] = 10, shadow.rgba[1] = 20, shadow.rgba[2] = 30, shadow.rgba[3] = 40;
    shadow.blurX = 4.5, shadow.blurY = 2, shadow.angle = 0.75, shadow.distance = 3, shadow.strength = 1;
    shadow.knockout = true, shadow.passes = 3;
    FilterRecord glow;
    glow.id = 2, glow.blurX = 6, glow.blurY = 7, glow.strength = 2.5, glow.inner = true, glow.composite = true;
    glow.passes = 31;
    FilterRecord matrix, bevel, gradient, convolution;
    // Gradient and convolution records vary in length with their counts, so reading past them
    // means computing their size. One wrong size would shift every record after it.
    matrix.id = 6, bevel.id = 3, gradient.id = 4, gradient.count = 3, convolution.id = 5, convolution.count = 3;
    FilterRecord gradientBevel = gradient;
    gradientBevel.id = 7;

    // Of eight records, ids 0, 1 and 2 are kept in list order: shadow, blur, glow.
    TagOver t(filterList({matrix, shadow, bevel, blur(1, 2), gradient, convolution, gradientBevel, glow}));
    effect e;
    ASSERT_TRUE(read_filter_list(t.in.get(), e));
    EXPECT_EQ(t.in->get_tag_end_position(), t.in->get_position()) << "every record consumed exactly";
    ASSERT_EQ(3, e.m_filters.size());

    const filter& s = e.m_filters[0];
    EXPECT_EQ(filter::DROP_SHADOW, s.m_kind);
    EXPECT_EQ(eng::video::SColor(10, 20, 30, 40), s.m_colour);
    EXPECT_FLOAT_EQ(4.5f, s.m_blur_x);
    EXPECT_FLOAT_EQ(0.75f, s.m_angle);
    EXPECT_FLOAT_EQ(3.0f, s.m_distance);
    EXPECT_FLOAT_EQ(1.0f, s.m_strength);
    EXPECT_FALSE(s.m_inner);
    EXPECT_TRUE(s.m_knockout);
    EXPECT_EQ(3, s.m_passes);

    EXPECT_EQ(filter::BLUR, e.m_filters[1].m_kind);
    EXPECT_FLOAT_EQ(2.0f, e.m_filters[1].m_blur_y);

    const filter& g = e.m_filters[2];
    EXPECT_EQ(filter::GLOW, g.m_kind);
    EXPECT_FLOAT_EQ(2.5f, g.m_strength);
    EXPECT_TRUE(g.m_inner);
    EXPECT_TRUE(g.m_composite_source);
    // 31 is the largest value the five-bit pass field can hold.
    EXPECT_EQ(31, g.m_passes);
}

TEST(FilterList, StrengthIsLittleEndianEightDotEight)
{
    // Drop shadow: colour, four FIXED, strength bytes 00 01, then the flag byte.
    std::vector<uint8_t> body = {1, 0};
    body.insert(body.end(), 4 + 16, 0);
    // 00 01 read low byte first is 256, and 256 / 256 = 1.0; the other order would give 1 / 256.
    // 0xA2 is 1010 0010: inner set, knockout clear, composite set, and 2 passes in the low five
    // bits.
    body.insert(body.end(), {0x00, 0x01, 0xA2});
    TagOver t(body);
    effect e;
    ASSERT_TRUE(read_filter_list(t.in.get(), e));
    ASSERT_EQ(1, e.m_filters.size());
    EXPECT_FLOAT_EQ(1.0f, e.m_filters[0].m_strength);
    EXPECT_TRUE(e.m_filters[0].m_inner);
    EXPECT_FALSE(e.m_filters[0].m_knockout);
    EXPECT_TRUE(e.m_filters[0].m_composite_source);
    EXPECT_EQ(2, e.m_filters[0].m_passes);
}

TEST(FilterList, StopsAtTheTagEnd)
{
    std::vector<uint8_t> list = filterList({blur(1, 1), blur(2, 2)});
    list[0] = 200; // announces far more filters than the tag holds
    // A blur record takes 10 bytes: id, two 4-byte radii and a pass byte. Cutting 3 leaves the
    // second with 7, so the read fails but the first filter is kept.
    list.resize(list.size() - 3);
    TagOver t(list);
    effect e;
    EXPECT_FALSE(read_filter_list(t.in.get(), e));
    EXPECT_EQ(1, e.m_filters.size());
    EXPECT_LE(t.in->get_position(), t.in->get_tag_end_position());
}

namespace {

// Only borrows the vector's storage, which must outlive the raster and not be resized. Rows are
// packed without padding.
filter_engine::raster raster_of(std::vector<uint8_t>& px, int width, int height, int bpp)
{
    filter_engine::raster r;
    r.data = px.data();
    r.width = width;
    r.height = height;
    r.bpp = bpp;
    r.pitch = width * bpp;
    return r;
}

// One horizontal pass of a radius over rows of pixels.
std::vector<uint8_t> blur_rows(std::vector<uint8_t> src, int width, int height, int bpp, float radius)
{
    std::vector<uint8_t> dst(src.size(), 0);
    filter f;
    f.m_blur_x = radius;
    filter_engine::params p;
    p.m_filter = &f;
    p.src = raster_of(src, width, height, bpp);
    p.dst = raster_of(dst, width, height, bpp);
    // Calls the single pass directly, not the full apply, so the result is read from dst.
    filter_engine::apply_blur_h(p);
    return dst;
}

// Double-precision reference of one horizontal pass over one-byte pixels.
std::vector<uint8_t> reference_h(const std::vector<uint8_t>& src, int width, int height, int radius)
{
    std::vector<double> w(2 * radius + 1, 1.0);
    double sum = 0;
    for (int k = -radius; k <= radius; k++) {
        const double sigma = radius / 2.0;
        // Radius 0 makes sigma 0, so its only weight is set directly to avoid dividing by zero.
        // Otherwise the outermost weight is exp(-2), about 0.135.
        w[k + radius] = radius ? std::exp(-k * k / (2 * sigma * sigma)) : 1.0;
        sum += w[k + radius];
    }
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            double v = 0;
            // Taps outside the row are dropped, yet the division still uses the full sum, so
            // pixels near the edges come out darker.
            for (int k = -radius; k <= radius; k++)
                if (x + k >= 0 && x + k < width)
                    v += w[k + radius] / sum * src[y * width + x + k];
            out[y * width + x] = (uint8_t)v;
        }
    return out;
}

} // namespace

TEST(BlurEngine, HorizontalPassMatchesADoublePrecisionReference)
{
    const int width = 37, height = 3;
    std::vector<uint8_t> src(width * height);
    // 97 is odd, so the 111 pixels all get different values.
    for (size_t i = 0; i < src.size(); i++)
        src[i] = (uint8_t)(i * 97 % 256);
    for (int radius : {1, 2, 5, 16}) {
        const std::vector<uint8_t> dst = blur_rows(src, width, height, 1, (float)radius);
        const std::vector<uint8_t> want = reference_h(src, width, height, radius);
        // One step of tolerance: both sides end in whole bytes, and a tiny difference in the
        // weights can tip the rounding.
        for (size_t i = 0; i < src.size(); i++)
            ASSERT_NEAR(want[i], dst[i], 1) << "radius " << radius << " pixel " << i;
    }
}

TEST(BlurEngine, RadiusOneUsesThreeTapsAndAOnePixelRowKeepsTheCentre)
{
    // The weights sum to about 1.271, so the centre keeps 157 of 200 and each neighbour gets 21.
    const double e2 = std::exp(-2.0), sum = 1 + 2 * e2;
    const std::vector<uint8_t> dst = blur_rows({0, 200, 0}, 3, 1, 1, 1);
    EXPECT_EQ((int)(200 * e2 / sum), dst[0]);
    EXPECT_EQ((int)(200 / sum), dst[1]);
    EXPECT_EQ((int)(200 / sum), blur_rows({200}, 1, 1, 1, 1)[0]) << "the dropped side taps are not renormalised";
}

TEST(BlurEngine, RadiusBeyondTheKernelIsClampedAndStaysInBounds)
{
    const int width = 300;
    std::vector<uint8_t> src(width, 0);
    src[150] = 255;
    EXPECT_EQ(blur_rows(src, width, 1, 1, (float)filter_engine::MAX_RADIUS), blur_rows(src, width, 1, 1, 255));
}

TEST(BlurEngine, FourBytePixelsComeOutPremultiplied)
{
    // Red at half alpha next to transparent pixels: colour is weighted by alpha.
    const std::vector<uint8_t> dst = blur_rows({255, 0, 0, 128, 0, 0, 0, 0}, 2, 1, 4, 1);
    // The centre weight is about 0.787. Red is first scaled by alpha to 128, so red and alpha both
    // end as 100; without that scaling red would be 200.
    const double w0 = 1 / (1 + 2 * std::exp(-2.0));
    EXPECT_EQ((int)(w0 * 128), dst[3]);
    EXPECT_EQ((int)(w0 * 255 * 128 / 255.0), dst[0]);
    EXPECT_EQ(0, dst[1]);
}

TEST(BlurEngine, ApplyLeavesTheResultInTheDestination)
{
    const int w = 8, h = 8;
    std::vector<uint8_t> a(w * h, 0), b(w * h, 0);
    a[3 * w + 3] = 255;
    // The passes may write into either buffer, so each case starts again from this copy.
    const std::vector<uint8_t> original = a;

    struct Case {
        float x, y;
        bool spreadsX, spreadsY;
    } cases[] = {{0, 0, false, false}, {2, 0, true, false}, {0, 2, false, true}, {2, 2, true, true}};
    for (const Case& c : cases) {
        a = original;
        std::fill(b.begin(), b.end(), 0);
        filter f;
        f.m_kind = filter::BLUR;
        f.m_blur_x = c.x;
        f.m_blur_y = c.y;
        filter_engine::params p;
        p.m_filter = &f;
        p.src = raster_of(a, w, h, 1);
        p.dst = raster_of(b, w, h, 1);
        filter_engine::apply(p);
        // Read through p and not from b, since apply may have exchanged the rasters. The two
        // pixels checked are the right and lower neighbours of the lit one.
        const uint8_t* out = p.dst.data;
        EXPECT_EQ(c.spreadsX, out[3 * w + 4] > 0) << c.x << "," << c.y;
        EXPECT_EQ(c.spreadsY, out[4 * w + 3] > 0) << c.x << "," << c.y;
        if (!c.spreadsX && !c.spreadsY) {
            EXPECT_EQ(0, std::memcmp(out, original.data(), original.size()));
        }
    }
}

TEST(BlurEngine, DropShadowCopiesAndGlowClearsTheSwappedDestination)
{
    // The 9s in b make the copy visible. The same params are used twice without a reset; by the
    // end a is the destination, cleared to zero, and b is the source.
    std::vector<uint8_t> a = {1, 2, 3, 4}, b(4, 9);
    filter f;
    f.m_kind = filter::DROP_SHADOW;
    filter_engine::params p;
    p.m_filter = &f;
    p.src = raster_of(a, 2, 2, 1);
    p.dst = raster_of(b, 2, 2, 1);
    filter_engine::apply(p);
    EXPECT_EQ(a, b);

    f.m_kind = filter::GLOW;
    filter_engine::apply(p);
    EXPECT_EQ(a.data(), p.dst.data);
    EXPECT_EQ(std::vector<uint8_t>(4, 0), a);
    EXPECT_EQ(b.data(), p.src.data);
}

}  // namespace test_FilterTest
}  // namespace
