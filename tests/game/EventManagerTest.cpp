/*
 * Checks how raw input becomes answers to queries, from the static key and touch pads up to the
 * event manager. A key event only marks the key; the next update step turns it into a signed
 * counter, which the pressed, held and released queries read. Operations and on-screen codes are
 * first translated to key codes, and touches are measured as drags. Both pads are static and
 * outlive a test, so the tests reset them.
 */
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/CKeyPad.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/event/CEventUtil.h"
#include "Game/engine/event/CVisualKeyProvider.h"
#include "Game/engine/event/CVisualKeyService.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class KeyPadTest : public ::testing::Test {
protected:
    void SetUp() override { CKeyPad::resetKeys(); }
    void TearDown() override { CKeyPad::resetKeys(); }
};

TEST_F(KeyPadTest, PressShowsOneFrameThenCountsUpToItsCap)
{
    CKeyPad::keyPressed(4);
    EXPECT_FALSE(CKeyPad::wasKeyPressed(4)) << "seen from the next frame";
    CKeyPad::update(0);
    EXPECT_TRUE(CKeyPad::wasKeyPressed(4));
    EXPECT_EQ(CKeyPad::isAnyKeyDown(), 4);
    CKeyPad::update(0);
    EXPECT_FALSE(CKeyPad::wasKeyPressed(4));
    EXPECT_EQ(CKeyPad::sKeyState[4], 2);
    // The count must be greater than the second argument: after two updates it is 2, which passes
    // 1 but not 2.
    EXPECT_TRUE(CKeyPad::isKeyDown(4, 1));
    EXPECT_FALSE(CKeyPad::isKeyDown(4, 2));
    for (int frame = 2; frame < 200; ++frame)
        CKeyPad::update(0);
    EXPECT_EQ(CKeyPad::sKeyState[4], 126);
    CKeyPad::keyPressed(4); // a held key stays held
    CKeyPad::update(0);
    EXPECT_EQ(CKeyPad::sKeyState[4], 126);
    CKeyPad::keyReleased(4);
    CKeyPad::update(0);
    // A release negates the count for one frame, so a key held to the cap reads -126, and the
    // update after that returns it to 0.
    EXPECT_EQ(CKeyPad::sKeyState[4], -126);
    EXPECT_EQ(CKeyPad::wasAnyKeyReleased(), 4);
    CKeyPad::update(0);
    EXPECT_EQ(CKeyPad::sKeyState[4], 0);
    EXPECT_EQ(CKeyPad::wasAnyKeyReleased(), -1);
}

TEST_F(KeyPadTest, PressAndReleaseBetweenFramesIsOnlyARelease)
{
    CKeyPad::keyPressed(7);
    CKeyPad::keyReleased(7);
    CKeyPad::update(0);
    // No update saw the key down, so code that polls wasKeyPressed misses this tap; the negative
    // count and the last key code still tell of it.
    EXPECT_EQ(CKeyPad::sKeyState[7], -1);
    EXPECT_FALSE(CKeyPad::wasKeyPressed(7));
    EXPECT_EQ(CKeyPad::sLastKeyCode, 7);
    CKeyPad::update(0);
    EXPECT_EQ(CKeyPad::sKeyState[7], 0);
    EXPECT_EQ(CKeyPad::sLastKeyReleasedTime, 1) << "released last frame, counted once since";
}

TEST_F(KeyPadTest, KeysOutsideTheTableAreIgnored)
{
    // Valid keys are 0 to 24, so -1 and 25 sit just outside both ends. The threshold of -5 lies
    // below an idle key's count of 0, so the false answer must come from the range check.
    for (int key : {-1, 25, 1000}) {
        CKeyPad::keyPressed(key);
        CKeyPad::keyReleased(key);
        EXPECT_FALSE(CKeyPad::wasKeyPressed(key));
        EXPECT_FALSE(CKeyPad::isKeyDown(key, -5));
    }
    CKeyPad::update(0);
    EXPECT_EQ(CKeyPad::isAnyKeyDown(), -1);
}

