// Shapes drawn by the player's shape code through the render handler on the OpenGL ES 2.0 and
// 1.1 drivers on Mesa (headless EGL), pixels read back: a star with a hole, linear and radial
// gradients, a bitmap fill, lines, a morph half way, and panels whose bands are recut around their
// middle rectangle.
#include "Game/platform/linux/GLContext.h"
#include "fplayer/src/base/image.h"
#include "fplayer/src/fplayer/fplayer_morph2.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/fplayer_tesselate.h"
#include "fplayer/src/fplayer/render_handler_eng.h"
#include "ShapeTestKit.h"
#include "support/FrameBytes.h"
#include "support/MesaDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
namespace test_ShapeMesaTest {

using namespace eng;
using namespace fplayer;
using namespace authoring::swfshapes;

namespace {

constexpr int W = 64, H = 64;
constexpr float Frame = W * 20.0f; // 20 twips per pixel

struct Pixel {
    int r, g, b;
};

class ShapeMesa : public ::testing::TestWithParam<platform::GLApi> {
protected:
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, GetParam(), W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES context";
        Handler.reset(new render_handler_eng(Driver));
        set_render_handler(Handler.get());
        Movie = shapetest::movie_def();
    }
    void TearDown() override
    {
        Movie = nullptr;
        set_render_handler(nullptr);
        Handler.reset();
        if (Driver)
            Driver->drop();
    }

    // Clears to black, lets `draw` run inside one frame of W x H pixels, and ends the frame.
    template <class DRAW>
    void frame(DRAW&& draw)
    {
        ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        Handler->set_context(&Context);
        Handler->begin_display(rgba(), 0, 0, W, H, 0, Frame, 0, Frame);
        Handler->set_blend_mode(blend_mode::BLEND_NORMAL);
        draw();
        Handler->end_display();
        Handler->set_context(nullptr);
        Driver->flush();
    }
    void show(const shape_character_def& sh)
    {
        frame([&] { sh.display(matrix::identity, cxform::identity, 1.0f, sh.get_fill_styles(), sh.get_line_styles()); });
    }
    // (x, y) from the top left.
    Pixel at(int x, int y)
    {
        uint8_t px[4] = {};
        if (GetParam() == platform::GLApi::ES1)
            Ctx.GLES1()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        else
            Ctx.GLES2()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2]};
    }
    smart_ptr<shape_character_def> shape(int tagType, const std::vector<Fill>& fills, const std::vector<Line>& lines,
                                         const Drawing& d)
    {
        return shapetest::read_shape(defineShape(tagType, 1, Bounds{0, 1280, 0, 1280}, fills, lines, d),
                                     Movie.get_ptr());
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
    std::unique_ptr<render_handler_eng> Handler;
    player_context Context;
    smart_ptr<movie_def_impl> Movie;
};

bool near(const Pixel& p, int r, int g, int b, int tolerance)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

#define EXPECT_PIXEL_WITHIN(px, R, G, B, TOL)                                                                                  \
    EXPECT_TRUE(near(px, R, G, B, TOL)) << #px << " is " << (px).r << "," << (px).g << "," << (px).b

// A fill placed so that the gradient square spans the frame (1,280 twips).
Fill frame_gradient(uint8_t type, Colour from, Colour to)
{
    Fill f;
    f.type = type;
    f.gradient = {{0, from}, {255, to}};
    f.matrix.hasScale = true;
    f.matrix.scaleX = f.matrix.scaleY = 1280.0 / 32768.0;
    f.matrix.translateX = f.matrix.translateY = 640;
    return f;
}

const Colour kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// A rectangle with a quadratic curve of radius r for each corner, as the menus draw their panels.
Drawing rounded(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t r, int line)
{
    return [=](Outline& o) {
        o.styles(1, 0, line).moveTo(x0 + r, y0).lineBy(x1 - x0 - 2 * r, 0).curveBy(r, 0, 0, r);
        o.lineBy(0, y1 - y0 - 2 * r).curveBy(0, r, -r, 0).lineBy(-(x1 - x0 - 2 * r), 0).curveBy(-r, 0, 0, -r);
        o.lineBy(0, -(y1 - y0 - 2 * r)).curveBy(0, -r, r, 0);
    };
}

