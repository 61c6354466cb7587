/*
 * Drives a SceneMgr with a camera entity and a driver that records its calls, and checks
 * viewports, conversions between screen and world, deferred model work and scene contents. The
 * fixture builds the display first, then the scene manager on it, then a camera under the root
 * entity. Place fixes the order the geometry tests rely on: aim the camera, make it active, then
 * set the viewport, which adjusts the active camera's field of view and aspect ratio. The tests on
 * fading models and houses look straight into the manager's lists.
 */
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/EntityHouse.h"
#include "Game/game/entities/EntityTerrain.h"
#include "support/ActorPackets.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/scene/CEmptySceneNode.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IRenderTarget.h"
#include "support/GameDisplayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::core::rect;
using eng::core::vector2d;
using eng::core::vector3d;

const float kQuarterPi = 0.7853982f;

class SceneMgrTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        SceneMgr::s_renderEnable = true;
        sceneMgr = std::make_unique<SceneMgr>(display);
        camera = new EntityCamera(nullptr);
        sceneMgr->m_rootEntity->AddChild(camera);
    }
    void TearDown() override
    {
        // The scene manager has to go before the base class tears down the display it was built
        // on.
        sceneMgr.reset();
        SceneMgr::s_renderEnable = true;
        EntityHouse::CurrentHeroHouse = nullptr;
        testkit::DropActorRegistries();
        GameDisplayFixture::TearDown();
    }
    // The camera at eye looking at target, the ground plane through the target.
    void Place(const vector3d<float>& eye, const vector3d<float>& target)
    {
        vector3d<float> e = eye, t = target;
        camera->m_camera->SetPosition(&e);
        camera->m_camera->SetTarget(&t);
        // The ground plane runs through the entity's m_target, not through the camera node's own
        // target, so both have to be set.
        camera->m_target = target;
        sceneMgr->SetActiveCamera(camera);
        sceneMgr->SetViewPort(rect<int>(0, 0, 960, 640));
    }

    std::unique_ptr<SceneMgr> sceneMgr;
    EntityCamera* camera = nullptr;
};

TEST_F(SceneMgrTest, FieldOfViewFollowsTheViewHeight)
{
    sceneMgr->SetActiveCamera(camera);
    // The angle is height / 640 * 4/3 of a quarter pi: 480 gives 1 and 600 gives 1.25. A height of
    // 640 breaks the pattern and gets 1 instead of 1.33; coming last, it also shows that the
    // widened angle is undone.
    struct Case {
        int height;
        float fov;
    };
    for (const Case c : {Case{480, kQuarterPi}, Case{600, 1.25f * kQuarterPi}, Case{640, kQuarterPi}}) {
        sceneMgr->SetViewPort(rect<int>(0, 0, 960, c.height));
        EXPECT_NEAR(camera->GetEngSceneNode()->getFOV(), c.fov, 1e-6f) << c.height;
        EXPECT_FLOAT_EQ(camera->GetEngSceneNode()->getAspectRatio(), 960.0f / c.height);
    }
}

TEST_F(SceneMgrTest, GroundPointsRoundTripThroughTheScreen)
{
    Place(vector3d<float>(0, 10, 10), vector3d<float>(0, 0, 0));
    for (const vector2d<float> p : {vector2d<float>(480, 320), vector2d<float>(100, 500), vector2d<float>(900, 630)}) {
        vector3d<float> world;
        ASSERT_TRUE(Get3DPositionFrom2DPoint(*sceneMgr, p, world)) << p.X << "," << p.Y;
        EXPECT_NEAR(world.Y, 0.0f, 1e-4f);
        vector2d<float> back;
        ASSERT_TRUE(Get2DPointFrom3DPosition(*sceneMgr, world, back));
        EXPECT_NEAR(back.X, p.X, 0.05f);
        EXPECT_NEAR(back.Y, p.Y, 0.05f);
    }
    // The screen centre looks at the target.
    vector3d<float> centre;
    ASSERT_TRUE(Get3DPositionFrom2DPoint(*sceneMgr, vector2d<float>(480, 320), centre));
    EXPECT_NEAR(centre.X, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.Z, 0.0f, 1e-3f);
}

