// A writer-built model drawn on Mesa (headless EGL) in two poses of its animation.
#include "support/ResFileManagerListener.h"
#include "Game/game/entities/Entity.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/PreviewModels.h"
#include "Game/data/ItemRows.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ModelInfo.h"
#include "Game/game/ModelPool.h"
#include "eng/IDevice.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IVideoDriver.h"
#include "support/DropSingleton.h"
#include "support/GameSceneMesaFixture.h"
#include "authoring/FileBytes.h"
#include "authoring/ModelFiles.h"
#include "authoring/TgaWriter.h"
#include "eng/io/IFileSystem.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TableRows.h"
#include "support/TempDir.h"
#include "support/TexturedQuad.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class ModelMesaTest : public testkit::GameSceneMesaTest {
protected:
    // The quad model, and an animation moving its node from x = -1.2 to x = 1.2.
    std::string WriteModel()
    {
        const std::string model = WriteQuad("model/quad/quad.bdae");
        EXPECT_TRUE(authoring::WriteModelFile(dir.path(), "model/quad/anim/move.bdae",
                                            authoring::TracksFileBytes({{"body", 1, {-1.2f, 0, 0}, {1.2f, 0, 0}}}, 1000)));
        return model;
    }
    std::vector<uint8_t> Draw()
    {
        std::vector<uint8_t> px;
        sceneMgr->Update(33);
        EXPECT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 255, 255)));
        sceneMgr->Render(nullptr);
        display->EndRender();
        EXPECT_TRUE(view.readPixels(px));
        return px;
    }
};

TEST_P(ModelMesaTest, TwoPosesDrawTwoDifferentImages)
{
    Model model;
    ASSERT_TRUE(model.LoadModel(WriteModel().c_str()));
    model.AddToParentNode(sceneMgr->GetEngSceneMgr()->getRootSceneNode());
    model.SetFixAnimationInfo("move", 0);
    model.FixAnimation();
    const std::vector<uint8_t> first = Draw();
    model.SetFixAnimationInfo("move", 1000);
    const std::vector<uint8_t> second = Draw();
    ASSERT_EQ(first.size(), size_t(W) * H * 4);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_GT(CountDrawn(first), 0);
    EXPECT_GT(CountDrawn(second), 0);
    EXPECT_NE(first, second);
    // The quad moved across the middle: what one pose covers there the other leaves clear.
    const bool leftFirst = !Near(Pixel(first, W / 4, H / 2), 0, 0, 255);
    const bool leftSecond = !Near(Pixel(second, W / 4, H / 2), 0, 0, 255);
    EXPECT_NE(leftFirst, leftSecond);
}

TEST_P(ModelMesaTest, APreviewDrawsTheModelIntoItsScreenRectangleOnly)
{
    // A model loaded as the world loads it starts hidden until near the hero; a preview has no
    // distance and draws it all the same, and the world still finds it hidden afterwards.
    const std::string file = WriteModel();
    for (const bool hiddenByDistance : {false, true}) {
        SCOPED_TRACE(hiddenByDistance ? "hidden by distance" : "shown");
        Model model;
        ASSERT_TRUE(model.LoadModel(file.c_str(), hiddenByDistance));
        ASSERT_EQ(model.GetRootNode()->isVisible(), !hiddenByDistance);
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 255, 255)));
        display->GetEngDevice()->getVideoDriver()->beginScene2D();
        // The left half of the screen, the camera 4 units in front of the quad.
        BaseMenu::Render3dModelIn2d(&model, eng::core::rect<int>(0, 0, W / 2, H), eng::core::vector3d<float>(0, 0, -4),
                                    eng::core::vector3d<float>(0, 0, 0));
        display->GetEngDevice()->getVideoDriver()->endScene2D();
        display->EndRender();
        std::vector<uint8_t> px;
        ASSERT_TRUE(view.readPixels(px));
        EXPECT_FALSE(Near(Pixel(px, W / 4, H / 2), 0, 0, 255)) << "the quad in the middle of the rectangle";
        EXPECT_TRUE(RightHalfClear(px));
        EXPECT_EQ(model.GetRootNode()->getParent(), nullptr) << "detached after drawing";
        EXPECT_EQ(model.GetRootNode()->isVisible(), !hiddenByDistance);
    }
}

