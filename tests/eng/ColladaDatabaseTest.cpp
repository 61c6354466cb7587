/*
 * Builds small scene records in memory, registers them under a file name and checks what the
 * database finds in them and constructs from them. The usual path is builder, open(), a lookup or
 * construct call, then drop() on the result, since constructed roots, animators and nodes belong
 * to the caller. A recording factory stands between database and scene nodes, which makes the
 * order of creation visible. Loaded files and the AutoUnload flag live in one global resource
 * manager, so each case has to leave that manager as it found it. The last case runs the whole
 * chain, from key data to a moved node, a lit lamp and a fired event.
 */
#include "support/ResFileManagerListener.h"
#include "eng/collada/CBillboardSceneNode.h"
#include "eng/collada/CCameraSceneNode.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CLight.h"

#include <cmath>
#include "eng/collada/IMesh.h"
#include "eng/scene/CMeshBuffer.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {
namespace test_ColladaDatabaseTest {

using namespace eng;
using namespace eng::collada;
using testkit::RecordingColladaFactory;
using authoring::SceneDatabaseBuilder;

namespace {

struct ColladaDatabaseTest : ::testing::Test {
    SceneDatabaseBuilder builder;
    RecordingColladaFactory factory;

    // This body runs before the members are destroyed, so the file is unloaded while the builder
    // behind it still exists. Resetting the flag keeps a case that changed it from affecting the
    // next one.
    ~ColladaDatabaseTest() override
    {
        CResFileManager::Inst->unload(name());
        CResFileManager::Inst->AutoUnload = true;
    }
    std::string path;
    // The text lives in path, so the returned pointer holds only until the next call or the end of
    // the fixture.
    const char* name() { return (path = testkit::sceneDataDir() + "/test.bdae").c_str(); }
    // The records must be in the builder before this call, because it registers them first and
    // then opens the database by name.
    CColladaDatabase open()
    {
        testkit::registerAs(builder, "test.bdae");
        return CColladaDatabase(name(), &factory);
    }
};

TEST_F(ColladaDatabaseTest, FindReturnsFirstSelectedLibraryAndItsBit)
{
    builder.image().Effects.push_back(SEffect{"shared"});
    builder.addMaterial("shared");
    CColladaDatabase db = open();
    // The second argument goes both ways: it selects the libraries to search and comes back
    // holding the bit of the one that matched. Effects (8) come before materials (16), so the
    // effect wins here although both hold "shared".
    unsigned bits = 8 | 16;
    EXPECT_EQ(db.find("shared", bits), &db.getData()->Effects[0]);
    EXPECT_EQ(bits, 8u);
    bits = 16;
    EXPECT_EQ(db.find("shared", bits), &db.getData()->Materials[0]);
    EXPECT_EQ(bits, 16u);
    bits = 32;
    EXPECT_EQ(db.find("shared", bits), nullptr);
    // A failed search leaves the bits as they were, so callers must test the returned pointer.
    EXPECT_EQ(bits, 32u);
}

TEST_F(ColladaDatabaseTest, AnimationByTargetAndTypeFollowsTheMatchingRule)
{
    builder.addAnimation<float>("scale", 10, {0}, {1, 1, 1});
    builder.addAnimation<float>("pos", 1, {0}, {0, 0, 0});
    builder.addAnimation<float>("uv", 107, {0}, {0});
    SAnimation& weight = builder.addAnimation<float>("w", 14, {0}, {0});
    weight.Channel.Component = 2;
    builder.image().Animations.back().Channel.SubName = "Blend";
    CColladaDatabase db = open();
    // A query type can cover several channel types: 3 accepts type 1 and passes over type 10,
    // which was added first, and 256 accepts type 107. The cast on u8(0) is needed because a bare
    // 0 would fit the overload taking a string just as well.
    EXPECT_EQ(db.getAnimation("node", 3, u8(0))->Id, "pos");
    EXPECT_EQ(db.getAnimation("node", 256, u8(0))->Id, "uv");
    EXPECT_EQ(db.getAnimation("other", 3, u8(0)), nullptr);
    // The component has to match too: this channel has component 2, so asking for 1 finds nothing.
    EXPECT_EQ(db.getAnimation("node", 14, u8(1)), nullptr);
    EXPECT_EQ(db.getAnimation("node", 14, u8(2))->Id, "w");
    // Sub-names are compared without regard to case, but target names are not, which is why "NODE"
    // fails below with a sub-name that would match.
    EXPECT_EQ(db.getAnimation("node", 14, "bLeNd")->Id, "w");
    EXPECT_EQ(db.getAnimation("NODE", 14, "blend"), nullptr);
}

TEST_F(ColladaDatabaseTest, SegmentsIndicesAndNodes)
{
    builder.addSegment(0, 100, {}, false);
    builder.addSegment(100, 200, {}, false);
    SNode& a = builder.addNode("a");
    builder.addNode("b", &a);
    builder.addNode("c");
    CColladaDatabase db = open();
    EXPECT_EQ(db.getAnimationSegment(150), &db.getData()->AnimationSegments[1]);
    // A time past the last segment yields the last segment rather than null.
    EXPECT_EQ(db.getAnimationSegment(5000), &db.getData()->AnimationSegments[1]);
    // The libraries are empty here, so an index of 0 is already out of range; a negative index
    // gives null as well.
    EXPECT_EQ(db.getGeometry(0), nullptr);
    EXPECT_EQ(db.getController(-1), nullptr);
    EXPECT_EQ(db.constructMaterial(nullptr, 3, nullptr), nullptr);
    // The search goes down into children: "b" is found beneath "a".
    EXPECT_EQ(db.getNode("b"), &db.getData()->VisualScenes[0].Nodes[0].Children[0]);
    EXPECT_EQ(db.getNode("c")->Id, "c");
    EXPECT_EQ(db.getNode("x"), nullptr);
}

TEST_F(ColladaDatabaseTest, SceneIsBuiltInOrderThroughTheFactory)
{
    // The values are id, projection kind, field of view, aspect, near, far and target URL.
    builder.image().Cameras.push_back(SCamera{"cam", 0, 60, 1, 1, 100, ""});
    builder.image().Coronas.emplace_back().Id = "glow";
    SNode& board = builder.addNode("board");
    // The presence of this record is what makes the database ask the factory for a billboard
    // instead of a plain node.
    board.Billboard.reset(new SBillboard);
    builder.addInstance(board, EIK_CAMERA, "#cam");
    builder.addInstance(board, EIK_CORONAS, "#glow");
    builder.addInstance(board, EIK_CAMERA, "cam"); // no "#": skipped
    SNode& child = builder.addNode("child", &board);
    child.Position[0] = 5;
    child.Visible = 0;
    builder.addNode("plain");
    builder.addAnimation<float>("pos", 1, {0, 1000}, {0, 0, 0, 1, 1, 1});
    CColladaDatabase db = open();

    CRootSceneNode* root = db.constructScene(nullptr, true);
    ASSERT_NE(root, nullptr);
    // Creation runs depth first: a node, its instances in record order, its children, then its
    // next sibling. The animator comes last, when the nodes it may drive exist.
    std::vector<std::string> expected = {"createScene",        "createBillboard board", "createCameraNode cam",
                                         "createCoronas glow", "createNode child",      "createNode plain",
                                         "createAnimator"};
    EXPECT_EQ(factory.Calls, expected);
    EXPECT_STREQ(root->getName(), "Scene");
    EXPECT_EQ(root->getCameras().size(), 1u);
    EXPECT_EQ(root->getAnimators().size(), 1u);
    scene::ISceneNode* childNode = root->getSceneNodeFromName("child");
    ASSERT_NE(childNode, nullptr);
    EXPECT_EQ(childNode->getPosition().X, 5);
    EXPECT_FALSE(childNode->getFlags() & scene::ISceneNode::NODE_VISIBLE);
    // The child hangs under the billboard node itself, so it turns with the billboard.
    EXPECT_NE(dynamic_cast<CBillboardSceneNode*>(childNode->getParent()), nullptr);
    // The caller owns the root returned by constructScene(), and this gives up that reference.
    root->drop();
}

// A camera's target URL names a node anywhere in the scene; post-load makes it the target.
TEST_F(ColladaDatabaseTest, CamerasLookAtTheNodeTheirTargetUrlNames)
{
    struct Case {
        const char* url;
        const char* target;
    } cases[] = {
        {"#goal", "goal"},
        {"#inner", "inner"},
        {"", nullptr},
        {"#nowhere", nullptr},
        {"goal", nullptr}, // the first character is never part of the id
    };
    SNode& holder = builder.addNode("holder");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string id = "cam" + std::to_string(i);
        builder.image().Cameras.push_back(SCamera{id, 0, 60, 1, 1, 100, cases[i].url});
        builder.addInstance(holder, EIK_CAMERA, "#" + id);
    }
    builder.addNode("inner", &holder);
    // This node is built after the cameras that refer to it, so targets cannot be resolved while
    // the cameras are being created. The last row, "goal", is looked up as "oal" and therefore
    // finds nothing.
    builder.addNode("goal");
    CColladaDatabase db = open();
    ASSERT_EQ(db.getData()->Cameras.size(), std::size(cases));
    EXPECT_EQ(db.getData()->Cameras[0].TargetUrl, "#goal") << "the URL survives the file";
    EXPECT_EQ(db.getData()->Cameras[2].TargetUrl, "");

