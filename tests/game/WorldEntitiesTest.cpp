// The world's sky, placed effects and houses: sky and hill boxes swapped by file name, effects
// faded in and out over two seconds, and house interiors that hide or show the outside world
// as the hero walks through them.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/GameThreadId.h"
#include "Game/app/GameThread.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/physics/PhysicsGeom.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/EntityEffect.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/EntityHouse.h"
#include "Game/game/entities/EntityPool.h"
#include "Game/game/entities/EntitySkybox.h"
#include "support/ModelTestFixture.h"
#include "authoring/TileObjectWriter.h"
#include "support/ActorPackets.h"
#include "support/FolderLoadingFiles.h"
#include "support/PhyWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using eng::core::vector3d;

// Files are written to a temporary folder and loaded through the engine's real paths, with the
// resource directory and the file opener both pointing there.
class WorldEntitiesTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        SetApplicationResourceDir(dir.path().c_str());
        savedThreadSwitch = CLoadingThread::s_enableLoadingThread;
        // Without the loading thread a model is ready when the call that loads it returns, so the
        // tests can check it in the next line.
        CLoadingThread::s_enableLoadingThread = false;
        Model::s_EnableLodHide = false;
        // The current house is a static pointer, and one left by an earlier test would point to a
        // destroyed house.
        EntityHouse::CurrentHeroHouse = nullptr;
        testkit::LoadingFolder() = dir.path();
        gameThreadId = pthread_self();
        CLoadingThread::SetFileOpener(&testkit::OpenFolderLoadingFile);
    }
    void TearDown() override
    {
        // The actors go while the scene still exists; the base TearDown comes last because it
        // takes the scene away.
        testkit::DropActorRegistries();
        EntityHouse::CurrentHeroHouse = nullptr;
        CLoadingThread::s_enableLoadingThread = savedThreadSwitch;
        CLoadingThread::SetFileOpener(nullptr);
        CLoadingThread::ResetForTests();
        gameThreadId = 0;
        SetApplicationResourceDir("");
        ModelTestFixture::TearDown();
    }
    void WriteBox(const std::string& name, vector3d<float> extent)
    {
        authoring::ModelFileSpec spec;
        spec.extent = extent;
        Write(name, authoring::ModelFileBytes(spec));
    }
    // A missing model or one without a root node counts as not shown, so a false here does not
    // prove that a model exists.
    static bool Shown(const Model* model)
    {
        return model && model->GetRootNode() && model->GetRootNode()->isVisible();
    }

    bool savedThreadSwitch = true;
};

TEST_F(WorldEntitiesTest, TheSkyChangesOnlyToAnotherFileThatLoads)
{
    WriteBox("sky/day.bdae", {1, 1, 1});
    WriteBox("sky/night.bdae", {1, 1, 1});
    auto* sky = new EntitySkybox(sceneMgr->m_rootEntity);
    ASSERT_TRUE(sky->ChangeSkybox("sky/day.bdae"));
    Model* day = sky->m_skyModel;
    ASSERT_NE(day, nullptr);
    EXPECT_NEAR(day->GetScale().X, 6.15f, 1e-4f) << "far plane 250 / 40 - 0.1";
    EXPECT_TRUE(Shown(day));
    // The sky hangs directly under the scene's root node, not under a node of its entity.
    EXPECT_EQ(day->GetRootNode()->getParent(), sceneMgr->GetRootSceneNode());

    // False stands for "nothing changed" and not just for a failed load, so a caller cannot tell a
    // repeated name from a missing file by the result.
    EXPECT_FALSE(sky->ChangeSkybox("sky/day.bdae")) << "the same name loads nothing";
    EXPECT_EQ(sky->m_skyModel, day);
    EXPECT_FALSE(sky->ChangeSkybox("sky/missing.bdae"));
    EXPECT_EQ(sky->m_skyModel, day) << "a failed load keeps the old sky";
    // The name must stay with the old sky after a failure. If the missing name were stored, asking
    // for day.bdae again would load it a second time.
    EXPECT_EQ(sky->GetSkyFileName(), "sky/day.bdae");

    // The day model is replaced here, so its pointer must not be used after this line.
    ASSERT_TRUE(sky->ChangeSkybox("sky/night.bdae"));
    EXPECT_EQ(sky->GetSkyFileName(), "sky/night.bdae");
    EXPECT_NE(sky->m_skyModel, nullptr);
    sky->HideSkybox(true);
    EXPECT_FALSE(sky->IsVisible());
    sky->HideSkybox(false);
    EXPECT_TRUE(sky->IsVisible());
}

