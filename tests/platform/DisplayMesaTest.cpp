// The game's display and scene manager on Mesa (headless EGL): the frame's clear colour, and
// a scene drawn through SceneMgr with the game's camera, read back.
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/SceneStandins.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/platform/linux/EngGLView.h"
#include "eng/IDevice.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/IVideoDriver.h"
#include "support/GLES2Materials.h"
#include "support/ScopedScreenSize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int W = 48, H = 32;

struct Generation {
    platform::GLApi api;
    const char* name;
};

class DisplayMesaTest : public ::testing::TestWithParam<Generation> {
protected:
    void SetUp() override
    {
        platform::EngGLLayer layer;
        layer.width = W;
        layer.height = H;
        layer.api = GetParam().api;
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        display = Display::Create();
        ASSERT_TRUE(display->Open(W, H, nullptr));
    }
    void TearDown() override
    {
        Display::Release();
    }
    // The pixel at (x, y), y from the top.
    std::vector<int> Pixel(const std::vector<uint8_t>& px, int x, int y) const
    {
        const size_t i = ((size_t)(H - 1 - y) * W + (size_t)x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    static bool Near(const std::vector<int>& p, int r, int g, int b)
    {
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    }

    platform::EngGLView view;
    Display* display = nullptr;
    testkit::ScopedScreenSize screen{W, H};
};

TEST_P(DisplayMesaTest, FrameClearsToTheGivenColour)
{
    std::vector<uint8_t> px;
    for (int frame = 0; frame < 2; ++frame) {
        const int red = 40 + frame * 120;
        ASSERT_TRUE(display->Update());
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(red, 200, 30, 255)));
        display->EndRender();
        ASSERT_TRUE(view.readPixels(px));
        ASSERT_EQ(px.size(), (size_t)W * H * 4);
        for (int y : {0, H / 2, H - 1})
            for (int x : {0, W / 2, W - 1})
                EXPECT_TRUE(Near(Pixel(px, x, y), red, 200, 30)) << "frame " << frame << " at " << x << "," << y;
    }
}

TEST_P(DisplayMesaTest, SceneDrawnThroughTheSceneManagerAndTheGameCamera)
{
    if (GetParam().api != platform::GLApi::ES2)
        GTEST_SKIP() << "the test material is a GLSL one";
    eng::video::IVideoDriver* driver = display->GetEngDevice()->getVideoDriver();
    SceneMgr sceneMgr(display);
    auto* camera = new EntityCamera(sceneMgr.m_rootEntity);
    eng::core::vector3d<float> eye(0, 0, -3), target(0, 0, 0);
    camera->m_camera->SetPosition(&eye);
    camera->m_camera->SetTarget(&target);
    sceneMgr.SetActiveCamera(camera);
    sceneMgr.SetViewPort(eng::core::rect<int>(0, 0, W, H));

    boost::intrusive_ptr<eng::video::CMaterial> white = testkit::makeMaterial(
        driver, "colour",
        testkit::makeGLSLShader(driver, "colour", testkit::ColorVertexShader, testkit::ColorFragmentShader),
        testkit::passState(false, false));
    ASSERT_TRUE(white);
    boost::intrusive_ptr<eng::scene::CMesh> cube = eng::scene::createCubeMesh(
        (1u << eng::video::EVA_POSITION) | (1u << eng::video::EVA_COLOR0), driver, 1);
    ASSERT_TRUE(cube);
    cube->setMaterial(0, white, nullptr);
    boost::intrusive_ptr<eng::scene::CMeshSceneNode> node(new eng::scene::CMeshSceneNode(cube), false);
    sceneMgr.GetEngSceneMgr()->getRootSceneNode()->addChild(node.get());

    std::vector<uint8_t> px;
    const struct {
        const char* what;
        float x;
        bool centre;
    } cases[] = {{"in view", 0, true}, {"moved out of view", 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node->setPosition(eng::core::vector3d<float>(c.x, 0, 0));
        node->updateAbsolutePosition();
        sceneMgr.Update(33);
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
        sceneMgr.Render(nullptr);
        display->EndRender();
        ASSERT_TRUE(view.readPixels(px));
        EXPECT_EQ(Near(Pixel(px, W / 2, H / 2), 255, 255, 255), c.centre);
        EXPECT_TRUE(Near(Pixel(px, 0, 0), 0, 0, 0)) << "the corner stays clear";
    }
    node->remove();
}

TEST_P(DisplayMesaTest, SmallRenderTextureIsStretchedBackOverTheScreen)
{
    std::unique_ptr<testkit::Scoped2DEffects> effects;
    if (GetParam().api == platform::GLApi::ES2)
        effects = std::make_unique<testkit::Scoped2DEffects>(display->GetEngDevice()->getVideoDriver());
    s_enableRender2SmallTexture = true;
    ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(30, 60, 220, 255)));
    display->EndRender();
    s_enableRender2SmallTexture = false;
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    for (int y : {0, H / 2, H - 1})
        for (int x : {0, W / 2, W - 1})
            EXPECT_TRUE(Near(Pixel(px, x, y), 30, 60, 220)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, DisplayMesaTest,
                         ::testing::Values(Generation{platform::GLApi::ES2, "ES2"},
                                           Generation{platform::GLApi::ES1, "ES1"}),
                         [](const ::testing::TestParamInfo<Generation>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
