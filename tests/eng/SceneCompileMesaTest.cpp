// A hundred cubes drawn by each driver generation on Mesa, once as nodes and once compiled
// into a batch node: the same pixels in fewer draw calls.
#include "Game/platform/linux/GLContext.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CBatchSceneNode.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CShapeBuffer.h"
#include "eng/os/Timer.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/GLES2Materials.h"
#include "support/MesaDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {
namespace test_SceneCompileMesaTest {

using namespace eng;
using namespace eng::scene;

namespace {

constexpr int W = 64, H = 64;

// Vertex colours on both generations, alpha blended when blend.
boost::intrusive_ptr<video::CMaterial> colourMaterial(video::IVideoDriver* driver, bool fixed, const char* name,
                                                      bool blend = false)
{
    // The ES2 path compiles a GLSL pair. The fixed path needs the driver's shader manager to be
    // the fixed-function one and returns null if it is not, which the callers catch with
    // ASSERT_TRUE.
    if (!fixed)
        return testkit::makeMaterial(
            driver, name, testkit::makeGLSLShader(driver, name, testkit::ColorVertexShader, testkit::ColorFragmentShader),
            testkit::passState(blend, false));
    auto* shaders = dynamic_cast<video::CFixedGLShaderManager*>(driver->getShaderManager());
    if (!shaders)
        return nullptr;
    video::CMaterialRendererManager* manager = driver->getMaterialRendererManager();
    // The calls nest and must stay in this order: renderer, technique, pass, then the ends in
    // reverse. endMaterialRenderer gives the value from which the instance is obtained.
    manager->beginMaterialRenderer(name, true);
    manager->beginTechnique("main", true);
    manager->addRenderPass(
        shaders->createShader(nullptr, video::SFixedGLShaderVertexState(), video::SFixedGLShaderFragmentState()),
        testkit::passState(blend, false));
    manager->endTechnique(true, 0);
    return manager->getMaterialInstance(manager->endMaterialRenderer(), true);
}

// Runs each test once per driver generation; the parameter is true for ES1 and false for ES2. The
// driver is dropped in TearDown, before the Ctx member that it was created with is destroyed.
struct SceneCompileMesaTest : ::testing::TestWithParam<bool> {
    bool fixed() const { return GetParam(); }
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, fixed() ? platform::GLApi::ES1 : platform::GLApi::ES2, W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES context";
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp failed, and Driver is null then.
        if (Driver)
            Driver->drop();
    }
    // The frame's pixels and its draw calls.
    std::vector<u8> frame(CSceneManager& manager, u32& drawCalls)
    {
        // Four bytes per pixel, 64 x 64 x 4 = 16384 in all. The drawing is flushed before the
        // pixels are read, and they are read before the scene is ended.
        std::vector<u8> pixels(W * H * 4);
        EXPECT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager.drawAll();
        Driver->flush();
        if (fixed())
            Ctx.GLES1()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        else
            Ctx.GLES2()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_TRUE(Driver->endScene());
        drawCalls = Driver->getDrawCallCount();
        return pixels;
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
};

} // namespace

TEST_P(SceneCompileMesaTest, CompiledCubesDrawTheSamePixelsInFewerCalls)
{
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(Driver, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<video::CMaterial> white = colourMaterial(Driver, fixed(), "white");
    ASSERT_TRUE(white);
    boost::intrusive_ptr<CMesh> cube =
        createCubeMesh((1u << video::EVA_POSITION) | (1u << video::EVA_COLOR0), Driver, 0.7f);
    ASSERT_TRUE(cube);
    cube->setMaterial(0, white, nullptr);
    std::vector<ISceneNode*> cubes;
    for (int i = 0; i < 100; ++i) {
        CMeshSceneNode* node = new CMeshSceneNode(cube);
        // Places a 10 x 10 grid at three depths: i = 37 lands at (2.5, -1.5, 1). The cubes are 0.7
        // wide on a spacing of 1, so they never touch one another.
        node->setPosition(core::vector3d<f32>((f32)(i % 10) - 4.5f, (f32)(i / 10) - 4.5f, (f32)(i % 3)));
        manager->getRootSceneNode()->addChild(node);
        node->updateAbsolutePosition();
        // The parent holds its own reference after addChild, so the raw pointers in cubes stay
        // valid while the scene exists.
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
    // Compiling leaves the source nodes in the scene. Without hiding them both versions would be
    // drawn and the call count would mean nothing.
    for (ISceneNode* node : cubes)
        node->setVisible(false);
    manager->getRootSceneNode()->addChild(batch.get());
    u32 batchCalls = 0;
    const std::vector<u8> compiled = frame(*manager, batchCalls);

    // lit counts pixels by their red value and must exceed 4096 / 8 = 512, so two black frames
    // cannot pass as equal. differing counts colour channels that are more than 2 apart; alpha is
    // not compared.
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

    // Every other segment hidden: the next frame gathers other indices than the cached ones.
    CBatchMesh& mesh = batch->getBatchMesh();
    // The test does not assume that segments are in the order of the cubes, so it remembers the
    // box centres of the hidden ones to find the matching nodes later.
    std::vector<core::vector3d<f32>> hidden;
    for (u32 k = 0; k < mesh.getSegmentCount(); k += 2) {
        mesh.getRecord(k).Visible = 0;
        hidden.push_back(mesh.getRecord(k).Box->getCenter());
    }
    os::Timer::tick();
    const std::vector<u8> halfCompiled = frame(*manager, batchCalls);
    EXPECT_LE(batchCalls, 1u);
    // Now the same half is drawn as nodes. The batch has to be off, or it would supply the picture
    // it is being compared with.
    batch->setVisible(false);
    for (ISceneNode* node : cubes) {
        const core::vector3d<f32> at = node->getAbsolutePosition();
        // A node is shown unless its position matches a hidden centre. Cubes are at least 1 apart,
        // so the tolerance of 0.001 cannot match a neighbour.
        node->setVisible(std::none_of(hidden.begin(), hidden.end(), [&](const core::vector3d<f32>& c) {
            return c.getDistanceFrom(at) < 1e-3f;
        }));
    }
    os::Timer::tick();
    const std::vector<u8> halfNodes = frame(*manager, nodeCalls);
    // Segments 0, 2, up to 98 were hidden, so 50 of the 100 cubes remain, at one call each.
    EXPECT_EQ(nodeCalls, 50u);
    int changed = 0;
    differing = 0;
    for (size_t i = 0; i < asNodes.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) {
            differing += std::abs((int)halfNodes[i + c] - (int)halfCompiled[i + c]) > 2;
            // Compares with the full picture as well. If hiding had no effect, the two half frames
            // would agree for the wrong reason.
            changed += std::abs((int)halfNodes[i + c] - (int)asNodes[i + c]) > 2;
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(differing, 0);
}

// Translucent cubes of two materials at interleaved depths: the sorted transparent list
// switches batch often, so each run of one batch is gathered into the one reused index buffer.
TEST_P(SceneCompileMesaTest, CompiledTranslucentCubesBlendAsTheNodesDo)
{
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(Driver, nullptr, nullptr, nullptr, nullptr), false);
    const video::SColor colours[2] = {video::SColor(0x60FF4020), video::SColor(0x6020C0FF)};
    boost::intrusive_ptr<CMesh> cubes[2];
    for (int m = 0; m < 2; ++m) {
        boost::intrusive_ptr<video::CMaterial> glass = colourMaterial(Driver, fixed(), m ? "glassB" : "glassA", true);
        ASSERT_TRUE(glass);
        // Each material gets its own mesh because the colours are written into the vertices, and
        // nodes sharing a mesh would share them too.
        cubes[m] = createCubeMesh((1u << video::EVA_POSITION) | (1u << video::EVA_COLOR0), Driver, 1.2f);
        ASSERT_TRUE(cubes[m]);
        CShapeBuffer shape(cubes[m]->getMeshBuffer(0));
        for (u32 v = 0; v < shape.vertexCount(); ++v)
            shape.setColor(v, colours[m]);
        cubes[m]->setMaterial(0, glass, nullptr);
    }
    std::vector<ISceneNode*> nodes;
    for (int i = 0; i < 16; ++i) {
        CMeshSceneNode* node = new CMeshSceneNode(cubes[i % 2]);
        // i = 9 lands at (-2, 0.45, 2.25). Cubes of 1.2 on spacings of 0.8 and 0.9 overlap, so the
        // blending order shows in the pixels. 7 and 16 have no common factor, giving 16 different
        // depths, and (i * 7) % 16 is odd exactly when i is, so the material changes at every step
        // in depth.
        node->setPosition(core::vector3d<f32>((f32)(i % 8) * 0.8f - 2.8f, (f32)(i / 8) * 0.9f - 0.45f,
                                              (f32)((i * 7) % 16) * 0.15f));
        manager->getRootSceneNode()->addChild(node);
        node->updateAbsolutePosition();
        node->drop();
        nodes.push_back(node);
    }
    boost::intrusive_ptr<CCameraSceneNode> camera(
        new CCameraSceneNode(-1, core::vector3d<f32>(0, 0, -8), core::vector3d<f32>(0, 0, 0)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());

    os::Timer::tick();
    u32 nodeCalls = 0;
    const std::vector<u8> asNodes = frame(*manager, nodeCalls);
    boost::intrusive_ptr<CBatchSceneNode> batch(
        manager->compile(nodes, nullptr, false, nullptr, nullptr, core::vector3d<f32>(0, 0, 0)), false);
    ASSERT_TRUE(batch);
    ASSERT_GE(batch->getBatchMesh().getMeshBufferCount(), 1u);
    // With both materials blended nothing may land in the solid part, which is not sorted with the
    // transparent list.
    EXPECT_EQ(batch->getSolidBatchCount(), 0u);
    for (ISceneNode* node : nodes)
        node->setVisible(false);
    manager->getRootSceneNode()->addChild(batch.get());

    // The second frame repeats the check after the index buffer has already been filled once, so
    // leftovers from the first frame would show.
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        os::Timer::tick();
        u32 batchCalls = 0;
        const std::vector<u8> compiled = frame(*manager, batchCalls);
        int lit = 0, differing = 0;
        for (size_t i = 0; i < asNodes.size(); i += 4) {
            // Adds red and blue so that cubes of either colour count as lit.
            lit += asNodes[i] + asNodes[i + 2] > 60;
            for (size_t c = 0; c < 3; ++c)
                differing += std::abs((int)asNodes[i + c] - (int)compiled[i + c]) > 2;
        }
        EXPECT_GT(lit, W * H / 16) << "the cubes are on screen";
        EXPECT_EQ(differing, 0);
        // Equal counts are allowed here: with materials alternating in depth, a run may be a
        // single cube and save no call.
        EXPECT_LE(batchCalls, nodeCalls);
    }
}

// The lambda turns the parameter into the last part of the test name, so a failure names the
// generation instead of an index.
INSTANTIATE_TEST_SUITE_P(Generations, SceneCompileMesaTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES1" : "ES2"; });

}  // namespace test_SceneCompileMesaTest
}  // namespace
