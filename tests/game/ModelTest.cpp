// Models loaded from writer-built files in a temporary folder: file rules, placeholder,
// size, level of detail by distance, fades, deletion, icons and the main animation.
#include "support/ResFileManagerListener.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CTimelineController.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "authoring/ModelFiles.h"
#include "support/TempDir.h"
#include "support/ModelTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using eng::core::vector3d;
using ModelTest = testkit::ModelTestFixture;

// The suffix "_h" is cut off to get the base name, and the far file "_l" is loaded first, which is
// level 1; level 0 is the near file. IsSameFileName ignores case and compares with directory, base
// name and extension, so the name without a suffix matches and the one with "_h" does not.
TEST_F(ModelTest, NearNameGivesDirectoryBaseAndLoadsTheFarFileFirst)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    EXPECT_EQ(model.GetDirectory(), "model/fish/");
    EXPECT_EQ(model.GetBaseName(), "shark");
    EXPECT_EQ(RootFile(model), Abs("model/fish/shark_l.bdae"));
    EXPECT_EQ(model.GetLevel(), 1);
    EXPECT_TRUE(model.GetFlags() & Model::MF_LOADED);
    EXPECT_FALSE(model.IsPlaceholder());
    EXPECT_TRUE(model.IsSameFileName("MODEL/Fish/shark.bdae"));
    EXPECT_FALSE(model.IsSameFileName("model/fish/shark_h.bdae"));
}

// Switching is allowed only when the far file is found on a device that is not old. An old device
// takes the small file, or else the far one, and stays with it: its level reads 0 even when the
// far file was loaded.
TEST_F(ModelTest, FileRulesChooseTheFileAndSwitching)
{
    struct Case {
        const char* what;
        bool far, small, oldDevice;
        const char* loaded;
        bool switching;
    };
    const Case cases[] = {
        {"far file present", true, false, false, "model/fish/shark_l.bdae", true},
        {"no far file", false, false, false, "model/fish/shark_h.bdae", false},
        {"old device takes the small file", true, true, true, "model/fish/shark_s.bdae", false},
        {"old device without small file takes the far one", true, false, true, "model/fish/shark_l.bdae", false},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so that a far or small file written for one case cannot
        // be found by the next. The near file is present in the four cases.
        testkit::TempDir local;
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(local.path().c_str()));
        const std::string bytes = authoring::ModelFileBytes();
        ASSERT_TRUE(authoring::WriteModelFile(local.path(), "model/fish/shark_h.bdae", bytes));
        if (c.far) {
            ASSERT_TRUE(authoring::WriteModelFile(local.path(), "model/fish/shark_l.bdae", bytes));
        }
        if (c.small) {
            ASSERT_TRUE(authoring::WriteModelFile(local.path(), "model/fish/shark_s.bdae", bytes));
        }
        g_isDevice2Gor3G = c.oldDevice;
        Model model;
        ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae")) << c.what;
        EXPECT_EQ(RootFile(model), local.file(c.loaded)) << c.what;
        EXPECT_EQ((model.GetFlags() & Model::MF_LOD_ALLOWED) != 0, c.switching) << c.what;
        EXPECT_EQ(model.GetLevel(), c.switching ? 1 : 0) << c.what;
    }
}

// The name "cube" asks for the placeholder and counts as success; the other names fail but leave
// the same hidden node under the scene root. Callers can thus go on using the model without
// checking the result. In "dir.v2/noextension" the dot belongs to the folder and must not be taken
// for an extension.
TEST_F(ModelTest, UnloadableNamesLeaveAHiddenPlaceholder)
{
    const size_t before = EngRoot()->getChildren().size();
    struct Case {
        const char* name;
        bool result;
    };
    for (const Case c : {Case{"cube", true}, Case{"model/none.bdae", false}, Case{"", false}, Case{"noextension", false},
                         Case{"dir.v2/noextension", false}}) {
        SCOPED_TRACE(c.name);
        Model model;
        EXPECT_EQ(model.LoadModel(c.name), c.result) << c.name;
        EXPECT_TRUE(model.IsPlaceholder()) << c.name;
        ASSERT_NE(model.GetRootNode(), nullptr) << c.name;
        EXPECT_FALSE(model.GetRootNode()->isVisible()) << c.name;
        EXPECT_EQ(model.GetRootNode()->getParent(), EngRoot()) << c.name;
        // Every operation stays valid on it.
        model.SetPosition(vector3d<float>(1, 2, 3));
        model.SwitchTechnique(TECH_ALPHA);
        model.StartAnim("idle", true, 0, false);
        EXPECT_EQ(model.GetTexture("item"), nullptr);
        EXPECT_EQ(model.GetMaterial("item"), nullptr);
        model.SwitchModelLOD(0);
        model.SwitchModelLOD(1);
        EXPECT_TRUE(model.IsPlaceholder()) << c.name;
    }
    EXPECT_EQ(EngRoot()->getChildren().size(), before) << "the placeholders leave with their models";
}

