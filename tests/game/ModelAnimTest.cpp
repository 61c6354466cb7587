// A model's animations by blend flags: cross-fades through the blender, the upper-body layer
// through the combiner, end callbacks, speed, and time kept while culled.
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/animation/CMySceneNodeAnimatorBlender.h"
#include "Game/engine/3d/animation/CMySceneNodeAnimatorCombine.h"
#include "Game/engine_ext/CResFileCache.h"
#include "eng/collada/CTimelineController.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "support/ModelTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::core::vector3d;
using eng::scene::ISceneNodeAnimator;
using eng::scene::ITimelineController;

// Plays animations on one loaded model and looks into the animator tree that results. The blend
// flags given to LoadModelAnimator choose its shape: a blender for cross-fades, a combiner for
// main and upper body, combiners inside a blender for both, or neither. StartAnim changes the main
// animation, while an upper one is named with SetNextUpperAnim and put in place by the next
// UpdateBlendAnim. Clips are recognised by their end times: swim 600, bite 300, idle 1000, wave
// 400 and nod 200, so these lengths must stay different.
class ModelAnimTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        WriteFish();
        // The upper-body animations move the spine.
        const std::vector<float> q = {0, 0, 0, 1};
        // Both keys hold the same rotation, so the track moves nothing visibly; the tests need its
        // target node and its length of 400.
        Write("model/fish/anim/wave.bdae", authoring::TracksFileBytes({{"Bip01_Spine-node", 5, q, q}}, 400));
        Write("model/fish/anim/nod.bdae", authoring::TracksFileBytes({{"Bip01_Head-node", 5, q, q}}, 200));
        ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    }

    CMySceneNodeAnimatorBlender* Blender() const
    {
        // Gives null when the model's animator is of another kind, which the tests use to check
        // the tree's shape.
        return dynamic_cast<CMySceneNodeAnimatorBlender*>(model.GetAnimator());
    }
    static CMySceneNodeAnimatorCombine* Combiner(ISceneNodeAnimator* animator)
    {
        return dynamic_cast<CMySceneNodeAnimatorCombine*>(animator);
    }
    static int ClipEnd(ISceneNodeAnimator* animator)
    {
        // A missing animator and one without a timeline both give -1, so an empty slot can be
        // listed instead of crashing the test.
        return animator && animator->getTimelineCtrl() ? animator->getTimelineCtrl()->getCurrentClipEnd() : -1;
    }
    // Clip ends of a container's children, in slot order (-1 for an empty slot).
    template <class T>
    static std::vector<int> Ends(T* container)
    {
        std::vector<int> ends;
        // A null container gives an empty list, so a failed cast shows up as a mismatch in the
        // comparison.
        for (int i = 0; container && i < container->getAnimatorCount(); ++i)
            ends.push_back(ClipEnd(container->getAnimator(i)));
        return ends;
    }
    // Runs a controller from its start past its end.
    static void RunToEnd(ISceneNodeAnimator* animator)
    {
        ITimelineController* controller = animator->getTimelineCtrl();
        // The update at 0 sets the starting point; the second one then lies 50 past the clip's
        // length, so the end is passed and not just touched.
        controller->update(0);
        controller->update(controller->getCurrentClipLength() + 50);
    }

    Model model;
};

TEST_F(ModelAnimTest, CrossFadeKeepsTwoAnimationsAndDropsTheOldest)
{
    model.LoadModelAnimator("swim", false, ANIM_BLEND_CROSS);
    CMySceneNodeAnimatorBlender* blender = Blender();
    ASSERT_NE(blender, nullptr);
    EXPECT_EQ(Ends(blender), std::vector<int>{600});
    EXPECT_EQ(model.GetRootNode()->getAnimators().back(), blender);

    model.StartAnim("bite", true, 300, false);
    ASSERT_EQ(Blender(), blender) << "the blender stays";
    // The newest animation takes slot 0 and pushes the running one to slot 1.
    EXPECT_EQ(Ends(blender), (std::vector<int>{300, 600}));
    // The weights follow the slots: bite begins at 0 and swim still has everything. Half of the
    // 300 blend time later, both stand at 0.5.
    EXPECT_EQ(blender->getWeights(), (std::vector<float>{0, 1}));
    model.UpdateBlendAnim(150, false);
    EXPECT_EQ(blender->getWeights(), (std::vector<float>{0.5f, 0.5f}));

    model.StartAnim("idle", true, 300, false);
    // Idle comes in before the fade from swim to bite is over. Bite moves to slot 1 and swim is
    // dropped, since the blender holds two.
    EXPECT_EQ(Ends(blender), (std::vector<int>{1000, 300}));
    EXPECT_EQ(CResFileCache::instance()->GetCount(), 3u) << "the files used stay cached";
    EXPECT_EQ(model.GetRootNode()->getAnimators().size(), 1u);
    // Only the new animation reports its end.
    RunToEnd(blender->getAnimator(1));
    EXPECT_FALSE(model.GetFlags() & Model::MF_MAIN_ENDED);
    EXPECT_EQ(model.m_mainLoopCount, 0);
    RunToEnd(blender->getAnimator(0));
    EXPECT_EQ(model.m_mainLoopCount, 1);
}