TEST_F(WorldEntitiesTest, HillsScaleToTheFarPlaneAndAreNeverLoadedOnTheOldestDevices)
{
    WriteBox("sky/hills.bdae", {5, 1, 5});
    auto* sky = new EntitySkybox(sceneMgr->m_rootEntity);
    g_isDevice2Gor3G = true;
    EXPECT_FALSE(sky->ChangeHillbox("sky/hills.bdae"));
    EXPECT_EQ(sky->m_hillModel, nullptr);
    // The flag is global, so it has to be put back for later tests. The refused call must not have
    // stored the name either, or the next call would be taken for a repeat and return false.
    g_isDevice2Gor3G = false;
    ASSERT_TRUE(sky->ChangeHillbox("sky/hills.bdae"));
    const eng::core::aabbox3d<float> box = sky->m_hillModel->GetBoundingBox();
    // Half the width of the scaled box is the reach of the hills from their centre, and it has to
    // equal the far plane distance of 250.
    EXPECT_NEAR((box.MaxEdge.X - box.MinEdge.X) / 2, 250.0f, 1e-2f) << "the hills reach the far plane";
    EXPECT_FALSE(sky->ChangeHillbox("sky/hills.bdae"));
    sky->HideHillbox(true);
    EXPECT_FALSE(Shown(sky->m_hillModel));
}

class EffectFadeTest : public WorldEntitiesTest {
protected:
    void SetUp() override
    {
        WorldEntitiesTest::SetUp();
        // The effect library needs its device and texture directory before the first effect is
        // loaded.
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        WriteEffect("fx/kelp.beff", -1);
        effect = new EntityEffect(sceneMgr->m_rootEntity, 1);
        ASSERT_TRUE(effect->LoadEffect(dir.file("fx/kelp.beff").c_str()));
    }
    // The search compares addresses and does not look into the effect.
    bool Listed() const
    {
        const auto& list = sceneMgr->m_fadingEffects;
        return std::find(list.begin(), list.end(), effect) != list.end();
    }
    // This is the level last applied to the effect itself, which can lag behind the entity's fade
    // time by one step.
    float Level() const { return effect->GetEffect()->m_fadeLevel; }

    EntityEffect* effect = nullptr;
};

TEST_F(EffectFadeTest, AFadeInRisesFromHalfASecondToOneAndAHalfAndEndsExactlyAtTwo)
{
    EXPECT_FALSE(effect->IsLODVisible());
    // The distance flag starts off, and a fade changes the level rather than this flag, so the
    // effect has to be switched on before the fade-in can be seen.
    effect->SetLODVisible(true);
    EXPECT_TRUE(effect->GetEffect()->IsVisible());
    effect->StartFadeIn();
    EXPECT_TRUE(Listed());
    EXPECT_EQ(effect->GetFadeState(), EntityEffect::FADE_IN);
    struct Step {
        unsigned dt;
        bool ended;
        float level;  // applied for the time before the step
    };
    // A step applies the level for the time before it and then adds its own length. The third step
    // starts at 1000 ms, and halfway between 500 and 1500 the level is 0.5; the fade time is 1500
    // afterwards.
    const Step steps[] = {{500, false, 0.0f}, {500, false, 0.0f}, {500, false, 0.5f}};
    for (const Step& s : steps) {
        const unsigned before = effect->GetFadeTime();
        EXPECT_EQ(effect->UpdateFade(s.dt), s.ended) << "at " << before;
        if (!s.ended) {
            EXPECT_NEAR(Level(), s.level, 1e-4f) << "at " << before;
        }
    }
    // The scene runs the fade's last step and drops it from its list.
    sceneMgr->Update(900);
    EXPECT_FALSE(Listed());
    // The scene's step takes the time from 1500 to 2400, which is cut to 2000, and the level is
    // then exactly 1.
    EXPECT_EQ(effect->GetFadeTime(), EntityEffect::kFadeMs) << "an overshoot stops at the end";
    EXPECT_EQ(Level(), 1.0f);
    EXPECT_EQ(effect->GetFadeState(), EntityEffect::FADE_NONE);
}

