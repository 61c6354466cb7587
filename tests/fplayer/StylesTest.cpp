/*
 * Writes SWF fill and line styles into a tag, reads them back through fill_style and line_style,
 * and checks both the parsed values and what the styles hand to the renderer. read_fills does the
 * round trip for fills; a ShapeRecorder then turns each apply call into a short text such as
 * "bitmap 0 64x64 clamp". When a movie is passed in, gradients share images through it: radial
 * ones share a bitmap, linear ones a band in an atlas page. Such tests therefore keep one movie
 * across their reads, and the recorder must exist before a style is applied.
 */
#include "fplayer/src/base/image.h"
#include "fplayer/src/fplayer/fplayer_styles.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/gradient_atlas.h"
#include "ShapeTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
namespace test_StylesTest {

using namespace fplayer;
using namespace authoring::swfshapes;
using authoring::SwfWriter;

namespace {

// Reads fill styles written for `tagType` (in a tag of that type) with the given movie.
array<fill_style> read_fills(int tagType, const std::vector<Fill>& fills, movie_definition_sub* m = nullptr)
{
    SwfWriter body;
    fillStyles(body, tagType, fills);
    body.u8(0x5A); // a marker after the array
    SwfWriter tag;
    tag.tag((uint16_t)tagType, body.data());
    array<fill_style> out;
    shapetest::read_tag(tag.data(), [&](stream& in, int type) {
        // SWF uses a count byte of 0xFF to announce a 16-bit count. The few styles written here
        // stay below that, so one byte is the whole count.
        const int n = in.read_u8();
        out.resize(n);
        for (int i = 0; i < n; ++i)
            out[i].read(&in, type, m);
        EXPECT_EQ(0x5A, in.read_u8()) << "records after the array are read in place";
        EXPECT_FALSE(in.has_error());
    });
    return out;
}

// Leaves the matrix, the mode bits and the focal point at their defaults; a test that needs them
// sets them on the result.
Fill gradient(uint8_t type, std::vector<GradientStop> stops)
{
    Fill f;
    f.type = type;
    f.gradient = stops;
    return f;
}

// Reads four bytes per texel in the order red, green, blue, alpha. It checks neither the pointer
// nor the range, so callers assert the image size first or loop within it.
rgba pixel(const image_rgba* im, int x, int y)
{
    const uint8_t* p = scanline(im, y) + x * 4;
    return rgba(p[0], p[1], p[2], p[3]);
}

const Colour kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

} // namespace

TEST(FillStyle, SolidColourIsRgbUpToDefineShape2)
{
    // These are the tags DefineShape to DefineShape4. The first two store colours without alpha,
    // so the 40 written here is lost and the colour reads as opaque.
    for (int tagType : {2, 22, 32, 83}) {
        const array<fill_style> f = read_fills(tagType, {solid(10, 20, 30, 40)});
        ASSERT_EQ(1, f.size());
        EXPECT_EQ(tagType <= 22 ? rgba(10, 20, 30, 255) : rgba(10, 20, 30, 40), f[0].m_color) << tagType;
    }
}

TEST(FillStyle, GradientRecordsAndImages)
{
    Fill linear = gradient(0x10, {{0, kRed}, {255, kBlue}});
    linear.gradientModes = 0x1; // spread and interpolation bits are ignored
    const array<fill_style> f = read_fills(32, {linear, gradient(0x12, {{0, kRed}, {255, kBlue}})});
    ASSERT_EQ(2, f.size());
    EXPECT_EQ(2, f[0].m_gradients.size());
    EXPECT_EQ(rgba(255, 0, 0, 255), f[0].m_color) << "the first record's colour";

    std::unique_ptr<image_rgba> line(f[0].make_gradient_image());
    ASSERT_EQ(256, line->m_width);
    ASSERT_EQ(8, line->m_height);
    // The checks use rows 7, 0 and 3 because the rows of a linear image are all meant to be alike;
    // only the column selects the ratio.
    EXPECT_EQ(rgba(255, 0, 0, 255), pixel(line.get(), 0, 7));
    EXPECT_EQ(rgba(0, 0, 255, 255), pixel(line.get(), 255, 0));
    rgba mix;
    // Column 128 stands for ratio 128, which lies 128/255 of the way between the records at 0 and
    // 255.
    mix.set_lerp(rgba(255, 0, 0, 255), rgba(0, 0, 255, 255), 128.0f / 255.0f);
    EXPECT_EQ(mix, pixel(line.get(), 128, 3));

    std::unique_ptr<image_rgba> radial(f[1].make_gradient_image());
    ASSERT_EQ(64, radial->m_width);
    // Texel (31, 31) is half a texel from the middle on each axis, about 0.022 of the radius.
    // 0.022 x 255 is about 5.6, which is taken down to ratio 5. The next check shows that
    // neighbouring ratios differ, so an error of one step would be noticed.
    EXPECT_EQ(f[1].sample_gradient(5), pixel(radial.get(), 31, 31));
    EXPECT_NE(f[1].sample_gradient(4), f[1].sample_gradient(5));
    // The corners lie outside the circle, at about 1.4 times the radius, and so clamp to the last
    // record's colour.
    for (auto corner : {std::pair<int, int>{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(rgba(0, 0, 255, 255), pixel(radial.get(), corner.first, corner.second));
}

TEST(FillStyle, GradientSampling)
{
    struct Case {
        const char* name;
        std::vector<GradientStop> stops;
        int ratio;
        rgba expected;
    } cases[] = {
        {"below the first record", {{100, kRed}, {200, kBlue}}, 50, rgba(255, 0, 0, 255)},
        {"past the last record", {{0, kRed}, {100, kBlue}}, 200, rgba(0, 0, 255, 255)},
        {"equal ratios take the earlier", {{0, kBlue}, {100, kRed}, {100, kBlue}}, 100, rgba(255, 0, 0, 255)},
        {"no records: transparent black", {}, 128, rgba(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const array<fill_style> f = read_fills(32, {gradient(0x10, c.stops)});
        EXPECT_EQ(c.expected, f[0].sample_gradient(c.ratio)) << c.name;
    }
}

TEST(FillStyle, CountByteKeepsItsLowFourBits)
{
    Fill f = gradient(0x10, {{0, kRed}, {50, kRed}, {100, kRed}, {150, kRed}, {200, kBlue}});
    f.gradientModes = 0x1; // count byte 0x15
    // Taken whole, 0x15 would ask for 21 records and the reader would run on past the five that
    // were written. Masked, it gives 5.
    EXPECT_EQ(5, read_fills(22, {f})[0].m_gradients.size());
}

TEST(FillStyle, FocalGradientIsSkippedWhole)
{
    Fill focal = gradient(0x13, {{0, kRed}, {255, kBlue}});
    // The focal point is two more bytes after the gradient records. If they were left unread, the
    // solid style after it would start at the wrong byte, which the check of f[1] would show.
    focal.focalPoint = 0x0080;
    const array<fill_style> f = read_fills(83, {focal, solid(1, 2, 3, 4)});
    ASSERT_EQ(2, f.size());
    EXPECT_EQ(rgba(1, 2, 3, 4), f[1].m_color);
    shapetest::ShapeRecorder rh;
    f[0].apply(0, 1.0f);
    EXPECT_EQ("", rh.current_fill) << "a focal fill draws nothing";
}

TEST(FillStyle, BitmapFillsClampExceptRepeating0x42)
{
    smart_ptr<movie_def_impl> m = shapetest::movie_def();
    m->add_bitmap_character(7, new bitmap_character(nullptr, new bitmap_info(16, 8), nullptr));
    std::vector<Fill> fills;
    for (uint8_t type : {0x40, 0x41, 0x42, 0x43}) {
        Fill f;
        f.type = type;
        f.bitmapId = 7;
        f.matrix.hasScale = true;
        f.matrix.scaleX = f.matrix.scaleY = 20; // bitmap pixels are twenty twips
        fills.push_back(f);
    }
    // Same style as the first, but with an id the movie has no bitmap for; it must select no fill.
    Fill missing = fills[0];
    missing.bitmapId = 99;
    fills.push_back(missing);
    const array<fill_style> f = read_fills(32, fills, m.get_ptr());
    shapetest::ShapeRecorder rh;
    const char* expected[] = {"bitmap 0 16x8 clamp", "bitmap 0 16x8 clamp", "bitmap 0 16x8 repeat",
                              "bitmap 0 16x8 clamp", ""};
    for (int i = 0; i < 5; ++i) {
        // A style that draws nothing leaves the recorder's text alone, so without this the last
        // case would still show the fourth style's "clamp".
        rh.current_fill.clear();
        f[i].apply(0, 1.0f);
        EXPECT_EQ(expected[i], rh.current_fill) << i;
    }
    // The file's matrix scales bitmap pixels up by 20 to twips; the style keeps the inverse.
    EXPECT_FLOAT_EQ(1.0f / 20, f[0].m_bitmap_matrix.m_[0][0]) << "shape twips to bitmap pixels";
}

TEST(FillStyle, GradientMatrixMapsTheSquareOntoTheImage)
{
    Fill f = gradient(0x10, {{0, kRed}, {255, kBlue}});
    f.matrix.hasScale = true;
    f.matrix.scaleX = f.matrix.scaleY = 0.5; // the square spans -8192..8192 twips
    f.matrix.translateX = 1000;
    const array<fill_style> fills = read_fills(32, {f, gradient(0x12, {{0, kRed}})});
    point p;
    // The square's left edge, moved by the translation of 1000, must land on column 0 and its
    // right edge on 256.
    fills[0].m_gradient_matrix.transform(&p, point(1000 - 8192, 0));
    EXPECT_NEAR(0, p.m_x, 1e-3);
    fills[0].m_gradient_matrix.transform(&p, point(1000 + 8192, 0));
    EXPECT_NEAR(256, p.m_x, 1e-3);
    // The radial fill has no matrix of its own, so its square spans -16384 to 16384 and the top
    // right corner maps to (64, 0).
    fills[1].m_gradient_matrix.transform(&p, point(16384, -16384));
    EXPECT_NEAR(64, p.m_x, 1e-3);
    EXPECT_NEAR(0, p.m_y, 1e-3);
}

// Keeps a copy of each image made into a bitmap.
struct ImageKeeper : shapetest::ShapeRecorder {
    std::vector<std::vector<rgba>> images;
    bitmap_info* create_bitmap_info_rgba(image_rgba* im) override
    {
        std::vector<rgba> texels;
        // A null image adds no texels but is still pushed below, so the size of images is the
        // number of calls.
        for (int y = 0; im && y < im->m_height; ++y)
            for (int x = 0; x < im->m_width; ++x)
                texels.push_back(pixel(im, x, y));
        images.push_back(texels);
        return ShapeRecorder::create_bitmap_info_rgba(im);
    }
};

TEST(FillStyle, RadialGradientsDrawClampedFromTheirImage)
{
    shapetest::ShapeRecorder rh;
    smart_ptr<movie_def_impl> m = shapetest::movie_def();
    const array<fill_style> f =
        read_fills(32, {gradient(0x12, {{0, kRed}}), gradient(0x12, {{0, kRed}}), gradient(0x12, {{9, kRed}})},
                   m.get_ptr());
    // The third gradient is plain red like the others but has its record at ratio 9. It still gets
    // its own bitmap: sharing goes by the records, not by the resulting texels.
    EXPECT_EQ(2, m->get_bitmap_info_count()) << "the movie holds each image once";
    EXPECT_EQ(f[0].m_gradient_bitmap_info.get_ptr(), f[1].m_gradient_bitmap_info.get_ptr());
    f[0].apply(0, 1.0f);
    EXPECT_EQ("bitmap 0 64x64 clamp", rh.current_fill);
}

// A movie's linear gradients share one texture of bands; each reads its band's middle, whose rows
// are its own image's row, so it draws the texels its own image would.
TEST(FillStyle, LinearGradientsOfAMovieShareOneAtlas)
{
    ImageKeeper rh;
    smart_ptr<movie_def_impl> m = shapetest::movie_def();
    const std::vector<Fill> fills = {gradient(0x10, {{0, kRed}, {255, kBlue}}), gradient(0x10, {{0, kRed}, {255, kBlue}}),
                                     gradient(0x10, {{0, kBlue}, {128, kRed}}), gradient(0x10, {{0, kRed}, {254, kBlue}})};
    const array<fill_style> f = read_fills(32, fills, m.get_ptr());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(f[i].m_gradient_atlas) << i;
        EXPECT_EQ(f[0].m_gradient_atlas.get_ptr(), f[i].m_gradient_atlas.get_ptr()) << i;
    }
    EXPECT_EQ(3, f[0].m_gradient_atlas->band_count()) << "equal gradients take one band";
    // The second gradient repeats the first and takes its band. The fourth differs only in one
    // ratio, 254 for 255, and that is enough for a band of its own.
    const int bands[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        // Two points far apart must give the same row: the matrix lets only the column vary, so a
        // fill cannot stray into a neighbour's band.
        for (const point at : {point(-9000, 300), point(4000, -12000)}) {
            point p;
            f[i].m_gradient_matrix.transform(&p, at);
            EXPECT_FLOAT_EQ(gradient_atlas::sample_row(bands[i]), p.m_y) << i;
        }
    }
    bitmap_info* page = nullptr;
    for (int i = 0; i < 4; ++i) {
        f[i].apply(1, 1.0f);
        EXPECT_EQ("bitmap 1 256x8 clamp", rh.current_fill) << "three bands of two rows, a power of two high";
        if (i > 0)
            EXPECT_EQ(page, f[i].m_gradient_bitmap_info.get_ptr());
        page = f[i].m_gradient_bitmap_info.get_ptr();
    }
    ASSERT_EQ(1u, rh.images.size()) << "one image for all";
    const std::vector<rgba>& atlas = rh.images[0];
    // Style 1 is left out because it shares band 0 with style 0.
    for (int i : {0, 2, 3}) {
        std::unique_ptr<image_rgba> own(f[i].make_gradient_image());
        // Each band is two equal rows. For style 3, band 2, row 1 is atlas row 5, starting at
        // texel 1280.
        for (int row : {0, 1})
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(pixel(own.get(), x, 0), atlas[(bands[i] * 2 + row) * 256 + x]) << i << " " << row << " " << x;
    }
    EXPECT_EQ(rgba(0, 0, 0, 0), atlas[7 * 256]) << "rows past the bands are clear";

    // A gradient read after the page was drawn goes to a new page; an equal one keeps its band.
    const array<fill_style> later =
        read_fills(32, {gradient(0x10, {{0, kBlue}, {255, kBlue}}), fills[2]}, m.get_ptr());
    EXPECT_NE(f[0].m_gradient_atlas.get_ptr(), later[0].m_gradient_atlas.get_ptr());
    EXPECT_EQ(f[2].m_gradient_atlas.get_ptr(), later[1].m_gradient_atlas.get_ptr());
    // This page holds a single band, hence two rows.
    later[0].apply(0, 1.0f);
    EXPECT_EQ("bitmap 0 256x2 clamp", rh.current_fill);
}

// Sampling a gradient's 256 colours is most of reading it: a key already placed is not sampled again.
TEST(FillStyle, AnAtlasSamplesEachGradientKeyOnce)
{
    gradient_atlases atlases;
    int sampled = 0;
    const auto colours = [&] {
        ++sampled;
        // The callback must return exactly k_width colours, one per texel of a row. The last check
        // returns three and gets a place without a page.
        return std::vector<rgba>(gradient_atlas::k_width, rgba(255, 0, 0, 255));
    };
    const gradient_atlases::place a = atlases.find_or_add("a", colours);
    const gradient_atlases::place again = atlases.find_or_add("a", colours);
    const gradient_atlases::place b = atlases.find_or_add("b", colours);
    EXPECT_EQ(2, sampled);
    EXPECT_EQ(a.page.get_ptr(), again.page.get_ptr());
    EXPECT_EQ(a.band, again.band);
    EXPECT_EQ(1, b.band);
    EXPECT_FALSE(atlases.find_or_add("short", [] { return std::vector<rgba>(3); }).page) << "a wrong width is refused";
}

TEST(FillStyle, GradientsWithoutAMovieDrawFromTheirOwnImage)
{
    shapetest::ShapeRecorder rh;
    const array<fill_style> f = read_fills(32, {gradient(0x10, {{0, kRed}})});
    EXPECT_FALSE(f[0].m_gradient_atlas);
    // Without a movie there is no atlas to join, so the fill uses its own image of 8 rows.
    f[0].apply(1, 1.0f);
    EXPECT_EQ("bitmap 1 256x8 clamp", rh.current_fill);
}

TEST(FillStyle, LerpRoundsRatiosHalfUpAndRebuildsTheImage)
{
    const array<fill_style> a = read_fills(32, {gradient(0x10, {{10, kRed}})});
    const array<fill_style> b = read_fills(32, {gradient(0x10, {{21, kBlue}})});
    fill_style mid;
    // The record is made beforehand, so set_lerp has one to fill in.
    mid.m_gradients.resize(1);
    mid.set_lerp(a[0], b[0], 0.5f);
    // Halfway between 10 and 21 is 15.5, which rounds to 16; the colour channels go from 127.5 to
    // 128 in the same way. The lerp leaves no bitmap, and the apply below makes one from the new
    // records.
    EXPECT_EQ(16, mid.m_gradients[0].m_ratio);
    EXPECT_EQ(rgba(128, 0, 128, 255), mid.m_gradients[0].m_color);
    EXPECT_EQ(nullptr, mid.m_gradient_bitmap_info.get_ptr());
    shapetest::ShapeRecorder rh;
    mid.apply(0, 1.0f);
    EXPECT_NE(nullptr, mid.m_gradient_bitmap_info.get_ptr());
}

TEST(LineStyle, ReadsByTagType)
{
    Line plain;
    plain.width = 40;
    plain.colour = Colour{1, 2, 3, 4};
    Line miter = plain;
    // Join 2 is a miter and is followed by a limit in 8.8 fixed point, so 0x0300 means 3. Only
    // DefineShape4 carries the limit and the line fill, which is why they are checked for type 83
    // alone.
    miter.join = 2;
    miter.miterLimit = 0x0300;
    Line filled = plain;
    filled.hasFill = true;
    filled.fill = solid(9, 9, 9);
    for (int tagType : {22, 32, 83}) {
        SwfWriter body;
        lineStyles(body, tagType, {plain, miter, filled});
        body.u8(0x5A);
        SwfWriter tag;
        tag.tag((uint16_t)tagType, body.data());
        shapetest::read_tag(tag.data(), [&](stream& in, int type) {
            const int n = in.read_u8();
            array<line_style> lines;
            lines.resize(n);
            for (int i = 0; i < n; ++i)
                lines[i].read(&in, type, nullptr);
            // Reaching the marker shows that the optional limit and fill were consumed exactly; an
            // error there would shift what follows.
            EXPECT_EQ(0x5A, in.read_u8()) << tagType;
            EXPECT_EQ(40, lines[0].m_width);
            EXPECT_EQ(tagType <= 22 ? rgba(1, 2, 3, 255) : rgba(1, 2, 3, 4), lines[0].m_color);
            if (type == 83) {
                EXPECT_EQ(0x0300, lines[1].m_miter_limit_factor);
                EXPECT_EQ(1, lines[2].m_has_fill);
                EXPECT_EQ(rgba(9, 9, 9, 255), lines[2].m_fill.m_color);
                EXPECT_EQ(rgba(), lines[2].m_color) << "a filled line keeps the default colour";
            }
            shapetest::ShapeRecorder rh;
            lines[0].apply(1.0f);
            EXPECT_EQ("line " + shapetest::ShapeRecorder::rgba_text(lines[0].m_color) + " width 40", rh.current_line);
        });
    }
}

}  // namespace test_StylesTest
}  // namespace