// The radius is half the largest extent on any axis, and the height is the Y extent; both are at
// least 2. A box of 1 by 0.5 by 3 would give 1.5 and 0.5 and is raised to 2 and 2, while 1 by 9 by
// 1 gives 4.5 and 9, so a tall model also has a wide radius.
TEST_F(ModelTest, RadiusAndHeightComeFromTheBoxWithAMinimumOfTwo)
{
    struct Case {
        vector3d<float> extent;
        float radius, height;
    };
    for (const Case c : {Case{{1, 0.5f, 3}, 2.0f, 2.0f}, Case{{6, 5, 2}, 3.0f, 5.0f}, Case{{1, 9, 1}, 4.5f, 9.0f}}) {
        authoring::ModelFileSpec spec;
        spec.extent = c.extent;
        Write("model/box.bdae", authoring::ModelFileBytes(spec));
        Model model;
        ASSERT_TRUE(model.LoadModel("model/box.bdae"));
        EXPECT_FLOAT_EQ(model.m_radius, c.radius);
        EXPECT_FLOAT_EQ(model.m_height, c.height);
        // The next turn writes another box under the same name. The file is removed and the
        // resource manager told to unload it, so that the next load reads the new extents and not
        // data kept from this one.
        std::filesystem::remove(dir.file("model/box.bdae"));
        eng::collada::CResFileManager::Inst->unload(dir.file("model/box.bdae").c_str(), true);
    }
}

// Two limits keep a model near the border from switching back and forth. It starts at level 1, so
// 11 changes nothing; 9.5 brings level 0, which 11.9 keeps; 12.5 brings level 1, which 10.5 keeps;
// 9.9 brings level 0 again.
TEST_F(ModelTest, LevelSwitchesBeyondTwelveAndBackBelowTen)
{
    WriteFish();
    Model::s_EnableLodHide = false;
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    ASSERT_FLOAT_EQ(model.m_radius, 2.0f);
    // Counted after the load but before the model joins the root, so its single node makes the
    // final count one higher. A switch that left the old level's node in the scene would show up
    // here.
    const size_t before = EngRoot()->getChildren().size();
    model.AddToParentNode(EngRoot());
    struct Step {
        float distance;
        int level;
    };
    // Starts far; the band between 10 and 12 keeps the current level.
    for (const Step s : {Step{11, 1}, Step{9.5f, 0}, Step{11.9f, 0}, Step{12.5f, 1}, Step{10.5f, 1}, Step{9.9f, 0}}) {
        PlaceCamera(vector3d<float>(0, 0, s.distance));
        model.UpdateBlendAnim(33, true);
        EXPECT_EQ(model.GetLevel(), s.level) << s.distance;
        EXPECT_EQ(model.GetRootNode()->getParent(), EngRoot()) << s.distance;
    }
    EXPECT_EQ(RootFile(model), Abs("model/fish/shark_h.bdae"));
    EXPECT_EQ(EngRoot()->getChildren().size(), before + 1) << "one level of the model at a time";
}