TEST_F(ModelAnimTest, UpperLayerCarriesOverWithABlendTime)
{
    model.LoadModelAnimator("swim", false, ANIM_BLEND_BOTH);
    ASSERT_NE(Blender(), nullptr);
    // This merely notes the wanted animation; the update below builds the layer.
    model.SetNextUpperAnim("wave", true, 1.0f, 0);
    model.UpdateBlendAnim(33, false);
    CMySceneNodeAnimatorBlender* blender = Blender();
    CMySceneNodeAnimatorCombine* current = Combiner(blender->getAnimator(0));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Ends(current), (std::vector<int>{600, 400})) << "the running main animation goes on under the wave";
    ISceneNodeAnimator* wave = current->getAnimator(1);

    model.StartAnim("bite", true, 300, false);
    CMySceneNodeAnimatorCombine* next = Combiner(blender->getAnimator(0));
    // With a blend time the main change needs a second combiner, because the old one has to keep
    // playing in slot 1 while it fades out.
    ASSERT_NE(next, current);
    EXPECT_EQ(Ends(next), (std::vector<int>{300, 400}));
    // Both combiners share the same wave animator, so the arm movement does not start over during
    // the fade.
    EXPECT_EQ(next->getAnimator(1), wave) << "the running upper animation goes on";
    EXPECT_EQ(blender->getAnimator(1), current);
    EXPECT_EQ(blender->getAnimatorCount(), 2);

    model.SetNextUpperAnim("nod", true, 1.0f, 0);
    model.UpdateBlendAnim(33, false);
    CMySceneNodeAnimatorCombine* nod = Combiner(blender->getAnimator(0));
    // Now the upper layer changes and the main one is carried over, the reverse of the step
    // before.
    EXPECT_EQ(Ends(nod), (std::vector<int>{300, 200}));
    EXPECT_EQ(nod->getAnimator(0), next->getAnimator(0)) << "the running main animation goes on";

    // Without a blend time the new layers start alone: a main change drops the upper layer.
    model.StartAnim("idle", true, 0, false);
    // The combiner has idle as its sole child: nod is gone, and there is no fade to keep it for.
    EXPECT_EQ(Ends(Combiner(blender->getAnimator(0))), std::vector<int>{1000});
    EXPECT_EQ(blender->getWeight(0), 1.0f);
}

TEST_F(ModelAnimTest, ReusedCombinerKeepsItsUpperLayer)
{
    model.LoadModelAnimator("swim", false, ANIM_BLEND_UPPER);
    CMySceneNodeAnimatorCombine* combiner = Combiner(model.GetAnimator());
    ASSERT_NE(combiner, nullptr);
    model.SetNextUpperAnim("wave", true, 1.0f, 0);
    model.UpdateBlendAnim(33, false);
    // Without a blender the combiner is the model's animator itself, and its layers are exchanged
    // in place. The same pointer must therefore come back after both changes.
    EXPECT_EQ(Combiner(model.GetAnimator()), combiner);
    EXPECT_EQ(Ends(combiner), (std::vector<int>{600, 400}));
    model.StartAnim("bite", true, 150, false);
    EXPECT_EQ(Combiner(model.GetAnimator()), combiner);
    EXPECT_EQ(Ends(combiner), (std::vector<int>{300, 400}));
    // Counts animated targets, not animators: the spine is driven by the wave and counted once
    // beside the body.
    EXPECT_EQ(combiner->getTargetCount(), 2) << "body from the main, the spine from the upper body";
}

TEST_F(ModelAnimTest, AnUpperAnimationThatEndsLeavesAtTheNextUpdate)
{
    model.LoadModelAnimator("swim", false, ANIM_BLEND_UPPER);
    // Does not loop, runs at double speed and starts 100 into the clip.
    model.SetNextUpperAnim("wave", false, 2.0f, 100);
    model.UpdateBlendAnim(33, false);
    CMySceneNodeAnimatorCombine* combiner = Combiner(model.GetAnimator());
    ASSERT_EQ(combiner->getAnimatorCount(), 2);
    ITimelineController* wave = combiner->getAnimator(1)->getTimelineCtrl();
    EXPECT_EQ(wave->getScale(), 2.0f);
    EXPECT_EQ(static_cast<eng::collada::CTimelineController*>(wave)->getCurrentTime(), 100);
    // The start offset is used up when the layer is built, so it does not carry over to the next
    // upper animation.
    EXPECT_EQ(model.m_upperStartOffset, 0);
    RunToEnd(combiner->getAnimator(1));
    EXPECT_TRUE(model.GetFlags() & Model::MF_UPPER_ENDED);
    // The end callback marks the upper layer as pending, but the combiner keeps the finished wave
    // until the next update. Removing it there avoids changing the tree while one of its animators
    // is being updated.
    EXPECT_TRUE(model.GetFlags() & Model::MF_UPPER_PENDING);
    model.UpdateBlendAnim(33, false);
    EXPECT_EQ(Ends(combiner), std::vector<int>{600});
    EXPECT_FALSE(model.GetFlags() & Model::MF_UPPER_PENDING);
}

