/*
 * Runs a scene manager frame by frame over a recording test driver and checks what is drawn, in
 * which order and at which scene time. Test nodes append a string to a shared log when they
 * render, so a whole frame can be compared as one list. A frame is an update followed by drawAll,
 * and the fixture's camera joins the scene only in tests that ask for it. Other tests cover
 * culling, registration, the light limit, deferred removal, and nodes that live longer than their
 * manager.
 */
#include "eng/CEngFactory.h"
#include "eng/os/Timer.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/IShadowVolumeSceneNode.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
namespace test_SceneManagerFrameTest {

using namespace eng;
using namespace eng::scene;
using testkit::RecordingSceneNode;

namespace {

typedef boost::intrusive_ptr<RecordingSceneNode> RecPtr;

// Minimal shadow caster: it enters itself in the shadow pass whenever it is asked to register,
// counts its preparations in Updates and logs each render. The loading, saving and mesh methods
// are stubs.
class ShadowNode : public IShadowVolumeSceneNode {
public:
    explicit ShadowNode(std::vector<std::string>* log) : Log(log) {}
    bool onRegisterSceneNode() override
    {
        // RenderData travels with the entry, and the entry-count test varies it to decide where
        // the preparing walk stops.
        SceneManager->registerNodeForRendering(this, nullptr, RenderData, RENDER_PASS_SHADOW_VOLUME);
        return true;
    }
    void render(void*) override { Log->push_back("shadow"); }
    void updateShadowVolumes() override { ++Updates; }
    void setShadowMesh(const boost::intrusive_ptr<const IMesh>&) override {}
    bool load(io::IReadFile*) override { return false; }
    u32 save(const char*, bool, const core::CMatrix4<f32>&) override { return 0; }
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    std::vector<std::string>* Log;
    void* RenderData = nullptr;
    int Updates = 0;
    core::aabbox3d<f32> Box;
};

struct SceneManagerFrameTest : ::testing::Test {
    testkit::SceneTestDriver driver;
    // Declared after driver because it is given the driver's address, and so it is also destroyed
    // before it.
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false};
    boost::intrusive_ptr<CCameraSceneNode> camera{
        new CCameraSceneNode(-1, core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, 0, 100)), false};
    std::vector<std::string> log;

    // The result may be ignored, as several tests do, because the parent holds its own reference
    // to the node. Without a parent the node goes under the root.
    RecPtr add(const char* name, E_SCENE_NODE_RENDER_PASS pass, const core::vector3d<f32>& at = {0, 0, 50},
               ISceneNode* parent = nullptr)
    {
        RecPtr n(new RecordingSceneNode(name, &log, pass), false);
        n->setPosition(at);
        (parent ? parent : manager->getRootSceneNode())->addChild(n.get());
        return n;
    }
    void useCamera()
    {
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());
    }
    void frame()
    {
        // A step of zero leaves the scene time where it was; the tests about time call update
        // themselves.
        manager->update(0);
        manager->drawAll();
    }
    int parameter(const char* name) { return manager->getParameters().getInt(name); }
};

} // namespace