TEST_F(EffectFadeTest, AFadeInAskedDuringAFadeOutIsIgnoredAndTheOutHidesTheEffect)
{
    effect->SetLODVisible(true);
    // A fade-out runs the same clock backwards from 2000 to 0, so 600 ms leave it at 1400.
    effect->StartFadeOut();
    EXPECT_EQ(effect->GetFadeState(), EntityEffect::FADE_OUT);
    EXPECT_FALSE(effect->UpdateFade(600));
    effect->StartFadeIn();
    EXPECT_EQ(effect->GetFadeState(), EntityEffect::FADE_OUT);
    EXPECT_EQ(effect->GetFadeTime(), 1400u) << "the fade-out runs on";
    // The step is longer than the 1400 ms left, so the time stops at 0 instead of wrapping round,
    // as an unsigned value would below zero.
    EXPECT_TRUE(effect->UpdateFade(5000));
    EXPECT_EQ(effect->GetFadeTime(), 0u);
    EXPECT_FALSE(effect->IsLODVisible());
    EXPECT_FALSE(effect->GetEffect()->IsVisible());
    // The end of a fade-out clears the distance flag but not the entity's own visibility, so
    // coming near again can bring the effect back.
    EXPECT_TRUE(effect->IsVisible()) << "only the distance flag goes";
    // The effect removes itself from the scene's list when it is destroyed; a leftover entry would
    // be a dangling pointer at the next scene update.
    delete effect;
    EXPECT_FALSE(Listed()) << "a destroyed effect leaves the fading list";
}

TEST_F(EffectFadeTest, TheEffectShowsOnlyWhenVisibleAndNear)
{
    // The two flags are independent and the effect shows when both are set; neither setter may
    // overwrite the other's flag.
    const struct {
        bool visible, lod, shown;
    } rows[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& r : rows) {
        effect->SetVisible(r.visible);
        effect->SetLODVisible(r.lod);
        EXPECT_EQ(effect->GetEffect()->IsVisible(), r.shown) << r.visible << r.lod;
    }
}

// The interior is found by the house model's directory and base name, which drops a detailed
// model's "_h"; a house without its interior is refused.
TEST_F(WorldEntitiesTest, AHouseFindsTheInteriorOfItsModelsBaseName)
{
    WriteBox("model/hut.bdae", {1, 1, 1});
    WriteBox("model/hut_h.bdae", {1, 1, 1});
    WriteBox("model/hut_inside.bdae", {1, 1, 1});
    WriteBox("model/shed.bdae", {1, 1, 1});
    // There is no hut_h_inside.bdae, so hut_h can load only if the "_h" is dropped before
    // "_inside" is added. The shed has a model but no interior, which is enough to refuse it.
    const struct {
        const char* model;
        bool loads;
    } houses[] = {{"model/hut.bdae", true}, {"model/hut_h.bdae", true}, {"model/shed.bdae", false}};
    for (const auto& h : houses) {
        // The house has no parent and is destroyed at the end of each round, so the houses do not
        // affect each other.
        EntityHouse house(nullptr, 1);
        EXPECT_EQ(house.LoadModel(h.model, nullptr, false), h.loads) << h.model;
        const Model* inside = house.GetInsideModel();
        EXPECT_EQ(inside != nullptr, h.loads) << h.model;
        if (inside)
            EXPECT_TRUE(inside->IsSameFileName("model/hut_inside.bdae")) << h.model;
    }
}