TEST_F(SceneMgrTest, RaysParallelToOrAwayFromTheGroundMeetNothing)
{
    // Looking along the horizon; the ground plane runs through the entity's target below.
    Place(vector3d<float>(0, 5, 10), vector3d<float>(0, 5, 0));
    // Moves just the plane down to y = 0 while the camera still looks level at y = 5, so the
    // centre ray runs parallel to the ground.
    camera->m_target = vector3d<float>(0, 0, 0);
    // A marker value: a failed conversion must leave the output untouched.
    vector3d<float> out(7, 7, 7);
    EXPECT_FALSE(Get3DPositionFrom2DPoint(*sceneMgr, vector2d<float>(480, 320), out)) << "along the horizon";
    EXPECT_FALSE(Get3DPositionFrom2DPoint(*sceneMgr, vector2d<float>(480, 10), out)) << "up into the sky";
    EXPECT_EQ(out, vector3d<float>(7, 7, 7));
    EXPECT_TRUE(Get3DPositionFrom2DPoint(*sceneMgr, vector2d<float>(480, 600), out)) << "down to the ground";

    // Without an active camera the conversions have to report failure instead of reading from a
    // null camera.
    sceneMgr->SetActiveCamera(nullptr);
    EXPECT_FALSE(Get3DPositionFrom2DPoint(*sceneMgr, vector2d<float>(480, 600), out)) << "no camera";
    EXPECT_FALSE(GetPlane3DPositionFrom2DPoint(*sceneMgr, vector2d<float>(480, 600), out, 1.0f));
    vector2d<float> screen;
    EXPECT_FALSE(Get2DPointFrom3DPosition(*sceneMgr, vector3d<float>(0, 0, 0), screen));
}

TEST_F(SceneMgrTest, PlanePointSitsInFrontOfTheCameraAtNearPlusOffset)
{
    Place(vector3d<float>(0, 0, 10), vector3d<float>(0, 0, 0));
    const float nearValue = camera->GetEngSceneNode()->getNearValue();
    vector3d<float> out;
    ASSERT_TRUE(GetPlane3DPositionFrom2DPoint(*sceneMgr, vector2d<float>(480, 320), out, 2.0f));
    EXPECT_NEAR(out.X, 0.0f, 1e-4f);
    EXPECT_NEAR(out.Y, 0.0f, 1e-4f);
    // The eye is at z = 10 looking towards smaller z, so the point lies the near value plus 2 in
    // front of it; a near value of 0.1 would give z = 7.9.
    EXPECT_NEAR(out.Z, 10.0f - nearValue - 2.0f, 1e-3f);
}

TEST_F(SceneMgrTest, PointBehindTheCameraHasNoScreenPoint)
{
    Place(vector3d<float>(0, 0, 10), vector3d<float>(0, 0, 0));
    vector2d<float> out(-3, -3);
    // z = 20 lies behind an eye at z = 10 that looks towards 0. A perspective divide would still
    // yield numbers for it, so the failure has to be reported.
    EXPECT_FALSE(Get2DPointFrom3DPosition(*sceneMgr, vector3d<float>(0, 0, 20), out));
    EXPECT_EQ(out, vector2d<float>(-3, -3));
    ASSERT_TRUE(Get2DPointFrom3DPosition(*sceneMgr, vector3d<float>(0, 0, 0), out));
    EXPECT_NEAR(out.X, 480.0f, 1e-3f);
    EXPECT_NEAR(out.Y, 320.0f, 1e-3f);
}

// A model whose fade ends after `frames` updates and then leaves the fading list itself.
// A point seen from another eye: the same screen point as with the camera placed there, and the
// camera keeps the view the match gave it (position, target and the matrices the frame draws with).
TEST_F(SceneMgrTest, APointSeenFromAnotherEyeLeavesTheCameraWhereItWas)
{
    const vector3d<float> eye(-3.0f, 4.4f, 3.3f), origin(0, 0, 0), unit(1.5f, 0.5f, -2.0f);
    Place(eye, origin);
    vector2d<float> expected;
    ASSERT_TRUE(Get2DPointFrom3DPosition(*sceneMgr, unit, expected));

    Place(vector3d<float>(40, 30, 90), vector3d<float>(60, 0, 80));
    vector2d<float> own;
    ASSERT_TRUE(Get2DPointFrom3DPosition(*sceneMgr, vector3d<float>(60, 0, 80), own));
    eng::scene::ICameraSceneNode* node = sceneMgr->GetActiveCameraSceneNode();
    // A copy by value, so the comparison after the aimed call is against the earlier matrix and
    // not the node's current one.
    const eng::core::CMatrix4<float> view = node->getViewMatrix();
    vector2d<float> seen;
    ASSERT_TRUE(Get2DPointFrom3DPositionAimed(*sceneMgr, eye, origin, unit, seen));
    EXPECT_NEAR(expected.X, seen.X, 1e-3f);
    EXPECT_NEAR(expected.Y, seen.Y, 1e-3f);
    vector3d<float> position, target;
    camera->m_camera->GetPosition(&position);
    camera->m_camera->GetTarget(&target);
    EXPECT_EQ(vector3d<float>(40, 30, 90), position);
    EXPECT_EQ(vector3d<float>(60, 0, 80), target);
    EXPECT_EQ(vector3d<float>(60, 0, 80), node->getTarget());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(view[i], node->getViewMatrix()[i]) << i;
    vector2d<float> again;
    ASSERT_TRUE(Get2DPointFrom3DPosition(*sceneMgr, vector3d<float>(60, 0, 80), again));
    EXPECT_EQ(own, again);

    // (-9, 13, 10) is about three times eye (-3, 4.4, 3.3), so it lies beyond the eye on the line
    // from the origin and is out of view.
    EXPECT_FALSE(Get2DPointFrom3DPositionAimed(*sceneMgr, eye, origin, vector3d<float>(-9, 13, 10), seen))
        << "behind the eye";
    sceneMgr->SetActiveCamera(nullptr);
    EXPECT_FALSE(Get2DPointFrom3DPositionAimed(*sceneMgr, eye, origin, unit, seen)) << "no camera";
}