// The nodes are added in an order unlike the expected one, so the log shows the manager's sorting
// and not the order of insertion.
TEST_F(SceneManagerFrameTest, ListsRenderInTheirFixedOrder)
{
    useCamera();
    boost::intrusive_ptr<video::CMaterial> glass = testkit::makeSceneMaterial(&driver, "glass", true);
    add("transparent-near", RENDER_PASS_TRANSPARENT, {0, 0, 10});
    add("transparent-far", RENDER_PASS_TRANSPARENT, {0, 0, 90});
    // With the automatic pass the material decides the list: glass is transparent, so this node is
    // sorted among the transparent ones.
    RecPtr automatic = add("automatic-glass", RENDER_PASS_AUTOMATIC, {0, 0, 50});
    automatic->Material = glass;
    // Added as 2 then 1 but drawn as 1 then 2, since this list is ordered by the data pointer's
    // value.
    add("data-2", RENDER_PASS_SORTED_BY_DATA)->RenderData = (void*)(std::uintptr_t)2;
    add("data-1", RENDER_PASS_SORTED_BY_DATA)->RenderData = (void*)(std::uintptr_t)1;
    // Equal materials order by vertex count.
    boost::intrusive_ptr<video::CMaterial> rock = testkit::makeSceneMaterial(&driver, "rock", false);
    RecPtr solidA = add("solid-a", RENDER_PASS_SOLID), solidB = add("solid-b", RENDER_PASS_SOLID);
    solidA->VertexCount = 300;
    solidB->VertexCount = 100;
    solidA->Material = solidB->Material = rock;
    // The higher layer puts this node ahead of both rock nodes.
    add("solid-top", RENDER_PASS_SOLID)->Layer = 5;
    add("sky", RENDER_PASS_SKY_BOX);
    add("light", RENDER_PASS_LIGHT);
    boost::intrusive_ptr<ShadowNode> shadow(new ShadowNode(&log), false);
    manager->getRootSceneNode()->addChild(shadow.get());
    frame();
    // Transparent nodes are drawn from far to near, here z = 90, 50 and 10, so that each blends
    // over what lies behind it.
    EXPECT_EQ(log, std::vector<std::string>({"light", "sky", "solid-top", "solid-b", "solid-a", "shadow", "data-1",
                                             "data-2", "transparent-far", "automatic-glass", "transparent-near"}));
    // The camera pass came first and put the matrices in the driver.
    ASSERT_GE(driver.Calls.size(), 3u);
    EXPECT_EQ(driver.Calls[1], "projection");
    EXPECT_EQ(driver.Calls[2], "view");
    // The shadow step: colour off, one entry prepared, colour on, the shadow quad.
    EXPECT_EQ(shadow->Updates, 1);
    EXPECT_EQ(driver.callsStartingWith("colormask"), std::vector<std::string>({"colormask 0000", "colormask 1111"}));
    EXPECT_EQ(driver.callsStartingWith("quad").size(), 1u);
    EXPECT_EQ(manager->getSceneNodeRenderPass(), RENDER_PASS_NONE);
}

TEST_F(SceneManagerFrameTest, ShadowStepRunsForEveryEntryCount)
{
    std::vector<boost::intrusive_ptr<ShadowNode>> shadows;
    // 256 is the smallest positive count whose low byte is zero, so a count kept in eight bits
    // would read as no entries at all.
    for (int i = 0; i < 256; ++i) {
        shadows.emplace_back(new ShadowNode(&log), false);
        // Entry 0 gets data 0 and is prepared; entry 1 already has 2, so the walk ends there with
        // a single update made.
        shadows.back()->RenderData = (void*)(std::uintptr_t)(i == 0 ? 0 : 2);
        manager->getRootSceneNode()->addChild(shadows.back().get());
    }
    frame();
    // 256 entries still cast; the walk stops at the first with render data 2.
    EXPECT_EQ(log.size(), 256u);
    // Stopping the walk affects only the preparation. All 256 nodes still render, as the log size
    // shows.
    EXPECT_EQ(shadows[0]->Updates, 1);
    EXPECT_EQ(shadows[1]->Updates, 0);
    EXPECT_EQ(driver.callsStartingWith("quad").size(), 1u);
}

