// Effects by handle: serials and slots, stale handles, replacement when full, destruction of
// finished effects, weapon trails between dummies, and effects drawn over the menus.
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "eng/scene/CDummyTransformationSceneNode.h"
#include "authoring/BeffWriter.h"
#include "support/ScopedScreenSize.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {
namespace test_EffectManagerTest {

using namespace authoring;
using namespace testkit;
using efftest::Rig;
using V3 = eng::core::vector3d<float>;

namespace {

// Gives every test its own manager and two files on disk: shortEffect, whose emitter runs for two
// frames, and empty, which has no emitters and keeps tests about slots and serials cheap. gtest
// builds a new fixture for each test, so serials start over at 2 each time.
struct EffectManagerTest : ::testing::Test {
    EffectManagerTest()
    {
        BeffEmitter e;
        e.duration = 2;
        e.particle.life = 1;
        BeffWriter w;
        w.Emitter(e);
        shortEffect = dir.file("short.beff");
        WriteFileBytes(shortEffect, w.Bytes());
        empty = dir.file("empty.beff");
        WriteFileBytes(empty, BeffWriter().Bytes());
    }

    // Fills every slot; returns the handles in slot order.
    std::vector<int> fill()
    {
        // Handles come out in slot order only if the manager is still unused; an earlier creation
        // or destruction would shift them.
        std::vector<int> handles;
        for (int i = 0; i < k_maxEffectInstances; ++i)
            handles.push_back(manager.CreateEffectInstance(empty.c_str()));
        return handles;
    }