TEST_F(KeyPadTest, LastKeyTimesCount)
{
    CKeyPad::keyPressed(2);
    CKeyPad::update(0);
    CKeyPad::update(0);
    EXPECT_EQ(CKeyPad::sLastKeyCode, 2);
    EXPECT_EQ(CKeyPad::sLastKeyPressedTime, 1);
    for (int i = 0; i < 300; ++i)
        CKeyPad::update(0);
    EXPECT_EQ(CKeyPad::sLastKeyPressedTime, 126);
}

TEST(EventUtilTest, OperationsMapToTheirKeys)
{
    // The index is the operation and the value its key code. Operations 0, 9, 10 and 25 have no
    // key and give -1, as does a number outside the range such as -3.
    const int expected[26] = {-1, 2, 3, 1, 0, 20, 21, 22, 23, -1, -1, 6, 7,
                              8,  9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 24, -1};
    for (int op = 0; op <= 25; ++op)
        EXPECT_EQ(CEventUtil::ConvertOperationToKeyCode((EVENT_OPERATION_DEFINE)op), expected[op]) << op;
    EXPECT_EQ(CEventUtil::ConvertOperationToKeyCode((EVENT_OPERATION_DEFINE)-3), -1);
}

TEST(VisualKeyProviderTest, OnScreenCodesAndTheirDiagonals)
{
    CVisualKeyProvider p;
    // The codes are bits: 1, 2, 4 and 8 give keys 0 to 3, and bits 6 to 15 give the key of the
    // same number. Some pairs have keys of their own, so 9 = 1 + 8 gives 22, but 3 = 1 + 2 is not
    // a known pair and gives -1.
    const int table[][2] = {{0, -1},     {1, 0},      {2, 1},      {4, 2},      {8, 3},     {5, 20},
                            {6, 21},     {9, 22},     {10, 23},    {64, 6},     {128, 7},   {256, 8},
                            {512, 9},    {1024, 10},  {2048, 11},  {4096, 12},  {8192, 13}, {16384, 14},
                            {32768, 15}, {65536, 24}, {3, -1},     {131072, -1}};
    for (const auto& e : table)
        EXPECT_EQ(p.translateKeyCode(e[0]), e[1]) << e[0];
    CKeyPad::resetKeys();
    p.keyPressed(9);
    CKeyPad::update(0);
    EXPECT_TRUE(CKeyPad::wasKeyPressed(22));
    EXPECT_EQ(p.keyStates(), CKeyPad::sKeyState);
    CKeyPad::resetKeys();
}

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CKeyPad::resetKeys();
        events = std::make_unique<CEventManager>();
        events->Init();
        events->Enable(true);
        CTouchPad::ResetForInterrupt();
        CTouchPad::Update(0);
    }
    void TearDown() override
    {
        events->Enable(false);
        events.reset();
        CTouchPad::ResetForInterrupt();
        CKeyPad::resetKeys();
    }
    std::unique_ptr<CEventManager> events;
};

TEST_F(EventManagerTest, OperationsAskTheKeyPadOnlyWhileEnabled)
{
    CKeyPad::keyPressed(2);
    events->Update(33);
    EXPECT_TRUE(events->IsPressed((EVENT_OPERATION_DEFINE)1));
    EXPECT_TRUE(events->IsAnyKeyPressed());
    events->Update(33);
    EXPECT_FALSE(events->IsPressed((EVENT_OPERATION_DEFINE)1));
    EXPECT_TRUE(events->IsHold((EVENT_OPERATION_DEFINE)1, 1));
    // These operations have no key. A hold threshold of -100 would let an idle count of 0 pass, so
    // the refusal comes from the missing key.
    for (int op : {0, 9, 10, 25}) {
        EXPECT_FALSE(events->IsPressed((EVENT_OPERATION_DEFINE)op)) << op;
        EXPECT_FALSE(events->IsHold((EVENT_OPERATION_DEFINE)op, -100)) << op;
    }
    // The release is still pending when the manager is disabled. Had the disabled update stepped
    // the pad, the release would be over by the second update and the last check would fail.
    CKeyPad::keyReleased(2);
    events->Enable(false);
    events->Update(33);
    EXPECT_FALSE(events->IsAnyKeyReleased()) << "no step while disabled";
    events->Enable(true);
    events->Update(33);
    EXPECT_TRUE(events->IsAnyKeyReleased());
}