// The model starts at the far level, and the visibility set there is carried to the near file's
// nodes: the hidden fin stays hidden. Capes are the exception. The first is shown and the second
// hidden although the opposite was set, so a caller who wants another cape must choose it again
// after a switch.
TEST_F(ModelTest, SwitchingCopiesVisibilityByUidAndShowsTheFirstCape)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    model.AddToParentNode(EngRoot());
    ASSERT_TRUE(model.SetNodeVisible("fin", false));
    ASSERT_TRUE(model.SetNodeVisible("cape_01", false));
    ASSERT_TRUE(model.SetNodeVisible("cape_02", true));
    ASSERT_TRUE(model.SwitchModelLOD(0));
    eng::scene::ISceneNode* root = model.GetRootNode();
    EXPECT_EQ(RootFile(model), Abs("model/fish/shark_h.bdae"));
    EXPECT_FALSE(root->getSceneNodeFromName("fin")->isVisible());
    EXPECT_TRUE(root->getSceneNodeFromName("body")->isVisible());
    EXPECT_TRUE(root->getSceneNodeFromName("cape_01")->isVisible());
    EXPECT_FALSE(root->getSceneNodeFromName("cape_02")->isVisible());
    EXPECT_FALSE(model.SetNodeVisible("missing", true));
}

// Just one file exists, so the switch to level 1 finds nothing to load. The failure clears both
// the switching flag and the loaded flag, and the second call fails as well, so the missing file
// is not a passing state.
TEST_F(ModelTest, MissingLevelFileDisablesSwitching)
{
    Write("model/fish/shark.bdae", authoring::ModelFileBytes());
    Model model;
    model.SetFlags(model.GetFlags() & ~Model::MF_FAR);
    ASSERT_TRUE(model.LoadModel("model/fish/shark.bdae"));
    EXPECT_FALSE(model.SwitchModelLOD(1));
    EXPECT_FALSE(model.GetFlags() & (Model::MF_LOD_ALLOWED | Model::MF_LOADED));
    EXPECT_FALSE(model.SwitchModelLOD(1));
}

// A fade lasts 500 and alpha moves between 125 and 375. At 250 that is 255 x 125 / 250 = 127.5,
// cut to 127. The last quarter passes at alpha 0 with the root still visible; at 500 UpdateFade
// returns 1, hides the root and takes the model off the scene manager's list.
TEST_F(ModelTest, FadeOutMovesAlphaOnlyInTheMiddleHalf)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    model.StartFadeOut(false);
    EXPECT_EQ(model.FadeState(), 2);
    EXPECT_EQ(sceneMgr->m_fadingModels, std::vector<Model*>{&model});
    struct Step {
        int elapsed;
        int alpha;
    };
    for (const Step s : {Step{125, 255}, Step{250, 127}, Step{375, 0}}) {
        EXPECT_EQ(model.UpdateFade(125), 0) << s.elapsed;
        // The call with 0 lets the colour catch up with the time just added without moving the
        // clock on.
        model.UpdateFade(0);
        EXPECT_EQ(model.m_fadeColor.getAlpha(), (eng::u32)s.alpha) << s.elapsed;
        EXPECT_TRUE(model.GetRootNode()->isVisible()) << s.elapsed;
    }
    EXPECT_EQ(model.UpdateFade(125), 1);
    EXPECT_FALSE(model.GetRootNode()->isVisible());
    EXPECT_EQ(model.FadeState(), 0);
    EXPECT_TRUE(sceneMgr->m_fadingModels.empty());
}

// The second argument of LoadModel leaves the root hidden, and the fade in shows it at once,
// before alpha has risen. Five updates of 125 make 625, more than the 500 of a fade. Alpha ends at
// 255 x 0.5 = 127.5, cut to 127, because the model's own alpha factor limits it.
TEST_F(ModelTest, SceneManagerRunsAFadeInToItsEnd)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae", true));
    EXPECT_FALSE(model.GetRootNode()->isVisible());
    model.m_fadeClock = 0;
    model.m_alphaFactor = 0.5f;
    model.StartFadeIn(true);
    EXPECT_TRUE(model.m_fadeLock);
    EXPECT_TRUE(model.GetRootNode()->isVisible());
    EXPECT_FALSE(model.GetFlags() & Model::MF_HIDDEN_BY_DISTANCE);
    for (int i = 0; i < 5; ++i)
        sceneMgr->Update(125);
    EXPECT_TRUE(sceneMgr->m_fadingModels.empty());
    EXPECT_EQ(model.FadeState(), 0);
    EXPECT_EQ(model.m_fadeColor.getAlpha(), 127u);
}

