// Flash drawing through the render handler on the OpenGL ES 2.0 and 1.1 drivers on Mesa (headless
// EGL with a depth buffer), pixels read back: meshes, bitmaps, lines, blend modes, masks, scissors
// and a target bitmap; glyphs from the glyph texture.
#include "Game/platform/linux/GLContext.h"
#include "eng/video/CMaterialRendererManager.h"
#include "fplayer/src/base/image.h"
#include "fplayer/src/base/membuf.h"
#include "fplayer/src/fplayer/default_effect.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/fplayer_styles.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "fplayer/src/fplayer/gradient_colours.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler_eng.h"
#include "fplayer/src/fplayer/root.h"
#include "support/DejaVuFont.h"
#include "support/FrameBytes.h"
#include "support/MesaDriver.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfFonts.h"
#include "support/TextFieldMovie.h"
#include "authoring/SwfTags.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_RenderMesaTest {

using namespace eng;
using namespace fplayer;

namespace {

// At 20 twips per pixel the frame is 1280 twips across, so a fill that ends at 1200 stops after
// pixel 59, and one that ends at Frame reaches the edge.
constexpr int W = 64, H = 64;
// 20 twips per pixel.
constexpr float Frame = W * 20.0f;

using testkit::DifferingBytes;

// A colour as read back from the frame. Alpha is left out, as no pixel check here looks at it.
struct Pixel {
    int r, g, b;
};

// Runs every test once per driver, with a context, driver and handler made anew in SetUp. A test
// draws between begin and end and reads pixels after end, since end is what flushes the drawing.
// The handler is built on the driver and the driver on the context, so they are released in the
// reverse order, and Ctx, declared first, is destroyed last.
class RenderMesa : public ::testing::TestWithParam<platform::GLApi> {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body but not TearDown, which is why Driver
        // starts as null and is tested there before it is dropped.
        Driver = testkit::CreateMesaDriver(Ctx, GetParam(), W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES context";
        Handler.reset(new render_handler_eng(Driver));
        ASSERT_FALSE(Handler->get_renderer().material(0).empty()) << "the blend effect was built";
    }
    void TearDown() override
    {
        // The handler was constructed with the driver, so it has to go while the driver still
        // exists.
        Handler.reset();
        if (Driver)
            Driver->drop();
    }
    bool fixed() const { return GetParam() == platform::GLApi::ES1; }

    // Clears to black and opens a frame of W x H pixels.
    void begin()
    {
        ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        Handler->set_context(&Context);
        // The viewport is W by H pixels and the stage 0 to Frame twips both ways, so 20 twips make
        // one pixel on either axis. The pixel numbers expected in the tests rest on this scale.
        Handler->begin_display(rgba(), 0, 0, W, H, 0, Frame, 0, Frame);
        // An earlier frame of the same test may have ended in another mode, as the colour fill
        // test's frames do in screen. Without this the next frame's background would be blended in
        // that mode.
        Handler->set_blend_mode(blend_mode::BLEND_NORMAL);
    }
    void end()
    {
        // The display is ended while the context is still set, and the driver is flushed last, so
        // that what was drawn has reached the frame before a test reads pixels.
        Handler->end_display();
        Handler->set_context(nullptr);
        Driver->flush();
    }
    // (x, y) from the top left.
    Pixel at(int x, int y)
    {
        // OpenGL counts rows from the bottom, so row y from the top is H - 1 - y: the top row, y =
        // 0, is read as row 63. The bytes start at zero, so a read that writes nothing gives
        // black.
        uint8_t px[4] = {};
        if (fixed())
            Ctx.GLES1()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        else
            Ctx.GLES2()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2]};
    }
    // The whole frame, RGBA bytes.
    std::vector<uint8_t> frameBytes() { return testkit::FrameBytes(Ctx, GetParam(), W, H); }
    // A colour-filled rectangle in twips.
    void fillRect(float x0, float y0, float x1, float y1, rgba c)
    {
        // Corners in strip order: top left, top right, bottom left, bottom right. The first three
        // make one triangle and the last three the other; going round the rectangle instead would
        // leave part of it unfilled.
        const float strip[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        Handler->fill_style_color(0, c);
        Handler->draw_mesh_strip(strip, 4);
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
    std::unique_ptr<render_handler_eng> Handler;
    player_context Context;
};

// Compares channel by channel. The tolerance takes up rounding in the blending: half grey times
// half grey is 128 * 128 / 255, about 64.25, which a driver may round either way.
bool near(const Pixel& p, int r, int g, int b, int tolerance = 3)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// A macro, so that a failure is reported at the line of the test and shows the pixel expression as
// written. It ends without a semicolon so that a test can stream its own message after it. The px
// argument is evaluated again for the message when the check fails, so it must have no side
// effects.
#define EXPECT_PIXEL(px, R, G, B)                                                                                       \
    EXPECT_TRUE(near(px, R, G, B)) << #px << " is " << (px).r << "," << (px).g << "," << (px).b

} // namespace

// Looks at the two opposite corner pixels inside the rectangle and at a neighbour just outside
// each of its four sides. A shift by a single pixel in either direction would fail at least one of
// them.
TEST_P(RenderMesa, TwipRectangleCoversItsPixels)
{
    begin();
    // Pixels 10..19 across, 20..29 down.
    fillRect(200, 400, 400, 600, rgba(255, 0, 0, 255));
    end();
    EXPECT_PIXEL(at(10, 20), 255, 0, 0);
    EXPECT_PIXEL(at(19, 29), 255, 0, 0);
    EXPECT_PIXEL(at(9, 25), 0, 0, 0);
    EXPECT_PIXEL(at(20, 25), 0, 0, 0);
    EXPECT_PIXEL(at(15, 19), 0, 0, 0);
    EXPECT_PIXEL(at(15, 30), 0, 0, 0);
}

TEST_P(RenderMesa, MatrixAndColourTransformApply)
{
    begin();
    // The matrix maps x to 2 * x + 200, so 0 to 100 twips become 200 to 400, pixels 10 to 19,
    // while y stays as it is and covers rows 0 to 9.
    matrix m;
    m.m_[0][0] = 2; // twice as wide
    m.m_[0][2] = 200;
    Handler->set_matrix(m);
    cxform cx;
    // A row of the colour transform is a channel; column 0 holds its factor and column 1 what is
    // added. Green goes from 0 to 128, while blue passes unchanged.
    cx.m_[1][1] = 128; // green added
    Handler->set_cxform(cx);
    fillRect(0, 0, 100, 200, rgba(0, 0, 255, 255));
    end();
    EXPECT_PIXEL(at(10, 0), 0, 128, 255);
    EXPECT_PIXEL(at(19, 9), 0, 128, 255);
    EXPECT_PIXEL(at(20, 5), 0, 0, 0);
}