// A linear gradient from `from` at y0 to `to` at y1 (the gradient square turned a quarter), or along
// x from x0 to x1 when `across`.
Fill gradient_between(int32_t a0, int32_t a1, Colour from, Colour to, bool across)
{
    Fill f;
    f.type = 0x10;
    f.gradient = {{0, from}, {255, to}};
    const double scale = (a1 - a0) / 32768.0;
    f.matrix.hasScale = true;
    f.matrix.scaleX = f.matrix.scaleY = across ? scale : 0;
    if (!across) {
        f.matrix.hasRotate = true;
        f.matrix.rotate0 = scale;
        f.matrix.rotate1 = -scale;
    }
    (across ? f.matrix.translateX : f.matrix.translateY) = (a0 + a1) / 2;
    return f;
}

} // namespace

TEST_P(ShapeMesa, StarWithAHole)
{
    // A four-pointed star around (32, 32) px with a square hole of 8 px in its middle.
    smart_ptr<shape_character_def> sh = shape(32, {solid(255, 0, 0)}, {}, [](Outline& o) {
        o.styles(1, 0, 0).polygon({{640, 40}, {800, 480}, {1240, 640}, {800, 800}, {640, 1240}, {480, 800},
                                   {40, 640}, {480, 480}});
        o.polygon({{560, 560}, {560, 720}, {720, 720}, {720, 560}});
    });
    show(*sh);
    EXPECT_PIXEL_WITHIN(at(32, 32), 0, 0, 0, 3) << "the hole";
    EXPECT_PIXEL_WITHIN(at(32, 20), 255, 0, 0, 3);
    EXPECT_PIXEL_WITHIN(at(32, 5), 255, 0, 0, 3) << "a point";
    EXPECT_PIXEL_WITHIN(at(44, 32), 255, 0, 0, 3);
    EXPECT_PIXEL_WITHIN(at(8, 8), 0, 0, 0, 3) << "between the points";
    EXPECT_PIXEL_WITHIN(at(56, 56), 0, 0, 0, 3);
}

TEST_P(ShapeMesa, LinearAndRadialGradients)
{
    smart_ptr<shape_character_def> linear =
        shape(32, {frame_gradient(0x10, kRed, kBlue)}, {}, [](Outline& o) {
            o.styles(1, 0, 0).polygon({{0, 0}, {1280, 0}, {1280, 1280}, {0, 1280}});
        });
    show(*linear);
    EXPECT_PIXEL_WITHIN(at(1, 32), 255, 0, 0, 12);
    EXPECT_PIXEL_WITHIN(at(62, 32), 0, 0, 255, 12);
    EXPECT_PIXEL_WITHIN(at(32, 10), 128, 0, 127, 12);

    smart_ptr<shape_character_def> radial =
        shape(32, {frame_gradient(0x12, kWhite, kBlack)}, {}, [](Outline& o) {
            o.styles(1, 0, 0).polygon({{0, 0}, {1280, 0}, {1280, 1280}, {0, 1280}});
        });
    show(*radial);
    const Pixel centre = at(32, 32), edge = at(32, 1), corner = at(1, 1);
    EXPECT_GT(centre.r, 235);
    EXPECT_LT(edge.r, 30);
    EXPECT_PIXEL_WITHIN(corner, 0, 0, 0, 3) << "beyond the circle: the outer colour";
}

