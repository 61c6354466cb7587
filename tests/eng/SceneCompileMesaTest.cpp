// A hundred cubes drawn by the OpenGL ES 2.0 driver on Mesa, once as nodes and once compiled
// into a batch node: the same pixels in fewer draw calls.
#include "Game/platform/linux/GLContext.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CBatchSceneNode.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/GLES2Materials.h"
#include "support/MesaDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
namespace test_SceneCompileMesaTest {

using namespace eng;
using namespace eng::scene;

namespace {

constexpr int W = 64, H = 64;

struct SceneCompileMesaTest : ::testing::Test {
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, platform::GLApi::ES2, W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES 2.0 context";
    }
    void TearDown() override
    {
        if (Driver)
            Driver->drop();
    }
    // The frame's pixels and its draw calls.
    std::vector<u8> frame(CSceneManager& manager, u32& drawCalls)
    {
        std::vector<u8> pixels(W * H * 4);
        EXPECT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager.drawAll();
        Driver->flush();
        Ctx.GLES2()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_TRUE(Driver->endScene());
        drawCalls = Driver->getDrawCallCount();
        return pixels;
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
};

} // namespace

TEST_F(SceneCompileMesaTest, CompiledCubesDrawTheSamePixelsInFewerCalls)
{
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(Driver, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<video::CMaterial> white = testkit::makeColourMaterial(Driver);
    ASSERT_TRUE(white);
    boost::intrusive_ptr<CMesh> cube =
        createCubeMesh((1u << video::EVA_POSITION) | (1u << video::EVA_COLOR0), Driver, 0.7f);
    ASSERT_TRUE(cube);
    cube->setMaterial(0, white, nullptr);
    std::vector<ISceneNode*> cubes;
    for (int i = 0; i < 100; ++i) {
        CMeshSceneNode* node = new CMeshSceneNode(cube);
        node->setPosition(core::vector3d<f32>((f32)(i % 10) - 4.5f, (f32)(i / 10) - 4.5f, (f32)(i % 3)));
        manager->getRootSceneNode()->addChild(node);
        node->updateAbsolutePosition();
        node->drop();
        cubes.push_back(node);
    }
    boost::intrusive_ptr<CCameraSceneNode> camera(
        new CCameraSceneNode(-1, core::vector3d<f32>(0, 0, -8), core::vector3d<f32>(0, 0, 0)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());

    u32 nodeCalls = 0;
    const std::vector<u8> asNodes = frame(*manager, nodeCalls);

    boost::intrusive_ptr<CBatchSceneNode> batch(
        manager->compile(cubes, nullptr, false, nullptr, nullptr, core::vector3d<f32>(0, 0, 0)), false);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->getBatchMesh().getSegmentCount(), 100u);
    for (ISceneNode* node : cubes)
        node->setVisible(false);
    manager->getRootSceneNode()->addChild(batch.get());
    u32 batchCalls = 0;
    const std::vector<u8> compiled = frame(*manager, batchCalls);

    int lit = 0, differing = 0;
    for (size_t i = 0; i < asNodes.size(); i += 4) {
        lit += asNodes[i] > 128;
        for (size_t c = 0; c < 3; ++c)
            differing += std::abs((int)asNodes[i + c] - (int)compiled[i + c]) > 2;
    }
    EXPECT_GT(lit, W * H / 8) << "the cubes are on screen";
    EXPECT_EQ(differing, 0);
    EXPECT_LT(batchCalls, nodeCalls);
    EXPECT_LE(batchCalls, 1u);
}

}  // namespace test_SceneCompileMesaTest
}  // namespace
