/*
 * Runs mesh scene nodes through a real scene manager whose driver only records what it is asked to
 * draw. The fixture makes one mesh with a solid, a transparent and a material-less buffer, and
 * addNode hangs a node for it under the manager's root. The drawing tests then call drawAll and
 * compare the driver's Draws and Calls with literal lists, so the order of passes, materials and
 * transforms is pinned exactly. The attribute test goes through the manager's mesh cache instead,
 * which turns a node's mesh into a name and back.
 */
#include "eng/io/CAttributes.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CMeshCache.h"
#include "eng/scene/CMeshSceneNode.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {
namespace test_MeshSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

struct MeshSceneNodeTest : ::testing::Test {
    // Declared first because the manager and both materials are built from its address: members
    // are destroyed in reverse order, so the driver outlives them.
    testkit::SceneTestDriver driver;
    // The false makes the pointer take over the reference the new object starts with; adding
    // another would keep the manager alive after the test.
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false};
    boost::intrusive_ptr<video::CMaterial> rock = testkit::makeSceneMaterial(&driver, "rock", false);
    boost::intrusive_ptr<video::CMaterial> glass = testkit::makeSceneMaterial(&driver, "glass", true);

    // A mesh of three cube buffers: solid, glass and one without a material.
    boost::intrusive_ptr<CMesh> makeMesh()
    {
        boost::intrusive_ptr<CMesh> mesh(new CMesh(), false);
        const char* names[] = {"solid", "glass", "bare"};
        for (int i = 0; i < 3; ++i) {
            boost::intrusive_ptr<CMesh> cube = createCubeMesh(DefaultShapeAttributes, &driver, 1);
            driver.nameBuffer(cube->getMeshBuffer(0).get(), names[i]);
            // Buffer 0 gets rock, buffer 1 glass and buffer 2 a null material, so the buffer
            // without a material sits behind the transparent one in mesh order.
            mesh->addMeshBuffer(cube->getMeshBuffer(0), i == 0 ? rock : (i == 1 ? glass : nullptr), nullptr);
        }
        mesh->recalculateBoundingBox();
        return mesh;
    }
    boost::intrusive_ptr<CMeshSceneNode> addNode(const boost::intrusive_ptr<IMesh>& mesh)
    {
        boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh), false);
        manager->getRootSceneNode()->addChild(node.get());
        return node;
    }
};

} // namespace

TEST_F(MeshSceneNodeTest, BuffersDrawInThePassOfTheirMaterial)
{
    boost::intrusive_ptr<CMeshSceneNode> node = addNode(makeMesh());
    node->setPosition(core::vector3d<f32>(0, 3, 0));
    manager->update(0);
    manager->drawAll();
    ASSERT_EQ(driver.Draws.size(), 3u);
    // The draw order differs from the mesh order solid, glass, bare: a buffer without a material
    // goes with the solid pass, and glass waits for the transparent pass after it.
    EXPECT_EQ(driver.Draws[0].Buffer, "solid");
    EXPECT_EQ(driver.Draws[0].Material, "rock");
    EXPECT_EQ(driver.Draws[1].Buffer, "bare");
    EXPECT_EQ(driver.Draws[1].Material, "none");
    EXPECT_EQ(driver.Draws[1].Technique, 255);
    EXPECT_EQ(driver.Draws[2].Buffer, "glass");
    EXPECT_EQ(driver.Draws[2].Material, "glass");
    for (const auto& d : driver.Draws)
        EXPECT_EQ(d.World.getTranslation(), core::vector3d<f32>(0, 3, 0));
    // Rendered twice for three buffers, because the node is rendered once per pass it takes part
    // in and solid and bare share a pass.
    EXPECT_EQ(node->getRenderCount(), 2u);
}

TEST_F(MeshSceneNodeTest, ShadowCastersAlsoRegisterForReceivers)
{
    boost::intrusive_ptr<CMeshSceneNode> node = addNode(makeMesh());
    // Called on the root, this marks the nodes below it and leaves the root's own flag alone,
    // which the next two checks confirm.
    manager->getRootSceneNode()->setNodeHierarchyAsShadowCaster(true);
    EXPECT_TRUE(node->getFlags() & ISceneNode::NODE_SHADOW_CASTER);
    EXPECT_FALSE(manager->getRootSceneNode()->getFlags() & ISceneNode::NODE_SHADOW_CASTER);
    // Without a receiver target the entries are dropped each frame, never drawn.
    for (int i = 0; i < 3; ++i) {
        // Emptying the record each time makes the count that of a single frame, so shadow entries
        // piling up from earlier frames would show as more than three.
        driver.clearCalls();
        manager->drawAll();
        EXPECT_EQ(driver.Draws.size(), 3u);
    }
}

