// Motion paths from writer-built animation files: handles, passes, sampling with a turn
// and an offset.
#include "support/ResFileManagerListener.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::core::quaternion;
using eng::core::vector3d;

// Each test plays traces of one file with a known path, so the expected values can be worked out
// by hand. Start begins a trace, Update advances all of them, and GetAnimValue samples the pose.
class AnimTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is static and one test switches it off, so it is set both here and in TearDown.
        SceneMgr::s_renderEnable = true;
        // One pass of 1000 ms: "body" moves from (0, 0, 0) to (10, 0, 0), turns a quarter
        // round y, and grows from 1 to 3.
        authoring::SceneDatabaseBuilder b;
        const float s = std::sqrt(0.5f);
        b.addAnimation<float>("move", 1, {0, 1000}, {0, 0, 0, 10, 0, 0}, "body");
        // The keys are in the order x, y, z, w. The second one holds the sine and cosine of 45
        // degrees, half of the quarter turn.
        b.addAnimation<float>("turn", 5, {0, 1000}, {0, 0, 0, 1, 0, s, 0, s}, "body");
        b.addAnimation<float>("grow", 10, {0, 1000}, {1, 1, 1, 3, 3, 3}, "body");
        eng::collada::SAnimationClip clip;
        clip.Id = "all";
        clip.End = 1000;
        b.image().AnimationClips.Clips.push_back(clip);
        path = dir.file("trace.bdae");
        ASSERT_TRUE(authoring::WriteFileBytes(path, b.bytes()));
        // A database without any animation, for the case that a file loads but has nothing to
        // play.
        authoring::SceneDatabaseBuilder empty;
        emptyPath = dir.file("empty.bdae");
        ASSERT_TRUE(authoring::WriteFileBytes(emptyPath, empty.bytes()));
        traces = std::make_unique<AnimTraceMgr>();
    }
    void TearDown() override
    {
        traces.reset();
        SceneMgr::s_renderEnable = true;
    }
    // Null for the offset or the rotation means that none is applied.
    int Start(int loops = 1, bool reverse = false, const vector3d<float>* offset = nullptr,
              const quaternion* rotation = nullptr)
    {
        return traces->StartAnimTrace(path.c_str(), loops, reverse, offset, rotation);
    }

    testkit::TempDir dir;
    std::string path, emptyPath;
    std::unique_ptr<AnimTraceMgr> traces;
};

TEST_F(AnimTraceTest, HandlesAreSlotAndSerialAndTheSeventeenthIsRefused)
{
    std::vector<int> handles;
    for (int i = 0; i < AnimTraceMgr::k_slots; ++i) {
        handles.push_back(Start());
        // The slot sits above bit 16 and the serial below it, counted from 1: the trace in slot 3
        // gets 3 << 16 | 4.
        EXPECT_EQ(handles.back(), i << 16 | (i + 1));
    }
    EXPECT_EQ(Start(), -1);
    EXPECT_EQ(traces->StartAnimTrace(emptyPath.c_str(), 1, false, nullptr, nullptr), -1);
    EXPECT_EQ(traces->StartAnimTrace("missing.bdae", 1, false, nullptr, nullptr), -1);
    int stopped = handles[3];
    traces->StopAnimTrace(stopped);
    EXPECT_EQ(stopped, -1);
    // The refused starts used up no serial, so 17 follows directly on the 16 that were given out.
    EXPECT_EQ(Start(), 3 << 16 | 17) << "the freed slot with the next serial";
}

TEST_F(AnimTraceTest, StaleAndOutOfRangeHandlesAreRejectedAndCleared)
{
    const int first = Start();
    int stale = first;
    int copy = first;
    traces->StopAnimTrace(copy);
    const int reused = Start();
    ASSERT_EQ(reused >> 16, first >> 16);
    vector3d<float> p;
    // In turn: the right slot with an old serial, slot 16 just past the end, a slot far past it, a
    // negative handle, and the right slot with a serial not yet given out. Each call clears the
    // handle it is passed, so h is set again before the next one.
    for (int handle : {stale, 0x100000 | 1, 0x7FFF0001, -5, reused + 1}) {
        int h = handle;
        EXPECT_FALSE(traces->GetAnimValue(h, &p, nullptr, nullptr)) << handle;
        EXPECT_EQ(h, -1) << handle;
        h = handle;
        EXPECT_EQ(traces->GetLeftTime(h), 0) << handle;
        EXPECT_EQ(h, -1) << handle;
        h = handle;
        traces->StopAnimTrace(h);
        EXPECT_EQ(h, -1) << handle;
    }
    int live = reused;
    EXPECT_TRUE(traces->GetAnimValue(live, &p, nullptr, nullptr));
    EXPECT_EQ(live, reused);
}

