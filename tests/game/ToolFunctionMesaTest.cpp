// A particle effect drawn into a menu rectangle on Mesa (OpenGL ES 2.0), pixels read back: the
// effect shows inside the rectangle only, the frame's viewport is back afterwards, and an effect
// drawn only this way lives on from frame to frame.
#include "Game/menu/ToolFunction.h"

#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/platform/linux/GLContext.h"
#include "authoring/BeffWriter.h"
#include "authoring/FileBytes.h"
#include "authoring/TextureFileWriter.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "support/EfflibEffects.h"
#include "support/ScopedScreenSize.h"
#include "support/StubDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>

namespace tool_function_mesa_test {

constexpr int kMesaW = 160, kMesaH = 120;

// The display's device over a headless OpenGL ES 2.0 context, with the engine's scene manager.
class MesaSceneDevice : public testkit::StubDevice {
public:
    explicit MesaSceneDevice(const eng::SCreationParameters& params) : StubDevice(params)
    {
        platform::GLContextParams gl;
        gl.width = kMesaW;
        gl.height = kMesaH;
        gl.api = platform::GLApi::ES2;
        if (!m_context.Create(gl))
            return;
        VideoDriver = eng::video::createOpenGLES2Driver(this, m_context.GLES2(),
                                                        eng::core::dimension2d<int>(kMesaW, kMesaH));
        if (VideoDriver)
            SceneManager = new eng::scene::CSceneManager(VideoDriver, FileSystem, nullptr, nullptr, nullptr);
    }
    ~MesaSceneDevice() override
    {
        // Scene and driver go while the context is still current.
        if (SceneManager)
            SceneManager->drop();
        SceneManager = nullptr;
        if (VideoDriver)
            VideoDriver->drop();
        VideoDriver = nullptr;
    }
    // The pixel at (x, y), y from the top.
    eng::video::SColor Pixel(int x, int y) const
    {
        eng::u8 px[4] = {};
        m_context.GLES2()->ReadPixels(x, kMesaH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return eng::video::SColor(px[0], px[1], px[2], px[3]);
    }

private:
    platform::GLContext m_context;
};

// A 2 x 2 texture of one colour.
std::string ToolSolidTexture(eng::u8 r, eng::u8 g, eng::u8 b)
{
    authoring::PVRFile f;
    f.width = 2;
    f.height = 2;
    f.flags = 18;
    for (int i = 0; i < 4; ++i)
        f.data += std::string{char(r), char(g), char(b), char(255)};
    return authoring::WritePVR(f);
}

class ToolFunctionMesaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Display::SetDeviceMaker(&MakeDevice);
        display = Display::Create();
        if (!display->Open(kMesaW, kMesaH, nullptr) || !device || !device->getVideoDriver())
            GTEST_SKIP() << "no headless OpenGL ES 2.0 context";
        driver = device->getVideoDriver();
        driver->getTextureManager()->setFileSystem(device->getFileSystem());
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("texture/red.pvr"), ToolSolidTexture(255, 0, 0)));
        game = new Game(nullptr, display);
        game->SetSceneMgr(new SceneMgr(display));
        texturePath = dir.file("texture/");
        EffInstance::Init(device, testkit::registerEfflibEffects().c_str(), texturePath.c_str(), &factory);
        effects = std::make_unique<EffectManager>();
    }
    void TearDown() override
    {
        effects.reset();
        if (game) {
            EffInstance::Destroy();
            delete game;
        }
        Display::Release();
        Display::SetDeviceMaker(nullptr);
        device = nullptr;
    }
    static eng::IDevice* MakeDevice(const eng::SCreationParameters& params)
    {
        device = new MesaSceneDevice(params);
        return device;
    }
    // A red effect at the origin: one particle of size x size, rising at speed units a second.
    int RedParticle(float size, float speed)
    {
        authoring::BeffEmitter e;
        e.duration = -1;
        e.emitInterval = 100000;
        e.directedSpeed = authoring::BeffConstant(speed);
        e.particle.life = 100000;
        e.particle.width = authoring::BeffConstant(size);
        e.particle.height = authoring::BeffConstant(size);
        e.particle.texture = "red.pvr";
        authoring::BeffWriter w;
        w.Emitter(e);
        const std::string path = dir.file("fx/red.beff");
        if (!authoring::WriteFileBytes(path, w.Bytes()))
            return -1;
        return effects->CreateEffectInstance(path.c_str());
    }
    // One frame of the client: the per-frame step of the scenes by ms (none for 0), then the effect
    // drawn into (80, 30, 80, 60), the right half of the screen, from (-6, 0, 0). False when the
    // frame failed.
    bool Frame(int effect, int ms)
    {
        if (ms > 0)
            game->GetSceneMgr()->Update(ms);
        eng::video::IRenderTarget* target = driver->getCurrentRenderTarget();
        const eng::core::rect<int> frame(0, 0, kMesaW, kMesaH);
        if (!driver->beginScene(true, true, eng::video::SColor(0, 0, 0, 255)))
            return false;
        target->setViewport(frame);
        driver->beginScene2D();
        const float eye[3] = {-6, 0, 0};
        ToolFunction::RenderEffect(effect, 80, 30, 80, 60, eye);
        EXPECT_EQ(target->getViewport(), frame);
        driver->endScene2D();
        driver->flush();
        return true;
    }

    inline static MesaSceneDevice* device = nullptr;
    Display* display = nullptr;
    eng::video::IVideoDriver* driver = nullptr;
    Game* game = nullptr;
    testkit::TempDir dir;
    std::string texturePath;
    testkit::EfflibMaterialFactory factory{true};
    std::unique_ptr<EffectManager> effects;
    testkit::ScopedScreenSize screen{kMesaW, kMesaH};
};