TEST_P(RenderMesa, RgbaAndAlphaBitmapQuads)
{
    // Two texels stretched over 20 pixels, so the red one covers columns 0 to 9 and the blue one
    // 10 to 19. Nearest filtering keeps the edge between them sharp; a linear filter would mix the
    // colours around the middle.
    std::unique_ptr<image_rgba> im(create_rgba(2, 1));
    im->set_pixel(0, 0, 255, 0, 0, 255);
    im->set_pixel(1, 0, 0, 0, 255, 255);
    smart_ptr<bitmap_info> colour(Handler->create_bitmap_info_rgba(im.get()));
    colour->set_min_filter(bitmap_info::FILTER_NEAREST);
    colour->set_mag_filter(bitmap_info::FILTER_NEAREST);
    // One byte of alpha per texel, two rows of two. The bitmap carries no colour of its own; that
    // comes from the tint given to draw_bitmap.
    const unsigned char half[4] = {255, 255, 0, 0};
    smart_ptr<bitmap_info> alpha(Handler->create_bitmap_info_alpha(2, 2, half));
    alpha->set_min_filter(bitmap_info::FILTER_NEAREST);
    alpha->set_mag_filter(bitmap_info::FILTER_NEAREST);

    begin();
    // Left quad: pixels 0..19 by 0..9, red then blue.
    Handler->draw_bitmap(matrix::identity, colour.get_ptr(), rect(0, 400, 0, 200), rect(0, 1, 0, 1),
                         rgba(255, 255, 255, 255));
    // Right quad: the alpha bitmap tinted green; top half opaque, bottom half clear.
    Handler->draw_bitmap(matrix::identity, alpha.get_ptr(), rect(800, 1200, 0, 400), rect(0, 1, 0, 1),
                         rgba(0, 255, 0, 255));
    end();
    EXPECT_PIXEL(at(2, 5), 255, 0, 0);
    EXPECT_PIXEL(at(17, 5), 0, 0, 255);
    // The name has 18 characters before the digits and at most 16 hexadecimal digits for a 64-bit
    // address, so with the closing zero it needs 35 of the 48 bytes. Printing the address as a
    // 64-bit number means a texture named from a shortened one would not match.
    char name[48];
    std::snprintf(name, sizeof name, "bitmap_info_ogl_0x%llx", (unsigned long long)(uintptr_t)colour.get_ptr());
    ASSERT_NE(nullptr, colour->get_texture());
    EXPECT_STREQ(name, colour->get_texture()->getName()) << "named by the whole address";
    EXPECT_PIXEL(at(50, 3), 0, 255, 0);
    EXPECT_PIXEL(at(50, 17), 0, 0, 0);
    EXPECT_PIXEL(at(30, 5), 0, 0, 0);
}

TEST_P(RenderMesa, BitmapFillRepeatsAndAMissingTextureDrawsNothing)
{
    std::unique_ptr<image_rgb> im(create_rgb(2, 1));
    uint8_t* row = scanline(im.get(), 0);
    const uint8_t texels[6] = {255, 255, 0, 0, 255, 255};
    std::memcpy(row, texels, 6);
    smart_ptr<bitmap_info> bi(Handler->create_bitmap_info_rgb(im.get()));
    bi->set_min_filter(bitmap_info::FILTER_NEAREST);
    bi->set_mag_filter(bitmap_info::FILTER_NEAREST);
    // Twelve bytes that are no image, so the bitmap ends up without a texture to draw. The fill
    // made with it, at row 10, must leave the frame black and must not disturb the fill drawn
    // before it.
    smart_ptr<bitmap_info> broken(Handler->create_bitmap_info_native(4, 4, new membuf(false, "not an image", 12)));

    begin();
    // One bitmap pixel per 20 twips: 4 pixels wide fill repeats yellow, cyan, yellow, cyan.
    matrix toBitmap;
    // The matrix takes twips to texels. The centre of pixel 2 lies at 50 twips and lands on 2.5;
    // repeating over an image two texels wide brings that back to 0.5, the yellow texel.
    toBitmap.m_[0][0] = toBitmap.m_[1][1] = 1.0f / 20;
    Handler->fill_style_bitmap(0, bi.get_ptr(), toBitmap, render_handler::WRAP_REPEAT);
    const float strip[8] = {0, 0, 80, 0, 0, 20, 80, 20};
    Handler->draw_mesh_strip(strip, 4);
    Handler->fill_style_bitmap(0, broken.get_ptr(), toBitmap, render_handler::WRAP_REPEAT);
    const float below[8] = {0, 200, 80, 200, 0, 220, 80, 220};
    Handler->draw_mesh_strip(below, 4);
    end();
    EXPECT_PIXEL(at(0, 0), 255, 255, 0);
    EXPECT_PIXEL(at(1, 0), 0, 255, 255);
    EXPECT_PIXEL(at(2, 0), 255, 255, 0);
    EXPECT_PIXEL(at(3, 0), 0, 255, 255);
    EXPECT_PIXEL(at(1, 10), 0, 0, 0);
}

TEST_P(RenderMesa, LineStripIsAtLeastOnePixelWide)
{
    begin();
    Handler->line_style_color(rgba(255, 255, 255, 255));
    Handler->line_style_width(0);
    // The line lies at 410 twips, the middle of row 20, so even at the least width it covers that
    // pixel row. It starts at pixel 5, which leaves column 2 black, and row 23 shows that a width
    // of 0 does not grow into a thick line.
    const float line[4] = {100, 410, 1100, 410};
    Handler->draw_line_strip(line, 2);
    end();
    EXPECT_PIXEL(at(30, 20), 255, 255, 255);
    EXPECT_PIXEL(at(30, 23), 0, 0, 0);
    EXPECT_PIXEL(at(2, 20), 0, 0, 0);
}

// Over grey 128, multiply gives s * d / 255: 128, 0 and about 64 for the source 255, 0, 128.
// Screen gives s + d - s * d / 255: 255, 128 and about 191. The green square in add mode comes out
// as plain green; a true addition would have left 128 in red and blue.
TEST_P(RenderMesa, MultiplyAndScreenBlendWithTheBackground)
{
    begin();
    fillRect(0, 0, Frame, Frame, rgba(128, 128, 128, 255));
    Handler->set_blend_mode(blend_mode::BLEND_MULTIPLY);
    fillRect(0, 0, 400, 400, rgba(255, 0, 128, 255));
    Handler->set_blend_mode(blend_mode::BLEND_SCREEN);
    fillRect(800, 0, 1200, 400, rgba(255, 0, 128, 255));
    Handler->set_blend_mode(blend_mode::BLEND_ADD);
    fillRect(0, 800, 400, 1200, rgba(0, 255, 0, 255));
    end();
    EXPECT_PIXEL(at(5, 5), 128, 0, 64);
    EXPECT_PIXEL(at(50, 5), 255, 128, 191);
    EXPECT_PIXEL(at(5, 50), 0, 255, 0) << "a mode without its own material draws as normal";
    EXPECT_PIXEL(at(30, 30), 128, 128, 128);
}