TEST_F(MeshSceneNodeTest, NodeWithoutAMeshIsHarmless)
{
    boost::intrusive_ptr<CMeshSceneNode> node = addNode(nullptr);
    // With no mesh to measure, the node answers with a box reaching one unit to each side of its
    // origin.
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(node->getMaterialCount(), 0u);
    // Index 0 is already out of range when the material count is 0, and the answer is a null
    // material.
    EXPECT_FALSE(node->getMaterial(0));
    manager->drawAll();
    EXPECT_TRUE(driver.Draws.empty());
    EXPECT_EQ(node->getAutomaticCulling(), CULLING_FRUSTUM_BOX);
}

TEST_F(MeshSceneNodeTest, MeshAttributeNamesTheCachedMesh)
{
    boost::intrusive_ptr<CMesh> mesh = makeMesh();
    boost::intrusive_ptr<CMeshSceneNode> node = addNode(mesh);
    io::CAttributes attributes;
    node->serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getString("Mesh"), "");

    // The node holds the inner mesh while the cache holds the animated wrapper, so the name has to
    // be found by looking inside the wrapper.
    boost::intrusive_ptr<IAnimatedMesh> animated(new SAnimatedMesh(mesh), false);
    manager->getMeshCache()->addMesh("Rock.bdae", animated);
    boost::intrusive_ptr<IAnimatedMesh> other(
        new SAnimatedMesh(createCubeMesh(DefaultShapeAttributes, &driver, 1)), false);
    // A second entry makes the lookup choose: a search that took whichever entry came along could
    // return the wrong name.
    manager->getMeshCache()->addMesh("other.bdae", other);
    attributes.clear();
    node->serializeAttributes(&attributes);
    // Added as "Rock.bdae" and written as "rock.bdae": cache names are kept in lower case, and for
    // the same reason "OTHER.bdae" finds its mesh below.
    EXPECT_EQ(attributes.getString("Mesh"), "rock.bdae");

    attributes.setAttribute("Mesh", "OTHER.bdae");
    node->deserializeAttributes(&attributes);
    EXPECT_EQ(node->getMesh(), other->getMesh(0));
    attributes.setAttribute("Mesh", "");
    node->deserializeAttributes(&attributes);
    EXPECT_EQ(node->getMesh(), other->getMesh(0));

    boost::intrusive_ptr<ISceneNode> copy(node->clone(), false);
    CMeshSceneNode* meshCopy = dynamic_cast<CMeshSceneNode*>(copy.get());
    ASSERT_NE(meshCopy, nullptr);
    // The clone gets a mesh object of its own but shares the vertex buffer, so editing the
    // vertices through one node changes the other too.
    EXPECT_NE(meshCopy->getMesh(), node->getMesh());
    EXPECT_EQ(meshCopy->getMesh()->getMeshBuffer(0), node->getMesh()->getMeshBuffer(0));
}

TEST_F(MeshSceneNodeTest, RecordedFrameOfCameraLightsAndMeshes)
{
    boost::intrusive_ptr<CCameraSceneNode> camera(
        new CCameraSceneNode(-1, core::vector3d<f32>(0, 0, -10), core::vector3d<f32>(0, 0, 0)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());
    for (int i = 0; i < 2; ++i) {
        boost::intrusive_ptr<CLightSceneNode> light(new CLightSceneNode(), false);
        manager->getRootSceneNode()->addChild(light.get());
    }
    boost::intrusive_ptr<CMeshSceneNode> node = addNode(makeMesh());
    manager->update(0);
    manager->drawAll();
    // Projection and view are set once for the frame, while "world" appears twice, once for each
    // pass the node is rendered in.
    EXPECT_EQ(driver.Calls, std::vector<std::string>({"option 0x80 off", "projection", "view", "world",
                                                      "material rock 0", "draw solid", "material none 255",
                                                      "draw bare", "world", "material glass 0", "draw glass"}));
    ASSERT_EQ(driver.Draws.size(), 3u);
    // Both lights reach each of the three draws, including the one without a material.
    for (const auto& d : driver.Draws)
        EXPECT_EQ(d.Lights, 2);
    EXPECT_EQ(driver.Transforms[video::ETS_VIEW], camera->getViewMatrix());
}

}  // namespace test_MeshSceneNodeTest
}  // namespace