// The limit is compared in squared distance: 64 squared is 4096, beyond 4000, so the model starts
// to fade out. The flag is set at the start of the fade, while the root is hidden at its end,
// which is why the updates run before visibility is checked.
TEST_F(ModelTest, DistanceHidesWithAFadeAndShowsAgainCloser)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    model.AddToParentNode(EngRoot());
    // Hidden beyond sqrt(1000 x 2 x 2) = 63.2 units.
    PlaceCamera(vector3d<float>(0, 0, 64));
    model.UpdateBlendAnim(33, true);
    EXPECT_EQ(model.FadeState(), 2);
    EXPECT_TRUE(model.GetFlags() & Model::MF_HIDDEN_BY_DISTANCE);
    for (int i = 0; i < 20; ++i)
        sceneMgr->Update(33);
    EXPECT_FALSE(model.GetRootNode()->isVisible());
    // The margin of 120 is in squared units too. At 62.5 the square is 3906.25, just 93.75 inside
    // 4000, so the model stays hidden. At 60 it is 3600, which is 400 inside, and the fade in
    // starts. The margin keeps a model at the limit from flickering.
    PlaceCamera(vector3d<float>(0, 0, 62.5f));
    model.UpdateBlendAnim(33, true);
    EXPECT_EQ(model.FadeState(), 0) << "not yet 120 inside the limit";
    EXPECT_FALSE(model.GetRootNode()->isVisible());
    for (int i = 0; i < 20; ++i)
        sceneMgr->Update(33);
    PlaceCamera(vector3d<float>(0, 0, 60));
    model.UpdateBlendAnim(33, true);
    EXPECT_EQ(model.FadeState(), 1);
    EXPECT_TRUE(model.GetRootNode()->isVisible());
}

// Four paths ask for the deletion: the first StartAnim, the end callback, a second StartAnim and a
// direct request. The list must still hold the model once, since a second entry would delete it
// twice. The model is made with new because the scene manager takes it over; the pointer must not
// be used after the Update.
TEST_F(ModelTest, AModelIsQueuedForDeletionOnce)
{
    WriteFish();
    // This is the C function that deletes a file, not the algorithm of the same name. With idle
    // gone, the unknown animation has nothing to fall back to.
    std::remove(dir.file("model/fish/anim/idle.bdae").c_str());
    auto* model = new Model();
    ASSERT_TRUE(model->LoadModel("model/fish/shark_h.bdae"));
    // A missing animation without idle ends at once; with the delete flag the model is queued.
    model->StartAnim("missing", false, 0, true);
    EXPECT_TRUE(model->GetFlags() & Model::MF_MAIN_ENDED);
    ASSERT_EQ(sceneMgr->m_modelsToDelete, std::vector<Model*>{model});
    Model::AnimEndCallback(nullptr, model);
    model->StartAnim("missing", false, 0, true);
    sceneMgr->AddToDeleteModel(model);
    EXPECT_EQ(sceneMgr->m_modelsToDelete.size(), 1u);
    sceneMgr->Update(33);
    EXPECT_TRUE(sceneMgr->m_modelsToDelete.empty());
}

// Asking for the running animation keeps its animator and playing position but takes over the new
// loop setting. An unknown name starts idle, whose clip ends at 1000, and the former animator is
// removed, so the root holds one. GetAnimLength has no such fallback: it gives -1 for an unknown
// or empty name.
TEST_F(ModelTest, StartAnimKeepsTheRunningAnimationAndFallsBackToIdle)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    model.LoadModelAnimator("swim", false, ANIM_BLEND_NONE);
    eng::scene::ISceneNodeAnimator* swim = model.GetAnimator();
    ASSERT_NE(swim, nullptr);
    EXPECT_EQ(model.GetRootNode()->getAnimators().back(), swim);
    EXPECT_STREQ(model.GetCurAnimName(), "swim");
    EXPECT_TRUE(model.IsCurAnimLoop());
    ASSERT_NE(swim->getTimelineCtrl(), nullptr);
    EXPECT_EQ(swim->getTimelineCtrl()->getCurrentClipEnd(), 600);

    model.StartAnim("swim", false, 0, false);
    EXPECT_EQ(model.GetAnimator(), swim) << "the same animation is not restarted";
    EXPECT_FALSE(model.IsCurAnimLoop());
    EXPECT_EQ(model.m_mainLoopCount, -1);

    model.StartAnim("missing", true, 0, false);
    EXPECT_STREQ(model.GetCurAnimName(), "idle");
    ASSERT_NE(model.GetAnimator(), nullptr);
    EXPECT_EQ(model.GetAnimator()->getTimelineCtrl()->getCurrentClipEnd(), 1000);
    EXPECT_EQ(model.GetRootNode()->getAnimators().size(), 1u);
    EXPECT_EQ(model.GetAnimLength("bite"), 300);
    EXPECT_EQ(model.GetAnimLength("missing"), -1);
    EXPECT_EQ(model.GetAnimLength(""), -1);
}