// Two houses on tile (0, 0) with a plain model between them. Each interior has a closed room
// (flag 1) around x = 0 and an open room (flag 2) around x = 10, relative to the house.
class HouseTest : public WorldEntitiesTest {
protected:
    void SetUp() override
    {
        WorldEntitiesTest::SetUp();
        WriteBox("model/house.bdae", {1, 1, 1});
        WriteBox("model/house_inside.bdae", {1, 1, 1});
        WriteBox("model/rock.bdae", {1, 1, 1});
        testkit::PhyWriter outer;
        outer.Shape(CPhysicsGeom::TYPE_BOX, 0, 0, {0, 0, 0}, {1, 1, 1});
        ASSERT_TRUE(testkit::WriteFileBytes(dir.file("model/house.phy"), outer.Bytes()));
        testkit::PhyWriter rooms;
        // The room's flag sits on its collision shape, so the physics file and not the model
        // decides what a room does to the outside. The two boxes, around 0 and 10, do not overlap.
        rooms.Shape(CPhysicsGeom::TYPE_BOX, EntityHouse::SHAPE_HIDES_OUTSIDE, 0, {0, 0, 0}, {3, 3, 3});
        rooms.Shape(CPhysicsGeom::TYPE_BOX, EntityHouse::SHAPE_SHOWS_OUTSIDE, 0, {10, 0, 0}, {3, 3, 3});
        ASSERT_TRUE(testkit::WriteFileBytes(dir.file("model/house_inside.phy"), rooms.Bytes()));
        authoring::ItmFile f;
        // The entries below name their model by its index in this list: 0 is the house, 1 the
        // rock.
        f.names = {"model/house.bdae", "model/rock.bdae"};
        f.Add(EntityHouse::KIND_HOUSE, 0, 20, 0, 20).Add(EntityHouse::KIND_3D, 1, 50, 0, 50);
        // The second house stands at the same spot as the first, so one hero position lies in the
        // rooms of both and the test can see which house takes him.
        f.Add(EntityHouse::KIND_HOUSE, 0, 20, 0, 20);
        ASSERT_TRUE(testkit::WriteFileBytes(dir.file("world/reef/items/0000_0000.itm"), f.Bytes()));
        group = sceneMgr->AddEntityGroup(0, 0);
        // The group keeps a pointer to the fixture's tile, so the tile has to outlive the group;
        // TearDown destroys the group while the fixture still exists.
        group->m_tile = &tile;
        ASSERT_TRUE(group->Load("world/reef/items/0000_0000.itm", true));
        ASSERT_EQ(group->m_children.size(), 3u);
        std::vector<EntityHouse*> houses;
        // The houses are collected in the order of the group's children, and first is the one
        // expected to take the hero when both could.
        for (Entity* child : group->m_children) {
            if (child->IsEntityKind(Entity::KIND_HOUSE))
                houses.push_back(static_cast<EntityHouse*>(child));
            else if (child->IsEntityKind(Entity::KIND_3D))
                rock = static_cast<Entity3D*>(child);
        }
        ASSERT_EQ(houses.size(), 2u);
        ASSERT_NE(rock, nullptr);
        first = houses[0];
        second = houses[1];
        ASSERT_NE(first->GetPhysicsGeom(), nullptr);
        hero = testkit::PlaceTestHero({0, 0, 0});
    }
    void TearDown() override
    {
        // A test that has destroyed the group itself sets the pointer to null. Otherwise the group
        // goes here, before the base takes the scene down.
        if (group)
            group->Destroy();
        WorldEntitiesTest::TearDown();
    }
    // The hero at x (relative to the houses), then a frame of the scene.
    void WalkTo(float x)
    {
        // The houses stand at x = 20 and z = 20, so WalkTo(10) puts the hero at x = 30, in the
        // middle of the open room.
        hero->SetPosition(vector3d<float>(20 + x, 0, 20));
        // Moving the hero is not enough; the houses change their state in the scene's update.
        sceneMgr->Update(33);
    }