    CRootSceneNode* root = db.constructScene(nullptr, true);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getCameras().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        CCameraSceneNode* camera = root->getCameras()[i];
        if (!cases[i].target) {
            EXPECT_EQ(camera->getTargetNode(), nullptr) << cases[i].url;
            continue;
        }
        ASSERT_NE(camera->getTargetNode(), nullptr) << cases[i].url;
        EXPECT_STREQ(camera->getTargetNode()->getUID(), cases[i].target);
    }
    root->drop();
}

// Opened without a factory, a database builds through the default one.
TEST_F(ColladaDatabaseTest, DatabaseWithoutFactoryBuildsThroughTheDefaultOne)
{
    builder.addNode("plain");
    testkit::registerAs(builder, "test.bdae");
    CColladaDatabase db(name(), nullptr);
    // A null factory is replaced when the database is opened, so later construct calls need no
    // check for it.
    EXPECT_EQ(db.getFactory(), &CColladaDatabase::DefaultFactory);
    CRootSceneNode* root = db.constructScene(nullptr, false);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->getSceneNodeFromName("plain"), nullptr);
    root->drop();
    // The static form opens the file by name itself, and its result still has to be dropped.
    CRootSceneNode* byName = CColladaDatabase::constructScene(nullptr, name(), nullptr);
    ASSERT_NE(byName, nullptr);
    byName->drop();
}

