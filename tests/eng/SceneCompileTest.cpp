// Compiling static nodes into a batch node through the scene manager's batch driver.
#include "eng/os/Timer.h"
#include "eng/scene/CBatchSceneNode.h"
#include "eng/scene/CMesh.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/SBatchCompileCallbacks.h"
#include "eng/scene/SceneMaterial.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/IndexedMeshBuffer.h"
#include "support/MaterialTestSupport.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace test_SceneCompileTest {

using namespace eng;
using namespace eng::scene;

namespace {

// Builds small scenes of cubes, has the scene manager compile them into a batch node, and checks
// the merged mesh, its materials, the lifetime of its sources and its draw calls. The fixture's
// material() and addCube() feed the scene: a cube hangs under the root and is also held in cubes,
// from which nodes() makes the list given to compile(). The test driver records draws, so results
// are read from the batch mesh or from that record.
typedef core::vector3d<f32> V;

// Keeps the segment indices in the order the compile reports them, so a test can check the order
// as well as the number of calls.
struct CountingSegments : ISegmentCompileCallback {
    void operator()(CBatchMesh* mesh, u32 segment, SCompileInfo info) override
    {
        EXPECT_NE(mesh, nullptr);
        EXPECT_NE(info.PrimitiveStream, nullptr);
        Segments.push_back(segment);
    }
    std::vector<u32> Segments;
};

struct SceneCompileTest : ::testing::Test {
    // Must stay above driver: members are initialised in declaration order, and the driver's
    // initialiser reads this pointer.
    video::CFixedGLShaderManager* shaders = new video::CFixedGLShaderManager();
    testkit::MaterialTestDriver driver{video::EDT_OGLES1, 4, 6, shaders};
    // The false makes the pointer adopt the reference the new object already has; with the default
    // it would add a second one and the manager would outlive the fixture.
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false};
    std::vector<boost::intrusive_ptr<CMeshSceneNode>> cubes;

    // Runs while the driver member still exists. Node references go first, then the manager's
    // scene, then the manager, and the material renderers last, when the scene no longer uses
    // them.
    ~SceneCompileTest() override
    {
        cubes.clear();
        manager->clear();
        manager.reset();
        driver.getMaterialRendererManager()->removeAll(true);
    }
    // Makes a renderer with one technique and one pass. The begin and end calls must nest, and
    // endMaterialRenderer() yields the id by which the finished renderer is fetched. Blending is
    // the one render state set here, and it decides whether the material counts as transparent.
    boost::intrusive_ptr<video::CMaterial> material(const char* name, bool blend)
    {
        video::SFixedGLShaderVertexState vs;
        vs.setColorGen(7);
        boost::intrusive_ptr<video::IShader> shader =
            shaders->createShader("", vs, video::SFixedGLShaderFragmentState());
        video::CMaterialRendererManager& m = *driver.getMaterialRendererManager();
        m.beginMaterialRenderer(name, true);
        m.beginTechnique("main", true);
        video::detail::renderpass::SRenderState state;
        state.setBlendEnable(blend);
        m.addRenderPass(shader, state);
        m.endTechnique(true, 0);
        return video::CMaterial::allocate(m.get(m.endMaterialRenderer()), name);
    }
    CMeshSceneNode* addCube(const V& at, const boost::intrusive_ptr<video::CMaterial>& m)
    {
        std::vector<V> positions;
        std::vector<u16> indices;
        testkit::makeSeparateFaceCube(positions, indices);
        boost::intrusive_ptr<CMesh> mesh(new CMesh(), false);
        mesh->addMeshBuffer(testkit::makeIndexedMeshBuffer(&driver, positions, indices), m, nullptr);
        mesh->recalculateBoundingBox();
        boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh, 5, at), false);
        manager->getRootSceneNode()->addChild(node.get());
        // No frame has been drawn yet, so the world position is brought up to date by hand before
        // a compile bakes it into vertices.
        node->updateAbsolutePosition();
        cubes.push_back(node);
        return node.get();
    }
    std::vector<ISceneNode*> nodes() const
    {
        std::vector<ISceneNode*> out;
        for (const auto& c : cubes)
            out.push_back(c.get());
        return out;
    }
};

