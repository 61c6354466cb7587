// A particle effect drawn into a menu rectangle on Mesa (OpenGL ES 2.0), pixels read back: the
// effect shows inside the rectangle only, and the frame's viewport is back afterwards.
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
    // A steady red square of 4 x 4 at the origin.
    int RedSquare()
    {
        authoring::BeffEmitter e;
        e.duration = -1;
        e.emitInterval = 100000;
        e.particle.life = 100000;
        e.particle.width = authoring::BeffConstant(4.0f);
        e.particle.height = authoring::BeffConstant(4.0f);
        e.particle.texture = "red.pvr";
        authoring::BeffWriter w;
        w.Emitter(e);
        const std::string path = dir.file("fx/red.beff");
        if (!authoring::WriteFileBytes(path, w.Bytes()))
            return -1;
        const int effect = effects->CreateEffectInstance(path.c_str());
        // Drawing animates nothing: the particle is emitted first, its billboard turned to the
        // eye the drawing uses.
        eng::scene::CSceneManager* menu = game->GetSceneMgr()->GetMenuSceneMgr();
        menu->getActiveCamera()->setPosition(eng::core::vector3d<float>(-6, 0, 0));
        menu->getActiveCamera()->setTarget(eng::core::vector3d<float>(0, 0, 0));
        menu->getActiveCamera()->updateAbsolutePosition();
        effects->AttachToNode(effect, menu->getRootSceneNode());
        menu->update(33.0f, false);
        menu->update(33.0f, false);
        effects->DetachNode(effect);
        return effect;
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

TEST_F(ToolFunctionMesaTest, TheEffectShowsInsideItsRectangleOnly)
{
    const int effect = RedSquare();
    ASSERT_GE(effect, 0);
    eng::video::IRenderTarget* target = driver->getCurrentRenderTarget();
    const eng::core::rect<int> frame(0, 0, kMesaW, kMesaH);
    ASSERT_TRUE(driver->beginScene(true, true, eng::video::SColor(0, 0, 0, 255)));
    target->setViewport(frame);
    driver->beginScene2D();
    // The right half of the screen, 80 x 60 from (80, 30).
    const float eye[3] = {-6, 0, 0};
    ToolFunction::RenderEffect(effect, 80, 30, 80, 60, eye);
    EXPECT_EQ(target->getViewport(), frame);
    driver->endScene2D();
    driver->flush();

    EXPECT_TRUE(ToolIsColour(device->Pixel(120, 60), 255, 0, 0)) << std::hex << device->Pixel(120, 60).color;
    for (auto [x, y] : {std::pair{40, 60}, std::pair{120, 10}, std::pair{120, 110}, std::pair{80 - 2, 60}})
        EXPECT_TRUE(ToolIsColour(device->Pixel(x, y), 0, 0, 0))
            << "outside the rectangle at " << x << "," << y << ": " << std::hex << device->Pixel(x, y).color;
    EXPECT_TRUE(driver->endScene());
}

} // namespace tool_function_mesa_test
