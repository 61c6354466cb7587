// The match-loading screen on the game's display over Mesa (headless EGL, OpenGL ES 2.0): the
// background picture fills the screen without its one-pixel border, the loading movie draws over
// it with its aquarium clip hidden, and without the picture the movie still draws.
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/MenuStore.h"
#include "Game/platform/linux/EngGLView.h"
#include "authoring/MenuMovie.h"
#include "authoring/PackWriter.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/GLES2Materials.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLoadW = 96, kLoadH = 64;

// On the 960 x 640 stage, shown at a tenth: the loading dialog is a red 300 x 200 box at the top
// left, the aquarium clip a green one at (600, 400).
std::string LoadingScreenMovie()
{
    using authoring::MenuMovie;
    MenuMovie m;
    const uint16_t red = m.colourBox(300, 200, 255, 0, 0);
    const uint16_t green = m.colourBox(300, 200, 0, 255, 0);
    const uint16_t dlg = m.clip({MenuMovie::Frame()}, {{red, "", 1}});
    const uint16_t aquarium = m.clip({MenuMovie::Frame()}, {{green, "", 1}});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{dlg, "DlgLoading", 1},
                                                           {aquarium, "moudlelocalaquarium", 2, 600 * 20, 400 * 20}});
    const MenuMovie::Bytes bytes = m.movie({{root, "loading", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

// Two pixels larger than the screen each way: the inside (one pixel to one pixel on the screen)
// blue, the border magenta.
std::string BorderedBackground()
{
    const int w = kLoadW + 2, h = kLoadH + 2;
    testkit::ImageBytes bgr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            bgr.insert(bgr.end(), {255, uint8_t(edge ? 0 : 64), uint8_t(edge ? 255 : 32)});
        }
    const testkit::ImageBytes tga = testkit::makeTga(uint16_t(w), uint16_t(h), 2, 24, 0x20, bgr, false);
    return std::string(tga.begin(), tga.end());
}

struct LoadPx {
    int r, g, b;
};

class LoadingMesaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenMetrics(kLoadW, kLoadH, 1);
        platform::EngGLLayer layer;
        layer.width = kLoadW;
        layer.height = kLoadH;
        layer.api = platform::GLApi::ES2;
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        display = Display::Create();
        ASSERT_TRUE(display->Open(kLoadW, kLoadH, nullptr));
        effects = std::make_unique<testkit::Scoped2DEffects>(display->GetEngDevice()->getVideoDriver());
    }
    void TearDown() override
    {
        if (STOREM* loading = STOREM::s_instance.get()) {
            STOREM::s_instance = nullptr;
            delete loading;
        }
        RoradeVO::Finalize();
        effects.reset();
        Display::Release();
        SetScreenMetrics(960, 640, 1);
    }
    STOREM* MakeLoading(bool withPicture)
    {
        authoring::PackWriter pack;
        pack.add("ui/loading.swf", LoadingScreenMovie());
        if (withPicture)
            pack.add(STOREM::kBackground, BorderedBackground());
        EXPECT_TRUE(pack.write(dir.file("loading.zip")));
        EXPECT_TRUE(display->GetEngDevice()->getFileSystem()->addZipFileArchive(dir.file("loading.zip").c_str(), true,
                                                                                false));
        STOREM* loading = STOREM::newInstance();
        loading->Init(0);
        // The match state shows the loading dialog.
        loading->SetCurDlg(0, false);
        return loading;
    }
    // One frame of the match state while it loads, over a black screen.
    void Frame(STOREM* loading)
    {
        loading->Update(33);
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
        loading->Render();
        display->EndRender();
        ASSERT_TRUE(view.readPixels(pixels));
    }
    // (x, y) from the top left.
    LoadPx At(int x, int y) const
    {
        const size_t i = ((size_t)y * kLoadW + (size_t)x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static bool Near(LoadPx p, int r, int g, int b)
    {
        return std::abs(p.r - r) <= 10 && std::abs(p.g - g) <= 10 && std::abs(p.b - b) <= 10;
    }

    platform::EngGLView view;
    Display* display = nullptr;
    std::unique_ptr<testkit::Scoped2DEffects> effects;
    testkit::TempDir dir;
    std::vector<uint8_t> pixels;
};

#define EXPECT_LOAD_PX(p, R, G, B) EXPECT_TRUE(Near(p, R, G, B)) << (p).r << "," << (p).g << "," << (p).b

TEST_F(LoadingMesaTest, ThePictureFillsTheScreenWithoutItsBorderUnderTheMovie)
{
    STOREM* loading = MakeLoading(true);
    for (int frame = 0; frame < 2; ++frame) {
        Frame(loading);
        // The movie: its dialog over the picture, its aquarium clip hidden.
        EXPECT_LOAD_PX(At(10, 10), 255, 0, 0);
        EXPECT_LOAD_PX(At(75, 50), 32, 64, 255);
        // The picture's inside reaches every edge of the screen. The 2D layer's filtering blends
        // a little of the next texel into the top row and the left column, so there an edge pixel
        // is only nearer the inside than the border; drawn whole, the border would fill it.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                 {0, 40}, {40, 0}, {kLoadW - 1, 0}, {0, kLoadH - 1}, {kLoadW - 1, kLoadH - 1}}) {
            const LoadPx p = At(x, y);
            EXPECT_LT(p.r, (32 + 255) / 2) << x << "," << y;
            EXPECT_NEAR(p.b, 255, 10) << x << "," << y;
        }
        EXPECT_LOAD_PX(At(50, 32), 32, 64, 255);
        EXPECT_LOAD_PX(At(kLoadW - 1, kLoadH - 1), 32, 64, 255);
    }
    // Dropped by Release, loaded again at the next frame.
    loading->Release();
    EXPECT_FALSE(loading->HasBackground());
    Frame(loading);
    EXPECT_TRUE(loading->HasBackground());
    EXPECT_LOAD_PX(At(50, 32), 32, 64, 255);
}

TEST_F(LoadingMesaTest, WithoutThePictureTheMovieStillDraws)
{
    STOREM* loading = MakeLoading(false);
    Frame(loading);
    EXPECT_FALSE(loading->HasBackground());
    EXPECT_LOAD_PX(At(10, 10), 255, 0, 0);
    EXPECT_LOAD_PX(At(50, 40), 0, 0, 0);
    EXPECT_LOAD_PX(At(75, 50), 0, 0, 0);
}

} // namespace
