// A menu-like movie written by the test kit (a gradient bar, a bitmap, a multi-line text field in
// DejaVu with an HTML colour span, a button) played and drawn on Mesa. On OpenGL ES 2.0 the frame
// must match tests/fplayer/reference/menu_movie.png within a small tolerance; the drawn frame and a
// difference image are written beside the test output. REEF_UPDATE_REFERENCES=1 rewrites the
// reference (look at it before committing). On OpenGL ES 1.1 the same frame passes pixel probes.
#include "Game/platform/linux/GLContext.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler_eng.h"
#include "fplayer/src/fplayer/root.h"
#include "support/DejaVuFont.h"
#include "support/FrameBytes.h"
#include "support/ImageCompare.h"
#include "support/MesaDriver.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfFonts.h"
#include "authoring/SwfMedia.h"
#include "authoring/SwfShapes.h"
#include "authoring/SwfTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
namespace test_MenuMovieMesaTest {

using namespace eng;
using namespace fplayer;
using namespace authoring::swfshapes;
namespace tags = authoring::swftags;

namespace {

// The frame in pixels. Movie coordinates are twips, so sizes below are multiplied by 20.
constexpr int W = 96, H = 64;

// A matrix that only moves, by an offset in twips.
authoring::SwfWriter::Matrix at_twips(int32_t x, int32_t y)
{
    authoring::SwfWriter::Matrix m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

Drawing rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Captures by copy, because the outline is drawn after this function has returned.
    return [=](Outline& o) { o.styles(1, 0, 0).polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); };
}

authoring::SwfWriter::Bytes menu_movie()
{
    // The bar: red to blue across the whole width, 16 px high.
    Fill bar;
    bar.type = 0x10;
    bar.gradient = {{0, Colour{255, 0, 0, 255}}, {255, Colour{0, 0, 255, 255}}};
    bar.matrix.hasScale = true;
    // A gradient is defined on a square 32768 twips wide around the origin. Scaling by 1920 /
    // 32768 makes it 1920 twips wide, and moving it by 960 puts its ends at 0 and 1920, the
    // frame's left and right edges. The height works the same way with 320 and 160.
    bar.matrix.scaleX = W * 20 / 32768.0;
    bar.matrix.scaleY = 320 / 32768.0;
    bar.matrix.translateX = W * 10;
    bar.matrix.translateY = 160;
    // A 2 x 2 bitmap (premultiplied ARGB: red, green / blue, white), 8 px per bitmap pixel.
    const authoring::SwfWriter::Bytes argb = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255};
    Fill picture;
    picture.type = 0x43;
    picture.bitmapId = 2;
    picture.matrix.hasScale = true;
    // At 160 twips per bitmap pixel, two pixels each way exactly fill the 320-twip square that
    // uses this fill.
    picture.matrix.scaleX = picture.matrix.scaleY = 160;
    authoring::swffonts::EditText text;
    text.id = 5;
    text.xmin = 0;
    text.xmax = 64 * 20;
    text.ymin = 0;
    text.ymax = 44 * 20;
    // The text set in draw() needs these: html for its colour span, multiline for its line break.
    text.multiline = text.wordWrap = text.html = true;
    text.fontId = 4;
    text.height = 240;
    text.colour = std::vector<uint8_t>{255, 255, 255, 255};
    authoring::swffonts::Font2 font;
    // Only the id is set, which the field refers to; the font file comes through the callback
    // registered in SetUp.
    font.id = 4;
    tags::Place field;
    field.depth = 3;
    field.hasCharacter = true;
    field.character = 5;
    field.hasMatrix = true;
    field.matrix = at_twips(40, 360);
    // draw() looks the field up by this name.
    field.name = "label";
    tags::ButtonRecord up;
    up.character = 6;
    up.hit = true;
    authoring::SwfWriter::MovieHeader h;
    h.width = W * 20;
    h.height = H * 20;
    // Definitions come before whatever refers to them: bitmap 2 before shape 3, font 4 before
    // field 5, shape 6 before button 7. In pixels the bitmap is placed at (72, 20), the field at
    // (2, 18) and the button at (72, 46); the probes in the test depend on these places.
    return authoring::SwfWriter::movie(
        h,
        tags::cat({defineShape(32, 1, Bounds{0, W * 20, 0, 320}, {bar}, {},
                                                                      rectangle(0, 0, W * 20, 320)),
                   tags::defineBitsLossless(36, 2, 5, 2, 2, argb),
                   defineShape(32, 3, Bounds{0, 320, 0, 320}, {picture}, {}, rectangle(0, 0, 320, 320)),
                   authoring::swffonts::defineFont2(font), authoring::swffonts::defineEditText(text),
                   defineShape(32, 6, Bounds{0, 320, 0, 200}, {solid(0, 200, 0)}, {}, rectangle(0, 0, 320, 200)),
                   tags::defineButton2(7, true, {up}, {}), tags::placeObject(1, 1, at_twips(0, 0)),
                   tags::placeObject(3, 2, at_twips(1440, 400)), tags::place(field),
                   tags::placeObject(7, 4, at_twips(1440, 920)), tags::showFrame()}),
        false);
}

