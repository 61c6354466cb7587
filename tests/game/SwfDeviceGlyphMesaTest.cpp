// Menu text with device fonts on Mesa: the game's hooks as the menus register them (font file
// hook, a font loader that gives no face, the system font renderer as the device rasteriser), a
// text field with a CJK and a Latin character drawn through the ES drivers and read back.
#include "Game/engine/SystemFontRenderer.h"
#include "Game/menu/SwfDeviceGlyph.h"
#include "Game/menu/SwfHooks.h"
#include "Game/platform/linux/GLContext.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler_eng.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "support/MesaDriver.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfFonts.h"
#include "authoring/SwfTags.h"
#include "support/TextFieldMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace eng;
using namespace fplayer;

namespace {

constexpr int W = 64, H = 32;

// Lit pixels per column band of the top rows.
struct Band {
    int lit = 0;
    int x0 = W, x1 = -1;
};

class DeviceGlyphMesa : public ::testing::TestWithParam<platform::GLApi> {
protected:
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, GetParam(), W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES context";
        Handler.reset(new render_handler_eng(Driver));
        s_useDeviceFont = true;
        register_fontfile_callback(&::get_fontfile);
        register_font_loader_callback(&swf_font_loader);
    }
    void TearDown() override
    {
        register_device_glyph_callback(nullptr);
        register_font_loader_callback(nullptr);
        register_fontfile_callback(nullptr);
        set_render_handler(nullptr);
        Handler.reset();
        if (Driver)
            Driver->drop();
    }

    // "中A" in a 16-pixel white field, drawn on black.
    void drawField()
    {
        set_render_handler(Handler.get());
        smart_ptr<player_context> context(new player_context());
        context->set_glyph_provider(new glyph_provider(256, 256, false, 1.0f, true, nullptr));
        authoring::swffonts::EditText e;
        e.xmax = W * 20;
        e.ymax = H * 20;
        e.fontId = 1;
        e.height = 320;
        e.colour = std::vector<uint8_t>{255, 255, 255, 255};
        smart_ptr<player> p(new player(context.get_ptr()));
        const testkit::LoadedTextField loaded = testkit::loadTextField(*p, e);
        ASSERT_TRUE(loaded.field);
        smart_ptr<character> ch = loaded.field;
        auto* field = static_cast<edit_text_character*>(ch.get_ptr());
        field->set_text_value("\xE4\xB8\xAD" "A", true);
        ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        Handler->set_context(context.get_ptr());
        Handler->begin_display(rgba(), 0, 0, W, H, 0, W * 20.0f, 0, H * 20.0f);
        Handler->set_blend_mode(blend_mode::BLEND_NORMAL);
        field->display();
        Handler->end_display();
        Handler->set_context(nullptr);
        Driver->flush();
        read();
        set_render_handler(nullptr);
    }

    void read()
    {
        Pixels.assign((size_t)W * H * 4, 0);
        if (GetParam() == platform::GLApi::ES1)
            Ctx.GLES1()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
        else
            Ctx.GLES2()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    }
    // Green of the pixel (x, y) from the top left.
    int green(int x, int y) const { return Pixels[((size_t)(H - 1 - y) * W + x) * 4 + 1]; }

    Band band(int from, int to) const
    {
        Band b;
        for (int y = 0; y < H; y++)
            for (int x = from; x < to; x++)
                if (green(x, y) > 100) {
                    b.lit++;
                    b.x0 = std::min(b.x0, x);
                    b.x1 = std::max(b.x1, x);
                }
        return b;
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
    std::unique_ptr<render_handler_eng> Handler;
    std::vector<uint8_t> Pixels;
};

} // namespace

TEST_P(DeviceGlyphMesa, MenuTextComesFromTheDeviceRasteriser)
{
    // The CJK face the system renderer falls back to; the menus' own font gives no face here.
    const FontTextureInfo cjk = getFontTextureInfo(0x4E2D, 16, true);
    ASSERT_GT(cjk.width, 0) << "no system face has U+4E2D: scripts/setup.sh installs fonts-wqy-microhei";

    register_device_glyph_callback(&swf_device_glyph);
    drawField();
    ASSERT_FALSE(HasFatalFailure());
    // U+4E2D's vertical stroke runs down the middle of its advance; 'A' follows it.
    const Band zhong = band(0, cjk.width), latin = band(cjk.width, W);
    EXPECT_GT(zhong.lit, 20);
    EXPECT_GT(latin.lit, 10);
    EXPECT_LT(latin.x1, cjk.width + 14) << "'A' ends within its own advance";
    int middle = 0;
    for (int y = 0; y < H; y++)
        middle += green(cjk.width / 2, y) > 100 || green(cjk.width / 2 - 1, y) > 100 ? 1 : 0;
    EXPECT_GE(middle, 8) << "the stroke through the middle of U+4E2D";
    EXPECT_EQ(0, band(0, 1).lit) << "no box edge left of U+4E2D";

    // Without the device rasteriser the field has no glyphs of its own: boxes, and no 'A'.
    register_device_glyph_callback(nullptr);
    drawField();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(band(0, 1).lit, 8) << "the missing-glyph box";
    EXPECT_EQ(0, band(cjk.width, W).lit);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DeviceGlyphMesa, ::testing::Values(platform::GLApi::ES2, platform::GLApi::ES1),
                         [](const ::testing::TestParamInfo<platform::GLApi>& i) {
                             return i.param == platform::GLApi::ES1 ? std::string("ES1") : std::string("ES2");
                         });
