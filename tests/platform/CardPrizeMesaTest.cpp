// The card reveal's opening card drawn on Mesa (headless EGL) into its clip's rectangle through the
// menu scene, as the reveal's display callback does, and the frame's viewport given back after.
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Entity.h"
#include "Game/menu/CCardLottoPrize.h"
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
#include <vector>

namespace {
namespace test_CardPrizeMesaTest {

class CardPrizeMesaTest : public testkit::GameSceneMesaTest {
protected:
    eng::video::IVideoDriver* Driver() { return display->GetEngDevice()->getVideoDriver(); }
};

TEST_P(CardPrizeMesaTest, TheOpeningCardDrawsIntoItsRectangleAndTheViewportComesBack)
{
    CCardLottoPrize reveal(nullptr, "bgwindow", nullptr);
    reveal.Init();
    CardPrizeItem& card = reveal.Card();
    // The model is put into the card by hand, a plain textured quad, so the drawing does not
    // depend on the game's data.
    card.model = std::make_unique<Model>();
    ASSERT_TRUE(card.model->LoadModel(WriteQuad("model/item/card/card.bdae").c_str()));
    ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 255, 255)));
    Driver()->beginScene2D();
    eng::video::IRenderTarget* target = Driver()->getCurrentRenderTarget();
    ASSERT_NE(nullptr, target);
    // Kept as a copy, since the callback changes the target's own viewport while it draws.
    const eng::core::rect<int> before = target->getViewport();
    // The rectangle is the left half of the view. The card's id tells the callback which clip it
    // is drawing for.
    reveal.displayCallback(0, 0, W / 2, H, CCardLottoPrize::kCardId, nullptr);
    const eng::core::rect<int> after = target->getViewport();
    Driver()->endScene2D();
    display->EndRender();
    EXPECT_EQ(before, after);
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_GT(CountDrawn(px, 0, W / 2), 0) << "the card in its rectangle";
    // Drawing with the whole view as its viewport would spill over here, so this half must still
    // show the clear colour.
    EXPECT_TRUE(RightHalfClear(px));
    // A root node left in the menu scene would be drawn again with whatever that scene shows next.
    EXPECT_EQ(nullptr, card.model->GetRootNode()->getParent()) << "out of the scene after drawing";
}

// A parameterised test runs only once it is instantiated, here for the driver generations.
REEF_MESA_GENERATIONS(CardPrizeMesaTest);

} // namespace test_CardPrizeMesaTest
} // namespace
