/*
 * Starts, advances and reads scrolling texts, checking their positions after fixed numbers of
 * updates. StartRollText returns a handle, Update moves the live texts by elapsed milliseconds,
 * and GetXPosValue reads a position through the handle until StopRollText ends it. A handle packs
 * the slot in its upper 16 bits and a serial below, which is how a stale one is told from the
 * slot's next user.
 */
#include "Game/engine/2d/RollTextMgr.h"

#include <gtest/gtest.h>

namespace {

TEST(RollTextMgrTest, StepsAreWholePixelsAtSixtyPerSecond)
{
    // The speed is 60 pixels per second, cut to whole pixels per update: 33 ms is 1.98 pixels and
    // moves 1, 16 ms is 0.96 and moves none.
    struct Case {
        int frameMs;
        float step;
    } cases[] = {{33, 1}, {50, 3}, {16, 0}, {1000, 60}};
    for (const Case& c : cases) {
        RollTextMgr rolls;
        int handle = rolls.StartRollText(0, 100, 400, false, false);
        rolls.Update(c.frameMs);
        float x = 1;
        ASSERT_TRUE(rolls.GetXPosValue(handle, x));
        EXPECT_EQ(x, -c.step) << c.frameMs;
    }
}

TEST(RollTextMgrTest, PauseModeRestsScrollsRestsAndStartsOver)
{
    RollTextMgr rolls;
    int handle = rolls.StartRollText(10, 200, 300, true, false);
    float x = 0;
    std::vector<float> xs;
    for (int frame = 0; frame < 600; ++frame) {
        rolls.Update(50);
        ASSERT_TRUE(rolls.GetXPosValue(handle, x));
        xs.push_back(x);
    }
    EXPECT_EQ(xs[59], 10) << "rests 3 s at the start";
    EXPECT_EQ(xs[60], 7);
    // Scrolls until its left edge passes -90, then rests there.
    const auto end = std::find_if(xs.begin(), xs.end(), [](float v) { return v < -90; });
    ASSERT_NE(end, xs.end());
    // At 3 pixels per update from 10, the 34th step is the first below -90 and lands on -92, so
    // arrived is 93.
    const size_t arrived = size_t(end - xs.begin());
    EXPECT_EQ(xs[arrived + 60], xs[arrived]) << "rests 3 s at the end";
    EXPECT_EQ(xs[arrived + 61], 10) << "back to the beginning";
    EXPECT_EQ(xs[arrived + 121], 10) << "and rests there again";
    EXPECT_LT(xs[arrived + 122], 10);
}

TEST(RollTextMgrTest, FittingTextsStayAndCentringOnlyShiftsWideOnes)
{
    RollTextMgr rolls;
    int fits = rolls.StartRollText(5, 200, 150, true, true);
    int wide = rolls.StartRollText(5, 200, 300, true, true);
    for (int i = 0; i < 200; ++i)
        rolls.Update(50);
    float x = 0;
    ASSERT_TRUE(rolls.GetXPosValue(fits, x));
    EXPECT_EQ(x, 5);
    // Read before any Update, so this is the start position: 5 + (300 - 200) / 2 = 55.
    int fresh = rolls.StartRollText(5, 200, 300, true, true);
    ASSERT_TRUE(rolls.GetXPosValue(fresh, x));
    EXPECT_EQ(x, 55) << "origin moved by half the overhang";
    (void)wide;
}

TEST(RollTextMgrTest, ThirtyThirdTextAndStaleHandles)
{
    RollTextMgr rolls;
    std::vector<int> handles;
    for (int i = 0; i < 32; ++i)
        handles.push_back(rolls.StartRollText(0, 10, 20, true, false));
    EXPECT_EQ(rolls.StartRollText(0, 10, 20, true, false), -1);
    int stopped = handles[7];
    int kept = stopped;
    rolls.StopRollText(stopped);
    EXPECT_EQ(stopped, -1);
    float x = 0;
    // A refused handle is also reset to -1 in the caller's variable.
    EXPECT_FALSE(rolls.GetXPosValue(kept, x));
    EXPECT_EQ(kept, -1);
    int reused = rolls.StartRollText(0, 10, 20, true, false);
    EXPECT_EQ(reused >> 16, 7);
    int old = handles[7];
    EXPECT_FALSE(rolls.GetXPosValue(old, x)) << "the old serial no longer matches";
    for (int bad : {32 << 16 | 1, -5}) {
        int h = bad;
        EXPECT_FALSE(rolls.GetXPosValue(h, x));
        rolls.StopRollText(h);
        EXPECT_EQ(h, -1);
    }
}

TEST(RollTextMgrTest, SerialsWrapAfter16383)
{
    RollTextMgr rolls;
    int last = 0;
    for (int i = 0; i < 16384; ++i) {
        last = rolls.StartRollText(0, 10, 20, true, false);
        int h = last;
        rolls.StopRollText(h);
    }
    // Serials run from 1 to 16383, so start number 16384 gets 1 again.
    EXPECT_EQ(last & 0xFFFF, 1);
}

} // namespace
