// The Flash renderer on Mesa (headless EGL, OpenGL ES 2.0): fills that set their pixels whatever lies
// below are drawn without blending, and give the very pixels blending gives them; translucent ones
// stay blended.
#include "eng/video/gl/CCommonGLDriverBase.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler_eng.h"
#include "support/FrameBytes.h"
#include "support/MesaDataDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fplayer;

constexpr int W = 64, H = 64;

// Whether blending was on at each draw of the wrapped table.
struct BlendAtDraws {
    static inline const eng::video::GLES2Functions* own = nullptr;
    static inline std::vector<bool> blended;
    static void GL_APIENTRY DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
    {
        blended.push_back(own->IsEnabled(GL_BLEND) == GL_TRUE);
        own->DrawElements(mode, count, type, indices);
    }
};

// A translucent backdrop over the whole display, two overlapping panels of alpha 1 in the given blend
// mode, and a translucent panel across them (backdrop and last panel in normal blending).
void DrawPanels(render_handler_eng& handler, blend_mode::id mode)
{
    handler.begin_display(rgba(), 0, 0, W, H, 0, 1280, 0, 1280);
    const float all[8] = {0, 0, 1280, 0, 0, 1280, 1280, 1280};
    handler.fill_style_color(0, rgba(200, 40, 40, 128));
    handler.draw_mesh_strip(all, 4);
    handler.set_blend_mode(mode);
    const float a[8] = {100, 100, 700, 100, 100, 700, 700, 700};
    const float b[8] = {500, 500, 1100, 500, 500, 1100, 1100, 1100};
    handler.fill_style_color(0, rgba(30, 170, 90, 255));
    handler.draw_mesh_strip(a, 4);
    handler.fill_style_color(0, rgba(240, 220, 10, 255));
    handler.draw_mesh_strip(b, 4);
    handler.set_blend_mode(blend_mode::BLEND_NORMAL);
    const float c[8] = {300, 0, 900, 0, 300, 1280, 900, 1280};
    handler.fill_style_color(0, rgba(20, 60, 230, 77));
    handler.draw_mesh_strip(c, 4);
    handler.end_display();
}

TEST(FlashOpaqueDraw, OpaqueFillsDrawUnblendedWithTheBlendedPixels)
{
    testkit::MesaDataDevice device(platform::GLApi::ES2, W, H);
    eng::video::IVideoDriver* driver = device.getVideoDriver();
    auto* gl = dynamic_cast<eng::video::CCommonGLDriverBase*>(driver);
    if (!gl || !gl->getGLES2Functions())
        GTEST_SKIP() << "no OpenGL ES 2.0 on Mesa here";
    BlendAtDraws::own = gl->getGLES2Functions();
    eng::video::GLES2Functions wrapped = *BlendAtDraws::own;
    wrapped.DrawElements = &BlendAtDraws::DrawElements;
    gl->setGLFunctions(&wrapped);

    render_handler_eng handler(driver);
    player_context context;
    handler.set_context(&context);
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::vector<bool>> blends;
    // Layer blending has the normal factors but does not count as setting its pixels; the second
    // normal mode does.
    for (const blend_mode::id mode : {blend_mode::BLEND_LAYER, blend_mode::BLEND_NORMAL_1}) {
        BlendAtDraws::blended.clear();
        driver->setClearColor(eng::video::SColor(10, 20, 30, 255));
        driver->clearBuffers(3);
        DrawPanels(handler, mode);
        frames.push_back(device.pixels());
        blends.push_back(BlendAtDraws::blended);
    }
    handler.set_context(nullptr);
    gl->setGLFunctions(BlendAtDraws::own);

    EXPECT_EQ(0u, testkit::DifferingBytes(frames[0], frames[1])) << "unblended opaque fills change no pixel";
    // The backdrop, the two panels in one draw, the translucent panel.
    EXPECT_EQ(std::vector<bool>({true, true, true}), blends[0]);
    EXPECT_EQ(std::vector<bool>({true, false, true}), blends[1]);
    // The second panel is its own colour, outside the translucent one (rows run from the bottom).
    const size_t at = ((size_t)(H - 1 - 50) * W + 50) * 4;
    EXPECT_EQ(240, frames[1][at]);
    EXPECT_EQ(220, frames[1][at + 1]);
    EXPECT_EQ(10, frames[1][at + 2]);
}

} // namespace