TEST_P(ShapeMesa, RepeatingBitmapFill)
{
    std::unique_ptr<image_rgba> im(create_rgba(2, 1));
    im->set_pixel(0, 0, 255, 0, 0, 255);
    im->set_pixel(1, 0, 0, 255, 0, 255);
    smart_ptr<bitmap_info> bi(Handler->create_bitmap_info_rgba(im.get()));
    bi->set_min_filter(bitmap_info::FILTER_NEAREST);
    bi->set_mag_filter(bitmap_info::FILTER_NEAREST);
    Movie->add_bitmap_character(3, new bitmap_character(nullptr, bi.get_ptr(), nullptr));
    Fill f;
    f.type = 0x42;
    f.bitmapId = 3;
    f.matrix.hasScale = true;
    f.matrix.scaleX = f.matrix.scaleY = 160; // one bitmap pixel = 8 screen pixels
    smart_ptr<shape_character_def> sh = shape(32, {f}, {}, [](Outline& o) {
        o.styles(1, 0, 0).polygon({{0, 0}, {1280, 0}, {1280, 640}, {0, 640}});
    });
    show(*sh);
    EXPECT_PIXEL_WITHIN(at(4, 10), 255, 0, 0, 3);
    EXPECT_PIXEL_WITHIN(at(12, 10), 0, 255, 0, 3);
    EXPECT_PIXEL_WITHIN(at(20, 10), 255, 0, 0, 3) << "repeated";
    EXPECT_PIXEL_WITHIN(at(20, 40), 0, 0, 0, 3) << "below the shape";
}

TEST_P(ShapeMesa, LinesOverAFill)
{
    Line line;
    line.width = 60;
    line.colour = Colour{0, 255, 0, 255};
    smart_ptr<shape_character_def> sh = shape(22, {solid(0, 0, 255)}, {line}, [](Outline& o) {
        o.styles(1, 0, 1).polygon({{200, 200}, {1080, 200}, {1080, 1080}, {200, 1080}});
        o.styles(0, 0, 1).moveTo(100, 640).lineBy(1080, 0);
    });
    show(*sh);
    EXPECT_PIXEL_WITHIN(at(32, 20), 0, 0, 255, 3);
    EXPECT_PIXEL_WITHIN(at(32, 32), 0, 255, 0, 3) << "the line on top";
    EXPECT_PIXEL_WITHIN(at(7, 32), 0, 255, 0, 3) << "the line beyond the fill";
    EXPECT_PIXEL_WITHIN(at(32, 5), 0, 0, 0, 3);
}

TEST_P(ShapeMesa, MorphHalfWay)
{
    const Drawing small = [](Outline& o) { o.styles(1, 0, 0).polygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}}); };
    const Drawing big = [](Outline& o) { o.polygon({{0, 0}, {1200, 0}, {1200, 1200}, {0, 1200}}); };
    smart_ptr<morph2_character_def> def(new morph2_character_def(nullptr));
    shapetest::read_tag(defineMorphShape(46, 1, Bounds{0, 400, 0, 400}, Bounds{0, 1200, 0, 1200},
                                         {MorphFill{solid(255, 0, 0), solid(0, 0, 255)}}, {}, small, big),
                        [&](stream& in, int type) {
                            in.read_u16();
                            def->read(&in, type, true, Movie.get_ptr());
                        });
    smart_ptr<generic_character> parent(new generic_character(nullptr, def.get_ptr(), nullptr, 1));
    smart_ptr<generic_character> instance(new generic_character(nullptr, def.get_ptr(), parent.get_ptr(), 2));
    instance->m_ratio = 0.5f;
    frame([&] { def->display(instance.get_ptr()); });
    EXPECT_PIXEL_WITHIN(at(20, 20), 128, 0, 128, 3);
    EXPECT_PIXEL_WITHIN(at(38, 38), 128, 0, 128, 3);
    EXPECT_PIXEL_WITHIN(at(42, 20), 0, 0, 0, 3) << "the square is 40 px half way";
}