bool ToolIsColour(eng::video::SColor c, eng::u32 r, eng::u32 g, eng::u32 b)
{
    auto near = [](eng::u32 a, eng::u32 e) { return a + 8 >= e && a <= e + 8; };
    return near(c.getRed(), r) && near(c.getGreen(), g) && near(c.getBlue(), b);
}

// The rows of column x that are red, from the top: (first, last), (-1, -1) when none.
std::pair<int, int> ToolRedRows(const MesaSceneDevice& device, int x)
{
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < kMesaH; ++y)
        if (ToolIsColour(device.Pixel(x, y), 255, 0, 0)) {
            if (rows.first < 0)
                rows.first = y;
            rows.second = y;
        }
    return rows;
}

TEST_F(ToolFunctionMesaTest, TheEffectShowsInsideItsRectangleOnly)
{
    const int effect = RedParticle(4.0f, 0.0f);
    ASSERT_GE(effect, 0);
    ASSERT_TRUE(Frame(effect, 33));

    EXPECT_TRUE(ToolIsColour(device->Pixel(120, 60), 255, 0, 0)) << std::hex << device->Pixel(120, 60).color;
    for (auto [x, y] : {std::pair{40, 60}, std::pair{120, 10}, std::pair{120, 110}, std::pair{80 - 2, 60}})
        EXPECT_TRUE(ToolIsColour(device->Pixel(x, y), 0, 0, 0))
            << "outside the rectangle at " << x << "," << y << ": " << std::hex << device->Pixel(x, y).color;
    EXPECT_TRUE(driver->endScene());
}

// Nothing but the draw animates the effect, and between draws it belongs to no scene: the first
// draw emits its particle, the next one moves it by the time the menu scene went on meanwhile.
TEST_F(ToolFunctionMesaTest, AnEffectDrawnFromFrameToFrameEmitsAndMoves)
{
    const int effect = RedParticle(1.0f, 3.0f);
    ASSERT_GE(effect, 0);
    ASSERT_TRUE(Frame(effect, 0));
    const std::pair<int, int> born = ToolRedRows(*device, 120);
    ASSERT_GE(born.first, 0) << "the first draw emitted nothing";
    EXPECT_LE(born.first, 60);
    EXPECT_GE(born.second, 60) << "the particle starts at the centre";
    ASSERT_TRUE(driver->endScene());

    // Half a second at 3 units a second: a unit and a half up, about 18 pixels at this distance.
    ASSERT_TRUE(Frame(effect, 500));
    const std::pair<int, int> risen = ToolRedRows(*device, 120);
    ASSERT_GE(risen.first, 0) << "the particle is gone";
    EXPECT_LE(risen.first, born.first - 12) << born.first << " -> " << risen.first;
    EXPECT_LE(risen.second, born.second - 12) << born.second << " -> " << risen.second;
    EXPECT_GE(risen.first, 30) << "still inside the rectangle";
    ASSERT_TRUE(driver->endScene());
}

} // namespace tool_function_mesa_test