TEST_F(ColladaDatabaseTest, BumpBindingsGiveTheMeshTangentsOnce)
{
    // The builder outlives the test body and its records point at these arrays, so they are
    // static.
    static const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const u16 indices[] = {0, 1, 2};
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<collada::IMesh> made;
    SGeometry& g = builder.image().Geometries.emplace_back();
    g.Id = "geo";
    g.Mesh = std::make_shared<SMesh>();
    g.Mesh->Sources.push_back(SSource{video::EVAVT_FLOAT, 3, 9, positions, nullptr});
    // The two-component source reuses the first six floats of the positions; the values do not
    // matter here.
    g.Mesh->Sources.push_back(SSource{video::EVAVT_FLOAT, 2, 6, positions, nullptr});
    g.Mesh->Parts.push_back(authoring::indexedPart(indices, 2, 1));
    builder.addMaterial("m");
    struct Row {
        std::vector<std::string> urls;
        // The material id has to start with lowercase "bump" after the "#". "#Bumpy" fails on
        // case, "bumpy" lacks the "#", and "#bum" is too short.
        bool tangents;
    } rows[] = {{{"#bumpy", "#bump2"}, true}, {{"#Bumpy"}, false}, {{"bumpy"}, false}, {{"#bum"}, false}};
    CColladaDatabase db = open();
    // The hook remembers the mesh as the factory made it, so the comparison below can tell a copy
    // from the same object. Naming the base class in the call skips the recording override, which
    // would otherwise be entered again.
    factory.MakeMesh = [&](SGeometry* g) { return made = factory.CColladaFactory::createGeometry(&db, &driver, g); };
    // Both attributes are needed for bump mapping, so the mask test asks for the two bits
    // together.
    const u32 tangentBits = (1u << video::EVA_TANGENT0) | (1u << video::EVA_BINORMAL0);
    for (const Row& row : rows) {
        SInstance instance;
        instance.Url = "#geo";
        for (const std::string& url : row.urls)
            instance.Materials.push_back(SInstanceMaterial{"", url, 0, nullptr});
        CRootSceneNode* root = factory.createScene(&db);
        boost::intrusive_ptr<collada::IMesh> mesh = db.constructGeometry(&driver, &instance, root);
        // The first row has two bump materials but still yields one mesh, with a single tangent
        // and a single binormal stream.
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh != made, row.tangents) << row.urls[0] << ": a copy only for a bump material";
        const u32 mask = mesh->getMeshBuffer(0)->VertexStreams->getAttributeMask();
        EXPECT_EQ((mask & tangentBits) == tangentBits, row.tangents) << row.urls[0];
        root->drop();
    }
}

