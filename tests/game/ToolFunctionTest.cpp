// A particle effect drawn into a menu rectangle through the menu scene, over the recording
// driver: the camera framed on the rectangle, the depth cleared, the viewport on the rectangle
// while the scene draws and the frame's viewport back afterwards, the effect out of the scene.
#include "Game/menu/ToolFunction.h"

#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "authoring/BeffWriter.h"
#include "authoring/FileBytes.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IRenderTarget.h"
#include "support/GameDisplayFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace tool_function_test {

class ToolFunctionTest : public testkit::GameDisplayFixture {
protected:
    // The working directory becomes the temporary one, so the relative path fx/glow.beff names the
    // file written here. The writer gets no emitter, so the effect has no particles of its own to
    // add to the recorded calls.
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        oldCwd = std::filesystem::current_path().string();
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(dir.path().c_str()));
        game = new Game(nullptr, display);
        game->SetSceneMgr(new SceneMgr(display));
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("fx/glow.beff"), authoring::BeffWriter().Bytes()));
    }
    // The effects go before EffInstance::Destroy, and the old directory is restored while the base
    // fixture's device still exists.
    void TearDown() override
    {
        effects.reset();
        EffInstance::Destroy();
        delete game;
        device->getFileSystem()->changeWorkingDirectoryTo(oldCwd.c_str());
        GameDisplayFixture::TearDown();
    }

    testkit::TempDir dir;
    std::string oldCwd;
    Game* game = nullptr;
    // Made with the fixture, before SetUp runs, and released by hand in TearDown because a
    // member's own destruction would come after EffInstance::Destroy.
    std::unique_ptr<EffectManager> effects = std::make_unique<EffectManager>();
};

TEST_F(ToolFunctionTest, AnEffectIsDrawnIntoItsRectangleAndTheViewportComesBack)
{
    const int effect = effects->CreateEffectInstance("fx/glow.beff");
    ASSERT_GE(effect, 0);
    eng::video::IRenderTarget* target = driver->getCurrentRenderTarget();
    const eng::core::rect<int> frame(10, 20, 910, 620);
    // This frame starts away from the origin and differs from the effect's rectangle, so a
    // restored viewport can't be mistaken for a default one. The logs are cleared after it is set,
    // which leaves just the changes made by the draw.
    target->setViewport(frame);
    driver->Viewports.clear();
    driver->clearCalls();
    const float eye[3] = {-6, 0, 0};
    ToolFunction::RenderEffect(effect, 100, 200, 300, 150, eye);

    eng::scene::ICameraSceneNode* camera = game->GetSceneMgr()->GetMenuSceneMgr()->getActiveCamera();
    EXPECT_EQ(camera->getPosition(), eng::core::vector3d<float>(-6, 0, 0));
    EXPECT_EQ(camera->getTarget(), eng::core::vector3d<float>(0, 0, 0));
    // The aspect ratio is that of the rectangle, 300 / 150, not that of the 900 x 600 frame.
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 2.0f);
    EXPECT_NE(std::find(driver->Calls.begin(), driver->Calls.end(), "clear 2"), driver->Calls.end())
        << "the depth buffer is cleared under the effect";
    ASSERT_EQ(driver->Viewports.size(), 2u);
    // The call takes a corner and a size, the viewport two corners: 100 + 300 = 400 and 200 + 150
    // = 350.
    EXPECT_EQ(driver->Viewports[0], eng::core::rect<int>(100, 200, 400, 350));
    EXPECT_EQ(driver->Viewports[1], frame);
    EXPECT_EQ(target->getViewport(), frame);
    EXPECT_EQ(effects->GetParentNode(effect), nullptr) << "the effect leaves the menu scene";

    // A stale effect or an empty rectangle draws nothing.
    driver->Viewports.clear();
    // No effect was created under effect + 1; the second call has a valid effect but a width of 0.
    ToolFunction::RenderEffect(effect + 1, 100, 200, 300, 150, eye);
    ToolFunction::RenderEffect(effect, 100, 200, 0, 150, eye);
    EXPECT_TRUE(driver->Viewports.empty());
}

} // namespace tool_function_test
