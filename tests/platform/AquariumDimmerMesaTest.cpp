// The home tank's dimmer on Mesa (headless EGL): hidden until the fish panel shows it, then a
// translucent black over the whole view behind the tank.
#include "support/ResFileManagerListener.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/BlackScreenSceneNode.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "eng/IDevice.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IFileSystem.h"
#include "eng/video/IVideoDriver.h"
#include "support/DropSingleton.h"
#include "support/MesaDisplayFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace aquarium_dimmer_test {

// Draws the home tank off screen and reads back the centre pixel to see whether the dimmer darkens
// the view. The fixture builds materials, game, scene manager, camera and tank in that order on
// the display of the base fixture, and takes them down again before that display goes. The test
// draws the same scene with the dimmer hidden, shown and hidden again, always over white, so a
// change in the pixel comes from the dimmer.
class AquariumDimmerMesaTest : public testkit::MesaDisplayTest {
protected:
    void SetUp() override
    {
        MesaDisplayTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it must be checked here
        // before the display is used.
        if (HasFatalFailure())
            return;
        // The built-in materials come from the data directory's effects.
        const char* source = std::getenv("REEF_SOURCE_DIR"); // set by ctest
        ASSERT_TRUE(source && *source) << "REEF_SOURCE_DIR names the source tree holding data/";
        // The effects are found by relative path, so the working directory has to change before
        // the materials are initialised.
        ASSERT_TRUE(display->GetEngDevice()->getFileSystem()->changeWorkingDirectoryTo((std::string(source) + "/data").c_str()));
        CCustomMaterialManager::newInstance()->Init(
            *display->GetEngDevice()->getVideoDriver()->getMaterialRendererManager());
        game = new Game(nullptr, display);
        sceneMgr = new SceneMgr(display);
        game->SetSceneMgr(sceneMgr);
        // Where the home screen's camera stands: beyond the tank's far side, looking back into it.
        auto* camera = new EntityCamera(sceneMgr->m_rootEntity);
        // The eye is at z 125 and the target at z 90, so the camera looks straight along negative
        // z.
        eng::core::vector3d<float> eye(95, 1, 125), target(95, 1, 90);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        sceneMgr->SetActiveCamera(camera);
        sceneMgr->SetViewPort(eng::core::rect<int>(0, 0, W, H));
        Aquarium::newInstance()->Init();
    }
    void TearDown() override
    {
        // The tank goes before the game and its scene, and the base fixture's display goes last.
        testkit::DropSingleton<Aquarium>();
        delete game;
        testkit::DropSingleton<CCustomMaterialManager>();
        // The resource manager is not owned by this fixture, so the effects file is unloaded by
        // hand and the next run loads it afresh.
        eng::collada::CResFileManager::Inst->unload("./DefaultEffects.bdae", true);
        MesaDisplayTest::TearDown();
    }
    std::vector<int> CentreAfterDrawing()
    {
        std::vector<uint8_t> px;
        sceneMgr->Update(33);
        // The clear to white gives the known background from which the expected values are worked
        // out.
        EXPECT_TRUE(display->BeginRender(true, true, eng::video::SColor(255, 255, 255, 255)));
        sceneMgr->Render(nullptr);
        display->EndRender();
        EXPECT_TRUE(view.readPixels(px));
        return Pixel(px, W / 2, H / 2);
    }

    Game* game = nullptr;
    SceneMgr* sceneMgr = nullptr;
};

TEST_P(AquariumDimmerMesaTest, ThePanelShowsAHalfBlackQuadBehindTheTank)
{
    Aquarium* tank = Aquarium::s_instance.get();
    // Stops the test here, as the lines below use the dimmer directly.
    ASSERT_NE(nullptr, tank->GetDimmer());
    EXPECT_FALSE(tank->GetDimmer()->isVisible()) << "the dimmer waits for the fish panel";
    EXPECT_TRUE(Near(CentreAfterDrawing(), 255, 255, 255));
    // Without a chosen fish the quad stands behind the tank.
    EXPECT_EQ(aquarium_max_z + eng::scene::BlackScreenSceneNode::kMargin, eng::scene::BlackScreenSceneNode::QuadDepth());
    tank->ShowDimmer(true);
    // Black at alpha a over white leaves 255 * (1 - a / 255) = 255 - a, so an alpha of 125 leaves
    // 130 in each channel.
    const int kept = 255 - eng::scene::BlackScreenSceneNode::kAlpha;
    const std::vector<int> dimmed = CentreAfterDrawing();
    EXPECT_TRUE(Near(dimmed, kept, kept, kept))
        << "white under black at alpha 125: " << dimmed[0] << ", " << dimmed[1] << ", " << dimmed[2];
    // Back to full white: hiding removes the quad completely, and no darkness carries over from
    // the frame before.
    tank->ShowDimmer(false);
    EXPECT_TRUE(Near(CentreAfterDrawing(), 255, 255, 255));
}

// A TEST_P body runs only for parameters instantiated for its fixture, which is done here.
REEF_MESA_GENERATIONS(AquariumDimmerMesaTest);

} // namespace aquarium_dimmer_test