// A test model that logs its fades and its deletion and takes itself out of m_fadingModels during
// UpdateFade, so the list shrinks while SceneMgr::Update is walking it. UpdateFade needs a log;
// the destructor accepts a null one.
class FadingModel : public Model {
public:
    FadingModel(SceneMgr* sm, int frames, std::vector<std::string>* log, std::string name)
        : m_sceneMgr(sm), m_frames(frames), m_log(log), m_name(std::move(name))
    {
    }
    ~FadingModel() override
    {
        if (m_log)
            m_log->push_back("delete " + m_name);
    }
    int UpdateFade(int) override
    {
        m_log->push_back("fade " + m_name);
        if (--m_frames > 0)
            return 0;
        auto& list = m_sceneMgr->m_fadingModels;
        // The model has to be in the list, since erasing the end iterator is undefined. Erasing
        // moves the later models one place forward.
        list.erase(std::find(list.begin(), list.end(), this));
        return 1;
    }

    SceneMgr* m_sceneMgr;
    int m_frames;
    std::vector<std::string>* m_log;
    std::string m_name;
};

TEST_F(SceneMgrTest, FadesEndingInTheSameUpdateAreAllWalked)
{
    std::vector<std::string> log;
    // a and b end on the first update, c needs two. Once a has left, b sits at a's old index, so a
    // plain forward walk by index would skip it and "fade b" would be missing.
    FadingModel a(sceneMgr.get(), 1, &log, "a"), b(sceneMgr.get(), 1, &log, "b"), c(sceneMgr.get(), 2, &log, "c");
    sceneMgr->m_fadingModels = {&a, &b, &c};
    sceneMgr->Update(33);
    EXPECT_EQ(log, (std::vector<std::string>{"fade a", "fade b", "fade c"}));
    EXPECT_EQ(sceneMgr->m_fadingModels, (std::vector<Model*>{&c}));
    a.m_log = b.m_log = c.m_log = nullptr;
}

TEST_F(SceneMgrTest, QueuedModelsWaitForAnUpdateWithRenderingOn)
{
    std::vector<std::string> log;
    // The manager takes ownership and deletes the model in a later Update. The model is not in the
    // fading list, so the log holds just the deletion.
    sceneMgr->AddToDeleteModel(new FadingModel(sceneMgr.get(), 1, &log, "m"));
    SceneMgr::s_renderEnable = false;
    sceneMgr->Update(33);
    EXPECT_TRUE(log.empty());
    SceneMgr::s_renderEnable = true;
    sceneMgr->Update(33);
    EXPECT_EQ(log, (std::vector<std::string>{"delete m"}));
    EXPECT_TRUE(sceneMgr->m_modelsToDelete.empty());
}

TEST_F(SceneMgrTest, EntityGroupsAreMadeOnceAndNamedByTheirTile)
{
    // The tile is an ordered pair, written with four digits each in the name. Adding it again
    // returns the same group, while (7, 3) is a different tile.
    EntityGroup* g = sceneMgr->AddEntityGroup(3, 7);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->GetName(), "Group_0003_0007");
    EXPECT_EQ(g->m_parent, sceneMgr->m_rootEntity);
    EXPECT_EQ(sceneMgr->AddEntityGroup(3, 7), g);
    EXPECT_EQ(sceneMgr->GetEntityGroup(3, 7), g);
    EXPECT_EQ(sceneMgr->GetEntityGroup(7, 3), nullptr);
}

