// The screen and a texture target map one screen rectangle to different GL boxes: the scissor and
// viewport the driver keeps must be the ones GL holds after every target switch, on both API levels.
#include "Game/platform/linux/GLContext.h"
#include "eng/video/CImage.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "eng/video/gl/COpenGLESDriver.h"
#include "support/ImageLogRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_GLTargetMappingMesaTest {

using namespace eng;
using namespace eng::video;

constexpr int W = 64, H = 64, T = 32;

struct GLTargetMappingMesaTest : ::testing::TestWithParam<bool> {
    void SetUp() override
    {
        Fixed = GetParam();
        platform::GLContextParams p;
        p.width = W;
        p.height = H;
        p.api = Fixed ? platform::GLApi::ES1 : platform::GLApi::ES2;
        ASSERT_TRUE(Ctx.Create(p)) << "no headless context";
        Driver = Fixed ? createOpenGLES1Driver(nullptr, Ctx.GLES1(), core::dimension2d<int>(W, H))
                       : createOpenGLES2Driver(nullptr, Ctx.GLES2(), core::dimension2d<int>(W, H));
        ASSERT_NE(Driver, nullptr);
        Texture = Driver->createTexture("rtt", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, T, T, 1, false, true));
        ASSERT_TRUE(Texture);
        Target = Driver->createRenderTarget(Texture, 0);
        ASSERT_TRUE(Target);
    }
    void TearDown() override
    {
        Target.reset();
        Texture.reset();
        if (Driver)
            Driver->drop();
    }
    // Red of the pixel at (x, y) of what is bound, y counted from the bottom of the GL surface.
    int red(int x, int y)
    {
        u8 px[4] = {};
        if (Fixed)
            Ctx.GLES1()->ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        else
            Ctx.GLES2()->ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return px[0];
    }
    void clearTo(u8 r)
    {
        Driver->setClearColor(SColor(r, 0, 0, 255));
        Driver->clearBuffers(1);
    }

    bool Fixed = false;
    platform::GLContext Ctx;
    IVideoDriver* Driver = nullptr;
    boost::intrusive_ptr<ITexture> Texture;
    boost::intrusive_ptr<IRenderTarget> Target;
    testkit::ImageLogRecorder Log;
};

// A texture target is drawn with its rows flipped, so screen row y is GL row y there and GL row
// H - 1 - y on the screen. The top strip [0, 8) must be what a clear reaches on either.
TEST_P(GLTargetMappingMesaTest, ScissorFollowsTheTargetItIsUsedOn)
{
    const core::rect<int> topStrip(0, 0, T, 8);
    Driver->beginScene(true, false, SColor(0, 0, 0, 255));
    Driver->setScissorEnable(true);
    Driver->setScissor(topStrip);

    // Left on across a switch, the scissor is the same screen rectangle on the new target.
    Driver->pushRenderTarget(Target);
    Driver->setScissorEnable(false);
    clearTo(0);
    Driver->setScissorEnable(true);
    clearTo(255);
    EXPECT_EQ(red(4, 2), 255) << "the target's top strip is inside the scissor";
    EXPECT_EQ(red(4, 20), 0) << "below the strip is outside";

    Driver->popRenderTarget();
    Driver->setScissorEnable(false);
    clearTo(0);
    Driver->setScissorEnable(true);
    clearTo(255);
    EXPECT_EQ(red(4, H - 1 - 2), 255) << "the screen's top strip is inside the scissor";
    EXPECT_EQ(red(4, H - 1 - 20), 0) << "below the strip is outside";
    EXPECT_EQ(red(4, 2), 0) << "the screen's bottom is outside";
    Driver->setScissorEnable(false);
    Driver->endScene();
}

// A viewport that covers the target is the same rectangle as the screen's when the sizes agree,
// but the screen's lies in a margin the target does not have.
TEST_P(GLTargetMappingMesaTest, ViewportFollowsTheTargetItIsUsedOn)
{
    // The logical screen is the target's size, drawn in the framebuffer's upper right.
    const core::position2d<int> offset((W - T) / 2, -(H - T) / 2);
    Driver->mapScreenToSubViewport(core::dimension2d<int>(T, T), &offset, false, false);
    Driver->pushRenderTarget(Target);
    Driver->mapScreenToSubViewport(core::dimension2d<int>(T, T), nullptr, false, false);
    Driver->popRenderTarget();
    Driver->pushRenderTarget(Target);
    ASSERT_EQ(Driver->getCurrentRenderTarget(), Target.get());
    GLint box[4] = {-1, -1, -1, -1};
    if (Fixed)
        Ctx.GLES1()->GetIntegerv(GL_VIEWPORT, box);
    else
        Ctx.GLES2()->GetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{0, 0, T, T}));
    Driver->popRenderTarget();
    if (Fixed)
        Ctx.GLES1()->GetIntegerv(GL_VIEWPORT, box);
    else
        Ctx.GLES2()->GetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{W - T, H - T, T, T}));
}