// The blend techniques whose shading is the same share one program (a program costs the driver most
// of a MiB); each still blends its own way, and the screen's own shading keeps a program of its own.
TEST_P(RenderMesa, BlendTechniquesWithTheSameShadingShareOneProgram)
{
    video::CMaterialRendererManager* manager = Driver->getMaterialRendererManager();
    ASSERT_NE(manager, nullptr);
    const boost::intrusive_ptr<video::CMaterialRenderer>& effect = manager->get(manager->getId("_1_-_Default-fx"));
    ASSERT_TRUE(effect);
    // Looks up a technique's first pass. The id is compared with the technique count before it is
    // used, so a name the effect does not know is recorded as a failure and gives null, and the
    // assertion in the loop stops before a null pass is read.
    const auto pass = [&](const std::string& technique) {
        const u8 id = effect->getTechniqueID(technique.c_str());
        const video::SRenderPass* p = id < effect->getTechniqueCount() ? effect->getPass(id, 0) : nullptr;
        EXPECT_NE(p, nullptr) << technique;
        return p;
    };
    // The sharing must hold within each of the two families of techniques: the plain ones and
    // those whose names solid_technique gives.
    for (const bool solid : {false, true}) {
        const auto name = [&](const char* t) { return solid ? solid_technique(t) : std::string(t); };
        const video::SRenderPass *normal = pass(name("default")), *multiply = pass(name("multiply")),
                                 *overlay = pass(name("overlay")), *screen = pass(name("screen"));
        ASSERT_TRUE(normal && multiply && overlay && screen);
        // A shared program must not mean a shared blend. The factors are read from the passes:
        // multiply scales the source by the destination's colour, normal by the source's alpha,
        // and screen scales the destination by one minus the source's colour.
        EXPECT_EQ(multiply->RenderState.getBlendSrc(), video::EBF_DST_COLOR);
        EXPECT_EQ(normal->RenderState.getBlendSrc(), video::EBF_SRC_ALPHA);
        EXPECT_EQ(screen->RenderState.getBlendDst(), video::EBF_ONE_MINUS_SRC_COLOR);
        ASSERT_NE(normal->Shader, nullptr);
        EXPECT_EQ(multiply->Shader, normal->Shader) << name("multiply");
        EXPECT_EQ(overlay->Shader, normal->Shader) << name("overlay");
        // ES 1.1 is a fixed-function interface, so a separate program for screen is asked of ES
        // 2.0 alone.
        if (!fixed())
            EXPECT_NE(screen->Shader, normal->Shader) << name("screen");
    }
}

// Colour fills draw without sampling their white texture: the frame must be byte for byte the one an
// opaque white bitmap tinted with the same colours gives, in every blend mode and at every alpha.
TEST_P(RenderMesa, ColourFillsGiveTheFrameOfAnOpaqueWhiteBitmapTintedAlike)
{
    // Sixteen texels of full alpha. Tinted with a colour, such a bitmap should shade just as a
    // plain fill of that colour does, which makes it the reference for the comparison.
    const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    smart_ptr<bitmap_info> opaque(Handler->create_bitmap_info_alpha(4, 4, white));
    const blend_mode::id modes[] = {blend_mode::BLEND_NORMAL, blend_mode::BLEND_MULTIPLY, blend_mode::BLEND_SCREEN};
    // The alphas run from fully opaque through 200, 128 and 77 down to 1, so that a difference in
    // rounding has a chance to show at either end of the range as well as in the middle.
    const rgba colours[] = {rgba(255, 40, 0, 255), rgba(10, 200, 90, 200), rgba(130, 60, 250, 128),
                            rgba(255, 255, 255, 77), rgba(90, 90, 10, 1)};
    // Draws the same scene by either route. The two must share positions, order and colours; only
    // the call that draws the squares may differ, or the byte comparison would say nothing about
    // the fills.
    const auto frame = [&](bool asBitmap) {
        begin();
        // A background of four colours, so that every blend meets different destinations.
        fillRect(0, 0, Frame / 2, Frame / 2, rgba(200, 30, 30, 255));
        fillRect(Frame / 2, 0, Frame, Frame / 2, rgba(30, 200, 60, 255));
        fillRect(0, Frame / 2, Frame / 2, Frame, rgba(40, 40, 220, 255));
        fillRect(Frame / 2, Frame / 2, Frame, Frame, rgba(250, 250, 250, 255));
        // Counts the squares through all three modes, 15 in total. Each starts two pixels to the
        // right of the one before, from column 2 to column 30, and is 24 pixels wide. Nothing is
        // therefore drawn past column 53, and (63, 0) keeps its background.
        int k = 0;
        for (const blend_mode::id mode : modes) {
            Handler->set_blend_mode(mode);
            for (const rgba& c : colours) {
                // Overlapping squares of 24 pixels on a diagonal, each across the background's seams.
                const float x0 = 20.0f * (2 + 2 * k), y0 = 20.0f * (3 + (2 * k) % 9), side = 20.0f * 24;
                if (asBitmap)
                    Handler->draw_bitmap(matrix::identity, opaque.get_ptr(), rect(x0, x0 + side, y0, y0 + side),
                                         rect(0, 1, 0, 1), c);
                else
                    fillRect(x0, y0, x0 + side, y0 + side, c);
                k++;
            }
        }
        end();
        return frameBytes();
    };
    const std::vector<uint8_t> filled = frame(false), bitmap = frame(true);
    EXPECT_EQ(0u, DifferingBytes(filled, bitmap)) << "bytes differ between the colour fills and the white bitmap";
    // The first square starts at column 2 and the second at column 4, so column 3 is covered by
    // the first alone. Its opaque colour must show there unmixed.
    EXPECT_PIXEL(at(3, 4), 255, 40, 0) << "the first square was drawn";
    EXPECT_PIXEL(at(63, 0), 30, 200, 60) << "the background outside the squares";
}

