/*
 * Runs the display against a recording test driver and checks the calls, sizes and flags that come
 * out of opening, drawing and closing. The fixture opens a 960x640 display before each test, and
 * the driver lists its calls as text such as "clear 3", so a test can compare whole frames in
 * order. The viewport scale, the offsets, the reset counter, the small-texture switch and the
 * pause flag are globals shared with the display code. They are therefore put back to neutral
 * values around each test.
 */
#include "Game/app/GameThread.h"
#include "Game/game/entities/Entity.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IRenderTarget.h"
#include "support/GameDisplayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DisplayTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        // The globals are set before the base fixture runs, so the display opens with a full-size,
        // unscaled view.
        s_needResetViewport = 0;
        s_enableRender2SmallTexture = false;
        g_viewportScaleX = g_viewportScaleY = 1.0f;
        g_viewportXOff = g_viewportYOff = 0.0f;
        m_bIsAppPaused = false;
        GameDisplayFixture::SetUp();
        // Opening the display may already leave calls in the record. Clearing them here lets a
        // test compare the complete list for its own frames.
        driver->clearCalls();
    }
    void TearDown() override
    {
        GameDisplayFixture::TearDown();
        s_needResetViewport = 0;
        s_enableRender2SmallTexture = false;
        g_viewportScaleX = g_viewportScaleY = 1.0f;
        g_viewportXOff = g_viewportYOff = 0.0f;
        m_bIsAppPaused = false;
    }
    void Frame()
    {
        display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255));
        display->EndRender();
    }
    eng::video::IRenderTarget* Screen() const { return driver->getScreenRenderTarget(); }
    int CountCalls(const std::string& call) const
    {
        // Only whole strings match, so "map 960x640" does not count a call that merely starts the
        // same way.
        return (int)std::count(driver->Calls.begin(), driver->Calls.end(), call);
    }
};

TEST_F(DisplayTest, OpenFillsTheCreationRecordAndSetsTheDriverUp)
{
    EXPECT_EQ(s_lastParams.driverType, 1u);
    EXPECT_EQ(s_lastParams.windowSize[0], 960u);
    EXPECT_EQ(s_lastParams.windowSize[1], 640u);
    EXPECT_EQ(s_lastParams.colorBits, 16);
    EXPECT_EQ(s_lastParams.depthBits, 16);
    EXPECT_FALSE(s_lastParams.stencilBuffer);
    EXPECT_FALSE(s_lastParams.multisample);
    EXPECT_EQ(s_lastParams.eventReceiver, nullptr);
    EXPECT_STREQ(s_lastParams.sdkVersion, "0.1.0.2");
    EXPECT_EQ(s_lastParams.batchBufferSizes[0], 5242880u);
    EXPECT_EQ(s_lastParams.batchBufferSizes[1], 655360u);
    EXPECT_EQ(s_lastParams.appendBufferSizes[0], 65536u);
    EXPECT_EQ(s_lastParams.appendBufferSizes[1], 8192u);

    EXPECT_TRUE(display->IsOpen());
    EXPECT_EQ(s_engDevice, device);
    EXPECT_TRUE(driver->getOption(256));
    EXPECT_FALSE(driver->getOption(8192));
    EXPECT_EQ(driver->getMaxBatchedVertexCount(), 256u);
    // The mask 5 covers the bits 1 and 4, and a result of 0 means that both are off.
    EXPECT_EQ(driver->getTextureManager()->getFlags() & 5u, 0u);
    EXPECT_FALSE(TerrainTiled::s_isGles1) << "an OpenGL ES 2.0 driver";

    // The refused size of 100x100 must leave no trace: the width stays 960 and the last device
    // made is still the first one.
    EXPECT_FALSE(display->Open(100, 100, nullptr)) << "already open";
    EXPECT_EQ(display->m_width, 960);
    EXPECT_EQ(s_lastDevice, device) << "no second device";
}