TEST_F(ModelTest, EndCallbacksCountLoopsAndMarkTheEnd)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    model.LoadModelAnimator("bite", false, ANIM_BLEND_NONE);
    // The test drives the timeline itself, so that the end callbacks come at known times and not
    // with the scene's updates.
    auto* controller = dynamic_cast<eng::collada::CTimelineController*>(model.GetAnimator()->getTimelineCtrl());
    ASSERT_NE(controller, nullptr);
    // The clip is 300 long and the first call sets the starting point. The step to 350 passes the
    // end at 300 and the step to 700 passes 600, which makes two loops. After that the animation
    // counts as ended, so the same name makes a new animator, where a running one would have been
    // kept.
    controller->update(0);
    controller->update(350);
    controller->update(700);
    EXPECT_EQ(model.m_mainLoopCount, 2);
    EXPECT_TRUE(model.GetFlags() & Model::MF_MAIN_ENDED);
    // An ended animation restarts on the same name.
    eng::scene::ISceneNodeAnimator* before = model.GetAnimator();
    model.StartAnim("bite", true, 0, false);
    EXPECT_NE(model.GetAnimator(), before);
    EXPECT_FALSE(model.GetFlags() & Model::MF_MAIN_ENDED);
}

// The model is faded out first (1000 is past the end of a fade), so drawing the icon has to show a
// hidden model for a moment. Afterwards its parent, its hidden state and its level must be as
// before, because the same model goes on living in the scene.
TEST_F(ModelTest, IconNeedsTheDummyAndPutsTheModelBack)
{
    WriteFish();
    auto target = driver->makeTarget(eng::core::dimension2d<int>(64, 64), "icon");
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    model.AddToParentNode(EngRoot());
    model.StartFadeOut(false);
    model.UpdateFade(1000);
    ASSERT_FALSE(model.GetRootNode()->isVisible());
    // Earlier calls are cleared so that the "begin" found below can come only from drawing the
    // icon.
    driver->clearCalls();
    ASSERT_TRUE(model.CreateModelIcon(target));
    EXPECT_NE(std::find(driver->Calls.begin(), driver->Calls.end(), "begin"), driver->Calls.end());
    EXPECT_EQ(model.GetRootNode()->getParent(), EngRoot());
    EXPECT_FALSE(model.GetRootNode()->isVisible());
    EXPECT_EQ(model.GetLevel(), 1);
    eng::scene::ICameraSceneNode* iconCamera = sceneMgr->GetMenuSceneMgr()->getActiveCamera();
    EXPECT_NEAR(iconCamera->getAbsolutePosition().Z, 5.0f, 1e-4f) << "the camera sits on the dummy";

    authoring::ModelFileSpec plain;
    // Without the dummy node there is no place for the camera, and the call returns false.
    plain.dummyIcon = false;
    Write("model/plain.bdae", authoring::ModelFileBytes(plain));
    Model withoutDummy;
    ASSERT_TRUE(withoutDummy.LoadModel("model/plain.bdae"));
    EXPECT_FALSE(withoutDummy.CreateModelIcon(target));
}