TEST_F(ColladaDatabaseTest, StaticOperationsRestoreTheAutoUnloadFlag)
{
    // Both starting values are tried on a file that does not exist, because the flag has to be put
    // back on the failure path too, and to its earlier value rather than simply to true.
    for (bool flag : {true, false}) {
        CResFileManager::Inst->AutoUnload = flag;
        EXPECT_EQ(CColladaDatabase::constructScene(nullptr, "db/missing.bdae", &factory), nullptr);
        EXPECT_EQ(CResFileManager::Inst->AutoUnload, flag);
    }
    CResFileManager::Inst->AutoUnload = true;
    builder.addAnimation<float>("pos", 1, {0}, {0, 0, 0});
    testkit::registerAs(builder, "test.bdae");
    CSceneNodeAnimator* animator = CColladaDatabase::constructAnimator(name(), &factory);
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(CResFileManager::Inst->AutoUnload);
    // The file stays loaded after the static call has returned, although automatic unloading is on
    // again.
    EXPECT_TRUE(CResFileManager::Inst->isLoaded(name()));
    animator->drop();
    {
        // Opening and closing one more database with the flag on is what finally unloads the file.
        CColladaDatabase last(name(), &factory);
    }
    EXPECT_FALSE(CResFileManager::Inst->isLoaded(name()));
}

TEST_F(ColladaDatabaseTest, ExternalGeometryKeepsTheFlagAndLogsWhatIsMissing)
{
    SceneDatabaseBuilder other;
    const std::string otherPath = testkit::registerAs(other, "other.bdae");
    CColladaDatabase db = open();
    // The first call fails because there is no such file, the second because the file loads but
    // holds no "geo". Both return null.
    EXPECT_EQ(db.constructGeometry(nullptr, "nofile.bdae", "geo"), nullptr);
    EXPECT_EQ(db.constructGeometry(nullptr, "other.bdae", "geo"), nullptr);
    EXPECT_TRUE(CResFileManager::Inst->AutoUnload);
    EXPECT_TRUE(CResFileManager::Inst->isLoaded(otherPath.c_str()));
    // The fixture unloads only test.bdae, so this second file has to be unloaded here, before its
    // local builder goes away.
    CResFileManager::Inst->unload(otherPath.c_str());
}

TEST_F(ColladaDatabaseTest, CameraProjectionFromTheRecord)
{
    // Up axis 2 selects Z, which the cameras below take as their up vector (0, 0, 1).
    builder.image().UpAxis = 2;
    SCamera perspective{.Id = "p", .Projection = 0, .FovOrMag = 90, .Aspect = 2, .ZNear = 0.5f, .ZFar = 50, .TargetUrl = ""};
    SCamera orthographic{.Id = "o", .Projection = 1, .FovOrMag = 10, .Aspect = 2, .ZNear = 1, .ZFar = 10, .TargetUrl = ""};
    CColladaDatabase db = open();
    CCameraSceneNode* a = new CCameraSceneNode(db, perspective);
    // The record holds the horizontal angle and the camera the vertical one: 2 * atan(tan(45
    // degrees) / 2) = 2 * atan(0.5) = 0.9273 radians.
    EXPECT_NEAR(a->getFOV(), 0.9273f, 1e-4f);
    EXPECT_EQ(a->getNearValue(), 0.5f);
    EXPECT_EQ(a->getFarValue(), 50.0f);
    EXPECT_EQ(a->getUpVector(), core::vector3d<f32>(0, 0, 1));
    EXPECT_EQ(a->getType(), scene::MAKE_SCENE_NODE_TYPE('d', 'a', 'e', 'c'));
    EXPECT_STREQ(a->getUID(), "p");
    a->onRegisterSceneNode();
    // A camera without a target node looks down its own -Z axis, and the target is placed 100
    // units along it.
    EXPECT_EQ(a->getTarget(), core::vector3d<f32>(0, 0, -100));
    CCameraSceneNode* b = new CCameraSceneNode(db, orthographic);
    EXPECT_TRUE(b->isOrthogonal());
    // For an orthographic record the same field is a magnification instead of an angle; the stored
    // 10 becomes a MAG of 5.
    EXPECT_EQ(b->getMAG(), 5.0f);
    EXPECT_EQ(b->getAspectRatio(), 2.0f);
    a->drop();
    b->drop();
}