// A sub-screen of the same size moved to another place keeps its screen rectangle: the GL box moves.
TEST_P(GLTargetMappingMesaTest, ViewportAndScissorFollowAMovedSubScreen)
{
    const struct {
        int dx, dy;
        std::vector<int> box;
    } places[] = {{-(W - T) / 2, -(H - T) / 2, {0, H - T, T, T}},
                  {(W - T) / 2, (H - T) / 2, {W - T, 0, T, T}},
                  {0, 0, {(W - T) / 2, (H - T) / 2, T, T}}};
    for (const auto& place : places) {
        SCOPED_TRACE(::testing::Message() << "offset " << place.dx << "," << place.dy);
        const core::position2d<int> offset(place.dx, place.dy);
        Driver->mapScreenToSubViewport(core::dimension2d<int>(T, T), &offset, false, false);
        GLint viewport[4] = {-1, -1, -1, -1}, scissor[4] = {-1, -1, -1, -1};
        if (Fixed) {
            Ctx.GLES1()->GetIntegerv(GL_VIEWPORT, viewport);
            Ctx.GLES1()->GetIntegerv(GL_SCISSOR_BOX, scissor);
        } else {
            Ctx.GLES2()->GetIntegerv(GL_VIEWPORT, viewport);
            Ctx.GLES2()->GetIntegerv(GL_SCISSOR_BOX, scissor);
        }
        EXPECT_EQ(std::vector<int>(viewport, viewport + 4), place.box);
        EXPECT_EQ(std::vector<int>(scissor, scissor + 4), place.box);
    }
}

// A screenshot of a sub-screen reads the sub-screen, wherever it lies in the framebuffer.
TEST_P(GLTargetMappingMesaTest, ScreenShotReadsTheSubScreenWhereverItLies)
{
    const core::position2d<int> places[] = {{-(W - T) / 2, -(H - T) / 2}, {0, 0}, {(W - T) / 2, -(H - T) / 2}};
    for (const core::position2d<int>& offset : places) {
        SCOPED_TRACE(::testing::Message() << "offset " << offset.X << "," << offset.Y);
        Driver->mapScreenToSubViewport(core::dimension2d<int>(T, T), &offset, false, false);
        clearTo(0);
        // The sub-screen red with a green top strip, through the scissor the mapping set.
        Driver->setScissorEnable(true);
        clearTo(255);
        Driver->setScissor(core::rect<int>(0, 0, T, 8));
        Driver->setClearColor(SColor(0, 255, 0, 255));
        Driver->clearBuffers(1);
        Driver->setScissorEnable(false);

        boost::intrusive_ptr<CImage> shot = Driver->createScreenShot(nullptr);
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->getDimension(), core::dimension2d<s32>(T, T));
        for (const int x : {0, T / 2, T - 1}) {
            EXPECT_EQ(shot->getPixel(x, 2).color, SColor(0, 255, 0, 255).color) << "top strip at " << x;
            EXPECT_EQ(shot->getPixel(x, T - 1).color, SColor(255, 0, 0, 255).color) << "bottom row at " << x;
        }
        const core::rect<int> strip(4, 0, 12, 8);
        shot = Driver->createScreenShot(&strip);
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->getDimension(), core::dimension2d<s32>(8, 8));
        EXPECT_EQ(shot->getPixel(3, 3).color, SColor(0, 255, 0, 255).color) << "an area of the top strip";
    }
}

// Drawing into a texture in the middle of a frame (a glyph cache, an icon) leaves the frame drawn so
// far as it was: the target has a frame buffer of its own on both API levels.
TEST_P(GLTargetMappingMesaTest, ATargetDrawnMidFrameLeavesTheScreenAlone)
{
    EXPECT_TRUE(Driver->hasCapability(0x800)) << "Mesa offers frame buffer objects on both API levels";
    clearTo(255);
    Driver->pushRenderTarget(Target);
    Driver->setClearColor(SColor(0, 0, 255, 255));
    Driver->clearBuffers(1);
    u8 px[4] = {};
    if (Fixed)
        Ctx.GLES1()->ReadPixels(T / 2, T / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    else
        Ctx.GLES2()->ReadPixels(T / 2, T / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[2], 255) << "the target holds its own clear";
    Driver->popRenderTarget();
    EXPECT_EQ(red(W / 2, H / 2), 255) << "the screen keeps its red";
    EXPECT_EQ(red(W - 2, H - 2), 255) << "also outside the target's size";
}

INSTANTIATE_TEST_SUITE_P(BothAPILevels, GLTargetMappingMesaTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ES1" : "ES2");
                         });

} // namespace test_GLTargetMappingMesaTest
} // namespace