class MenuMovieMesa : public ::testing::TestWithParam<platform::GLApi> {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs, which is why it
        // checks Driver before dropping it.
        ASSERT_TRUE(testkit::haveDejaVuSans()) << testkit::kDejaVuSans
                                               << " missing: scripts/setup.sh installs fonts-dejavu-core";
        Driver = testkit::CreateMesaDriver(Ctx, GetParam(), W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES context";
        Handler.reset(new render_handler_eng(Driver));
        register_fontfile_callback(testkit::dejaVuForEveryName);
    }
    void TearDown() override
    {
        register_fontfile_callback(nullptr);
        // The order matters: the global pointer is cleared before the handler it refers to is
        // destroyed, and the handler goes before the driver it was built on. Ctx is a member and
        // outlives all of them.
        set_render_handler(nullptr);
        Handler.reset();
        if (Driver)
            Driver->drop();
    }

    // Plays the movie's first frame with its field's text set, draws it and reads the frame back.
    void draw()
    {
        // Installed just for this drawing and cleared at its end. If an assertion returns early,
        // TearDown clears it instead.
        set_render_handler(Handler.get());
        smart_ptr<player_context> context(new player_context());
        context->set_glyph_provider(new glyph_provider(256, 256, false, 1.0f, false, nullptr));
        testkit::MemoryMovies files;
        files.add("menu.swf", menu_movie());
        smart_ptr<player> p(new player(context.get_ptr()));
        smart_ptr<root> r = p->load_file("menu.swf");
        ASSERT_TRUE(r);
        r->set_display_viewport(0, 0, W, H);
        r->advance(0.0f);
        // The cast also gives null when the name leads to something other than a text field.
        auto* label = dynamic_cast<edit_text_character*>(r->get_root_movie()->find_target("label"));
        ASSERT_NE(nullptr, label);
        // The bytes 0x12 and 0x13 stand where a tag's angle brackets would be. The first literal
        // is split because "f" is a hex digit, and "\x12font" would read it as part of the escape.
        label->set_text_value("\x12" "font color='#FF0000'\x13Red\x12/font\x13 sea\nDeep", true);
        ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        r->display();
        // Drawing still queued in the driver has to be carried out before the pixels are read.
        Driver->flush();
        Frame.width = W;
        Frame.height = H;
        // OpenGL returns rows from the bottom up; they are turned over so that y 0 is the top row,
        // as in the movie.
        Frame.pixels = testkit::TopDown(testkit::FrameBytes(Ctx, GetParam(), W, H), W, H);
        set_render_handler(nullptr);
    }