TEST_F(ColladaDatabaseTest, BillboardBoxes)
{
    SNode axial;
    // The first number is the axis mode: 2 turns about an axis, here Y, while 1 turns freely.
    axial.Billboard.reset(new SBillboard{2, 1, {0, 0, 1}, {0, 1, 0}});
    SNode free;
    free.Billboard.reset(new SBillboard{1, 1, {0, 0, 1}, {0, 1, 0}});
    CColladaDatabase db = open();
    for (SNode* record : {&axial, &free}) {
        CBillboardSceneNode* board = new CBillboardSceneNode(db, record);
        CSceneNode* content = new CSceneNode();
        board->addChild(content);
        // The parent holds its own reference from addChild(), so the content stays alive until the
        // board goes.
        content->drop();
        // The accessor returns a const reference, so the cast is how this case gives the empty
        // node a box. It must happen before computeBoundingBox(), which reads the children's
        // boxes.
        const_cast<core::aabbox3d<f32>&>(content->getBoundingBox()) = core::aabbox3d<f32>(-1, -2, -1, 1, 3, 1);
        board->computeBoundingBox();
        // The billboard may turn any way, so its box must hold the farthest corner in every
        // direction. The largest distances per axis are 1, 3 and 1, giving r = sqrt(11), about
        // 3.32. Turning about Y cannot change heights, so the axial box keeps -2 to 3 there.
        const f32 r = core::vector3d<f32>(1, 3, 1).getLength();
        const core::aabbox3d<f32>& box = board->getBoundingBox();
        EXPECT_FLOAT_EQ(box.MinEdge.X, -r);
        EXPECT_FLOAT_EQ(box.MaxEdge.Z, r);
        EXPECT_FLOAT_EQ(box.MinEdge.Y, record == &axial ? -2 : -r);
        EXPECT_FLOAT_EQ(box.MaxEdge.Y, record == &axial ? 3 : r);
        board->drop();
    }
}