// The offset of a child is scaled but does not include the model's position: the dummy lies at 5,
// twice that is 10, and the model's own Z of 3 is not added. An unknown name gives the zero
// vector, which looks the same as a node at the origin.
TEST_F(ModelTest, PlacementActsOnTheRoot)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    model.AddToParentNode(EngRoot());
    model.SetPosition(vector3d<float>(1, 2, 3));
    model.SetScale(2.0f);
    EXPECT_EQ(model.GetAbsolutePosition(), vector3d<float>(1, 2, 3));
    EXPECT_EQ(model.GetScale(), vector3d<float>(2, 2, 2));
    const vector3d<float> dummy = model.GetChildSceneNodeOffset("Dummy_icon");
    EXPECT_NEAR(dummy.Z, 10.0f, 1e-4f);
    EXPECT_EQ(model.GetChildSceneNodeOffset("missing"), vector3d<float>());
    EXPECT_EQ(model.GetParentNode(), EngRoot());
    // The model keeps its root when it leaves the scene, so the line test still works on it. The
    // answer is the return value alone; the output vector keeps its 7s.
    model.RemoveModelNode();
    EXPECT_EQ(model.GetParentNode(), nullptr);
    vector3d<float> out(7, 7, 7);
    EXPECT_TRUE(model.GetIntersectionWithLine(vector3d<float>(1, 2, -20), vector3d<float>(0, 0, 1), out));
    EXPECT_FALSE(model.GetIntersectionWithLine(vector3d<float>(50, 2, -20), vector3d<float>(0, 0, 1), out));
    EXPECT_EQ(out, vector3d<float>(7, 7, 7));
}

} // namespace

namespace {

using ModelEffectsTest = testkit::ModelTestFixture;

// The effect starts with one reference, and attaching hands that reference to the model without
// adding one. The test's own grab makes it 2. Attaching the same effect again leaves it at 2, and
// replacing it drops it to 1, which the test then releases. A caller who wants to keep an attached
// effect must grab it.
TEST_F(ModelEffectsTest, AttachedEffectsAreReleasedWhenReplacedAndFollowTheFade)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    auto* first = new EffectImpl();
    auto* second = new EffectImpl();
    first->grab();
    model.SetEffectAttached(3, first);
    model.SetEffectAttached(3, first);
    EXPECT_EQ(first->getReferenceCount(), 2) << "the same effect again is kept";
    model.SetEffectAttached(3, second);
    EXPECT_EQ(first->getReferenceCount(), 1) << "the replaced effect is released";
    first->drop();
    // Slots 64 and -1 lie outside the table and must be ignored without a write.
    model.SetEffectAttached(64, nullptr);
    model.SetEffectAttached(-1, nullptr);

    // Half of a fade gives alpha 127, and the effect gets it as 127 / 255. When the fade out ends
    // the effect is hidden with its model, and starting a fade in shows it again at once.
    model.StartFadeOut(false);
    model.UpdateFade(250);
    model.UpdateFade(0);
    EXPECT_NEAR(second->m_fadeLevel, 127 / 255.0f, 1e-6f);
    EXPECT_EQ(model.UpdateFade(250), 1);
    EXPECT_FALSE(second->IsVisible());
    model.StartFadeIn(false);
    EXPECT_TRUE(second->IsVisible());
    model.SetChildEffectScale(vector3d<float>(2, 2, 2));
    EXPECT_NEAR(second->GetScale().X, 2.0f, 1e-5f);
}

// A slot counts as free when its handle is no longer alive, not just when it holds -1. The second
// handle therefore replaces the first in slot 0 and slot 1 stays at -1.
TEST_F(ModelEffectsTest, EffectHandlesFillFreeSlotsOnly)
{
    WriteFish();
    Model model;
    ASSERT_TRUE(model.LoadModel("model/fish/shark_h.bdae"));
    // Without an effect manager no handle is alive: each new one takes the first slot.
    for (int handle : {0x10001, 0x20002})
        model.AttachEffect(handle);
    EXPECT_EQ(model.m_effectHandles[0], 0x20002);
    EXPECT_EQ(model.m_effectHandles[1], -1);
    model.SwitchChildrenToNode(model.GetRootNode());
    EXPECT_EQ(model.m_effectHandles[0], 0x20002) << "no manager: nothing to move";
}

} // namespace
