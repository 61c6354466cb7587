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
#include "support/GLES2Materials.h"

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

// Dark pixels inside r.
int darkPixels(const std::vector<uint8_t>& rgba, const rect<s32>& r)
{
    int count = 0;
    for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
        for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x) {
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
    // The 2D driver makes its materials on first use, so these stand in for the effects database.
    testkit::Scoped2DEffects effects(driver);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    ASSERT_NE(nullptr, env);
    ASSERT_NE(nullptr, env->getBuiltInFont());
    const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (access(dejaVu, R_OK) != 0) {
        device->drop();
        GTEST_SKIP() << "no DejaVu Sans Mono at " << dejaVu;
    }
    gui::CGUITTFont* ttf = env->getTTFont(dejaVu, 20);
    ASSERT_NE(nullptr, ttf);

    ASSERT_TRUE(device->run());
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0, 0, 255, 255)));
    driver->beginScene2D();
    env->getSkin()->draw3DSunkenPane(nullptr, video::SColor(0xFFFFFFFFu), true, true, rect<s32>(0, 0, Width, Height));
    const video::SColor black(0xFF000000u);
    const rect<s32> builtInBox(4, 8, 30, 28), dejaVuBox(36, 4, 60, 30);
    env->getBuiltInFont()->draw(L"HH", builtInBox, black);
    ttf->draw(L"W", dejaVuBox, black);
    driver->endScene2D();
    ASSERT_TRUE(driver->endScene());
    ASSERT_NE(nullptr, device->get2DDriver());
    ASSERT_TRUE(device->get2DDriver()->getColorMaterial());

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(view.readPixels(rgba));
    ASSERT_EQ((size_t)Width * Height * 4, rgba.size());
    // The pane is white where no text is (its translucent shadow edge on top is darker); the
    // glyphs leave dark pixels inside their own boxes only.
    const uint8_t* middle = &rgba[((size_t)(Height / 2) * Width + Width / 2) * 4];
    const uint8_t* topEdge = &rgba[(size_t)(Width / 2) * 4];
    EXPECT_GT(middle[0], 240);
    EXPECT_GT(middle[2], 240);
    EXPECT_LT(topEdge[0], middle[0] - 20);
    const int inBuiltIn = darkPixels(rgba, builtInBox), inDejaVu = darkPixels(rgba, dejaVuBox);
    EXPECT_GT(inBuiltIn, 10) << "built-in font";
    EXPECT_GT(inDejaVu, 10) << "DejaVu";
    EXPECT_EQ(inBuiltIn + inDejaVu, darkPixels(rgba, rect<s32>(0, 0, Width, Height)));
    device->drop();
}

} // namespace