TEST_F(SceneMgrTest, LeavingTheHeroHouseShowsTheOutsideEvenWithoutATerrain)
{
    EntityGroup* g = sceneMgr->AddEntityGroup(1, 1);
    auto* house = new EntityHouse(g, 1);
    sceneMgr->RegisterHouse(house);
    // Registering the same house twice keeps one entry, so a single unregister empties the list.
    sceneMgr->RegisterHouse(house);
    EXPECT_EQ(sceneMgr->m_houses.size(), 1u);
    EntityHouse::CurrentHeroHouse = house;
    // No terrain has been set, so leaving the house has to work without one and still clear the
    // static hero house pointer.
    sceneMgr->UnregisterHouse(house);
    EXPECT_EQ(EntityHouse::CurrentHeroHouse, nullptr);
    EXPECT_TRUE(sceneMgr->m_houses.empty());
}

TEST_F(SceneMgrTest, HidingTheOutsideHidesTheGroundAndWater)
{
    auto* terrain = new EntityTerrain(sceneMgr->m_rootEntity);
    sceneMgr->SetTerrain(terrain);
    eng::scene::CEmptySceneNode ground, water;
    TerrainTiled* tiled = terrain->GetTerrainTiled();
    // The terrain's own nodes are kept and put back below, because ground and water are locals
    // that die with the test body while the terrain still holds its node pointers.
    eng::scene::ISceneNode* const nodes[2] = {tiled->m_groundNode, tiled->m_waterNode};
    tiled->m_groundNode = &ground;
    tiled->m_waterNode = &water;
    sceneMgr->HideOutside(true);
    EXPECT_FALSE(ground.isVisible());
    EXPECT_FALSE(water.isVisible());
    sceneMgr->HideOutside(false);
    EXPECT_TRUE(ground.isVisible());
    EXPECT_TRUE(water.isVisible());
    tiled->m_groundNode = nodes[0];
    tiled->m_waterNode = nodes[1];
    // A new viewport asks the terrain for a new level of detail.
    EXPECT_FALSE(tiled->IsLodUpdateRequested());
    sceneMgr->SetViewPort(rect<int>(0, 0, 960, 600));
    EXPECT_TRUE(tiled->IsLodUpdateRequested());
}

TEST_F(SceneMgrTest, RenderPutsTheGameViewportOnTheTarget)
{
    Place(vector3d<float>(0, 0, 10), vector3d<float>(0, 0, 0));
    // From y = 40 to 640 the view is 600 high, so the expected angle is 0.9375 * 4/3 = 1.25
    // quarter pi.
    sceneMgr->SetViewPort(rect<int>(0, 40, 960, 640));
    // Drops the calls recorded during set-up, so the check below sees those made by Render.
    driver->clearCalls();
    sceneMgr->Render(nullptr);
    EXPECT_EQ(driver->getCurrentRenderTarget()->getViewport(), rect<int>(0, 40, 960, 640));
    EXPECT_NEAR(camera->GetEngSceneNode()->getFOV(), 600.0f / 640.0f * 4.0f / 3.0f * kQuarterPi, 1e-6f);
    EXPECT_FALSE(driver->callsStartingWith("projection").empty()) << "the camera was drawn";

    SceneMgr::s_renderEnable = false;
    driver->clearCalls();
    sceneMgr->Render(nullptr);
    EXPECT_TRUE(driver->Calls.empty());
}

TEST_F(SceneMgrTest, MenuSceneHasItsOwnCameraAndLight)
{
    eng::scene::CSceneManager* menu = sceneMgr->GetMenuSceneMgr();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu, engSceneMgr());
    eng::scene::ICameraSceneNode* cam = menu->getActiveCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->getFOV(), kQuarterPi);
    EXPECT_FLOAT_EQ(cam->getNearValue(), 0.1f);
    EXPECT_EQ(cam->getPosition(), vector3d<float>(0, 1.6f, 0.5f));
    EXPECT_EQ(cam->getTarget(), vector3d<float>(0, 1.6f, 0));
    // The rectangle is 100 by 50 pixels, hence the aspect ratio of 2 expected after rendering.
    sceneMgr->SetMenuSceneViewPort(rect<int>(10, 20, 110, 70));
    sceneMgr->RenderMenuSceneMgr();
    EXPECT_FLOAT_EQ(cam->getAspectRatio(), 2.0f);
    EXPECT_EQ(driver->getCurrentRenderTarget()->getViewport(), rect<int>(10, 20, 110, 70));
}

} // namespace