// Recut bands meet their rectangle along vertical lines and keep every outer edge, so the pixels
// are the bands' (to the byte for a colour, to the level a gradient's vertex colours round to):
// opaque and translucent gradients (a translucent pixel drawn twice would show), a border over the
// fill, a circle, and transforms that keep vertical lines vertical.
TEST_P(ShapeMesa, BandsRecutAroundTheirMiddleGiveTheSameFrame)
{
    const Colour sea{40, 110, 170, 255}, deep{10, 40, 90, 255}, shine{255, 255, 255, 70}, faint{255, 255, 255, 10};
    Line border;
    border.width = 40;
    border.colour = Colour{200, 220, 240, 255};
    matrix grown;
    grown.m_[0][0] = 1.37f;
    grown.m_[1][1] = 0.83f;
    grown.m_[0][2] = 63.3f;
    grown.m_[1][2] = -41.7f;
    matrix quarter; // a quarter turn about the frame's middle
    quarter.m_[0][0] = quarter.m_[1][1] = 0;
    quarter.m_[0][1] = -1;
    quarter.m_[1][0] = 1;
    quarter.m_[0][2] = 1280;
    const struct {
        const char* what;
        Fill fill;
        bool edged;
        Drawing drawing;
        matrix placed;
    } cases[] = {
        {"a panel lit from above", gradient_between(60, 1100, sea, deep, false), true, rounded(60, 1220, 60, 1100, 200, 1),
         matrix::identity},
        {"a translucent gloss", gradient_between(80, 600, shine, faint, false), false, rounded(80, 1200, 80, 600, 200, 0),
         matrix::identity},
        {"a panel shaded across", gradient_between(100, 1180, sea, kWhite, true), false,
         rounded(100, 1180, 300, 1000, 160, 0), matrix::identity},
        {"a circle", solid(250, 200, 40, 160), false, rounded(40, 1240, 40, 1240, 600, 0), matrix::identity},
        {"a panel scaled and moved by parts of a pixel", gradient_between(60, 1100, shine, deep, false), true,
         rounded(60, 900, 60, 1100, 200, 1), grown},
        {"a panel turned a quarter", gradient_between(60, 1100, sea, deep, false), false,
         rounded(60, 1220, 100, 1000, 200, 0), quarter},
    };
    frame([] {});
    const std::vector<uint8_t> empty = testkit::FrameBytes(Ctx, GetParam(), W, H);
    for (const auto& c : cases) {
        std::vector<Line> lines;
        if (c.edged)
            lines.push_back(border);
        smart_ptr<shape_character_def> sh = shape(32, {c.fill}, lines, c.drawing);
        const auto draw = [&](bool cut, size_t* strip) {
            tesselate::use_core_cuts(cut);
            // The tolerance the shape's display picks for a pixel of 20 twips.
            mesh_set meshes(sh.get_ptr(), 15.0f / max_scale(c.placed));
            tesselate::use_core_cuts(true);
            *strip = (size_t)meshes.get_layer(0).m_meshes[0]->m_triangle_strip.size();
            frame([&] { meshes.display(c.placed, cxform::identity, sh->get_fill_styles(), sh->get_line_styles()); });
            return testkit::FrameBytes(Ctx, GetParam(), W, H);
        };
        size_t banded = 0, recut = 0;
        const std::vector<uint8_t> bands = draw(false, &banded), cut = draw(true, &recut);
        EXPECT_NE(banded, recut) << c.what << ": the bands were recut";
        // A gradient is coloured at its vertices, each rounded to whole levels: triangles cut
        // elsewhere may move a pixel by one level, and no more.
        int off = 0;
        for (size_t i = 0; i < cut.size(); i++)
            off = std::max(off, std::abs(cut[i] - bands[i]));
        EXPECT_GE(c.fill.type == 0x10 ? 1 : 0, off) << c.what << ": levels between the two frames";
        EXPECT_GT(testkit::DifferingBytes(bands, empty), 1000u) << c.what << " was drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ShapeMesa, ::testing::Values(platform::GLApi::ES2, platform::GLApi::ES1),
                         [](const ::testing::TestParamInfo<platform::GLApi>& info) {
                             return std::string(info.param == platform::GLApi::ES1 ? "ES11" : "ES20");
                         });

}  // namespace test_ShapeMesaTest
}  // namespace