    // Members are destroyed in reverse order, so the manager and its effects go first, while the
    // rig's scene and driver still exist. Keep the rig declared ahead of the manager.
    Rig rig;
    TempDir dir;
    std::string shortEffect, empty;
    EffectManager manager;
};

int slotOf(int handle)
{
    // A handle holds the slot in its upper 16 bits and the serial in the lower 16: slot 1 with
    // serial 3 is 65539, and shifting gives 1 back. For -1 the result is -1, not a slot.
    return handle >> 16;
}

// A weapon with its two trail dummies (either may be left out).
boost::intrusive_ptr<eng::scene::ISceneNode> weapon(bool start, bool end)
{
    boost::intrusive_ptr<eng::scene::ISceneNode> root(new eng::scene::CDummyTransformationSceneNode(), false);
    // The second name is in capitals on purpose: the stripe test succeeds with it, so the search
    // for the dummies has to ignore case.
    for (auto [want, name] : {std::pair{start, "dummy_weapon_start"}, std::pair{end, "DUMMY_WEAPON_END"}}) {
        if (!want)
            continue;
        auto* dummy = new eng::scene::CDummyTransformationSceneNode();
        dummy->setName(name);
        root->addChild(dummy);
        // The parent holds its own reference after addChild, so giving up the one from new leaves
        // the weapon as sole owner.
        dummy->drop();
    }
    return root;
}

} // namespace

TEST_F(EffectManagerTest, HandlesStartAtTwoAndGoStale)
{
    EXPECT_EQ(Singleton<EffectManager>::s_instance.get(), &manager);
    const int first = manager.CreateEffectInstance(shortEffect.c_str());
    EXPECT_EQ(first, 2) << "slot 0, serial 2";
    EXPECT_TRUE(manager.IsAlive(first));
    EXPECT_STREQ(manager.GetEffectName(first), shortEffect.c_str());
    EXPECT_EQ(manager.GetParentNode(first), rig.scene->getRootSceneNode());
    EXPECT_TRUE(manager.Find(first)->m_forceUpdate);
    manager.DestoryEffectInstance(first);
    const int reused = manager.CreateEffectInstance(shortEffect.c_str());
    EXPECT_EQ(slotOf(reused), 0);
    EXPECT_NE(reused, first);
    // The bad handles are a replaced serial, two negative values, slot 50 with serial 2, and slot
    // -1 with serial 3. The last carries the serial that the live effect in slot 0 has, so
    // comparing serials without checking the slot range is not enough.
    for (int stale : {first, -1, -0x7FFFFFFF - 1, 50 << 16 | 2, (int)(0xFFFF0003u)}) {
        EXPECT_FALSE(manager.IsAlive(stale)) << stale;
        EXPECT_TRUE(manager.IsFinished(stale)) << stale;
        EXPECT_FALSE(manager.IsLoop(stale)) << stale;
        EXPECT_FALSE(manager.IsVisible(stale)) << stale;
        EXPECT_EQ(manager.GetParentNode(stale), nullptr) << stale;
        EXPECT_STREQ(manager.GetEffectName(stale), "") << stale;
        manager.SetPosition(stale, V3(1, 2, 3));
        EXPECT_EQ(manager.GetAbsolutePosition(stale), V3(0, 0, 0)) << stale;
        // Destroying through a stale handle must do nothing; the check after the loop shows that
        // the effect now in slot 0 survived all five attempts.
        manager.DestoryEffectInstance(stale);
    }
    EXPECT_TRUE(manager.IsAlive(reused));
    manager.SetPosition(reused, V3(1, 2, 3));
    EXPECT_EQ(manager.GetAbsolutePosition(reused), V3(1, 2, 3));
}

TEST_F(EffectManagerTest, FullSlotsAreReplacedInTurnAndFailedLoadsCostNothing)
{
    // With every slot taken, a further creation has to evict something, which is what makes the
    // failed attempts below meaningful.
    const std::vector<int> handles = fill();
    for (int i = 0; i < k_maxEffectInstances; ++i)
        EXPECT_EQ(slotOf(handles[(size_t)i]), i);
    {
        ScopedMaterialLog log;
        EXPECT_EQ(manager.CreateEffectInstance(dir.file("missing.beff").c_str()), -1);
        // The temporary weapon lives until the end of the full expression, long enough for the raw
        // pointer passed here.
        EXPECT_EQ(manager.CreateStripeEffectInstance(weapon(true, false).get(), 1), -1);
    }
    for (int h : handles)
        EXPECT_TRUE(manager.IsAlive(h)) << "a failed creation replaces nothing";
    // The replacement cursor starts at slot 0 and moves one slot per eviction, so these two take
    // slots 0 and 1 and leave slot 2 alone.
    const int h51 = manager.CreateEffectInstance(empty.c_str());
    const int h52 = manager.CreateEffectInstance(empty.c_str());
    EXPECT_EQ(slotOf(h51), 0);
    EXPECT_EQ(slotOf(h52), 1);
    EXPECT_FALSE(manager.IsAlive(handles[0]));
    // An evicted effect reads as finished, so a caller waiting for its end does not wait forever.
    EXPECT_TRUE(manager.IsFinished(handles[1]));
    EXPECT_TRUE(manager.IsAlive(handles[2]));
    // A free slot is used before the cursor moves on.
    manager.DestoryEffectInstance(handles[30]);
    EXPECT_EQ(slotOf(manager.CreateEffectInstance(empty.c_str())), 30);
    // Using the free slot 30 did not move the cursor, so the next eviction continues at slot 2.
    EXPECT_EQ(slotOf(manager.CreateEffectInstance(empty.c_str())), 2);
}

TEST_F(EffectManagerTest, SerialWrapsAfter65534)
{
    int handle = -1;
    // Destroying each effect at once keeps creation in slot 0, where the handle equals the serial.
    // Counting from 2 to 65534 takes 65533 rounds, and the next serial is 1, a value not used
    // before the wrap.
    for (int serial = 2; serial <= 65534; ++serial) {
        handle = manager.CreateEffectInstance(empty.c_str());
        manager.DestoryEffectInstance(handle);
    }
    EXPECT_EQ(handle, 65534);
    EXPECT_EQ(manager.CreateEffectInstance(empty.c_str()), 1) << "serial 1 after 65534; 0 and 65535 never";
}

TEST_F(EffectManagerTest, UpdateDestroysFinishedEffectsMarkedForIt)
{
    const int played = manager.CreateEffectInstance(shortEffect.c_str());
    const int kept = manager.CreateEffectInstance(shortEffect.c_str());
    ASSERT_GE(played, 0);
    // Destruction at the end is the default, as the untouched effect shows; this one opts out and
    // must stay alive after finishing.
    manager.SetDestroyWhenFinish(kept, false);
    manager.Update(33);
    EXPECT_TRUE(manager.IsAlive(played)) << "still playing";
    // This pointer is good only until the second manager.Update, which destroys the effect, so the
    // particle count has to be read before it.
    IEmitter* e = manager.Find(played)->GetEmitters()[0];
    // Emitters advance through the scene's animation, not through manager.Update. onAnimate takes
    // the running time and not a step: 33, 66 and so on to 396, twelve calls.
    for (int t = 33; t < 400; t += 33)
        rig.scene->getRootSceneNode()->onAnimate((eng::u32)t);
    EXPECT_GT(e->m_particleSerial, 0) << "it emitted";
    EXPECT_TRUE(manager.IsFinished(played));
    manager.Update(33);
    EXPECT_FALSE(manager.IsAlive(played));
    EXPECT_TRUE(manager.IsAlive(kept));
    EXPECT_TRUE(manager.IsFinished(kept));
}

TEST_F(EffectManagerTest, ControlsReachTheEffect)
{
    const int h = manager.CreateEffectInstance(shortEffect.c_str());
    EffectImpl* effect = manager.Find(h);
    IEmitter* e = effect->GetEmitters()[0];
    manager.SetScale(h, 3.0f);
    EXPECT_EQ(effect->m_scale, 3.0f);
    // The vector sets an absolute scale: after 3, (2, 2, 2) ends near 2 and not at 6. The float
    // tolerance allows for rounding on the way.
    manager.SetScale(h, V3(2, 2, 2));
    EXPECT_NEAR(effect->m_scale, 2.0f, 1e-5f);
    manager.SetVisible(h, false);
    EXPECT_FALSE(manager.IsVisible(h));
    manager.Pause(h);
    EXPECT_TRUE(e->m_paused);
    manager.Resume(h);
    EXPECT_FALSE(e->m_paused);
    manager.PauseEmitter(h);
    EXPECT_TRUE(e->m_emissionPaused);
    manager.ResumeEmitter(h);
    EXPECT_FALSE(e->m_emissionPaused);
    boost::intrusive_ptr<eng::scene::ISceneNode> holder = weapon(false, false);
    // Attaching moves the effect from the scene root to the holder. Detaching then leaves it
    // without a parent, and the manager's own hold keeps it alive.
    manager.AttachToNode(h, holder.get());
    EXPECT_EQ(manager.GetParentNode(h), holder.get());
    manager.DetachNode(h);
    EXPECT_EQ(manager.GetParentNode(h), nullptr);
    EXPECT_TRUE(manager.IsAlive(h)) << "a detached effect lives on";
}

TEST_F(EffectManagerTest, StripeNeedsBothDummiesAndTakesItsBladeTexture)
{
    EXPECT_EQ(manager.CreateStripeEffectInstance(nullptr, 1), -1);
    EXPECT_EQ(manager.CreateStripeEffectInstance(weapon(false, true).get(), 1), -1);
    // Blades 1 to 10 have their own texture. Values outside, 0 and 11 as well as 255, the largest
    // an unsigned char can hold, fall back to blade 1.
    const struct {
        unsigned char blade;
        const char* texture;
    } cases[] = {{1, "texture/blade1.tga"}, {10, "texture/blade10.tga"}, {3, "texture/blade3.tga"},
                 {0, "texture/blade1.tga"}, {11, "texture/blade1.tga"}, {255, "texture/blade1.tga"}};
    for (const auto& c : cases) {
        boost::intrusive_ptr<eng::scene::ISceneNode> sword = weapon(true, true);
        const int h = manager.CreateStripeEffectInstance(sword.get(), c.blade);
        ASSERT_GE(h, 0);
        EffectImpl* effect = manager.Find(h);
        // The missing name is a null pointer here, whereas a stale handle gives an empty string;
        // callers that print names must handle both.
        EXPECT_EQ(manager.GetEffectName(h), nullptr) << "a trail has no name";
        ASSERT_EQ(effect->GetEmitters().size(), 1u);
        IEmitter* trail = effect->GetEmitters()[0];
        // The trail is listed both as an emitter and as a node of the effect, and it hangs under
        // the weapon instead of the scene root.
        EXPECT_EQ(effect->GetNodes()[0], trail);
        EXPECT_STREQ(trail->m_particleDesc->GetTextureName(), c.texture) << (int)c.blade;
        EXPECT_EQ(trail->getParent(), sword.get());
        // Effects loaded from a file have this flag set, as the first test checks; trails do not.
        EXPECT_FALSE(effect->m_forceUpdate);
        manager.DestoryEffectInstance(h);
        EXPECT_EQ(sword->getChildren().size(), 2u) << "the trail left the weapon";
    }
}

TEST_F(EffectManagerTest, MenuEffectsAreDrawnThroughTheMenuSceneAndThenTakenOut)
{
    const int a = manager.CreateEffectInstance(shortEffect.c_str());
    const int b = manager.CreateEffectInstance(shortEffect.c_str());
    manager.ShowEffectInMenu(a);
    manager.ShowEffectInMenu(a);
    manager.ShowEffectInMenu(b);
    // The list takes handles unchecked, even -1 and repeats. It now holds a, a, b, -1; destroying
    // b removes its entry, and destroying a removes just one of its two, leaving a dead handle
    // behind.
    manager.ShowEffectInMenu(-1);
    manager.DestoryEffectInstance(b);
    EXPECT_EQ(manager.GetMenuEffects(), (std::vector<int>{a, a, -1}));
    manager.DestoryEffectInstance(a);
    EXPECT_EQ(manager.GetMenuEffects(), (std::vector<int>{a, -1})) << "one entry per destruction";

    // The new effect carries a new serial, so the leftover entry for a cannot be mistaken for it
    // even if the slot is the same.
    const int c = manager.CreateEffectInstance(shortEffect.c_str());
    manager.ShowEffectInMenu(c);
    manager.RenderEffectInMenu();
    EXPECT_EQ(manager.GetParentNode(c), rig.scene->getRootSceneNode()) << "no menu scene: nothing drawn";

    boost::intrusive_ptr<eng::scene::CSceneManager> menu(
        new eng::scene::CSceneManager(&rig.driver, nullptr, nullptr, nullptr, nullptr), false);
    // The starting position and target differ from those checked below, so the test can tell that
    // rendering really placed the camera.
    auto* camera = new eng::scene::CCameraSceneNode(-1, V3(0, 5, 5), V3(0, 0, 1));
    menu->getRootSceneNode()->addChild(camera);
    menu->setActiveCamera(camera);
    camera->drop();
    manager.SetMenuScene(menu.get());
    // Emptied just before the call, so that the record holds this render's clears alone.
    rig.driver.Clears.clear();
    manager.RenderEffectInMenu();
    EXPECT_EQ(rig.driver.Clears, (std::vector<int>{2})) << "the depth buffer only";
    EXPECT_EQ(manager.GetParentNode(c), nullptr) << "outside every scene until the next frame";
    EXPECT_EQ(camera->getPosition(), V3(-10, 0, 0));
    EXPECT_EQ(camera->getTarget(), V3(0, 0, 0));
    // Rendering does not use the list up: c stays in it for the next frame, and the dead handles
    // are passed over without being removed.
    EXPECT_EQ(manager.GetMenuEffects(), (std::vector<int>{a, -1, c})) << "stale entries stay";
}

// The menu scene is framed by the screen size, not by the current target's size or a reduced
// viewport; the viewport the frame had comes back afterwards.
TEST_F(EffectManagerTest, MenuEffectsAreFramedByTheScreen)
{
    // 960 by 640 gives an aspect ratio of 1.5, while the reduced viewport below is 100 by 50 and
    // would give 2, so a camera framed by the wrong size fails the check.
    testkit::ScopedScreenSize screen(960, 640);
    boost::intrusive_ptr<eng::scene::CSceneManager> menu(
        new eng::scene::CSceneManager(&rig.driver, nullptr, nullptr, nullptr, nullptr), false);
    auto* camera = new eng::scene::CCameraSceneNode(-1, V3(0, 5, 5), V3(0, 0, 1));
    menu->getRootSceneNode()->addChild(camera);
    menu->setActiveCamera(camera);
    camera->drop();
    manager.SetMenuScene(menu.get());
    manager.ShowEffectInMenu(manager.CreateEffectInstance(shortEffect.c_str()));
    eng::video::IRenderTarget* target = rig.driver.getCurrentRenderTarget();
    const eng::core::rect<int> reduced(10, 20, 110, 70);
    target->setViewport(reduced);
    // Setting the reduced viewport may itself be recorded by the driver, so the list is emptied
    // after it; the two entries expected below are then the full screen and the restored viewport.
    rig.driver.Viewports.clear();
    manager.RenderEffectInMenu();
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 1.5f);
    ASSERT_EQ(rig.driver.Viewports.size(), 2u);
    EXPECT_EQ(rig.driver.Viewports[0], eng::core::rect<int>(0, 0, 960, 640));
    EXPECT_EQ(rig.driver.Viewports[1], reduced);
    EXPECT_EQ(target->getViewport(), reduced);
}

}  // namespace test_EffectManagerTest
}  // namespace