// Whatever the modes, the billboard's facing vector turns toward a camera that looks at it;
// about an axis, only within the plane across that axis.
TEST_F(ColladaDatabaseTest, BillboardFacesTheActiveCamera)
{
    typedef core::vector3d<f32> V;
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<scene::CSceneManager> manager(
        new scene::CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<scene::CCameraSceneNode> camera(
        new scene::CCameraSceneNode(-1, V(10, 5, 0), V(0, 0, 0)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());
    // The billboard reads the camera's position and view, so both are brought up to date before a
    // board is placed.
    camera->updateAbsolutePosition();
    camera->onRegisterSceneNode();
    CColladaDatabase db = open();
    struct Case {
        s32 axisMode, directionMode;
        V facing;
    } cases[] = {
        {1, 1, V(10, 5, 0).normalize()},
        {1, 2, V(10, 5, 0).normalize()},
        {2, 1, V(1, 0, 0)},
        {2, 2, V(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis mode " << c.axisMode << ", direction mode " << c.directionMode);
        SNode record;
        record.Billboard.reset(new SBillboard{c.axisMode, c.directionMode, {0, 0, 1}, {0, 1, 0}});
        boost::intrusive_ptr<CBillboardSceneNode> board(new CBillboardSceneNode(db, &record), false);
        manager->getRootSceneNode()->addChild(board.get());
        // The turn toward the camera becomes part of the absolute transform in this call, so the
        // board must already be in the scene with an active camera.
        board->updateAbsolutePosition();
        V facing, up;
        board->getAbsoluteTransformation().rotateVect(facing, V(0, 0, 1));
        board->getAbsoluteTransformation().rotateVect(up, V(0, 1, 0));
        EXPECT_NEAR(facing.X, c.facing.X, 1e-5f);
        EXPECT_NEAR(facing.Y, c.facing.Y, 1e-5f);
        EXPECT_NEAR(facing.Z, c.facing.Z, 1e-5f);
        EXPECT_NEAR(up.dotProduct(facing), 0, 1e-5f) << "a rotation, not a shear";
        // The free board tilts back by about 26.6 degrees, which leaves up.Y at about 0.894; the
        // axial one keeps it at 1.
        EXPECT_GT(up.Y, 0.8f) << "the billboard stays upright";
        board->remove();
    }
}

} // namespace

namespace {

// The callback is a plain function that ignores its user pointer, so it needs a variable at this
// level to write to. It is cleared before use because it outlives a single run.
std::vector<std::string> firedEvents;

void recordEvent(const STriggeredEvent& event, void*)
{
    firedEvents.push_back(event.Name);
}

TEST_F(ColladaDatabaseTest, AnimatorMovesTheBuiltSceneAndFiresEvents)
{
    builder.addNode("mover");
    builder.addAnimation<float>("pos", 1, {0, 1000}, {0, 0, 0, 10, 20, 30}, "mover");
    // The keys are shorts that become angles through offset + scale * key, about the axis in
    // DefaultValue. Halfway, key 50 gives 50 * 0.0314159 = 1.5708 radians, a quarter turn about Y.
    SAnimation& turn = builder.addAnimation<short>("turn", 7, {0, 1000}, {0, 100}, "mover");
    turn.DefaultValue = {0, 1, 0};
    turn.Offsets = {0};
    turn.Scales = {0.0314159265f};
    builder.addAnimation<unsigned char>("light", 16, {0, 1000}, {0, 0, 0, 200, 100, 50}, "lamp")
        .Quantization.reset();
    builder.setEvents(4, {400}, {{"step"}});
    testkit::registerAs(builder, "test.bdae");

    CRootSceneNode* root = CColladaDatabase::constructScene(nullptr, name(), &factory);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getAnimators().size(), 1u);
    CSceneNodeAnimator* animator = dynamic_cast<CSceneNodeAnimator*>(root->getAnimators()[0]);
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->getEventsManager(), nullptr);
    firedEvents.clear();
    animator->setEventsCallback(&recordEvent, nullptr);
    // The replacement manager is built from the same event records but with the recording
    // callback, so events reach firedEvents.
    animator->setEventsManager(new CEventsManager(builder.image().Events.get(), &recordEvent, nullptr));

    scene::ISceneNode* mover = root->getSceneNodeFromName("mover");
    boost::intrusive_ptr<video::CLight> lamp = video::CLight::allocate();
    ASSERT_EQ(animator->getTargetCount(), 3);
    // Target slots follow the order in which the animations were added: position, turn, light. The
    // scene has no node called "lamp", so the third slot is bound by hand to a light.
    animator->setTarget(0, mover, nullptr);
    animator->setTarget(1, mover, nullptr);
    animator->setTarget(2, lamp.get(), nullptr);
    animator->animateNode(root, 0); // the timeline starts at the first update
    // This step covers times 0 to 500, so the event at 400 fires exactly once, and the values lie
    // midway between the keys at 0 and 1000.
    animator->animateNode(root, 500);

    EXPECT_EQ(mover->getPosition(), core::vector3d<f32>(5, 10, 15));
    const core::quaternion& q = mover->getRotation();
    // A quaternion stores half the angle, so a turn of pi / 2 shows up as the sine and cosine of
    // pi / 4.
    EXPECT_NEAR(q.Y, std::sin(3.14159265f / 4), 1e-5f);
    EXPECT_NEAR(q.W, std::cos(3.14159265f / 4), 1e-5f);
    EXPECT_FLOAT_EQ(lamp->DiffuseColor.r, 100 / 255.0f);
    EXPECT_EQ(firedEvents, std::vector<std::string>{"step"});
    // The root, and the animator with it, is let go before the local lamp pointer is released at
    // the end of the scope.
    root->drop();
}

} // namespace

}  // namespace test_ColladaDatabaseTest
}  // namespace