TEST_F(SceneCompileTest, CompilingIntoNothingMakesANewNodeOfTheMergedCubes)
{
    boost::intrusive_ptr<video::CMaterial> rock = material("rock", false);
    addCube(V(0, 0, 0), rock);
    addCube(V(10, 0, 0), rock);
    CountingSegments segments;
    // With no target node compile() returns a new one, whose reference the pointer adopts.
    boost::intrusive_ptr<CBatchSceneNode> node(
        manager->compile(nodes(), nullptr, false, &segments, nullptr, V(0, 0, 0)), false);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getID(), -1);
    const CBatchMesh& mesh = node->getBatchMesh();
    ASSERT_EQ(mesh.getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh.getSegmentCount(), 2u);
    EXPECT_EQ(segments.Segments, (std::vector<u32>{0, 1}));
    // Two cubes of 24 vertices, four for each of six faces, give 48; their 36 indices apiece give
    // 72.
    EXPECT_EQ(mesh.getBatch(0).Buffer->VertexStreams->getVertexCount(), 48u);
    EXPECT_EQ(mesh.getBatch(0).Buffer->PrimitiveStream.ElementCount, 72u);
    // Baked in world space: the second cube is 10 to the right.
    EXPECT_FLOAT_EQ(mesh.getBoundingBox().MaxEdge.X, 11.f);
    // The cubes reach 1 from their centres, so the merged box runs from 0 - 1 to 10 + 1 along X.
    EXPECT_FLOAT_EQ(mesh.getBoundingBox().MinEdge.X, -1.f);
    EXPECT_EQ(manager->getVideoDriver(), &driver) << "the video driver is current again";

    // Compiling again into the same node appends to its mesh.
    EXPECT_EQ(manager->compile(cubes[0].get(), node.get(), false, nullptr, nullptr, V(0, 0, 0)), node.get());
    // The repeated cube is not recognised as already present: 2 segments plus 1 make 3.
    EXPECT_EQ(node->getBatchMesh().getSegmentCount(), 3u);
}

TEST_F(SceneCompileTest, TransparentNodesAreMergedAndEachBatchGetsItsOwnRenderer)
{
    addCube(V(0, 0, 0), material("rock", false));
    addCube(V(5, 0, 0), material("glass", true));
    // Passes the root in place of a list, so the compile has to find the cubes below it.
    boost::intrusive_ptr<CBatchSceneNode> node(
        manager->compile(manager->getRootSceneNode(), nullptr, false, nullptr, nullptr, V(0, 0, 0)), false);
    const CBatchMesh& mesh = node->getBatchMesh();
    ASSERT_EQ(mesh.getMeshBufferCount(), 2u);
    EXPECT_EQ(mesh.getSegmentCount(), 2u);
    EXPECT_EQ(node->getSolidBatchCount(), 1u) << "the glass batch sorts last";
    const video::CMaterialRenderer* a = mesh.getMaterial(0)->getMaterialRenderer().get();
    const video::CMaterialRenderer* b = mesh.getMaterial(1)->getMaterialRenderer().get();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_STRNE(a->getName(), b->getName());
    EXPECT_EQ(std::strlen(a->getName()), 20u);
    ASSERT_EQ(a->getTechniqueCount(), 1);
    EXPECT_STREQ(a->getTechnique(0).Name.c_str(), "ZeTechnique");
    EXPECT_STREQ(b->getTechnique(0).Name.c_str(), "ZeTechnique");
    EXPECT_TRUE(isTransparent(mesh.getMaterial(1).get()));
}