    // Counts matching pixels from x0, y0 up to but not including x1, y1. The test is a plain
    // function pointer, so the lambdas passed in can't capture.
    int count(int x0, int y0, int x1, int y1, bool (*is)(const uint8_t*)) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += is(Frame.at(x, y)) ? 1 : 0;
        return n;
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
    std::unique_ptr<render_handler_eng> Handler;
    testkit::RgbaImage Frame;
};

} // namespace

TEST_P(MenuMovieMesa, DrawsItsShapesBitmapTextAndButton)
{
    draw();
    // A failed ASSERT inside draw() returns from draw() alone; without this check the probes would
    // read an unset frame.
    ASSERT_FALSE(HasFatalFailure());
    // The probes hold on both drivers.
    auto red = [](const uint8_t* px) { return px[0] > 150 && px[1] < 80 && px[2] < 80; };
    auto green = [](const uint8_t* px) { return px[0] < 80 && px[1] > 150 && px[2] < 80; };
    auto blue = [](const uint8_t* px) { return px[0] < 80 && px[1] < 80 && px[2] > 150; };
    auto white = [](const uint8_t* px) { return px[0] > 150 && px[1] > 150 && px[2] > 150; };
    auto black = [](const uint8_t* px) { return px[0] < 30 && px[1] < 30 && px[2] < 30; };
    EXPECT_TRUE(red(Frame.at(1, 8))) << "the bar starts red";
    EXPECT_TRUE(blue(Frame.at(W - 2, 8))) << "and ends blue";
    // Halfway along, red and blue are both near 128, below the 150 that either test asks for.
    EXPECT_FALSE(red(Frame.at(W / 2, 8)) || blue(Frame.at(W / 2, 8))) << "and blends between";
    EXPECT_TRUE(red(Frame.at(74, 22))) << "the bitmap's four pixels";
    // Each bitmap pixel covers 8 by 8 on screen, with seams at x 80 and y 28; the probes keep
    // clear of them, so filtering can't blur the answer.
    EXPECT_TRUE(green(Frame.at(86, 22)));
    EXPECT_TRUE(blue(Frame.at(74, 34)));
    EXPECT_TRUE(white(Frame.at(86, 34)));
    EXPECT_TRUE(green(Frame.at(80, 50))) << "the button's up shape";
    // The button is 10 pixels high from y 46, so it ends at 56.
    EXPECT_TRUE(black(Frame.at(80, 58))) << "nothing below the button";
    EXPECT_GT(count(0, 18, 24, 32, red), 15) << "the red span of the first line";
    EXPECT_GT(count(28, 18, 64, 32, white), 15) << "the rest of the first line in white";
    // Red must stop with its span. Columns 24 to 27 belong to neither count, which leaves room for
    // where the red word ends.
    EXPECT_EQ(0, count(28, 18, 64, 32, red));
    EXPECT_GT(count(0, 32, 40, 48, white), 15) << "the second line";
    EXPECT_EQ(0, count(0, 32, 40, 48, red));

    // Only this driver's frame is compared with the stored image; for the other one the probes
    // above are the whole check.
    if (GetParam() == platform::GLApi::ES2) {
        const char* source = std::getenv("REEF_SOURCE_DIR"); // set by ctest
        ASSERT_TRUE(source && *source) << "REEF_SOURCE_DIR names the source tree holding the reference";
        const std::string reference = std::string(source) + "/tests/fplayer/reference/menu_movie.png";
        // An empty string means the frame matched; otherwise it holds the reason, which becomes
        // the failure message.
        const std::string why = testkit::matchReference(Frame, reference, "menu_movie", 24, 0.01);
        EXPECT_TRUE(why.empty()) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, MenuMovieMesa, ::testing::Values(platform::GLApi::ES2, platform::GLApi::ES1),
                         [](const ::testing::TestParamInfo<platform::GLApi>& i) {
                             // Googletest needs these suffixes to be unique and made of letters,
                             // digits or underscores.
                             return i.param == platform::GLApi::ES1 ? std::string("ES11") : std::string("ES20");
                         });

}  // namespace test_MenuMovieMesaTest
}  // namespace