TEST_P(ModelMesaTest, APooledItemPreviewDrawsInItsRectangleFromItsCreationTurnOn)
{
    testkit::TableRows rows;
    ItemDisplayInfo item;
    item.id = 501;
    item.c1_2[0] = 600;
    rows.Add(item);
    ItemModelData data;
    data.id = 600;
    data.c2_14[0] = WriteModel();
    rows.Add(data);
    ModelPool* pool = ModelPool::newInstance();
    ModelInfo preview;
    preview.initFishOrAvatarModel(501, 1, true, true, 1.0f, 1.0f);
    auto draw = [&] {
        std::vector<uint8_t> px;
        EXPECT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 255, 255)));
        display->GetEngDevice()->getVideoDriver()->beginScene2D();
        eng::core::rect<int> dest(0, 0, W / 2, H);
        preview.displayCallback(dest, nullptr, 1.0f, nullptr, nullptr);
        display->GetEngDevice()->getVideoDriver()->endScene2D();
        display->EndRender();
        EXPECT_TRUE(view.readPixels(px));
        return px;
    };
    EXPECT_EQ(CountDrawn(draw()), 0) << "not pooled yet: the draw asks for it";
    for (int frame = 0; frame < ModelPool::kCreationTurn; ++frame)
        pool->Update(33);
    const std::vector<uint8_t> px = draw();
    EXPECT_GT(CountDrawn(px), 0);
    EXPECT_TRUE(RightHalfClear(px));
    preview.m_render.m_colour = eng::video::SColor(255, 255, 255, 128);
    draw();
    EXPECT_EQ(pool->GetModel(preview.m_render.m_key)->m_technique, TECH_ALPHA) << "a faded preview";
    // A preview shrunk to no size (the end of a fade) shows nothing, not the model at its own size.
    preview.m_render.m_scale = 0.0f;
    preview.m_render.m_colour = eng::video::SColor(0xFFFFFFFFu);
    EXPECT_EQ(CountDrawn(draw()), 0);
    testkit::DropSingleton<ModelPool>();
}

// The technique each material of the model's root has selected, by material name.
std::map<std::string, std::string> Techniques(const Model& model)
{
    std::map<std::string, std::string> out;
    eng::scene::ISceneNode* root = model.GetRootNode();
    for (eng::u32 i = 0; i < root->getMaterialCount(); ++i) {
        const boost::intrusive_ptr<eng::video::CMaterial>& m = root->getMaterial(i);
        if (!m || !m->getMaterialRenderer())
            continue;
        for (const char* name : k_tech_names)
            if (m->getMaterialRenderer()->getTechniqueID(name) == m->getTechnique())
                out[m->getName().c_str()] = name;
    }
    return out;
}

TEST_P(ModelMesaTest, TechniquesFollowTheRequestAndTheModelsFlags)
{
    if (GetParam().api != platform::GLApi::ES1)
        GTEST_SKIP() << "the model's effect has fixed-function techniques only";
    authoring::ModelFileSpec spec;
    spec.materials = true;
    ASSERT_TRUE(authoring::WriteModelFile(dir.path(), "lit.bdae", authoring::ModelFileBytes(spec)));
    Model model;
    ASSERT_TRUE(model.LoadModel(dir.file("lit.bdae").c_str()));
    using Names = std::map<std::string, std::string>;
    ASSERT_EQ(Techniques(model), (Names{{"item", "tech0"}}));
    model.SwitchTechnique(TECH_ALPHA);
    EXPECT_EQ(Techniques(model), (Names{{"item", "tech_alpha"}}));
    model.SwitchTechnique(TECH_LIGHTING);
    EXPECT_EQ(model.GetFlags() & Model::MF_TECH_MASK, 1u << Model::MF_TECH_SHIFT) << "remembered";
    // With flag 20 a request of 0 is "tech_mc"; with flag 22 as well it stays "tech0".
    model.SetFlags(model.GetFlags() | Model::MF_APPLY_TECH);
    model.SwitchTechnique(TECH_0);
    EXPECT_EQ(model.m_technique, TECH_MC);
    EXPECT_EQ(Techniques(model), (Names{{"item", "tech_mc"}}));
    model.SetFlags(model.GetFlags() | Model::MF_KEEP_TECH);
    model.SwitchTechnique(TECH_0);
    EXPECT_EQ(Techniques(model), (Names{{"item", "tech0"}}));
    // A fade runs in "tech_alpha" and ends in the remembered technique.
    model.SetFlags(model.GetFlags() & ~(Model::MF_APPLY_TECH | Model::MF_KEEP_TECH));
    model.StartFadeOut(false);
    EXPECT_EQ(Techniques(model).at("item"), "tech_alpha");
    model.StopFade();
    EXPECT_EQ(Techniques(model).at("item"), "tech0");
    EXPECT_NE(model.GetMaterial("item"), nullptr);
    EXPECT_EQ(model.GetMaterial("missing"), nullptr);
}

