// Text in the built-in font and in DejaVu Sans Mono drawn over a skin pane by the real
// OpenGL ES 2.0 driver on Mesa, read back from the frame buffer.
#include "Game/platform/linux/EngGLView.h"
#include "eng/CMTIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/gui/CGUITTFont.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

using namespace eng;
using core::rect;

namespace {

constexpr int Width = 64;
constexpr int Height = 32;

SCreationParameters params()
{
    SCreationParameters p;
    p.driverType = EDT_OGLES;
    p.windowSize[0] = Width;
    p.windowSize[1] = Height;
    p.sdkVersion = "0.1.0.2";
    p.screenScale = 1.0f;
    return p;
}

// Dark pixels in the columns [x0, x1), whatever the row order of the read-back.
int darkPixels(const std::vector<uint8_t>& rgba, int x0, int x1)
{
    int count = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &rgba[((size_t)y * Width + x) * 4];
            if (p[0] < 100 && p[1] < 100 && p[2] < 100)
                ++count;
        }
    return count;
}

TEST(GuiMesa, TextInBothFontsDrawsOverASkinPane)
{
    platform::EngGLView view;
    platform::EngGLLayer layer;
    layer.width = Width;
    layer.height = Height;
    layer.api = platform::GLApi::ES2;
    ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
    IDevice* device = createDeviceExMT(params());
    ASSERT_NE(nullptr, device);
    video::IVideoDriver* driver = device->getVideoDriver();
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    ASSERT_NE(nullptr, env);
    ASSERT_NE(nullptr, env->getBuiltInFont());
    const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    gui::CGUITTFont* ttf = access(dejaVu, R_OK) == 0 ? env->getTTFont(dejaVu, 20) : nullptr;

    ASSERT_TRUE(device->run());
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0, 0, 255, 255)));
    driver->beginScene2D();
    env->getSkin()->draw3DSunkenPane(nullptr, video::SColor(0xFFFFFFFFu), true, true, rect<s32>(0, 0, Width, Height));
    const video::SColor black(0xFF000000u);
    env->getBuiltInFont()->draw(L"HH", rect<s32>(4, 8, 30, 28), black);
    if (ttf)
        ttf->draw(L"W", rect<s32>(36, 4, 60, 30), black);
    driver->endScene2D();
    ASSERT_TRUE(driver->endScene());
    if (!device->get2DDriver() || !device->get2DDriver()->getColorMaterial()) {
        device->drop();
        GTEST_SKIP() << "the 2D driver has no materials without the built-in effects database";
    }

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(view.readPixels(rgba));
    ASSERT_EQ((size_t)Width * Height * 4, rgba.size());
    // The pane is white where no text is; the glyphs leave dark pixels in their halves only.
    const uint8_t* middle = &rgba[((size_t)(Height / 2) * Width + Width / 2) * 4];
    EXPECT_GT(middle[0], 200);
    EXPECT_GT(middle[2], 200);
    EXPECT_GT(darkPixels(rgba, 4, 16), 10) << "built-in font";
    if (ttf) {
        EXPECT_GT(darkPixels(rgba, 36, 60), 10) << "DejaVu";
    }
    EXPECT_EQ(0, darkPixels(rgba, 18, 34));
    device->drop();
}

} // namespace
