// A lottery chest drawn on Mesa (headless EGL) into a rectangle of the screen through the menu
// scene, as its display callback does, and the frame's viewport given back afterwards.
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Entity.h"
#include "Game/menu/LotteryChest.h"
#include "authoring/ModelFiles.h"
#include "eng/IDevice.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"
#include "support/GameSceneMesaFixture.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TempDir.h"
#include "support/TexturedQuad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_LotteryChestMesaTest {

class LotteryChestMesaTest : public testkit::GameSceneMesaTest {
protected:
    // A box of the test's own: a textured quad two units wide.
    std::string WriteBox() { return WriteQuad("model/item/box/box.bdae"); }
    eng::video::IVideoDriver* Driver() { return display->GetEngDevice()->getVideoDriver(); }
};

TEST_P(LotteryChestMesaTest, AChestDrawsIntoItsRectangleAndTheViewportComesBack)
{
    LotteryChest chest;
    chest.m_box = std::make_unique<Model>();
    ASSERT_TRUE(chest.m_box->LoadModel(WriteBox().c_str()));
    ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 255, 255)));
    Driver()->beginScene2D();
    eng::video::IRenderTarget* target = Driver()->getCurrentRenderTarget();
    ASSERT_NE(nullptr, target);
    const eng::core::rect<int> before = target->getViewport();
    eng::core::rect<int> rect(0, 0, W / 2, H);
    eng::core::vector3d<float> unused;
    chest.RenderChest(rect, eng::core::vector3d<float>(0, 6.3f, 13.5f), eng::core::vector3d<float>(0, 0.9f, 0), unused);
    const eng::core::rect<int> after = target->getViewport();
    Driver()->endScene2D();
    display->EndRender();
    EXPECT_EQ(before, after);
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_GT(CountDrawn(px, 0, W / 2), 0) << "the box in its rectangle";
    EXPECT_TRUE(RightHalfClear(px));
    EXPECT_EQ(nullptr, chest.m_box->GetRootNode()->getParent()) << "out of the scene after drawing";
}

REEF_MESA_GENERATIONS(LotteryChestMesaTest);

} // namespace test_LotteryChestMesaTest
} // namespace