TEST_F(ModelAnimTest, SameUpperNameOnlyChangesLooping)
{
    model.LoadModelAnimator("swim", false, ANIM_BLEND_UPPER);
    model.SetNextUpperAnim("wave", true, 1.0f, 0);
    model.UpdateBlendAnim(33, false);
    // Asks for the name that is already playing. The new loop setting is taken over, while the
    // speed of 3 and the offset of 50 are ignored and no rebuild is requested.
    model.SetNextUpperAnim("wave", false, 3.0f, 50);
    EXPECT_FALSE(model.IsCurUpperAnimLoop());
    EXPECT_FALSE(model.GetFlags() & Model::MF_UPPER_PENDING);
    EXPECT_EQ(model.m_upperTimeScale, 1.0f);
}

TEST_F(ModelAnimTest, TimeScaleReachesEveryLayerUnlessSwitchedOff)
{
    model.LoadModelAnimator("swim", false, ANIM_BLEND_BOTH);
    model.SetNextUpperAnim("wave", false, 1.0f, 0);
    model.UpdateBlendAnim(33, false);
    CMySceneNodeAnimatorCombine* combiner = Combiner(Blender()->getAnimator(0));
    // With true as second argument the speed reaches the looping swim but passes over the wave.
    model.SetAnimCtrlTimeScale(0.5f, true);
    EXPECT_EQ(combiner->getAnimator(0)->getTimelineCtrl()->getScale(), 0.5f);
    EXPECT_EQ(combiner->getAnimator(1)->getTimelineCtrl()->getScale(), 1.0f) << "the wave does not loop";
    model.FixAnimation();
    // Fixing stops the wave too, although it does not loop.
    EXPECT_EQ(combiner->getAnimator(1)->getTimelineCtrl()->getScale(), 0.0f);
    g_disable_anim_swtich = true;
    // While the global switch is on, unfixing has no effect and the speed stays at 0.
    model.UnFixAnimation();
    EXPECT_EQ(combiner->getAnimator(1)->getTimelineCtrl()->getScale(), 0.0f);
    model.StartAnim("bite", true, 0, false);
    // The name changes at once even though the animation itself is still waiting.
    EXPECT_STREQ(model.GetCurAnimName(), "bite");
    EXPECT_TRUE(model.GetFlags() & Model::MF_MAIN_PENDING) << "the switch waits";
}

TEST_F(ModelAnimTest, ACulledModelKeepsItsAnimationTime)
{
    model.AddToParentNode(sceneMgr->GetEngSceneMgr()->getRootSceneNode());
    model.LoadModelAnimator("idle", false, ANIM_BLEND_NONE);
    // Behind the camera.
    PlaceCamera(vector3d<float>(0, 0, -5), vector3d<float>(0, 0, -10));
    // Four rounds of 100 are run, and the clock should show 300 at the end.
    for (int i = 0; i < 4; ++i) {
        sceneMgr->Update(100);
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0xFF000000u)));
        sceneMgr->Render(nullptr);
        display->EndRender();
        model.UpdateBlendAnim(100, false);
    }
    // Makes sure that the model really was culled; otherwise the time checked below would prove
    // nothing.
    ASSERT_TRUE(sceneMgr->GetEngSceneMgr()->isCulled(model.GetRootNode()->getTransformedBoundingBox(),
                                                     eng::scene::CULLING_FRUSTUM_BOX));
    // The first update only starts the clock.
    EXPECT_EQ(model.GetAnimCtrlTime(), 300);
}

TEST_F(ModelAnimTest, LoopAnimationsOfTheSceneItself)
{
    authoring::ModelFileSpec spec;
    // The animation sits in the model file itself, so loading is enough to start it and no
    // LoadModelAnimator call follows.
    spec.ownAnimation = true;
    Write("model/seaweed.bdae", authoring::ModelFileBytes(spec));
    Model weed;
    ASSERT_TRUE(weed.LoadModel("model/seaweed.bdae"));
    EXPECT_EQ(weed.GetCurLoopAnimLength(), 1000);
    ITimelineController* controller = weed.GetRootNode()->getAnimators().front()->getTimelineCtrl();
    EXPECT_TRUE(controller->getLoop());
    // The starting speed is checked as a range, 0.8 to 1.2, and not as one exact value.
    EXPECT_GE(controller->getScale(), 0.8f);
    EXPECT_LE(controller->getScale(), 1.2f);
    // The three setters must act on the controller fetched above, which is why its pointer is kept
    // and read again afterwards.
    weed.SetAnimLoop(false);
    weed.SetLoopAnimCtrlTime(250);
    weed.SetLoopAnimCtrlTimeScale(2.0f);
    EXPECT_FALSE(controller->getLoop());
    EXPECT_EQ(static_cast<eng::collada::CTimelineController*>(controller)->getCurrentTime(), 250);
    EXPECT_EQ(controller->getScale(), 2.0f);
}

} // namespace
