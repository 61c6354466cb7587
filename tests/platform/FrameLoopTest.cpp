/*
 * Tests how FrameLoop paces frames and when it ends, mostly on a fake clock that records each
 * sleep. The frame callback moves the clock by the work it pretends to do, and the sleeps then
 * show what the loop made of the rest of the budget. The last test uses the real clock.
 */
#include "Game/platform/linux/FrameLoop.h"

#include <gtest/gtest.h>

#include <vector>

using platform::FrameLoop;

namespace {

// A clock that moves only when a frame works or the loop sleeps.
struct FakeTime {
    uint32_t now = 1000;
    std::vector<uint32_t> sleeps;

    void Attach(FrameLoop& loop)
    {
        // Both callbacks hold this pointer, so the FakeTime has to stay in place while the loop
        // runs.
        loop.SetTimeSource([this] { return now; },
                           [this](uint32_t ms) {
                               sleeps.push_back(ms);
                               now += ms;
                           });
    }
};

} // namespace

TEST(FrameLoopTest, SleepsOutTheRestOfEachBudget)
{
    FrameLoop loop;
    FakeTime t;
    t.Attach(loop);
    const uint64_t frames = loop.Run(
        [&] {
            t.now += 10;
            return true;
        },
        3);
    EXPECT_EQ(frames, 3u);
    // Of a budget of 33 ms, 10 are worked and 23 slept.
    EXPECT_EQ(t.sleeps, (std::vector<uint32_t>{23, 23})) << "no sleep after the last frame";
}

TEST(FrameLoopTest, SlowFrameIsNotMadeUpAfterwards)
{
    FrameLoop loop;
    FakeTime t;
    t.Attach(loop);
    // 40 is over budget and 33 just fills it, so neither sleeps; 10 leaves 23 and 5 leaves 28,
    // with nothing taken off for the earlier overrun. The 1 is the last frame.
    const uint32_t work[] = {40, 10, 33, 5, 1};
    size_t i = 0;
    loop.Run(
        [&] {
            t.now += work[i++];
            return true;
        },
        5);
    EXPECT_EQ(t.sleeps, (std::vector<uint32_t>{23, 28}));
}

TEST(FrameLoopTest, PacingSurvivesClockWrap)
{
    FrameLoop loop;
    FakeTime t;
    // Adding 20 wraps the clock to 4. Unsigned subtraction still gives 20 elapsed, so 13 are left
    // to sleep.
    t.now = 0xFFFFFFF0u;
    t.Attach(loop);
    loop.Run(
        [&] {
            t.now += 20;
            return true;
        },
        2);
    EXPECT_EQ(t.sleeps, (std::vector<uint32_t>{13}));
}

TEST(FrameLoopTest, EndsWhenAFrameSaysSoOrOnStop)
{
    FrameLoop loop;
    FakeTime t;
    t.Attach(loop);
    int n = 0;
    // A limit of 0 means no limit, and the frame that returns false is counted too.
    EXPECT_EQ(loop.Run([&] { return ++n < 4; }, 0), 4u);

    FrameLoop stopped;
    t.Attach(stopped);
    n = 0;
    EXPECT_EQ(stopped.Run(
                  [&] {
                      // Stop takes effect once the current frame is over, so the result is 2
                      // although the callback returns true.
                      if (++n == 2)
                          stopped.Stop();
                      return true;
                  },
                  100),
              2u);

    // A stop that arrives before the loop runs is not lost.
    FrameLoop early;
    t.Attach(early);
    early.Stop();
    EXPECT_EQ(early.Run([] { return true; }, 0), 0u);
}

TEST(FrameLoopTest, RealClockKeepsAboutThirtyFramesPerSecond)
{
    FrameLoop loop;
    const uint32_t start = FrameLoop::MonotonicMS();
    loop.Run([] { return true; }, 4);
    const uint32_t spent = FrameLoop::MonotonicMS() - start;
    // Four frames have three sleeps between them. Only a lower bound is checked, with 3 ms of
    // slack, so a slow machine does not fail it.
    EXPECT_GE(spent, 3 * FrameLoop::kFrameBudgetMS - 3);
}