TEST_F(DisplayTest, SizesBelowOneKeepTheStoredSizeAndAFixedFunctionDriverMarksGles1)
{
    for (int size : {0, -1}) {
        // Open refuses while a device is there, so each pass closes the display first. The stored
        // size has to survive that close as well.
        display->Close();
        EXPECT_EQ(s_engDevice, nullptr);
        ASSERT_TRUE(display->Open(size, size, nullptr));
        EXPECT_EQ(display->m_width, 960);
        EXPECT_EQ(display->m_height, 640);
        EXPECT_EQ(s_lastParams.windowSize[0], 960u);
    }
    // Models made before any terrain read the flag the display set from the driver.
    display->Close();
    struct FixedMaker {
        static eng::IDevice* Make(const eng::SCreationParameters& p)
        {
            auto* d = static_cast<testkit::DisplayTestDevice*>(GameDisplayFixture::MakeDevice(p));
            // The type is changed before the device is handed back, so Open already sees a
            // fixed-pipeline driver when it looks.
            d->Driver->Type = eng::video::EDT_FIXED_PIPELINE;
            return d;
        }
    };
    Display::SetDeviceMaker(&FixedMaker::Make);
    // The driver type is read when the device opens.
    ASSERT_TRUE(display->Open(-1, -1, nullptr));
    EXPECT_TRUE(TerrainTiled::s_isGles1);
    // The flag is static and SetUp does not touch it, so it is cleared here to keep later tests on
    // the ES 2.0 assumption.
    TerrainTiled::s_isGles1 = false;
}

TEST_F(DisplayTest, NoDeviceLeavesTheDisplayClosed)
{
    display->Close();
    s_failNext = true;
    EXPECT_FALSE(display->Open(-1, -1, nullptr));
    EXPECT_FALSE(display->IsOpen());
    EXPECT_EQ(display->GetEngDevice(), nullptr);
    EXPECT_EQ(s_engDevice, nullptr);
    // Without a device, starting a frame reports false, and ending one or resizing simply has to
    // return.
    EXPECT_FALSE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
    display->EndRender();
    display->Resize(10, 10);
    EXPECT_FALSE(display->Update());
}

TEST_F(DisplayTest, UpdateClosesTheDisplayWhenTheDeviceEnds)
{
    EXPECT_TRUE(display->Update());
    device->Running = false;
    EXPECT_FALSE(display->Update());
    EXPECT_FALSE(display->IsOpen());
    EXPECT_EQ(s_engDevice, nullptr);
}

TEST_F(DisplayTest, ViewportMappingPlacesTheReducedViewByItsOffset)
{
    struct Case {
        float offset;
        int x;
    };
    // Half of 960 is a view 480 wide, which leaves 480 free. An offset of 1 stands for half of the
    // free space, so the origins are 0 for the left edge, 240 for the centre and 480 for the right
    // edge.
    for (const Case c : {Case{0, 0}, Case{1, 240}, Case{2, 480}}) {
        g_viewportScaleX = 0.5f;
        g_viewportXOff = c.offset;
        // The frame uses the counter up, so it is set again for each offset; otherwise the new
        // mapping would not be applied.
        s_needResetViewport = 1;
        Frame();
        EXPECT_EQ(Screen()->getSize().Width, 480) << "offset " << c.offset;
        EXPECT_EQ(Screen()->getSize().Height, 640);
        EXPECT_EQ(Screen()->getOrigin().X, c.x) << "offset " << c.offset;
        EXPECT_EQ(Screen()->getOrigin().Y, 0);
    }
}

TEST_F(DisplayTest, ResetCounterReappliesTheMappingInExactlyTheNextFrames)
{
    // Four of the six frames map twice, which gives 8 calls. The view has scale 1 here, so both
    // mappings read "map 960x640", and the last two frames add none.
    s_needResetViewport = 4;
    for (int frame = 0; frame < 6; ++frame)
        Frame();
    // Each re-application maps the full screen, then the view.
    EXPECT_EQ(CountCalls("map 960x640"), 8);
    EXPECT_EQ(s_needResetViewport, 0);
}