// A fill the styles vouch for as opaque hides an earlier fill of the same triangles, which is then not
// drawn; only a draw that truly sets its pixels whatever lies below may hide one. The bitmap here is
// translucent, so a dropped draw shows as a lighter square.
TEST_P(RenderMesa, AFillVouchedOpaqueDropsTheSameFillBelowOnlyWhenItSetsItsPixels)
{
    std::unique_ptr<image_rgba> im(create_rgba(1, 1));
    im->set_pixel(0, 0, 255, 255, 255, 128);
    smart_ptr<bitmap_info> half(Handler->create_bitmap_info_rgba(im.get()));
    // The field alpha is the factor the colour transform applies, in 255ths, and dropped tells
    // whether the lower of two equal fills is expected to be left out. The first row meets every
    // condition; each later row breaks just one of them, so a failure names the condition that is
    // not respected.
    const struct {
        const char* what;
        bool vouched;
        uint8_t alpha;
        blend_mode::id mode;
        bool masked;
        bool dropped;
    } cases[] = {
        {"vouched, alpha 255, normal", true, 255, blend_mode::BLEND_NORMAL, false, true},
        {"not vouched", false, 255, blend_mode::BLEND_NORMAL, false, false},
        {"vouched, alpha 254", true, 254, blend_mode::BLEND_NORMAL, false, false},
        {"vouched, multiply", true, 255, blend_mode::BLEND_MULTIPLY, false, false},
        {"vouched, inside a mask", true, 255, blend_mode::BLEND_NORMAL, true, false},
    };
    for (const auto& c : cases) {
        // The pixel inside the square after `layers` draws of it.
        const auto draw = [&](bool vouched, int layers) {
            begin();
            fillRect(0, 0, Frame, Frame, rgba(100, 100, 100, 255));
            // The mask covers the whole frame and so hides nothing. What it changes is the state
            // the fills are drawn in, and in that state the lower fill must be kept.
            if (c.masked) {
                Handler->begin_submit_mask();
                fillRect(0, 0, Frame, Frame, rgba(255, 255, 255, 255));
                Handler->end_submit_mask();
            }
            Handler->set_blend_mode(c.mode);
            cxform cx;
            // Row 3 is alpha and column 0 its factor. At 254 / 255 the fill is no longer fully
            // opaque, although the styles still vouch for its bitmap.
            cx.m_[3][0] = c.alpha / 255.0f;
            Handler->set_cxform(cx);
            matrix toBitmap;
            // The square from 200 to 600 twips maps to 0.5 to 1.5 in texels, beyond the edge of a
            // bitmap of one texel. Clamping gives that same texel everywhere, so the square has
            // one even colour.
            toBitmap.m_[0][0] = toBitmap.m_[1][1] = 1.0f / 400;
            const float strip[8] = {200, 200, 600, 200, 200, 600, 600, 600};
            // The style and the vouching are set again for each layer, so the layers are the same
            // fill on the same triangles. This is the one situation in which the upper may replace
            // the lower.
            for (int layer = 0; layer < layers; layer++) {
                Handler->fill_style_bitmap(0, half.get_ptr(), toBitmap, render_handler::WRAP_CLAMP);
                if (vouched)
                    Handler->fill_style_opaque(0);
                Handler->draw_mesh_strip(strip, 4);
            }
            if (c.masked)
                Handler->disable_mask();
            // Begin resets the blend mode but not the colour transform. Left in place, the factor
            // 254 / 255 would also apply to the grey background of the next frame and shift the
            // values compared below.
            Handler->set_cxform(cxform());
            Handler->set_blend_mode(blend_mode::BLEND_NORMAL);
            end();
            return at(20, 20);
        };
        // The two references are drawn without vouching, so neither can lose a layer. The third
        // frame draws two layers under the row's own condition and must equal one of the
        // references.
        const Pixel once = draw(false, 1), twice = draw(false, 2), got = draw(c.vouched, 2);
        // Makes sure the outcome can be told apart at all. In normal mode, white at alpha 128 over
        // grey 100 gives about 178 after one layer and about 217 after two, well over the 8 levels
        // asked for.
        ASSERT_GT(std::abs(once.r - twice.r), 8) << c.what << ": one layer and two differ";
        const Pixel& want = c.dropped ? once : twice;
        EXPECT_EQ(want.r, got.r) << c.what;
        EXPECT_EQ(want.b, got.b) << c.what;
    }
}

// Four panels stacked on one place, each edged with the same opaque line: the earlier fills and lines
// are dropped, and the frame is byte for byte the one of the top panel alone.
TEST_P(RenderMesa, StackedPanelsWithTheirBordersGiveTheFrameOfTheTopPanel)
{
    // Only the number of panels differs between the two frames. The background is drawn once in
    // both, so any difference comes from the panels below the top one.
    const auto frame = [&](int panels) {
        begin();
        fillRect(0, 0, Frame, Frame, rgba(90, 20, 140, 255));
        for (int k = 0; k < panels; k++) {
            fillRect(200, 200, 1000, 900, rgba(40, 160, 200, 255));
            Handler->line_style_color(rgba(230, 230, 120, 255));
            // 60 twips are three pixels, centred on the panel's edge. A line therefore also covers
            // pixels just outside the panel, which the next panel's fill does not touch; only its
            // own line does.
            Handler->line_style_width(60);
            // Five points, the last equal to the first, close the outline. The corner at 200, 200
            // is pixel (10, 10), where the border colour is checked.
            const float border[10] = {200, 200, 1000, 200, 1000, 900, 200, 900, 200, 200};
            Handler->draw_line_strip(border, 5);
        }
        end();
        return frameBytes();
    };
    const std::vector<uint8_t> four = frame(4), one = frame(1);
    EXPECT_EQ(0u, DifferingBytes(four, one)) << "bytes differ between four stacked panels and one";
    EXPECT_PIXEL(at(10, 10), 230, 230, 120) << "the border";
    EXPECT_PIXEL(at(30, 30), 40, 160, 200) << "the panel";
}

