// A sky box drawn by the OpenGL ES 2.0 driver on Mesa (headless EGL): the face in the
// camera's viewing direction fills the screen, pixels read back.
#include "Game/platform/linux/GLContext.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CSkyBoxSceneNode.h"
#include "eng/video/CImage.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CTextureManager.h"
#include "support/GLES2Materials.h"
#include "support/MesaDriver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace test_SkyBoxMesaTest {

using namespace eng;
using namespace eng::scene;

namespace {

// The middle pixel that centre() reads is (16, 16).
constexpr int W = 32, H = 32;

// The texel goes out unlit and unblended with any other colour, so the test can compare pixel
// bytes for exact equality.
const char* const TextureOnlyFragmentShader = "precision mediump float;\n"
                                              "uniform sampler2D Texture;\n"
                                              "varying vec2 vUV;\n"
                                              "void main() { gl_FragColor = texture2D(Texture, vUV); }\n";
// vUV has to keep the same name and type in both shaders, or the program does not link.
const char* const TextureOnlyVertexShader =
    "attribute vec4 Vertex;\n"
    "attribute vec2 TexCoord0;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "varying vec2 vUV;\n"
    "void main() { vUV = TexCoord0; gl_Position = WorldViewProjectionMatrix * Vertex; }\n";

// The effect loader's signature has no parameter for a driver, so loadTextured finds it here.
// SetUp sets it before installing the loader, and TearDown clears it only after putting the old
// loader back.
video::IVideoDriver* g_driver = nullptr;

// The built-in effects: every one draws its texture unlit, without depth or culling.
boost::intrusive_ptr<video::CMaterialRenderer> loadTextured(video::CMaterialRendererManager& manager, const char*,
                                                            const char* effect)
{
    boost::intrusive_ptr<video::CGLSLShader> shader =
        testkit::makeGLSLShader(g_driver, "sky", TextureOnlyVertexShader, TextureOnlyFragmentShader);
    // The shader is tested first, so a failed compile returns null before a material renderer has
    // been begun under this effect name.
    if (!shader || !manager.beginMaterialRenderer(effect, true))
        return nullptr;
    manager.beginTechnique("main", true);
    // The pass has to be added between beginTechnique and endTechnique; endMaterialRenderer then
    // yields the handle that get() turns into the finished renderer.
    manager.addRenderPass(shader, testkit::passState(false, false));
    manager.endTechnique(true, 0);
    return manager.get(manager.endMaterialRenderer());
}

struct SkyBoxMesaTest : ::testing::Test {
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, platform::GLApi::ES2, W, H);
        // A failed assertion leaves SetUp at once, but TearDown still runs, which is why it tests
        // Driver before dropping it.
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES 2.0 context";
        g_driver = Driver;
        Saved = video::CMaterialRendererManager::BuiltInEffectLoader;
        video::CMaterialRendererManager::BuiltInEffectLoader = loadTextured;
    }
    void TearDown() override
    {
        video::CMaterialRendererManager::BuiltInEffectLoader = Saved;
        g_driver = nullptr;
        if (Driver)
            Driver->drop();
    }
    // Makes a 4 x 4 texture of one colour, so whichever texel the centre pixel samples, the
    // expected value is the same.
    CSkyBoxSceneNode::TexturePtr solid(const char* name, video::SColor color)
    {
        boost::intrusive_ptr<video::CImage> image(
            new video::CImage(video::EPF_R8G8B8A8, core::dimension2d<s32>(4, 4)), false);
        image->fill(color);
        return Driver->getTextureManager()->addTexture(name, image, false);
    }
    void centre(u8 px[4])
    {
        // Needs the ES2 context to be current and the frame to be drawn already; it reads one RGBA
        // pixel, four bytes, into px.
        Ctx.GLES2()->ReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
    video::CMaterialRendererManager::TBuiltInEffectLoader Saved = nullptr;
};

} // namespace

TEST_F(SkyBoxMesaTest, FaceInTheViewingDirectionFillsTheScreen)
{
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(Driver, nullptr, nullptr, nullptr, nullptr), false);
    const video::SColor red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    // The face arguments run top, bottom, left, right, front, back. Bottom, left and right stay
    // null, so looking along +X meets a face without a texture.
    boost::intrusive_ptr<CSkyBoxSceneNode> sky(
        new CSkyBoxSceneNode(Driver, solid("top", blue), nullptr, nullptr, nullptr, solid("front", red),
                             solid("back", green)),
        false);
    manager->getRootSceneNode()->addChild(sky.get());
    // The camera stands well away from the origin, so the views only hit the right faces if the
    // box is drawn around the camera and not around the world's centre.
    boost::intrusive_ptr<CCameraSceneNode> camera(
        new CCameraSceneNode(-1, core::vector3d<f32>(300, 20, -40), core::vector3d<f32>(300, 20, 0)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());

    const struct {
        const char* what;
        // The direction is added to the camera position after scaling by 100. The upward case
        // leans by 0.01 in Z so that the view is not exactly parallel to the Y axis.
        core::vector3d<f32> look;
        u8 r, g, b;
    } cases[] = {
        {"along +Z: the back face", {0, 0, 1}, 0, 255, 0},
        {"along -Z: the front face", {0, 0, -1}, 255, 0, 0},
        {"up: the top face", {0, 1, 0.01f}, 0, 0, 255},
        {"along +X: no texture, background", {1, 0, 0}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera->setTarget(camera->getPosition() + c.look * 100);
        // Clearing to black removes the colour of the previous case, and is also what the +X case
        // expects to see.
        ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager->drawAll();
        Driver->flush();
        u8 px[4] = {};
        // Read after the flush and before endScene, while the frame is still open.
        centre(px);
        EXPECT_EQ(px[0], c.r);
        EXPECT_EQ(px[1], c.g);
        EXPECT_EQ(px[2], c.b);
        EXPECT_TRUE(Driver->endScene());
    }
}

}  // namespace test_SkyBoxMesaTest
}  // namespace