TEST_F(DisplayTest, ClearMaskFollowsTheFlagsAndTheColourIsSetOnlyForAColourClear)
{
    struct Case {
        bool colour;
        bool depth;
        std::vector<std::string> calls;
    };
    // Colour contributes 1 to the mask and depth contributes 2, so both together give 3. With
    // neither flag the clear call is still made, with mask 0.
    const Case cases[] = {
        {true, true, {"colour 10,20,30,255", "clear 3", "begin"}},
        {true, false, {"colour 10,20,30,255", "clear 1", "begin"}},
        {false, true, {"clear 2", "begin"}},
        {false, false, {"clear 0", "begin"}},
    };
    for (const Case& c : cases) {
        driver->clearCalls();
        EXPECT_TRUE(display->BeginRender(c.colour, c.depth, eng::video::SColor(10, 20, 30, 255)));
        EXPECT_EQ(driver->Calls, c.calls) << c.colour << c.depth;
        display->EndRender();
    }
}

TEST_F(DisplayTest, FramePresentsUnlessTheApplicationIsPaused)
{
    Frame();
    EXPECT_EQ(driver->Calls, (std::vector<std::string>{"colour 0,0,0,255", "clear 3", "begin", "end", "present"}));
    driver->clearCalls();
    // The scene is still begun and ended while paused; only "present" drops out of the list.
    m_bIsAppPaused = true;
    Frame();
    EXPECT_EQ(driver->Calls, (std::vector<std::string>{"colour 0,0,0,255", "clear 3", "begin", "end"}));
}

TEST_F(DisplayTest, BeginSceneResultIsTheFrameResult)
{
    driver->BeginResult = false;
    EXPECT_FALSE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
    // A scene that failed to begin leaves no open frame behind, so the next BeginRender can start
    // without an EndRender in between.
    EXPECT_FALSE(display->m_inFrame);
    driver->BeginResult = true;
    EXPECT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
    EXPECT_TRUE(display->m_inFrame);
    display->EndRender();
    EXPECT_FALSE(display->m_inFrame);
}

TEST_F(DisplayTest, SmallRenderTextureDraws70PercentIntoAPowerOfTwoTexture)
{
    s_enableRender2SmallTexture = true;
    // The option is remembered rather than assumed, because the check below is that its earlier
    // value comes back, whatever that was.
    const bool loading = driver->getOption(16);
    ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
    EXPECT_EQ(driver->callsStartingWith("depth target"), (std::vector<std::string>{"depth target 1024x1024"}));
    auto texture = driver->getTextureManager()->findTexture("rtt_small_buff");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelFormat(), eng::video::EPF_R5G6B5);
    ASSERT_EQ(driver->getRenderTargetCount(), 2u);
    eng::video::IRenderTarget* small = driver->getCurrentRenderTarget();
    // 70 percent of 960x640 is 672x448. Only that corner of the 1024x1024 texture is drawn to,
    // starting at 0,0.
    EXPECT_EQ(small->getSize(), eng::core::dimension2d<int>(672, 448));
    EXPECT_EQ(small->getOrigin(), eng::core::position2d<int>(0, 0));
    EXPECT_EQ(driver->getOption(16), loading) << "switched off only while the texture is made";

    display->EndRender();
    EXPECT_EQ(driver->getRenderTargetCount(), 1u) << "back to the screen";
    EXPECT_EQ(Screen()->getSize(), eng::core::dimension2d<int>(960, 640));
    EXPECT_EQ(driver->Calls.back(), "present");

    // Made once.
    driver->clearCalls();
    // The switch is still on, so this second frame draws to the small texture again and must reuse
    // the one it has.
    Frame();
    EXPECT_TRUE(driver->callsStartingWith("depth target").empty());
}

TEST_F(DisplayTest, MapScreenToSubViewportResetsFirstWhenAsked)
{
    // The half-size view is 480x320. An offset of 1 centres it: (960 - 480) / 2 = 240 and (640 -
    // 320) / 2 = 160.
    MapScreenToSubViewport(0.5f, 0.5f, 1.0f, 1.0f, true, true);
    EXPECT_EQ(driver->callsStartingWith("map"), (std::vector<std::string>{"map 960x640", "map 480x320"}));
    EXPECT_EQ(Screen()->getOrigin(), eng::core::position2d<int>(240, 160));
    EXPECT_TRUE(Screen()->getSubViewportFlag());
}

} // namespace