// A linear gradient coloured at its vertices gives the frame sampling its image gives, within the
// rasteriser's rounding, and joins the colour fills' batch, under a colour fill drawn after it; where
// vertex colours would not interpolate to the image (a bend inside the fill, a fill running past an
// end whose colour changes) the image is sampled as before, byte for byte.
TEST_P(RenderMesa, LinearGradientsColouredAtTheirVerticesGiveTheFramesOfTheirImages)
{
    const auto stop = [](uint8_t ratio, rgba colour) {
        gradient_record g;
        g.m_ratio = ratio;
        g.m_color = colour;
        return g;
    };
    const rgba red(255, 0, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    // The middle stop, ratio 128, lies at 16 + 32 * 128 / 255, just past column 32. A fill over
    // columns 34 to 46 stays within the white to blue part, while one over 16 to 48 crosses the
    // bend. The fill over 4 to 60 overruns both ends, where the colour stops changing. The field
    // coloured tells whether vertex colours are expected to be used.
    const struct {
        const char* what;
        std::vector<gradient_record> stops;
        // The fill's columns, in pixels; the gradient runs over columns 16..48.
        float x0, x1;
        bool coloured;
    } cases[] = {
        {"two opaque stops across the gradient", {stop(0, red), stop(255, blue)}, 16, 48, true},
        {"translucent stops", {stop(0, rgba(40, 110, 170, 200)), stop(255, rgba(255, 255, 255, 40))}, 16, 48, true},
        {"inside one part of three stops", {stop(0, red), stop(128, white), stop(255, blue)}, 34, 46, true},
        {"across the bend of three stops", {stop(0, red), stop(128, white), stop(255, blue)}, 16, 48, false},
        {"past an end whose colour changes", {stop(0, red), stop(255, blue)}, 4, 60, false},
    };
    matrix placement; // the gradient square onto columns 16..48
    // The gradient square is 32768 units wide around its origin. Scaled to 640 twips and moved by
    // 640, it spans 320 to 960 twips, which is columns 16 to 48.
    placement.m_[0][0] = placement.m_[1][1] = 640.0f / 32768;
    placement.m_[0][2] = placement.m_[1][2] = 640;
    const matrix texels = gradient_texel_matrix(fill_style::LINEAR_GRADIENT, placement);
    for (const auto& c : cases) {
        const int count = (int)c.stops.size();
        // The image the gradient is otherwise sampled from: one column per ratio from 0 to 255,
        // with eight equal rows. The flag opaque stays true only if no column has an alpha below
        // 255, since otherwise the fill must not be vouched for as opaque.
        std::unique_ptr<image_rgba> im(create_rgba(256, 8));
        bool opaque = true;
        for (int x = 0; x < 256; x++) {
            const rgba t = gradient_colour(c.stops.data(), count, x);
            opaque = opaque && t.m_a == 255;
            for (int y = 0; y < 8; y++)
                im->set_pixel(x, y, t.m_r, t.m_g, t.m_b, t.m_a);
        }
        smart_ptr<bitmap_info> image(Handler->create_bitmap_info_rgba(im.get()));
        uint64_t batches = 0;
        const auto frame = [&](bool stopsGiven) {
            begin();
            const uint64_t before = BufferedRenderer::flushCount();
            fillRect(0, 0, Frame / 2, Frame, rgba(200, 30, 30, 255));
            fillRect(Frame / 2, 0, Frame, Frame, rgba(30, 200, 60, 255));
            Handler->fill_style_bitmap(0, image.get_ptr(), texels, render_handler::WRAP_CLAMP);
            // The one difference between the two frames. The image is set as the style either way,
            // so the handler can fall back to it when the stops cannot be turned into vertex
            // colours.
            if (stopsGiven)
                Handler->fill_style_gradient(0, c.stops.data(), count);
            if (opaque)
                Handler->fill_style_opaque(0);
            const float x0 = c.x0 * 20, x1 = c.x1 * 20, strip[8] = {x0, 160, x1, 160, x0, 1120, x1, 1120};
            Handler->draw_mesh_strip(strip, 4);
            fillRect(700, 800, 780, 900, rgba(250, 250, 250, 255));
            end();
            // Taken after end, so that the last batch is counted, and as a difference, because the
            // counter runs on from frame to frame. A sampled gradient needs its own texture and
            // splits the frame in three: the background fills, the gradient, the small fill.
            // Coloured at its vertices, it joins them and one batch is left.
            batches = BufferedRenderer::flushCount() - before;
            return frameBytes();
        };
        const std::vector<uint8_t> sampled = frame(false);
        ASSERT_EQ(3u, batches) << c.what << ": sampled, the gradient's own batch between the fills'";
        const std::vector<uint8_t> got = frame(true);
        // The largest difference of any byte in the frame. Up to 3 levels are allowed where vertex
        // colours are interpolated; where the image is still sampled, the frames must be equal.
        int off = 0;
        for (size_t i = 0; i < got.size(); i++)
            off = std::max(off, std::abs(got[i] - sampled[i]));
        EXPECT_GE(c.coloured ? 3 : 0, off) << c.what << ": levels off the sampled frame";
        EXPECT_EQ(c.coloured ? 1u : 3u, batches) << c.what;
        EXPECT_PIXEL(at(37, 42), 250, 250, 250) << c.what << ": the fill drawn after the gradient is on top";
    }
}

// What is filled between the begin and end of a submission sets where later content may land,
// until disable_mask lifts the limit. The mask covers pixels 0 to 19, so the blue fill of the
// whole frame stops short of (25, 5). The green one starts at row 50, outside the mask, and draws
// because the mask is gone by then.
TEST_P(RenderMesa, OneMaskClipsContentAndIsNotSeen)
{
    begin();
    Handler->begin_submit_mask();
    fillRect(0, 0, 400, 400, rgba(255, 255, 255, 255));
    Handler->end_submit_mask();
    fillRect(0, 0, Frame, Frame, rgba(0, 0, 255, 255));
    Handler->disable_mask();
    fillRect(0, 1000, 200, 1200, rgba(0, 255, 0, 255));
    end();
    EXPECT_PIXEL(at(5, 5), 0, 0, 255);
    EXPECT_PIXEL(at(25, 5), 0, 0, 0) << "content outside the mask";
    EXPECT_PIXEL(at(5, 55), 0, 255, 0) << "drawing after the mask is released is not clipped";
}

// A mask submitted while another is active narrows it: 0 to 39 and 20 to 59 meet in 20 to 39. The
// first disable_mask takes away the inner one alone, and the outer still ends at pixel 39. The
// green band at rows 50 to 54 thus vanishes entirely, and the blue one reaches down to row 39.
TEST_P(RenderMesa, NestedMasksIntersectAndTheOuterReturnsAfterTheInnerGoes)
{
    begin();
    Handler->begin_submit_mask();
    fillRect(0, 0, 800, 800, rgba(255, 255, 255, 255)); // pixels 0..39
    Handler->end_submit_mask();
    Handler->begin_submit_mask();
    fillRect(400, 400, 1200, 1200, rgba(255, 255, 255, 255)); // pixels 20..59
    Handler->end_submit_mask();
    fillRect(0, 0, Frame, Frame, rgba(255, 0, 0, 255));
    Handler->disable_mask();
    fillRect(0, 1000, Frame, 1100, rgba(0, 255, 0, 255)); // a band at rows 50..54
    fillRect(0, 0, 200, Frame, rgba(0, 0, 255, 255));     // a band at columns 0..9
    Handler->disable_mask();
    end();
    EXPECT_PIXEL(at(30, 30), 255, 0, 0) << "inside both";
    EXPECT_PIXEL(at(15, 15), 0, 0, 0) << "inside the outer only";
    EXPECT_PIXEL(at(50, 50), 0, 0, 0) << "inside the inner only";
    EXPECT_PIXEL(at(5, 10), 0, 0, 255) << "after the inner is released, the outer clips";
    EXPECT_PIXEL(at(5, 30), 0, 0, 255);
    EXPECT_PIXEL(at(5, 50), 0, 0, 0) << "the green band lies outside the outer mask";
    EXPECT_PIXEL(at(5, 45), 0, 0, 0);
}

// The second level is made of two fills, and being inside either is enough. Within the first level
// they leave columns 20 to 39 at rows 0 to 39, and columns 0 to 9 at rows 20 to 39; the third
// level keeps rows 10 to 29 of that. After one release green shows at rows 35 to 39 in the same
// columns, and after two the blue rows 0 to 4 fill columns 0 to 39, gap included.
TEST_P(RenderMesa, ThreeNestedMasksClipToAllThreeAndUnwindLevelByLevel)
{
    begin();
    Handler->begin_submit_mask();
    fillRect(0, 0, 800, 800, rgba(255, 255, 255, 255)); // pixels 0..39
    Handler->end_submit_mask();
    Handler->begin_submit_mask();
    fillRect(400, 0, 1200, 800, rgba(255, 255, 255, 255)); // columns 20..59
    fillRect(0, 400, 200, 1200, rgba(255, 255, 255, 255)); // and columns 0..9 from row 20
    Handler->end_submit_mask();
    Handler->begin_submit_mask();
    fillRect(0, 200, Frame, 600, rgba(255, 255, 255, 255)); // rows 10..29
    Handler->end_submit_mask();
    fillRect(0, 0, Frame, Frame, rgba(255, 0, 0, 255));
    Handler->disable_mask();
    fillRect(0, 700, Frame, Frame, rgba(0, 255, 0, 255)); // rows 35 on
    Handler->disable_mask();
    fillRect(0, 0, Frame, 100, rgba(0, 0, 255, 255)); // rows 0..4
    Handler->disable_mask();
    end();
    EXPECT_PIXEL(at(30, 15), 255, 0, 0) << "inside all three";
    EXPECT_PIXEL(at(5, 25), 255, 0, 0) << "inside all three, in the second level's other part";
    EXPECT_PIXEL(at(5, 15), 0, 0, 0) << "outside the second level";
    EXPECT_PIXEL(at(50, 15), 0, 0, 0) << "outside the first level";
    EXPECT_PIXEL(at(30, 37), 0, 255, 0) << "the two outer levels again, below the third";
    EXPECT_PIXEL(at(5, 37), 0, 255, 0);
    EXPECT_PIXEL(at(15, 37), 0, 0, 0) << "the second level's gap";
    EXPECT_PIXEL(at(50, 37), 0, 0, 0);
    EXPECT_PIXEL(at(15, 2), 0, 0, 255) << "the first level alone at last";
    EXPECT_PIXEL(at(50, 2), 0, 0, 0);
}

// The masks cover pixels 0 to 19 and 40 to 59. The three points checked lie in the first alone,
// between the two, and in the second alone, so content let through by either mask would show.
TEST_P(RenderMesa, NestedMasksThatDoNotOverlapLetNothingThrough)
{
    begin();
    Handler->begin_submit_mask();
    fillRect(0, 0, 400, 400, rgba(255, 255, 255, 255));
    Handler->end_submit_mask();
    Handler->begin_submit_mask();
    fillRect(800, 800, 1200, 1200, rgba(255, 255, 255, 255));
    Handler->end_submit_mask();
    fillRect(0, 0, Frame, Frame, rgba(255, 0, 0, 255));
    Handler->disable_mask();
    Handler->disable_mask();
    end();
    for (int xy : {5, 30, 50})
        EXPECT_PIXEL(at(xy, xy), 0, 0, 0);
}

// Scissors are given in pixels, while fills are in twips. The two rectangles meet in pixels 16 to
// 31, which is where the red lands. Once the inner one ends, the green at pixels 0 to 9 must draw
// again, since it lies inside the outer. The blue at 60 to 63 lies outside both and needs the
// scissor switched off.
TEST_P(RenderMesa, NestedScissorsIntersectAndRestore)
{
    begin();
    Handler->begin_scissor_mask(0, 0, 32, 32);
    Handler->begin_scissor_mask(16, 16, 48, 48);
    fillRect(0, 0, Frame, Frame, rgba(255, 0, 0, 255));
    Handler->end_scissor_mask();
    fillRect(0, 0, 200, 200, rgba(0, 255, 0, 255));
    Handler->end_scissor_mask();
    fillRect(1200, 1200, Frame, Frame, rgba(0, 0, 255, 255));
    end();
    EXPECT_PIXEL(at(20, 20), 255, 0, 0);
    EXPECT_PIXEL(at(10, 20), 0, 0, 0);
    EXPECT_PIXEL(at(40, 40), 0, 0, 0);
    EXPECT_PIXEL(at(5, 5), 0, 255, 0);
    EXPECT_PIXEL(at(62, 62), 0, 0, 255) << "no scissor after both ended";
    EXPECT_FALSE(Driver->getScissorEnable());
}

TEST_P(RenderMesa, TargetBitmapDrawnIntoWithAMaskThenUsed)
{
    smart_ptr<bitmap_info> target(Handler->create_bitmap_info_target(16, 16));
    smart_ptr<bitmap_info> other(Handler->create_bitmap_info_target(8, 8));
    ASSERT_NE(nullptr, target->get_texture());
    ASSERT_NE(nullptr, other->get_texture());
    EXPECT_NE(target->get_texture(), other->get_texture()) << "every target draws into a texture of its own";
    EXPECT_EQ(8u, other->get_texture()->getWidth());

    Handler->set_context(&Context);
    // The target is chosen before the display begins and given up after it ends, so the entire
    // display goes to the texture. It has its own scale: 320 twips over 16 pixels, again 20 per
    // pixel. Going back to a null target must come before begin, or the next frame would not be
    // drawn to the screen.
    Handler->set_target(target.get_ptr());
    Handler->begin_display(rgba(), 0, 0, 16, 16, 0, 320, 0, 320);
    fillRect(0, 0, 320, 320, rgba(0, 255, 0, 255));
    // Magenta only inside a mask over the left half.
    Handler->begin_submit_mask();
    fillRect(0, 0, 160, 320, rgba(255, 255, 255, 255));
    Handler->end_submit_mask();
    fillRect(0, 0, 320, 320, rgba(255, 0, 255, 255));
    Handler->disable_mask();
    Handler->end_display();
    Handler->set_target(nullptr);
    Handler->set_context(nullptr);

    begin();
    // The target shown at 32 x 32 pixels in the top left corner.
    Handler->draw_bitmap(matrix::identity, target.get_ptr(), rect(0, 640, 0, 640), rect(0, 1, 0, 1),
                         rgba(255, 255, 255, 255));
    end();
    // The target is shown at twice its size, so its left half, texels 0 to 7, fills columns 0 to
    // 15. Column 4 shows the masked magenta and column 28 the green below it, which proves that
    // masks also work while drawing into a target.
    EXPECT_PIXEL(at(4, 16), 255, 0, 255);
    EXPECT_PIXEL(at(28, 16), 0, 255, 0);
    EXPECT_PIXEL(at(40, 40), 0, 0, 0);
}

namespace {

const char* const DejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives the same font file for whatever name and style is asked, so the glyphs do not depend on
// how a machine maps font names. The path is cut to the size of the caller's buffer, and true
// reports that one was written.
bool dejavu_for_every_name(const char*, bool, bool, char* out, int size)
{
    std::snprintf(out, (size_t)size, "%s", DejaVu);
    return true;
}

// Lit pixels and their horizontal extent inside a box of pixels.
struct Lit {
    int count = 0, width = 0;
};

} // namespace

// Plain and glowing glyphs rasterised into one glyph texture, uploaded at the batch flush and drawn
// from their regions.
TEST_P(RenderMesa, GlyphsDrawFromTheGlyphTexture)
{
    ASSERT_EQ(0, access(DejaVu, R_OK)) << DejaVu << " missing: scripts/setup.sh installs fonts-dejavu-core";
    register_fontfile_callback(dejavu_for_every_name);
    set_render_handler(Handler.get()); // the glyph texture comes from the installed handler
    glyph_provider provider(128, 128, false, 1.0f, false, nullptr);
    set_render_handler(nullptr);
    face_entity* font = provider.get_face_entity("Any", false, false);
    // The callback and the installed handler are global, so both are put back before the assertion
    // below, which may leave the test at once.
    register_fontfile_callback(nullptr);
    glyph_texture_cache* cache = provider.get_texture_cache();
    // The frame's context has to know the cache, because the flush looks there for glyph texels
    // that still wait to be uploaded.
    Context.set_glyph_texture_cache(player_context::DEVICE_GLYPH_CACHE, cache);
    ASSERT_NE(nullptr, font);

    glyph_texture_cache::filter_info plain, glow;
    glow.m_glow = 3;
    rect rp, rg;
    // Both regions are fetched before the frame begins. They come from the same cache and texture,
    // yet the glow gives the second glyph a region of its own.
    ASSERT_TRUE(cache->get_glyph_region('H', font, 24, plain, rp));
    ASSERT_TRUE(cache->get_glyph_region('H', font, 24, glow, rg));
    // The texels have been rasterised but are not in the texture yet. The draws below rely on the
    // flush to upload them, and the check after end confirms that it did.
    ASSERT_TRUE(cache->is_locked());
    bitmap_info* texture = cache->get_bitmap_info();
    texture->set_min_filter(bitmap_info::FILTER_NEAREST);
    texture->set_mag_filter(bitmap_info::FILTER_NEAREST);

    // Regions are in texels, texture coordinates run from 0 to 1. The divisor must stay the size
    // given to the glyph_provider above.
    auto uv = [](const rect& r) { return rect(r.m_x_min / 128, r.m_x_max / 128, r.m_y_min / 128, r.m_y_max / 128); };
    begin();
    // One texel per pixel: the plain glyph at the top left, the glowing one at x = 32.
    Handler->draw_bitmap(matrix::identity, texture, rect(0, rp.width() * 20, 0, rp.height() * 20), uv(rp),
                         rgba(255, 255, 255, 255));
    Handler->draw_bitmap(matrix::identity, texture, rect(640, 640 + rg.width() * 20, 0, rg.height() * 20), uv(rg),
                         rgba(255, 255, 255, 255));
    end();
    EXPECT_FALSE(cache->is_locked()) << "the flush uploads the texels";
    // Context belongs to the fixture and outlives the provider, a local of this test, so it must
    // not keep a pointer to the provider's cache.
    Context.set_glyph_texture_cache(player_context::DEVICE_GLYPH_CACHE, nullptr);

    // Counts the pixels of a box whose green is above 100 and measures from the leftmost to the
    // rightmost of them. With none lit, hi stays below lo and the width is 0.
    auto lit = [&](int x0, int x1, int y1) {
        Lit l;
        int lo = W, hi = -1;
        for (int y = 0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (at(x, y).g > 100) {
                    l.count++;
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        l.width = hi < lo ? 0 : hi - lo + 1;
        return l;
    };
    const Lit p = lit(0, 32, 32), g = lit(32, 64, 48);
    EXPECT_GT(p.count, 40) << "the H's stems and bar";
    // The upper bound catches a glyph drawn as a solid box: an H covers well under half of its
    // region.
    EXPECT_LT(p.count, (int)(rp.width() * rp.height()) / 2);
    EXPECT_GT(g.width, p.width) << "the glow reaches past the plain glyph";
    EXPECT_PIXEL(at(31, 40), 0, 0, 0);
}

namespace {

// Lit pixels of a box and their horizontal extent.
struct Coverage {
    // The start values lie beyond any column on either side, so the first lit pixel sets both, and
    // a box with none has a width of 0.
    int count = 0, x0 = 1 << 30, x1 = -1;
    int width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
};

} // namespace

// A text's glyph records drawn by display_glyph_records: plain and glowing passes from the one
// glyph texture of the device-font cache, inside the glyphs' boxes.
TEST_P(RenderMesa, StaticTextDrawsFromOneGlyphTexture)
{
    ASSERT_TRUE(testkit::haveDejaVuSans()) << testkit::kDejaVuSans << " missing: scripts/setup.sh installs fonts-dejavu-core";
    register_fontfile_callback(testkit::dejaVuForEveryName);
    set_render_handler(Handler.get());
    smart_ptr<player_context> context(new player_context());
    context->set_glyph_provider(new glyph_provider(256, 256, false, 1.0f, false, nullptr));
    {
        // The player, the movie and the font live in this block, so that they are gone before the
        // handler is taken away after it.
        testkit::MemoryMovies files;
        // A movie of one empty frame is enough. The glyph records are made by hand, and the movie
        // only supplies the root and the definition that drawing them asks for.
        authoring::SwfWriter::MovieHeader h;
        h.width = W * 20;
        h.height = H * 20;
        h.frameCount = 1;
        files.add("text.swf", authoring::SwfWriter::movie(h, authoring::swftags::showFrame(), false));
        smart_ptr<player> p(new player(context.get_ptr()));
        smart_ptr<root> r = p->load_file("text.swf");
        ASSERT_TRUE(r);
        smart_ptr<font> f(new font(p.get_ptr()));
        // "HH" at 24 pixels twice: plain on the top line, glowing on the bottom one.
        array<text_glyph_record> records;
        // The baselines lie at pixel rows 25 and 55, far enough apart that the two lines can later
        // be measured in separate halves of the frame. The text height of 480 twips is the 24
        // pixels asked of get_glyph, and the offset of 100 puts the pen at column 5.
        for (float baseline : {500.0f, 1100.0f}) {
            text_glyph_record rec;
            rec.m_style.m_font = f;
            rec.m_style.m_text_height = 480;
            rec.m_style.m_x_offset = 100;
            rec.m_style.m_y_offset = baseline;
            rec.m_style.m_has_x_offset = rec.m_style.m_has_y_offset = true;
            for (int i = 0; i < 2; i++) {
                glyph g;
                ASSERT_TRUE(f->get_glyph(&g, 'H', 24));
                g.m_code = 'H';
                g.m_pixel_size = 24;
                // Scales the advance to the text height in twips, as drawing moves the pen by it
                // from one glyph to the next.
                g.m_advance *= 480.0f / 1024;
                rec.m_glyphs.push_back(g);
            }
            records.push_back(rec);
        }
        array<text_glyph_record> plain, glowing;
        // The lines are split into two arrays because the glow is an argument of the whole call: 0
        // for the first line, 3 for the second.
        plain.push_back(records[0]);
        glowing.push_back(records[1]);
        begin();
        Handler->set_context(nullptr); // the text's own context uploads its glyph texture
        Handler->set_context(context.get_ptr());
        display_glyph_records(nullptr, r->get_root_movie(), plain, r->get_movie_definition(), nullptr, 0, 0, 0);
        display_glyph_records(nullptr, r->get_root_movie(), glowing, r->get_movie_definition(), nullptr, 3, 0, 0);
        end();
        // Compares the first glyph of the first line with the last of the second, which were
        // fetched by separate calls.
        EXPECT_EQ(records[0].m_glyphs[0].m_image.get_ptr(), records[1].m_glyphs[1].m_image.get_ptr())
            << "one glyph texture";
    }
    set_render_handler(nullptr);
    register_fontfile_callback(nullptr);
    auto cover = [&](int y0, int y1) {
        Coverage c;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < W; x++)
                if (at(x, y).g > 100) {
                    c.count++;
                    c.x0 = std::min(c.x0, x);
                    c.x1 = std::max(c.x1, x);
                }
        return c;
    };
    // The split at rows 30 to 32 falls between the two baselines, so the glow of the lower line is
    // not counted with the plain text.
    const Coverage plain = cover(0, 30), glow = cover(32, 64);
    EXPECT_GT(plain.count, 60) << "two H's of 24 pixels";
    EXPECT_GE(plain.x0, 5) << "nothing left of the pen";
    EXPECT_LE(plain.x1, 5 + 2 * 17) << "nothing past two advances";
    EXPECT_GT(glow.width(), plain.width()) << "the glow reaches past the plain glyphs";
    EXPECT_PIXEL(at(60, 10), 0, 0, 0);
}

// A multi-line text field with an HTML colour span, laid out with DejaVu and drawn by the field:
// the span's glyphs red, the rest in the field's white, from one glyph texture.
TEST_P(RenderMesa, TextFieldShowsItsColouredSpan)
{
    ASSERT_TRUE(testkit::haveDejaVuSans()) << testkit::kDejaVuSans << " missing: scripts/setup.sh installs fonts-dejavu-core";
    register_fontfile_callback(testkit::dejaVuForEveryName);
    set_render_handler(Handler.get());
    smart_ptr<player_context> context(new player_context());
    context->set_glyph_provider(new glyph_provider(256, 256, false, 1.0f, false, nullptr));
    {
        // The field fills the frame and its text is 320 twips, 16 pixels, high. White is the
        // colour of whatever the markup does not colour itself.
        authoring::swffonts::EditText e;
        e.xmax = W * 20;
        e.ymax = H * 20;
        e.multiline = true;
        e.fontId = 1;
        e.height = 320;
        e.colour = std::vector<uint8_t>{255, 255, 255, 255};
        smart_ptr<player> p(new player(context.get_ptr()));
        const testkit::LoadedTextField loaded = testkit::loadTextField(*p, e);
        ASSERT_TRUE(loaded.field);
        smart_ptr<character> ch = loaded.field;
        auto* field = static_cast<edit_text_character*>(ch.get_ptr());
        // The bytes 0x12 and 0x13 stand where a tag's angle brackets would be. The first literal
        // is split after \x12 because the f that follows is a hexadecimal digit and would
        // otherwise be read as part of the escape.
        field->set_text_value("\x12" "font color='#FF0000'\x13HH\x12/font\x13 HH", true);
        begin();
        Handler->set_context(nullptr);
        Handler->set_context(context.get_ptr());
        field->display();
        end();
    }
    set_render_handler(nullptr);
    register_fontfile_callback(nullptr);
    // The limits follow from the order of the text: the red pair comes first, so it is counted
    // left of column 28, and the white pair from column 26 on. Red from column 30 on would mean
    // that the closing tag did not end the span. Blended edge pixels whose green lies between 60
    // and 150 count as neither.
    int red = 0, white = 0, red_right = 0;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < W; x++) {
            const Pixel px = at(x, y);
            const bool is_red = px.r > 150 && px.g < 60, is_white = px.r > 150 && px.g > 150;
            red += is_red && x < 28;
            red_right += is_red && x >= 30;
            white += is_white && x >= 26;
        }
    EXPECT_GT(red, 40) << "the span's two H's";
    EXPECT_GT(white, 40) << "the plain two H's";
    EXPECT_EQ(0, red_right) << "the span ends where it is closed";
    EXPECT_PIXEL(at(32, 50), 0, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RenderMesa, ::testing::Values(platform::GLApi::ES2, platform::GLApi::ES1),
                         [](const ::testing::TestParamInfo<platform::GLApi>& info) {
                             return std::string(info.param == platform::GLApi::ES1 ? "ES11" : "ES20");
                         });

}  // namespace test_RenderMesaTest
}  // namespace