TEST_F(SceneManagerFrameTest, CullingKeepsTouchingBoxesAndSkipsHiddenSubtrees)
{
    useCamera();
    // Each row places one node and says whether it should be drawn. The two CULLING_BOX rows
    // bracket the limit: at z = -1 the box still touches and is kept, while at -1.01 it is culled.
    struct Case {
        const char* what;
        E_CULLING_TYPE culling;
        core::vector3d<f32> at;
        bool drawn;
    };
    // The camera looks along +Z from the origin; its box reaches z = 3000.
    const Case cases[] = {
        {"in view", CULLING_FRUSTUM_BOX, {0, 0, 50}, true},
        {"behind the eye", CULLING_FRUSTUM_BOX, {0, 0, -50}, false},
        {"box touching the frustum box's face", CULLING_BOX, {0, 0, -1}, true},
        {"box just past the face", CULLING_BOX, {0, 0, -1.01f}, false},
        {"outside the side planes only", CULLING_FRUSTUM_BOX, {2000, 0, 100}, false},
        {"three planes see past near", CULLING_FRUSTUM_BOX_3, {0, 0, 0.5f}, true},
        {"sphere never culls", CULLING_FRUSTUM_SPHERE, {0, 0, -500}, true},
        {"culling off", CULLING_OFF, {0, 0, -500}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        RecPtr n = add(c.what, RENDER_PASS_SOLID, c.at);
        n->setAutomaticCulling(c.culling);
        frame();
        // The camera writes nothing to the log, so any entry must come from this row's node.
        EXPECT_EQ(!log.empty(), c.drawn);
        // Taken out again so that the next row's log can hold only its own node.
        n->remove();
    }
    // A hidden node is traversed but neither registered nor entered.
    RecPtr hidden = add("hidden", RENDER_PASS_SOLID);
    // Visible itself, so it can be missing from the frame only because its parent is hidden.
    RecPtr inside = add("inside", RENDER_PASS_SOLID, {0, 0, 50}, hidden.get());
    hidden->setVisible(false);
    log.clear();
    frame();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(hidden->Registrations, 0);
    EXPECT_EQ(inside->Registrations, 0);
    EXPECT_EQ(parameter("traversed_nodes"), 3); // root, camera, hidden
}

TEST_F(SceneManagerFrameTest, RegistrationRefusesDuplicatesAndUnknownPasses)
{
    useCamera();
    manager->setupCamera();
    // setupCamera has already entered the camera, so a second entry for the same pass is refused.
    EXPECT_FALSE(manager->registerNodeForRendering(camera.get(), nullptr, nullptr, RENDER_PASS_CAMERA));
    EXPECT_FALSE(manager->registerNodeForRendering(camera.get(), nullptr, nullptr, RENDER_PASS_NONE));
    // Runs the lists directly, without a full frame. A single projection call shows that the
    // camera was entered once.
    manager->renderLists(&driver);
    EXPECT_EQ(driver.callsStartingWith("projection").size(), 1u);
}

TEST_F(SceneManagerFrameTest, LightsAreCutToTheDriverLimitNearestFirst)
{
    useCamera();
    std::vector<boost::intrusive_ptr<CLightSceneNode>> lights;
    for (int i = 0; i < 10; ++i) {
        lights.emplace_back(new CLightSceneNode(), false);
        // Light 0 stands at z = 100 and light 9 at z = 10, so the lights added later are nearer to
        // the camera at the origin.
        lights.back()->setPosition(core::vector3d<f32>(0, 0, 100.f - 10.f * i));
        manager->getRootSceneNode()->addChild(lights.back().get());
    }
    RecPtr mesh = add("mesh", RENDER_PASS_SOLID);
    mesh->Log = nullptr;
    frame();
    // Ten lights meet a limit of 8. Sorted by distance, lights 9 down to 2 stay, at z = 10 to 80,
    // and those at 90 and 100 are cut.
    ASSERT_EQ(driver.getDynamicLightCount(), 8);
    EXPECT_EQ(driver.getDynamicLight(0), lights[9]->getLight());
    EXPECT_EQ(driver.getDynamicLight(7), lights[2]->getLight());
}

TEST_F(SceneManagerFrameTest, QueuedNodesLeaveAfterTheFrame)
{
    RecPtr doomed = add("doomed", RENDER_PASS_SOLID);
    manager->addToDeletionQueue(doomed.get());
    manager->addToDeletionQueue(doomed.get());
    manager->addToDeletionQueue(nullptr);
    // One reference is held by doomed, one by the parent and one by each of the two queue entries;
    // the null added nothing.
    EXPECT_EQ(doomed->getReferenceCount(), 4);
    frame();
    // Removal waits until the frame is over, so the node is still drawn once.
    EXPECT_EQ(log, std::vector<std::string>({"doomed"}));
    EXPECT_EQ(doomed->getParent(), nullptr);
    // Both queue entries and the parent have let go, leaving only this test's pointer. The
    // duplicate entry does no harm.
    EXPECT_EQ(doomed->getReferenceCount(), 1);
}

TEST_F(SceneManagerFrameTest, UpdateAddsTimeOrTakesTheTimer)
{
    manager->update(100);
    manager->update(50);
    EXPECT_EQ(manager->getSceneTime(), 150.f);
    os::Timer::setTime(7000);
    // The timer's value replaces the 150 accumulated so far and is not added to it.
    manager->update(CSceneManager::UseTimerTime);
    EXPECT_EQ(manager->getSceneTime(), (f32)os::Timer::getTime());
    EXPECT_GE(manager->getSceneTime(), 7000.f);
}

// Twelve days into a run a frame's 33 ms still move the scene by 33 ms, and past 2^32 ms the
// nodes' time wraps.
TEST_F(SceneManagerFrameTest, ALongRunsFramesStillMoveTheSceneTime)
{
    // Keeps the last time handed to the node, to show what nodes see apart from what the manager
    // reports.
    struct Clocked : RecordingSceneNode {
        using RecordingSceneNode::RecordingSceneNode;
        void onAnimate(u32 timeMs) override { seen = timeMs; }
        u32 seen = 0;
    };
    boost::intrusive_ptr<Clocked> node(new Clocked("clocked", &log), false);
    manager->getRootSceneNode()->addChild(node.get());
    // A 32-bit float has 24 significant bits, so its steps are 64 ms at 2^29 and 128 ms at 2^30:
    // adding 33 would move it by 64 in the first case and by nothing in the second. In the last
    // case 0xFFFFFFF0 + 99 is 0x100000053, whose low 32 bits are 0x53.
    const struct {
        u32 start, after;
    } cases[] = {{1u << 29, (1u << 29) + 99}, {1u << 30, (1u << 30) + 99}, {0xFFFFFFF0u, 0x53u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        os::Timer::setTime(c.start);
        manager->update(CSceneManager::UseTimerTime);
        // Held as a double, which represents these values exactly, so the difference can be
        // compared with 99 without a tolerance.
        const f64 before = manager->getSceneTime();
        for (int i = 0; i < 3; ++i)
            manager->update(33);
        EXPECT_EQ(manager->getSceneTime() - before, 99.0);
        EXPECT_EQ(node->seen, c.after);
    }
}

TEST_F(SceneManagerFrameTest, WindowShowsTheFollowingEntry)
{
    // Asks, from inside its own render call, which node is drawn next. The last entry gets null,
    // logged as end.
    struct Peeker : RecordingSceneNode {
        using RecordingSceneNode::RecordingSceneNode;
        void render(void*) override
        {
            s32* value = nullptr;
            ISceneNode* next = SceneManager->getNextRenderedNode(nullptr, &value);
            Log->push_back(std::string(getName()) + ">" + (next ? next->getName() : "end"));
        }
    };
    boost::intrusive_ptr<Peeker> a(new Peeker("a", &log), false), b(new Peeker("b", &log), false);
    // The higher layer makes a come first, so that b is the entry it sees ahead.
    a->Layer = 2;
    manager->getRootSceneNode()->addChild(a.get());
    manager->getRootSceneNode()->addChild(b.get());
    frame();
    EXPECT_EQ(log, std::vector<std::string>({"a>b", "b>end"}));
}

TEST(SceneManagerFactoryTest, TheEngineFactoryMakesAManagerOverTheDriver)
{
    testkit::SceneTestDriver driver;
    CEngFactory factory;
    ISceneManager* made = factory.createSceneManager(&driver, nullptr, nullptr, nullptr);
    CSceneManager* manager = dynamic_cast<CSceneManager*>(made);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getVideoDriver(), &driver);
    EXPECT_NE(manager->getMeshCache(), nullptr);
    EXPECT_EQ(manager->getRootSceneNode()->getSceneManager(), manager);
    // The factory's result arrives with a reference that the caller must release.
    made->drop();
}

TEST(SceneManagerLifetimeTest, NodesAndLightsOutliveTheirManagerSafely)
{
    testkit::SceneTestDriver driver;
    // Declared outside the inner block, so these pointers still hold their nodes when the manager
    // is destroyed. The log may be null because nothing is rendered here.
    boost::intrusive_ptr<RecordingSceneNode> kept(new RecordingSceneNode("kept", nullptr), false);
    boost::intrusive_ptr<RecordingSceneNode> child(new RecordingSceneNode("child", nullptr), false);
    kept->addChild(child.get());
    boost::intrusive_ptr<video::CLight> light;
    {
        boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                    false);
        manager->getRootSceneNode()->addChild(kept.get());
        boost::intrusive_ptr<CLightSceneNode> node(new CLightSceneNode(), false);
        node->setPosition(core::vector3d<f32>(1, 2, 3));
        manager->getRootSceneNode()->addChild(node.get());
        // Carries the position into the absolute matrix; the light's transformation reports (1, 2,
        // 3) only from there.
        manager->getRootSceneNode()->updateAbsolutePosition(true);
        light = node->getLight();
        EXPECT_EQ(light->getTransformation().getTranslation(), core::vector3d<f32>(1, 2, 3));
    }
    // The manager is gone: the kept subtree forgot it, and the light reads no freed matrix.
    EXPECT_EQ(kept->getSceneManager(), nullptr);
    EXPECT_EQ(child->getSceneManager(), nullptr);
    // The light node died with the manager, and its light has fallen back to the identity matrix.
    EXPECT_TRUE(light->getTransformation().getDefinitelyIdentityMatrix());
    kept->removeAll();
}

}  // namespace test_SceneManagerFrameTest
}  // namespace