TEST_F(AnimTraceTest, SerialWrapsFrom16383ToOne)
{
    // A trace left playing keeps the file loaded: the others start without reading it again.
    int last = Start();
    ASSERT_NE(last, -1);
    // The first trace has serial 1, so this loop hands out 2 to 16383.
    for (int i = 1; i < AnimTraceMgr::k_maxSerial; ++i) {
        int h = Start();
        ASSERT_NE(h, -1);
        last = h;
        traces->StopAnimTrace(h);
    }
    EXPECT_EQ(last & 0x3FFF, 0x3FFF);
    // The serial goes back to 1 and not 0. The trace left playing also has serial 1, but it holds
    // another slot, so the two handles still differ.
    EXPECT_EQ(Start() & 0x3FFF, 1);
}

TEST_F(AnimTraceTest, PassesFollowTheLoopCount)
{
    struct Case {
        int loops;
        std::vector<int> steps;
        int left;
    };
    // With two loops, 1200 ms is 200 into the second pass and leaves 800, while 2100 ms is past
    // both and leaves 0. Without an end, 1800 ms is 800 into the second pass and leaves 200.
    const Case cases[] = {
        {1, {600, 600}, 0},         // one pass rests at its end
        {0, {600, 600, 600}, 0},    // so does a count of 0
        {2, {600, 600}, 800},       // the second pass began 200 ms in
        {2, {600, 600, 900}, 0},    // and ended
        {-1, {600, 600, 600}, 200}, // for ever
    };
    for (const Case& c : cases) {
        int h = Start(c.loops);
        for (int step : c.steps)
            traces->Update(step);
        EXPECT_EQ(traces->GetLeftTime(h), c.left) << c.loops << " loops, " << c.steps.size() << " steps";
        traces->StopAnimTrace(h);
    }
}

TEST_F(AnimTraceTest, NothingAdvancesWhileTheSceneIsOff)
{
    int h = Start();
    SceneMgr::s_renderEnable = false;
    traces->Update(600);
    // The 600 ms are lost and not saved up: the whole pass is still left.
    EXPECT_EQ(traces->GetLeftTime(h), 1000);
}

TEST_F(AnimTraceTest, SamplesTheEndAfterOnePassAndAtTheStartWhenReversed)
{
    int h = Start();
    traces->Update(600);
    traces->Update(600);
    vector3d<float> p, scale;
    quaternion q;
    // After 1200 ms a single pass rests on its last key and does not start again at 0.
    ASSERT_TRUE(traces->GetAnimValue(h, &p, &q, &scale));
    EXPECT_NEAR(p.X, 10.0f, 1e-4f);
    EXPECT_NEAR(q.Y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(scale.X, 3.0f, 1e-4f);

    int r = Start(1, true);
    ASSERT_TRUE(traces->GetAnimValue(r, &p, nullptr, nullptr));
    EXPECT_NEAR(p.X, 10.0f, 1e-4f) << "reversed at elapsed 0 is the end pose";
}

TEST_F(AnimTraceTest, RotationTurnsThePathAndTheOffsetMovesIt)
{
    // The stored rotation (0, s, 0, s) takes the path's +x to +z.
    const float s = std::sqrt(0.5f);
    const quaternion turn(0, s, 0, s);
    const vector3d<float> offset(1, 2, 3);
    int h = Start(1, false, &offset, &turn);
    traces->Update(1000);
    vector3d<float> p;
    quaternion q;
    ASSERT_TRUE(traces->GetAnimValue(h, &p, &q, nullptr));
    EXPECT_NEAR(p.X, 1.0f, 1e-4f);
    EXPECT_NEAR(p.Y, 2.0f, 1e-4f);
    // The path is turned first and then moved, and the offset itself is not turned: the end (10,
    // 0, 0) becomes (0, 0, 10) and then (1, 2, 13).
    EXPECT_NEAR(p.Z, 3.0f + 10.0f, 1e-4f);
    // Two quarter turns: a half turn round y.
    EXPECT_NEAR(std::fabs(q.Y), 1.0f, 1e-4f);
    EXPECT_NEAR(q.W, 0.0f, 1e-4f);
}

TEST_F(AnimTraceTest, IdentityRotationAndZeroOffsetAreNotApplied)
{
    const quaternion identity(0, 0, 0, 1);
    const vector3d<float> zero(0, 0, 0);
    int plain = Start();
    int given = Start(1, false, &zero, &identity);
    traces->Update(500);
    vector3d<float> a, b;
    ASSERT_TRUE(traces->GetAnimValue(plain, &a, nullptr, nullptr));
    ASSERT_TRUE(traces->GetAnimValue(given, &b, nullptr, nullptr));
    // The comparison is exact, so even a rounding difference between the two traces would fail it.
    EXPECT_EQ(a, b);
    EXPECT_NEAR(a.X, 5.0f, 1e-3f);
}

} // namespace