    STerrainTile tile{0, 0};
    EntityGroup* group = nullptr;
    EntityHouse* first = nullptr;
    EntityHouse* second = nullptr;
    Entity3D* rock = nullptr;
    Hero* hero = nullptr;
};

TEST_F(HouseTest, RoomsHideOrShowTheOutsideAndLeavingShowsItAgain)
{
    EXPECT_EQ(first->GetState(), EntityHouse::STATE_OUTSIDE);
    EXPECT_FALSE(Shown(first->GetInsideModel()));
    // The order of the steps matters, as each starts from the state the last one left. The walk
    // stays within the closed room, changes between the rooms both ways, and leaves once from the
    // closed room and once from the open one.
    const struct {
        float x;
        int state;
        bool current, inside, outside;
    } walk[] = {
        {-20, EntityHouse::STATE_OUTSIDE, false, false, true},
        {0, EntityHouse::STATE_INSIDE_CLOSED, true, true, false},
        {1, EntityHouse::STATE_INSIDE_CLOSED, true, true, false},
        {10, EntityHouse::STATE_INSIDE_OPEN, true, true, true},
        {0, EntityHouse::STATE_INSIDE_CLOSED, true, true, false},
        {30, EntityHouse::STATE_OUTSIDE, false, false, true},
        {10, EntityHouse::STATE_INSIDE_OPEN, true, true, true},
        {-30, EntityHouse::STATE_OUTSIDE, false, false, true},
    };
    for (const auto& step : walk) {
        WalkTo(step.x);
        EXPECT_EQ(first->GetState(), step.state) << "at " << step.x;
        EXPECT_EQ(EntityHouse::CurrentHeroHouse == first, step.current) << "at " << step.x;
        EXPECT_EQ(Shown(first->GetInsideModel()), step.inside) << "at " << step.x;
        EXPECT_EQ(Shown(rock->GetModel()), step.outside) << "at " << step.x;
        // The second house covers the same spot, so without the rule of one current house it would
        // change its state too.
        EXPECT_EQ(second->GetState(), EntityHouse::STATE_OUTSIDE)
            << "the other house waits while the hero is in the first, at " << step.x;
    }
}

TEST_F(HouseTest, ADestroyedCurrentHouseShowsTheOutside)
{
    WalkTo(0);
    ASSERT_EQ(EntityHouse::CurrentHeroHouse, first);
    ASSERT_FALSE(Shown(rock->GetModel()));
    // The house is deleted while it is current and while it is still a child of the group. It has
    // to give up both places, since TearDown goes on to destroy the group.
    delete first;
    EXPECT_EQ(EntityHouse::CurrentHeroHouse, nullptr);
    // With its house gone, nothing else would bring the rock back, so the destructor has to show
    // the outside itself.
    EXPECT_TRUE(Shown(rock->GetModel()));
    // The hero has not moved, but now the second house no longer has to wait, and the next frame
    // makes it the current one.
    WalkTo(0);
    EXPECT_EQ(EntityHouse::CurrentHeroHouse, second) << "the other house takes the hero in";
}

// The terrain drops the tile while the hero is in a closed room: the rock that the room hid goes
// to the pool and must come back shown when a tile takes it again.
TEST_F(HouseTest, AModelHiddenForARoomLeavesForThePoolShown)
{
    WalkTo(0);
    ASSERT_FALSE(Shown(rock->GetModel()));
    EntityPool pool;
    // One child moves to the pool, the rock; the two houses stay behind and go with the group.
    ASSERT_EQ(group->MoveOutChildren(pool), 1);
    group->Destroy();
    // The null pointer keeps TearDown from destroying the group a second time.
    group = nullptr;
    EXPECT_EQ(EntityHouse::CurrentHeroHouse, nullptr);
    ASSERT_EQ(pool.Size(), 1u);
    // The rock now belongs to the pool and survives its group. If it had left hidden, no house
    // would still know that it had to be shown again.
    EXPECT_TRUE(Shown(rock->GetModel()));
}

} // namespace
