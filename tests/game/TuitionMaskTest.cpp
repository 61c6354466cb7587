// The tutorial's focus mask as the driver receives it: the whole screen covered, the texture's
// hole on the marked point, and nothing drawn for a mask that cannot load.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/TuitionMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/DropSingleton.h"
#include "support/GameDisplayFixture.h"
#include "support/ScopedScreenSize.h"
#include "support/TestTexture.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

namespace {
namespace test_TuitionMask {

class TuitionMaskTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        device->Add2DDriver();
        DatabaseMgr::newInstance();
        game = new Game(nullptr, display);
        CGameSession::newInstance();
        tuition = TuitionMgr::instance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<TuitionMgr>();
        testkit::DropSingleton<TuitionParser>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        testkit::DropSingleton<DatabaseMgr>();
        GameDisplayFixture::TearDown();
    }
    static TuitionMgr::TexturePtr MaskTexture(int size)
    {
        const eng::video::STextureDesc desc(eng::video::ETT_2D, eng::video::EPF_R8G8B8A8, eng::video::ETL_LINEAR, 0,
                                            size, size, 1, false, true);
        return TuitionMgr::TexturePtr(new testkit::TestTexture("focus", desc), false);
    }
    // Tutorial 9 marks the point (x, y) of the menus with a mask of that scale.
    void Mark(float x, float y, float scale, bool circle)
    {
        testkit::StartTutorial(9);
        tuition->InitResponseCh(9, 0, nullptr, nullptr, nullptr, {scale, scale}, true, circle, false, {0, 0}, false,
                                true, {x, y});
    }

    Game* game = nullptr;
    TuitionMgr* tuition = nullptr;
    testkit::ScopedSwfScale swfScale{1.0f, 1.0f};
};

TEST_F(TuitionMaskTest, TheHoleLandsOnTheMarkedPointAndAWiderScaleShowsMoreOfTheTexture)
{
    constexpr int kTexture = 256;
    tuition->m_focusMaskCircle = MaskTexture(kTexture);
    const struct {
        float x, y, scale;
    } cases[] = {{480, 320, 5}, {100, 540, 5}, {900, 60, 2}};
    for (const auto& c : cases) {
        Mark(c.x, c.y, c.scale, true);
        driver->Rects2D.clear();
        tuition->DrawFocusMask();
        ASSERT_EQ(driver->Rects2D.size(), 1u) << c.x << "," << c.y;
        const auto& drawn = driver->Rects2D[0];
        EXPECT_EQ(drawn.destination, eng::core::rect<int>(0, 0, 960, 640)) << "the mask covers the screen";
        EXPECT_FALSE(drawn.clipped);
        EXPECT_EQ(drawn.corner, eng::video::SColor(0, 0, 0, 255));
        const eng::core::rect<int>& s = drawn.source;
        const float width = float(s.LowerRightCorner.X - s.UpperLeftCorner.X);
        const float height = float(s.LowerRightCorner.Y - s.UpperLeftCorner.Y);
        EXPECT_NEAR(width, kTexture * c.scale * 0.5f, 1.0f) << "a wider scale, a smaller hole";
        EXPECT_NEAR(height, kTexture * c.scale * 0.5f, 1.0f);
        // The texel under the marked screen point is the texture's centre, where its hole is.
        EXPECT_NEAR(s.UpperLeftCorner.X + width * c.x / 960.0f, kTexture / 2.0f, 1.5f) << c.x;
        EXPECT_NEAR(s.UpperLeftCorner.Y + height * c.y / 640.0f, kTexture / 2.0f, 1.5f) << c.y;
        testkit::StopTutorial();
    }
}

TEST_F(TuitionMaskTest, AMaskThatCannotLoadDrawsNothing)
{
    // The square mask's file is nowhere: the step shows no mask rather than a black screen.
    Mark(480, 320, 5, false);
    ASSERT_TRUE(tuition->IsDrawFocusMask());
    for (int frame = 0; frame < 2; ++frame)
        tuition->DrawFocusMask();
    EXPECT_TRUE(driver->Rects2D.empty());
    EXPECT_EQ(tuition->m_focusMaskSquare, nullptr);
}

// A step record that names only its dialog (a fixed mask point) goes with that dialog's release,
// so the mask never asks a freed dialog whether it is shown.
TEST_F(TuitionMaskTest, AReleasedDialogTakesItsCharacterlessRecordAlong)
{
    testkit::StartTutorial(9);
    auto* dlg = new DlgBase();
    tuition->InitResponseCh(9, 0, dlg, nullptr, nullptr, {5, 5}, true, true, false, {0, 0}, false, true, {480, 320});
    ASSERT_TRUE(tuition->IsNeedDrawFocus());
    tuition->ClearResponseCh(dlg);
    delete dlg;
    EXPECT_FALSE(tuition->IsNeedDrawFocus());
    EXPECT_FALSE(tuition->IsDrawFocusMask());
    testkit::StopTutorial();
}

} // namespace test_TuitionMask
} // namespace
