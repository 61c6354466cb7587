// Database meshes: buffers shared through the records, materials per mesh, nodes that
// register and draw buffer by buffer.
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CMesh.h"
#include "eng/collada/CMeshSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {
namespace test_ColladaMeshTest {

using namespace eng;
using namespace eng::collada;

namespace {

// Members are destroyed in reverse order, so the manager goes before the driver whose address it
// was given. A test's local database is gone by the time the destructor body unloads the file.
struct ColladaMeshTest : ::testing::Test {
    testkit::SceneTestDriver driver;
    // The false argument adopts the reference that new already created; adding another would leave
    // the manager alive after this pointer is gone.
    boost::intrusive_ptr<scene::CSceneManager> manager{
        new scene::CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr), false};
    authoring::SceneDatabaseBuilder builder;
    std::string path;

    ~ColladaMeshTest() override { CResFileManager::Inst->unload(path.c_str(), true); }

    // A quad of `parts` parts over one position source.
    void addQuad(int parts)
    {
        // Static storage keeps the pointers passed to the records valid after this method returns.
        static const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        static const u16 indices[] = {0, 1, 2, 0, 2, 3};
        SGeometry& g = builder.image().Geometries.emplace_back();
        g.Id = "quad";
        g.Mesh = std::make_shared<SMesh>();
        g.Mesh->Sources.push_back(SSource{video::EVAVT_FLOAT, 3, 12, positions, nullptr});
        for (int i = 0; i < parts; ++i) {
            g.Mesh->Parts.push_back(authoring::indexedPart(indices, 3));
        }
        // Entries 3 and 4 are the maximum X and Y: the tests read the 1 in entry 4 back as
        // MaxEdge.Y.
        g.Mesh->BoundingBox[3] = g.Mesh->BoundingBox[4] = 1;
    }
    CColladaDatabase open()
    {
        // Registration comes first because the constructor is given nothing but the path to find
        // the data by. The destructor needs the same path for the unload.
        path = testkit::registerAs(builder, "mesh.bdae");
        return CColladaDatabase(path.c_str(), &CColladaDatabase::DefaultFactory);
    }
};

} // namespace

TEST_F(ColladaMeshTest, MeshesOfOneGeometryShareBuffersButNotMaterials)
{
    addQuad(2);
    CColladaDatabase db = open();
    boost::intrusive_ptr<IMesh> first = db.constructGeometry(&driver, "quad");
    boost::intrusive_ptr<IMesh> second = db.constructGeometry(&driver, "quad");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->getMeshBufferCount(), 2u);
    // Checked first, because two null buffers would also satisfy the equality below.
    EXPECT_NE(first->getMeshBuffer(0), nullptr);
    EXPECT_EQ(first->getMeshBuffer(0), second->getMeshBuffer(0));
    EXPECT_EQ(first->getMeshBuffer(1), second->getMeshBuffer(1));
    EXPECT_EQ(first->getName(), "quad");
    EXPECT_EQ(first->getBoundingBox().MaxEdge.Y, 1);

    // Materials sit in the mesh and not in the shared buffer, so setting one on the first mesh
    // must leave slot 0 of the second null.
    first->setMaterial(0, testkit::makeSceneMaterial(&driver, "rock", false), nullptr);
    EXPECT_NE(first->getMaterial(0), nullptr);
    EXPECT_EQ(second->getMaterial(0), nullptr);
    // With two parts the valid indices are 0 and 1. Index 2 yields null from both getters, and
    // setMaterial has to tolerate it.
    EXPECT_EQ(first->getMaterial(2), nullptr);
    EXPECT_EQ(first->getMeshBuffer(2), nullptr);
    first->setMaterial(2, testkit::makeSceneMaterial(&driver, "rock", false), nullptr);

    // A clone is shallow: it points at the same buffers and materials as its source.
    boost::intrusive_ptr<scene::IMesh> copy = first->clone();
    EXPECT_EQ(copy->getMeshBuffer(1), first->getMeshBuffer(1));
    EXPECT_EQ(copy->getMaterial(0), first->getMaterial(0));
}