TEST_F(SceneCompileTest, BatchRendererStartsFromIdentityDefaults)
{
    addCube(V(0, 0, 0), material("rock", false));
    boost::intrusive_ptr<CBatchSceneNode> node(
        manager->compile(nodes(), nullptr, false, nullptr, nullptr, V(0, 0, 0)), false);
    ASSERT_EQ(node->getBatchMesh().getMeshBufferCount(), 1u);
    const video::CMaterialRenderer* r = node->getBatchMesh().getMaterial(0)->getMaterialRenderer().get();
    ASSERT_TRUE(r);
    // A later instance of the batch renderer starts white, not black.
    bool sawColour = false;
    for (u16 id = 0; id < r->getParameterCount(); ++id) {
        if (r->getParameterDefs()[id].ValueType != video::ESPVT_COLOR)
            continue;
        // Starts at zero so that a getParameter() which wrote nothing would fail the comparison
        // with white.
        video::SColor c(0);
        ASSERT_TRUE(r->getParameter(id, 0, c));
        EXPECT_EQ(c.color, 0xFFFFFFFFu) << r->getParameterDefs()[id].Name.c_str();
        sawColour = true;
    }
    // Without this the test would pass on a renderer that has no colour parameter.
    EXPECT_TRUE(sawColour);
}

TEST_F(SceneCompileTest, DynamicSegmentKeepsItsSourceAliveForItsBox)
{
    struct Node : CMeshSceneNode {
        using CMeshSceneNode::CMeshSceneNode;
        // Writes through Gone without a check, so the flag's address must be set before the last
        // reference goes.
        ~Node() override { *Gone = true; }
        bool* Gone = nullptr;
    };
    bool gone = false;
    {
        std::vector<V> positions;
        std::vector<u16> indices;
        testkit::makeSeparateFaceCube(positions, indices);
        boost::intrusive_ptr<CMeshBuffer> buffer = testkit::makeIndexedMeshBuffer(&driver, positions, indices);
        buffer->IsAppendBuffer = true; // a buffer whose draws stay live in a batch
        boost::intrusive_ptr<CMesh> mesh(new CMesh(), false);
        mesh->addMeshBuffer(buffer, material("rock", false), nullptr);
        mesh->recalculateBoundingBox();
        boost::intrusive_ptr<Node> node(new Node(mesh, 5, V(20, 0, 0)), false);
        node->Gone = &gone;
        manager->getRootSceneNode()->addChild(node.get());
        node->updateAbsolutePosition();
        // When this block ends the local pointers go, leaving the node to cubes and the scene tree
        // until the batch takes its own hold.
        cubes.push_back(node);
    }
    boost::intrusive_ptr<CBatchSceneNode> batch(
        manager->compile(nodes(), nullptr, false, nullptr, nullptr, V(0, 0, 0)), false);
    ASSERT_EQ(batch->getBatchMesh().getSegmentCount(), 1u);
    ASSERT_TRUE(batch->getBatchMesh().getSegment(0).isDynamic());
    // A copy taken before the node leaves the tree, to compare with what the batch reports later.
    const core::aabbox3d<f32> box = cubes[0]->getBoundingBox();

    // The scene lets go of the compiled node, as a compile's caller does.
    cubes[0]->remove();
    cubes.clear();
    EXPECT_FALSE(gone) << "the batch still reads the node's box every frame";
    // Moves the engine on by one tick, so the box queries below fall in a new frame after the
    // source has left the scene.
    ++os::Timer::TickCount;
    EXPECT_EQ(batch->getBatchMesh().getBoundingBox().MinEdge, box.MinEdge);
    EXPECT_EQ(batch->getBatchMesh().getBoundingBox().MaxEdge, box.MaxEdge);
    batch.reset();
    EXPECT_TRUE(gone);
}

TEST_F(SceneCompileTest, CompiledNodeDrawsEachBatchWithOneCall)
{
    boost::intrusive_ptr<video::CMaterial> rock = material("rock", false);
    for (int i = 0; i < 10; ++i)
        addCube(V((f32)i * 3, 0, 0), rock);
    boost::intrusive_ptr<CBatchSceneNode> node(
        manager->compile(nodes(), nullptr, false, nullptr, nullptr, V(0, 0, 0)), false);
    // Hides the ten sources, which would otherwise add draws of their own to the count.
    for (const auto& c : cubes)
        c->setVisible(false);
    node->setSegmentCulling(CULLING_OFF);
    manager->getRootSceneNode()->addChild(node.get());
    // Forgets what was recorded during set-up and compiling, so the count covers drawAll() alone.
    driver.clearCalls();
    manager->drawAll();
    EXPECT_EQ(driver.Draws.size(), 1u) << "drawn on the process's first frame too";
}

} // namespace

}  // namespace test_SceneCompileTest
}  // namespace