TEST_F(EventManagerTest, VisualKeyMapDisablesNest)
{
    CVisualKeyService* service = events->GetVisualKeyService();
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(service->IsEnabled());
    events->StartVisualKeyMap();
    EXPECT_TRUE(service->IsEnabled());
    events->PushVisualKeyMapDisable();
    events->PushVisualKeyMapDisable();
    events->PopVisualKeyMapDisable();
    EXPECT_FALSE(service->IsEnabled());
    events->PopVisualKeyMapDisable();
    EXPECT_TRUE(service->IsEnabled());
    // The depth stops at 0; at -1 the next push would only bring it back to 0.
    events->PopVisualKeyMapDisable(); // without a push
    EXPECT_EQ(events->GetVisualKeyMapDisableDepth(), 0);
    EXPECT_TRUE(service->IsEnabled());
}

TEST_F(EventManagerTest, FingerDragIsMeasuredInDesignPixelsAlongItsAxis)
{
    const float sx = scaling_X, sy = scaling_Y;
    scaling_X = 2.0f;
    scaling_Y = 4.0f;
    const eng::core::rect<int> area(0, 0, 200, 200);
    struct Case {
        int dx, dy;
        bool horizontal;
        bool result;
        float distance;
        bool positive;
    };
    // The raw length is divided by the scale of the axis the drag itself follows, not the one
    // asked for: 6,6 is 8.485 long and counts as horizontal, so 8.485 / 2 = 4.243, while 0,8 gives
    // 8 / 4 = 2. Asking for the other axis returns false but still reports the distance.
    const Case cases[] = {
        {10, 0, true, true, 5.0f, true},    {-10, 0, true, true, 5.0f, false}, {0, 8, false, true, 2.0f, true},
        {0, 8, true, false, 2.0f, false},   {6, 6, true, true, 4.2426405f, true}, // diagonal counts as horizontal
        {6, 6, false, false, 4.2426405f, false}, {0, 0, true, false, 0.0f, false},
    };
    for (const Case& c : cases) {
        CTouchPad::ResetForInterrupt();
        CTouchPad::TouchBegin(100, 100, false, 1);
        events->Update(33);
        CTouchPad::TouchBegin(100 + c.dx, 100 + c.dy, false, 1);
        events->Update(33);
        float distance = -1;
        bool positive = false;
        EXPECT_EQ(events->CheckMoveFinger(area, 0, distance, positive, c.horizontal, 0), c.result)
            << c.dx << "," << c.dy << " " << c.horizontal;
        EXPECT_NEAR(distance, c.distance, 1e-5f) << c.dx << "," << c.dy;
        EXPECT_EQ(positive, c.positive) << c.dx << "," << c.dy << " " << c.horizontal;
    }
    // A finger that began outside the area.
    CTouchPad::ResetForInterrupt();
    CTouchPad::TouchBegin(300, 100, false, 1);
    events->Update(33);
    CTouchPad::TouchBegin(320, 100, false, 1);
    events->Update(33);
    float distance = -1;
    bool positive = false;
    EXPECT_FALSE(events->CheckMoveFinger(area, 0, distance, positive, true, 0));
    EXPECT_EQ(distance, 0.0f);
    // The scales are globals. The checks above are EXPECT and not ASSERT, so a failed one still
    // reaches this restore.
    scaling_X = sx;
    scaling_Y = sy;
}

} // namespace
