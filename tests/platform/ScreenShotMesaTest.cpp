// The game's screenshot on Mesa (headless EGL): the frame drawn into a viewport scaled to 720
// pixels wide, read back and written as a JPEG into the temporary directory, decoded again.
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/Application.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/platform/linux/EngGLView.h"
#include "base/io/ExternalFile.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/video/IImageLoader.h"
#include "eng/video/IVideoDriver.h"
#include "support/ScopedScreenSize.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace screenshotmesa {

struct ShotCase {
    int screenWidth, screenHeight;
    int shotWidth, shotHeight;
};

class ScreenShotMesaTest : public ::testing::TestWithParam<ShotCase> {
protected:
    void SetUp() override
    {
        const ShotCase& c = GetParam();
        screen = std::make_unique<testkit::ScopedScreenSize>(c.screenWidth, c.screenHeight);
        platform::EngGLLayer layer;
        layer.width = c.screenWidth;
        layer.height = c.screenHeight;
        layer.api = platform::GLApi::ES2;
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        display = Display::Create();
        ASSERT_TRUE(display->Open(c.screenWidth, c.screenHeight, nullptr));
        Application::m_display = display;
        SetExFileDirectory(EX_FILE_TMP, dir.path().c_str());
        game = new Game(nullptr, display);
    }
    void TearDown() override
    {
        delete game;
        Application::m_display = nullptr;
        SetExFileDirectory(EX_FILE_TMP, "../tmp/");
        Display::Release();
    }
    // The screenshot file as the JPEG reader sees it.
    boost::intrusive_ptr<eng::video::CImage> Decoded()
    {
        eng::io::IReadFile* file =
            display->GetEngDevice()->getFileSystem()->createAndOpenFile(Game::ScreenShotPath().c_str());
        if (!file)
            return nullptr;
        boost::intrusive_ptr<eng::video::IImageLoader> jpeg(eng::video::createImageLoaderJPG(), false);
        boost::intrusive_ptr<eng::video::CImage> image = jpeg->loadImage(file);
        file->drop();
        return image;
    }

    std::unique_ptr<testkit::ScopedScreenSize> screen;
    testkit::TempDir dir;
    platform::EngGLView view;
    Display* display = nullptr;
    Game* game = nullptr;
};

// Nothing is drawn but the cleared frame: the whole picture is the clear colour, at 720 wide
// for a wider screen and at full size for a narrower one.
TEST_P(ScreenShotMesaTest, TheFrameIsWrittenAsAJpegAtMost720Wide)
{
    const ShotCase& c = GetParam();
    display->GetEngDevice()->getVideoDriver()->setClearColor(eng::video::SColor(200, 40, 40, 255));
    ASSERT_TRUE(game->ScreenShot(nullptr));
    boost::intrusive_ptr<eng::video::CImage> image = Decoded();
    ASSERT_TRUE(image);
    EXPECT_EQ(c.shotWidth, image->getDimension().Width);
    EXPECT_EQ(c.shotHeight, image->getDimension().Height);
    for (int x : {0, c.shotWidth / 2, c.shotWidth - 1}) {
        const eng::video::SColor px = image->getPixel(x, c.shotHeight / 2);
        EXPECT_LE(std::abs(int(px.getRed()) - 200), 6) << x;
        EXPECT_LE(std::abs(int(px.getGreen()) - 40), 6) << x;
        EXPECT_LE(std::abs(int(px.getBlue()) - 40), 6) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ScreenShotMesaTest,
                         ::testing::Values(ShotCase{960, 640, 720, 480}, ShotCase{480, 320, 480, 320}),
                         [](const ::testing::TestParamInfo<ShotCase>& info) {
                             return "Screen" + std::to_string(info.param.screenWidth);
                         });

// Without a video driver there is no frame to take.
TEST(ScreenShotWithoutDisplay, FailsWithoutADriver)
{
    Game game(nullptr, nullptr);
    EXPECT_FALSE(game.ScreenShot(nullptr));
}

} // namespace screenshotmesa