// "tech_mc" where the material has it; "hair_b" and a material without it take "tech0", also at
// the end of a fade that left them in "tech_alpha".
TEST_P(ModelMesaTest, TheMcTechniqueFallsBackToTech0WhereAMaterialCannotTakeIt)
{
    if (GetParam().api != platform::GLApi::ES1)
        GTEST_SKIP() << "the model's effect has fixed-function techniques only";
    struct Case {
        const char* material;
        bool mcTechnique;
        const char* expected;
    };
    for (const Case& c : {Case{"item", true, "tech_mc"}, Case{"hair_b", true, "tech0"}, Case{"item", false, "tech0"}}) {
        authoring::ModelFileSpec spec;
        spec.materials = true;
        spec.material = c.material;
        spec.mcTechnique = c.mcTechnique;
        const std::string file = std::string(c.material) + (c.mcTechnique ? "_mc" : "_plain") + ".bdae";
        ASSERT_TRUE(authoring::WriteModelFile(dir.path(), file, authoring::ModelFileBytes(spec)));
        Model model;
        ASSERT_TRUE(model.LoadModel(dir.file(file).c_str()));
        model.SetFlags(model.GetFlags() | Model::MF_APPLY_TECH);
        model.StartFadeIn(false);
        ASSERT_EQ(Techniques(model).at(c.material), "tech_alpha") << file;
        model.StopFade();
        EXPECT_EQ(Techniques(model).at(c.material), c.expected) << file;
    }
}

// The focus mask's picture is loaded once from "texture/", clamped at its edges and kept in its
// holder.
TEST_P(ModelMesaTest, TheFocusMaskIsLoadedOnceAndClampedAtItsEdges)
{
    std::vector<uint32_t> white(64 * 64, 0xFFFFFFFFu);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("texture/focus_mask.tga"), authoring::TgaRgba(64, 64, white)));
    eng::io::IFileSystem* files = display->GetEngDevice()->getFileSystem().get();
    const std::string oldDir = files->getWorkingDirectory();
    ASSERT_TRUE(files->changeWorkingDirectoryTo(dir.path().c_str()));
    boost::intrusive_ptr<eng::video::ITexture> mask;
    for (int call = 0; call < 2; ++call) {
        const eng::video::ITexture* before = mask.get();
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 255, 255)));
        DrawCircleFocuseMask(mask, W / 2.0f, H / 2.0f, 1.0f);
        display->EndRender();
        ASSERT_TRUE(mask) << "texture/focus_mask.tga was not loaded";
        if (before) {
            EXPECT_EQ(before, mask.get());
        }
    }
    files->changeWorkingDirectoryTo(oldDir.c_str());
    EXPECT_EQ(mask->getWrapU(), eng::video::ETWM_CLAMP_TO_EDGE);
    EXPECT_EQ(mask->getWrapV(), eng::video::ETWM_CLAMP_TO_EDGE);
}

REEF_MESA_GENERATIONS(ModelMesaTest);

} // namespace