// Geometries pointing at one mesh record share its buffers; a geometry without one has none.
TEST_F(ColladaMeshTest, GeometriesOfOneMeshRecordShareItsBuffers)
{
    addQuad(2);
    // The temporary takes its own share of the mesh record before push_back runs, so growth of the
    // list can't invalidate it.
    builder.image().Geometries.push_back(SGeometry{"twin", 0, builder.image().Geometries[0].Mesh});
    builder.image().Geometries.push_back(SGeometry{"bare", 0, nullptr});
    CColladaDatabase db = open();
    boost::intrusive_ptr<IMesh> quad = db.constructGeometry(&driver, "quad");
    boost::intrusive_ptr<IMesh> twin = db.constructGeometry(&driver, "twin");
    boost::intrusive_ptr<IMesh> bare = db.constructGeometry(&driver, "bare");
    ASSERT_TRUE(quad && twin && bare);
    EXPECT_EQ(twin->getName(), "twin");
    ASSERT_EQ(twin->getMeshBufferCount(), 2u);
    EXPECT_NE(twin->getMeshBuffer(1), nullptr);
    EXPECT_EQ(twin->getMeshBuffer(1), quad->getMeshBuffer(1));
    EXPECT_EQ(twin->getBoundingBox().MaxEdge.Y, 1);
    // A geometry without a mesh record still yields a mesh object that can be queried.
    EXPECT_EQ(bare->getMeshBufferCount(), 0u);
    EXPECT_EQ(bare->getBoundingBox().MinEdge.X, -1);
}

TEST_F(ColladaMeshTest, NodeDrawsEachBufferInThePassOfItsMaterial)
{
    addQuad(3);
    CColladaDatabase db = open();
    boost::intrusive_ptr<IMesh> mesh = db.constructGeometry(&driver, "quad");
    ASSERT_TRUE(mesh);
    const char* names[] = {"a", "b", "c"};
    for (u32 i = 0; i < 3; ++i)
        driver.nameBuffer(mesh->getMeshBuffer(i).get(), names[i]);
    // Buffer 1 stays without a material and must still be drawn. The expected order is b, c, a:
    // glass, made with true as the last argument, waits for a later pass, while the other two keep
    // their buffer order.
    mesh->setMaterial(0, testkit::makeSceneMaterial(&driver, "glass", true), nullptr);
    mesh->setMaterial(2, testkit::makeSceneMaterial(&driver, "rock", false), nullptr);
    boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh), false);
    manager->getRootSceneNode()->addChild(node.get());
    // A null mesh is ignored, so the node keeps the one from its constructor.
    node->setMesh(nullptr);
    EXPECT_EQ(node->getMesh().get(), mesh.get());
    EXPECT_EQ(node->getType(), 0x6D656164u);
    EXPECT_STREQ(node->getUID(), "quad");

    manager->update(0);
    manager->drawAll();
    ASSERT_EQ(driver.Draws.size(), 3u);
    EXPECT_EQ(driver.Draws[0].Buffer, "b");
    EXPECT_EQ(driver.Draws[1].Buffer, "c");
    EXPECT_EQ(driver.Draws[2].Buffer, "a");
    EXPECT_EQ(driver.Draws[2].Material, "glass");
}

TEST_F(ColladaMeshTest, SceneOfTheDefaultFactoryHasMeshNodes)
{
    addQuad(1);
    SNode& node = builder.addNode("holder");
    builder.addInstance(node, EIK_GEOMETRY, "#quad");
    builder.addInstance(node, EIK_GEOMETRY, "#quad");
    CColladaDatabase db = open();
    CRootSceneNode* root = db.constructScene(&driver);
    ASSERT_NE(root, nullptr);
    scene::ISceneNode* holder = root->getSceneNodeFromName("holder");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getChildren().size(), 2u);
    auto* a = dynamic_cast<CMeshSceneNode*>(holder->getChildren().front());
    auto* b = dynamic_cast<CMeshSceneNode*>(holder->getChildren().back());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getMesh()->getMeshBuffer(0), b->getMesh()->getMeshBuffer(0));
    // Releases the reference handed out by constructScene. holder, a and b are raw pointers into
    // this tree, so this has to come last.
    root->drop();
}

}  // namespace test_ColladaMeshTest
}  // namespace
