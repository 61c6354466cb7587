/*
 * Drives a timeline controller with made-up clock values and checks the time it reports and how
 * often it calls back at an end. The first update only fixes the clock's starting point; each
 * later one moves the time by the clock difference times the speed, then wraps or stops at the
 * range's limits. One group of tests sets a plain range, the other takes its ranges from a clip
 * library.
 */
#include "eng/collada/CTimelineController.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::collada::CTimelineController;
using eng::collada::SLibraryAnimationClips;
using eng::scene::ITimelineController;

struct Ends {
    int calls = 0;
    // The callback is a plain function pointer, so the counter travels through the void pointer
    // given at registration.
    static void Count(ITimelineController*, void* self) { ++static_cast<Ends*>(self)->calls; }
};

struct Step {
    int clockMs;
    int wantMs;
    int wantCalls;
};

struct Case {
    const char* name;
    bool loop;
    float speed;
    int jumpMs;
    std::vector<Step> steps;
};

TEST(TimelineControllerTest, FollowsTheClockOverARange)
{
    // Backwards from 300, a step of 500 gives -200, which wraps to 800 in a range of 1000. Near
    // 2^29 a float can only step by 64, so a clock kept in one would lose the 33 ms frames. In the
    // last case 0x80000011 - 0x7FFFFFF0 is 33, although the int has turned negative.
    const Case cases[] = {
        {"loop wraps and calls once", true, 1.f, 0, {{0, 0, 0}, {600, 600, 0}, {1200, 200, 1}}},
        {"no loop stops at the end and calls once", false, 1.f, 0,
         {{0, 0, 0}, {600, 600, 0}, {1200, 1000, 1}, {1800, 1000, 1}}},
        {"backwards wraps from the start", true, -1.f, 300, {{0, 300, 0}, {500, 800, 1}}},
        {"backwards without loop stops at the start", false, -1.f, 300, {{0, 300, 0}, {500, 0, 1}, {1000, 0, 1}}},
        {"speed 2 doubles each step", true, 2.f, 0, {{0, 0, 0}, {100, 200, 0}, {200, 400, 0}}},
        {"truncates to whole ms", true, 1.f, 0, {{1000, 0, 0}, {1001, 1, 0}}},
        {"frames six days into a run", true, 1.f, 0,
         {{1 << 29, 0, 0}, {(1 << 29) + 33, 33, 0}, {(1 << 29) + 66, 66, 0}}},
        {"a clock past the 32-bit int", true, 1.f, 0,
         {{0x7FFFFFF0, 0, 0}, {int(0x80000011u), 33, 0}, {int(0x80000032u), 66, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTimelineController t;
        Ends ends;
        t.setEndCallback(&Ends::Count, &ends);
        t.setRange(0, 1000, true);
        t.setLoop(c.loop);
        t.setScale(c.speed);
        // The jump comes after setRange, which moves the time itself when its last argument is
        // true.
        t.jumpTo(c.jumpMs);
        for (const Step& s : c.steps) {
            t.update(s.clockMs);
            EXPECT_EQ(t.getCurrentTime(), s.wantMs) << "at clock " << s.clockMs;
            EXPECT_EQ(ends.calls, s.wantCalls) << "at clock " << s.clockMs;
        }
    }
}

TEST(TimelineControllerTest, EmptyRangeStaysAtItsStart)
{
    CTimelineController t;
    Ends ends;
    t.setEndCallback(&Ends::Count, &ends);
    // The range has no length to wrap by, and the two updates together must call back once.
    t.setRange(500, 500, true);
    t.update(0);
    t.update(300);
    EXPECT_EQ(t.getCurrentTime(), 500);
    EXPECT_EQ(ends.calls, 1);
}

TEST(TimelineControllerTest, ClipsByNameIgnoringCaseAndJumpsClearTheEnd)
{
    SLibraryAnimationClips clips;
    clips.Clips = {{"idle", 0, 1000}, {"walk", 1000, 1500}};
    CTimelineController t(&clips);
    Ends ends;
    t.setEndCallback(&Ends::Count, &ends);
    t.setLoop(false);

    EXPECT_EQ(t.getClipCount(), 2);
    EXPECT_EQ(t.getClipIndex("WALK"), 1);
    EXPECT_EQ(t.getClipIndex("run"), -1);
    EXPECT_EQ(t.setClip("run"), -1);
    EXPECT_EQ(t.setClip("Walk"), 1);
    EXPECT_EQ(t.getCurrentClipIndex(), 1);
    EXPECT_EQ(t.getCurrentTime(), 1000);
    EXPECT_EQ(t.getCurrentClipLength(), 500);
    EXPECT_STREQ(t.getClipName(0), "idle");
    EXPECT_EQ(t.getClipName(2), nullptr);
    EXPECT_EQ(t.getClipStart(-1), 0);

    t.update(0);
    // 1000 + 700 passes the clip's end, so the time stops at 1500.
    t.update(700);
    EXPECT_EQ(t.getCurrentTime(), 1500);
    EXPECT_EQ(ends.calls, 1);
    EXPECT_TRUE(t.isEndReached());

    // A clip library keeps its range: setRange only jumps.
    t.setRange(0, 100, false);
    t.jumpTo(1200);
    EXPECT_FALSE(t.isEndReached());
    // The jump keeps the last clock value, 700, so this step is 400 ms: 1200 + 400 passes 1500 and
    // the end is reported a second time.
    t.update(1100);
    EXPECT_EQ(t.getCurrentTime(), 1500);
    EXPECT_EQ(ends.calls, 2);
    t.setRange(0, 100, true);
    EXPECT_EQ(t.getCurrentTime(), 1000);
}

} // namespace
