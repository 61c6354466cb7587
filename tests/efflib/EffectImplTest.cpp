// The effect node: loop and finish rules, scaling, visibility, pause, fade, line test and the
// removal of every part when the effect goes.
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "authoring/BeffWriter.h"

#include <gtest/gtest.h>

namespace {
namespace test_EffectImplTest {

using namespace authoring;
using namespace testkit;
using efftest::FadingNode;
using efftest::load;
using efftest::Rig;
using efftest::SceneFile;
using V3 = eng::core::vector3d<float>;

namespace {

// Runs the effect's emitters for ms in steps of one frame.
void play(Rig& rig, int ms)
{
    // Only the emitters advance here, not the scene. The step count rounds up: 500 ms gives 16
    // updates, t = 0 to 495, and 1000 ms gives 31.
    for (int t = 0; t < ms; t += 33)
        for (IEmitter* e : rig.effect->GetEmitters())
            e->update(33);
}

// A file with a collada root (looping or not) and one short emitter of one-frame particles.
std::string rootAndEmitter(const std::string& scene, int loop)
{
    // Two frames of emission and one-frame particles are over long before play(rig, 1000) ends, so
    // whether the effect is finished then depends on the root's loop value. The constant radius of
    // 1 makes a scaled radius read directly as the scale factor.
    BeffEmitter e;
    e.duration = 2;
    e.particle.life = 1;
    e.radiusX = BeffConstant(1.0f);
    BeffWriter w;
    w.Collada(BeffColladaRoot{scene, loop}).Emitter(e);
    return w.Bytes();
}

} // namespace

TEST(EffectImplTest, LoopingRootNeverFinishesUntilStopped)
{
    SceneFile scene("loop_scene.bdae");
    // Any nonzero loop value, negative ones included, makes the root loop. Stop clears that, and
    // since the emitter has already run out, the effect counts as finished at once.
    for (int loop : {1, -1, 0}) {
        Rig rig;
        ASSERT_TRUE(load(*rig.effect, rootAndEmitter(scene.path, loop)));
        EXPECT_EQ(rig.effect->IsLoop(), loop != 0) << loop;
        play(rig, 1000);
        EXPECT_EQ(rig.effect->IsFinished(), loop == 0) << loop;
        rig.effect->Stop();
        EXPECT_FALSE(rig.effect->IsLoop());
        EXPECT_TRUE(rig.effect->IsFinished()) << loop;
    }
}

TEST(EffectImplTest, EndlessEmitterLoopsUntilStopped)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter();
    e->grab(); // the effect's own reference
    rig.effect->AddEmitter(e);
    // The duration becomes -1, meaning endless, after the emitter was added, so IsLoop has to look
    // at the emitter when asked and cannot rely on what AddEmitter saw.
    e->m_duration = -1;
    EXPECT_TRUE(rig.effect->IsLoop());
    play(rig, 500);
    EXPECT_FALSE(rig.effect->IsFinished());
    rig.effect->Stop();
    // play(rig, 500) made 16 updates and brought the emitter to frame 15, which Stop writes over
    // the -1.
    EXPECT_EQ(e->m_duration, 15) << "the current frame becomes the end";
    // The emitter gets time to run out after Stop; the test does not expect it to be finished
    // immediately.
    play(rig, 1500);
    EXPECT_TRUE(rig.effect->IsFinished());
}

TEST(EffectImplTest, ScaleCases)
{
    SceneFile scene("scale_scene.bdae");
    // Roots take the vector as given, emitters the mean of its parts: (1, 2, 6) gives 9 / 3 = 3.
    // Repeating (2, 2, 2) must leave the radius at 2 and not multiply it to 4. A zero vector
    // reaches the roots, but the emitters and m_scale stay at 1, so the radius is not lost.
    const struct {
        const char* what;
        V3 scale;
        int times;
        float radius, effectScale;
    } cases[] = {
        {"(2, 2, 2) scales the emitters", V3(2, 2, 2), 1, 2.0f, 2.0f},
        {"the same call again changes nothing", V3(2, 2, 2), 2, 2.0f, 2.0f},
        {"the mean of the three", V3(1, 2, 6), 1, 3.0f, 3.0f},
        {"zero scales only the roots", V3(0, 0, 0), 1, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_TRUE(load(*rig.effect, rootAndEmitter(scene.path, 0)));
        for (int i = 0; i < c.times; ++i)
            rig.effect->SetScale(c.scale);
        IEmitter* e = rig.effect->GetEmitters()[0];
        EXPECT_EQ(rig.effect->GetNodes()[0]->getScale(), c.scale) << c.what;
        EXPECT_FLOAT_EQ(e->m_radiusX.getDataAtTime(0), c.radius) << c.what;
        EXPECT_FLOAT_EQ(rig.effect->m_scale, c.effectScale) << c.what;
        EXPECT_FLOAT_EQ(rig.effect->GetScale().Y, c.effectScale) << c.what;
    }
    Rig rig;
    ASSERT_TRUE(load(*rig.effect, rootAndEmitter(scene.path, 0)));
    // The float overload stores the scale without touching emitter data, unlike the vector one
    // above.
    rig.effect->SetScale(2.0f);
    EXPECT_EQ(rig.effect->m_scale, 2.0f);
    EXPECT_EQ(rig.effect->GetEmitters()[0]->m_radiusX.getDataAtTime(0), 1.0f) << "a plain number rescales nothing";
    // With the scale at 2, the expected hide distance carries a factor of 4.
    EXPECT_FLOAT_EQ(rig.effect->GetHideDist2(), 4 * 400 * rig.effect->m_height * rig.effect->m_radius);
}

TEST(EffectImplTest, FadeLevelColoursTheNodesAndIsClamped)
{
    Rig rig;
    // Passing false adopts the reference that new already gave; letting the pointer add its own
    // would leave one count too many and leak the node.
    boost::intrusive_ptr<FadingNode> node(new FadingNode(&rig.driver), false);
    rig.effect->AddNode(node.get());
    const eng::u16 colour = node->Material->getMaterialRenderer()->getParameterID(eng::video::ESPT_TEXTURE_ENV_COLOR, 0);
    // The level is clamped to 0..1, then multiplied by 255 and cut to a whole number: 0.5 gives
    // 127.5 and so 127, 1.5 gives 255 and -2 gives 0. All four channels, alpha too, get the same
    // value.
    const struct {
        float level;
        eng::u32 channel;
    } cases[] = {{0.5f, 127}, {1.0f, 255}, {1.5f, 255}, {-2.0f, 0}};
    for (const auto& c : cases) {
        rig.effect->SetFadeLevel(c.level);
        eng::video::SColor fade;
        ASSERT_TRUE(node->Material->getParameter(colour, 0, fade));
        EXPECT_EQ(fade, eng::video::SColor(c.channel, c.channel, c.channel, c.channel)) << c.level;
        EXPECT_GE(rig.effect->m_fadeLevel, 0.0f);
        EXPECT_LE(rig.effect->m_fadeLevel, 1.0f);
    }
    const eng::u8 alpha = node->Material->getMaterialRenderer()->getTechniqueID("tech_alpha");
    rig.effect->SwitchNodesTech(true);
    EXPECT_EQ(node->Material->getTechnique(), alpha);
}

TEST(EffectImplTest, VisibilityPauseAndEmission)
{
    Rig rig;
    boost::intrusive_ptr<FadingNode> node(new FadingNode(&rig.driver), false);
    rig.effect->AddNode(node.get());
    IEmitter* e = rig.MakeEmitter();
    e->grab(); // the effect's own reference
    rig.effect->AddEmitter(e);
    rig.effect->SetVisible(false);
    EXPECT_FALSE(rig.effect->isVisible());
    EXPECT_FALSE(node->isVisible());
    // IsVisible and isVisible are two methods that differ only in case; both must report the
    // effect as hidden.
    EXPECT_FALSE(rig.effect->IsVisible());
    // The node is shown behind the effect's back, so a second SetVisible(false) that still walked
    // the nodes would hide it again and be noticed.
    node->setVisible(true);
    rig.effect->SetVisible(false);
    EXPECT_TRUE(node->isVisible()) << "no change: nothing is set again";
    rig.effect->Pause();
    EXPECT_TRUE(e->m_paused);
    rig.effect->Resume();
    EXPECT_FALSE(e->m_paused);
    rig.effect->PauseEmitter(true);
    EXPECT_TRUE(e->m_emissionPaused);
    rig.effect->SetEmitterForceUpdate(true);
    EXPECT_TRUE(e->m_forceUpdate);
}

TEST(EffectImplTest, LineTestAgainstTheBox)
{
    Rig rig;
    // The box sits 20 units along z. A line along z at height 5 passes above it, while one from
    // the origin hits and reports (0, 0, 20), the effect's own position.
    rig.effect->SetPosition(V3(0, 0, 20));
    V3 out(7, 7, 7);
    EXPECT_FALSE(rig.effect->GetIntersectionWithLine(V3(0, 5, 0), V3(0, 0, 1), out));
    EXPECT_EQ(out, V3(7, 7, 7)) << "a miss leaves out alone";
    EXPECT_TRUE(rig.effect->GetIntersectionWithLine(V3(0, 0, 0), V3(0, 0, 1), out));
    EXPECT_EQ(out, V3(0, 0, 20));
    // Extended backwards this line would cross the box, but a crossing behind the start does not
    // count.
    EXPECT_FALSE(rig.effect->GetIntersectionWithLine(V3(0, 0, 0), V3(0, 0, -1), out)) << "behind the start";
}

TEST(EffectImplTest, DeletingTheEffectRemovesEveryPart)
{
    SceneFile scene("parts_scene.bdae");
    BeffEmitter attached;
    attached.attachName = "part";
    // One attached emitter, its child and one plain emitter give the three emitters expected
    // below.
    attached.children = {BeffEmitter()};
    BeffWriter w;
    w.Collada(BeffColladaRoot{scene.path, 0}).Emitter(attached).Emitter(BeffEmitter());
    Rig rig;
    ASSERT_TRUE(load(*rig.effect, w.Bytes()));
    ASSERT_EQ(rig.effect->GetEmitters().size(), 3u);
    // These pointers add a reference of their own, so the emitter and the scene root outlive the
    // effect and can still be examined. A final count of 1 then proves that no other owner kept
    // them.
    boost::intrusive_ptr<IEmitter> watched(rig.effect->GetEmitters()[0]);
    boost::intrusive_ptr<eng::scene::ISceneNode> root(rig.effect->GetNodes()[0]);
    // The effect is unlinked from its parent while the caller's reference still keeps it alive;
    // dropping that reference first would leave remove() relying on the parent's.
    rig.effect->remove();
    rig.effect->drop();
    // A fresh effect takes the place of the deleted one, so the rig is not left with a dangling
    // pointer when it goes away.
    rig.effect = new EffectImpl();
    EXPECT_EQ(watched->getParent(), nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(watched->getReferenceCount(), 1) << "only the test holds it";
    EXPECT_EQ(root->getReferenceCount(), 1);
}

}  // namespace test_EffectImplTest
}  // namespace
