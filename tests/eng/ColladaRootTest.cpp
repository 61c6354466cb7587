// Root and database scene nodes: records, materials, skins, boxes and light references.
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CLightSceneNode.h"
#include "eng/collada/CMeshSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "support/ImageLogRecorder.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {
namespace test_ColladaRootTest {

using namespace eng;
using namespace eng::collada;

namespace {

// The database is given the factory's address, so the factory must outlive it. As a fixture member
// it does, since the tests keep their databases in locals.
struct ColladaRootTest : ::testing::Test {
    testkit::SceneTestDriver driver;
    authoring::SceneDatabaseBuilder builder;
    testkit::RecordingColladaFactory factory;
    std::string path;

    ~ColladaRootTest() override { CResFileManager::Inst->unload(path.c_str(), true); }
    CColladaDatabase open()
    {
        path = testkit::registerAs(builder, "root.bdae");
        return CColladaDatabase(path.c_str(), &factory);
    }
};

} // namespace

TEST_F(ColladaRootTest, NodeKeepsItsRecordAndRestoresItsTransform)
{
    SNode& record = builder.addNode("n");
    record.Name = "Name";
    record.ScopeId = "scope";
    record.Position[0] = 4;
    record.UserProperty = std::make_unique<std::string>("kind=rock");
    builder.addNode("c", &record).Scale[1] = 2;
    CColladaDatabase db = open();
    CRootSceneNode* root = db.constructScene(nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getType(), 0x72656164u);
    EXPECT_STREQ(root->getUID(), path.c_str());
    // Lookup goes by Name, while getUID returns the id; the two differ here to tell them apart.
    auto* node = dynamic_cast<CSceneNode*>(root->getSceneNodeFromName("Name"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), 0x6E656164u);
    EXPECT_STREQ(node->getUID(), "n");
    EXPECT_STREQ(node->getScopeID(), "scope");
    // The whole stored property comes back even for a key it doesn't contain.
    EXPECT_STREQ(node->getUserPropertyStr("any"), "kind=rock");
    scene::ISceneNode* child = node->getChildren().front();
    node->setPosition(core::vector3d<f32>(0, 0, 0));
    child->setScale(core::vector3d<f32>(1, 1, 1));
    // False restores this node alone: X returns to the record's 4 while the child keeps the 1 set
    // above. True also reaches the child and gives it back its recorded 2.
    node->resetTransform(false);
    EXPECT_EQ(node->getPosition().X, 4);
    EXPECT_EQ(child->getScale().Y, 1);
    node->resetTransform(true);
    EXPECT_EQ(child->getScale().Y, 2);
    root->drop();
}

TEST_F(ColladaRootTest, MaterialsAreMadeOncePerRecordAndOnlyWithADriver)
{
    factory.MakeMaterial = [&](SMaterial* m) { return testkit::makeSceneMaterial(&driver, m->Id.c_str(), false); };
    builder.addMaterial("rock");
    CColladaDatabase db = open();
    CRootSceneNode* root = factory.createScene(&db);
    // Without a driver nothing is made, and the failure isn't remembered either: the count stays 0
    // and the later request with a driver succeeds.
    EXPECT_EQ(root->getMaterial("rock", nullptr), nullptr);
    EXPECT_EQ(root->getMaterialCount(), 0u);
    boost::intrusive_ptr<video::CMaterial> rock = root->getMaterial("rock", &driver);
    ASSERT_NE(rock, nullptr);
    // Requests by id, by record and by index must return one object, so the first result is kept
    // and reused.
    EXPECT_EQ(root->getMaterial(&db.getData()->Materials[0], &driver), rock);
    EXPECT_EQ(root->hasMaterial("rock"), rock);
    // The u suffix selects the index overload; a plain 0 could also be read as a null pointer.
    EXPECT_EQ(root->getMaterial(0u), rock);
    EXPECT_EQ(root->getMaterial(1u), nullptr);
    EXPECT_EQ(root->getMaterial("sand", &driver), nullptr);
    root->drop();
}

TEST_F(ColladaRootTest, PostLoadAttachesSkinsAndBoxesTheMeshes)
{
    CColladaDatabase db = open();
    CRootSceneNode* root = factory.createScene(&db);
    boost::intrusive_ptr<collada::IMesh> early(new testkit::BoxOnlyMesh(core::aabbox3d<f32>(0, 0, 0, 1, 1, 1)), false);
    boost::intrusive_ptr<collada::IMesh> late(new testkit::BoxOnlyMesh(core::aabbox3d<f32>(-2, 0, 0, 0, 1, 1)), false);
    // Attached before post load, the skin isn't listed yet. onPostLoad brings the list to one, and
    // after that attachSkin adds at once.
    root->attachSkin(early.get());
    EXPECT_TRUE(root->getSkins().empty());
    CSceneNode* holder = new CSceneNode();
    holder->setPosition(core::vector3d<f32>(0, 5, 0));
    root->addChild(holder);
    // The parent holds its own reference after addChild, so the creator's is given up here; the
    // pointer stays valid while the node is in the tree.
    holder->drop();
    CMeshSceneNode* a = new CMeshSceneNode(early);
    CMeshSceneNode* b = new CMeshSceneNode(late);
    holder->addChild(a);
    root->addChild(b);
    a->drop();
    b->drop();
    scene::CEmptySceneNode* ignored = new scene::CEmptySceneNode();
    // An empty node far outside the meshes: if it counted, the box would reach 100.
    ignored->setPosition(core::vector3d<f32>(100, 100, 100));
    root->addChild(ignored);
    ignored->drop();

    root->onPostLoad();
    EXPECT_TRUE(root->isPostLoaded());
    EXPECT_EQ(root->getSkins().size(), 1u);
    root->attachSkin(late.get());
    EXPECT_EQ(root->getSkins().size(), 2u);
    // The holder lifts the early mesh to (0, 5, 0)-(1, 6, 1). Joined with the late one at (-2, 0,
    // 0)-(0, 1, 1), that gives (-2, 0, 0)-(1, 6, 1).
    EXPECT_EQ(root->getBoundingBox(), core::aabbox3d<f32>(-2, 0, 0, 1, 6, 1));
    root->drop();
}

TEST_F(ColladaRootTest, UnresolvedLightReferencesAreLogged)
{
    CColladaDatabase db = open();
    CRootSceneNode* root = factory.createScene(&db);
    root->addURLToResolve(boost::intrusive_ptr<video::CMaterial>(), 1, 0, "#lamp");
    // Created after the reference is queued, so the message found must come from resolveURLs. The
    // scene has no light named lamp, hence the failure.
    testkit::ImageLogRecorder log;
    root->resolveURLs();
    EXPECT_TRUE(log.contains("failed to resolve light parameter", ELL_ERROR));
    EXPECT_EQ(root->getLight("lamp"), nullptr);
    root->drop();
}

TEST_F(ColladaRootTest, LightsTakeTheirColoursByType)
{
    struct Row {
        int type;
        video::E_LIGHT_TYPE engineType;
        bool diffuse;
    } rows[] = {{0, video::ELT_AMBIENT, false}, {1, video::ELT_POINT, true}, {2, video::ELT_SPOT, true},
                {3, video::ELT_DIRECTIONAL, true}};
    // Colour bytes are scaled to 0-1 and multiplied by the 2 that follows them, alpha included:
    // 255 gives 2, and 128 gives 128 / 255 * 2 = 1.0039.
    for (const Row& row : rows)
        builder.image().Lights.push_back(SLight{"l", row.type, {255, 128, 0, 255}, 2,
                                                  std::make_shared<SLightParams>(SLightParams{{1, 2, 3, 0.5f, 4}})});
    CColladaDatabase db = open();
    for (size_t i = 0; i < 4; ++i) {
        scene::ISceneNode* node = factory.createLight(&db, &db.getData()->Lights[i]);
        auto* light = dynamic_cast<collada::CLightSceneNode*>(node);
        ASSERT_NE(light, nullptr);
        const video::CLight& l = *light->getLight();
        EXPECT_EQ(l.Type, rows[i].engineType);
        EXPECT_STREQ(light->getUID(), "l");
        // Type 0 puts its colour in the ambient slot, the other three types in the diffuse one.
        const video::SColorf& c = rows[i].diffuse ? l.DiffuseColor : l.AmbientColor;
        EXPECT_FLOAT_EQ(c.r, 2);
        EXPECT_NEAR(c.g, 1.0039f, 1e-4f);
        EXPECT_FLOAT_EQ(c.b, 0);
        EXPECT_FLOAT_EQ(c.a, 2);
        // For a spot the five parameters are read in order: three attenuation factors, the outer
        // cone angle, then the falloff.
        if (rows[i].type == 2) {
            EXPECT_EQ(l.Attenuation, core::vector3d<f32>(1, 2, 3));
            EXPECT_FLOAT_EQ(l.OuterConeAngle, 0.5f);
            EXPECT_FLOAT_EQ(l.Falloff, 4);
        }
        node->drop();
    }
}

namespace {

class CountingAnimator : public scene::ISceneNodeAnimator {
public:
    void animateNode(scene::ISceneNode*, u32 timeMs) override
    {
        ++Animated;
        LastTime = timeMs;
    }
    scene::ISceneNodeAnimator* createClone() override { return new CountingAnimator(); }
    int Animated = 0;
    u32 LastTime = 0;
};

} // namespace

// A deferred root only keeps its positions current when animated; its tree animates at
// registration, with the time of the last animation, unless its box is out of view.
TEST_F(ColladaRootTest, DeferredRootAnimatesItsTreeOnlyWhenInView)
{
    typedef core::vector3d<f32> V;
    builder.addNode("n");
    CColladaDatabase db = open();
    boost::intrusive_ptr<scene::CSceneManager> manager(
        new scene::CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<scene::CCameraSceneNode> camera(new scene::CCameraSceneNode(-1, V(0, 0, 0), V(0, 0, 100)),
                                                         false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());
    // No drawAll runs in this test, so the camera is updated and registered by hand, position
    // first, to give the root's visibility check a current view.
    camera->updateAbsolutePosition();
    camera->onRegisterSceneNode();
    CRootSceneNode* root = db.constructScene(nullptr);
    ASSERT_NE(root, nullptr);
    manager->getRootSceneNode()->addChild(root);
    ASSERT_FALSE(root->getChildren().empty());
    boost::intrusive_ptr<CountingAnimator> counter(new CountingAnimator(), false);
    // Put on a child, not on the root, so it counts only when the tree below the root is animated.
    root->getChildren().front()->addAnimator(counter.get());

    root->setAnimateImmediately(0);
    // The camera sits at the origin and looks along +Z, so -1000 is behind it. Registration still
    // returns true when the tree is skipped.
    root->setPosition(V(0, 0, -1000));
    root->onAnimate(10);
    EXPECT_EQ(counter->Animated, 0);
    EXPECT_FLOAT_EQ(root->getAbsolutePosition().Z, -1000) << "positions follow at once";
    EXPECT_TRUE(root->onRegisterSceneNode());
    EXPECT_EQ(counter->Animated, 0) << "behind the camera";

    // Now between the camera and its target at 100. onAnimate(20) leaves the tree alone, and
    // registration then animates it with that time.
    root->setPosition(V(0, 0, 50));
    root->onAnimate(20);
    EXPECT_TRUE(root->onRegisterSceneNode());
    EXPECT_EQ(counter->Animated, 1);
    EXPECT_EQ(counter->LastTime, 20u);

    root->setAnimateImmediately(1);
    root->onAnimate(30);
    EXPECT_EQ(counter->Animated, 2);
    EXPECT_TRUE(root->onRegisterSceneNode());
    EXPECT_EQ(counter->Animated, 2) << "an immediate root does nothing at registration";
    // remove detaches the root from its parent, and drop then releases the reference from
    // constructScene.
    root->remove();
    root->drop();
}

}  // namespace test_ColladaRootTest
}  // namespace
