/*
 * Fills key tracks in code and checks the value getDataAtTime returns for a time in milliseconds.
 * The time is cut to a whole frame of about 33.33 ms and the value is interpolated between the
 * keys around that frame. Before the first filled key and after the last one the nearest key's
 * value holds, unless the track loops.
 */
#include "EffectEditor/Efflib/CKeyData.h"

#include <gtest/gtest.h>

namespace {

// Rises by 0.1 per frame from frame 0 to frame 10, so an expected value reads directly as a frame
// number.
CKeyData<float> ramp(bool loop)
{
    CKeyData<float> t(2);
    t.addKeyData(0, 0.0f);
    t.addKeyData(10, 1.0f);
    t.Loop = loop;
    return t;
}

} // namespace

// 166 ms is 4.98 frames and samples frame 4, giving 0.4; 333 ms falls just short of frame 10 and
// 334 ms reaches it.
TEST(KeyTrackTest, FloatTrackSamplesByWholeFrames)
{
    const CKeyData<float> t = ramp(false);
    const struct {
        int ms;
        float value;
    } cases[] = {{0, 0.0f}, {100, 0.3f}, {166, 0.4f}, {333, 0.9f}, {334, 1.0f}, {100000, 1.0f}, {-5, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(t.getDataAtTime(c.ms), c.value, 1e-6f) << c.ms << " ms";
}

TEST(KeyTrackTest, LoopingTrackRepeatsAfterItsPeriod)
{
    const CKeyData<float> t = ramp(true);
    // Period int(11 x 33.333332) = 366: 400 ms samples as 34 ms, frame 1.
    EXPECT_NEAR(t.getDataAtTime(400), 0.1f, 1e-6f);
    // A time equal to the period has not wrapped yet: 366 ms still samples frame 10 and gives 1,
    // where a wrap to 0 ms would give 0.
    EXPECT_NEAR(t.getDataAtTime(366), t.getDataAtTime(365), 1e-6f);
}

TEST(KeyTrackTest, IntTrackTruncatesTheStep)
{
    CKeyData<int> t(2);
    t.addKeyData(0, 0);
    t.addKeyData(3, 255);
    EXPECT_EQ(t.getDataAtTime(50), 85);
    EXPECT_EQ(t.getDataAtTime(70), 170);
    // A falling track takes the same step of 85 downwards: 255 - 85 = 170 at frame 1.
    CKeyData<int> down(2);
    down.addKeyData(0, 255);
    down.addKeyData(3, 0);
    EXPECT_EQ(down.getDataAtTime(50), 170);
}

TEST(KeyTrackTest, SeveralKeysPickTheirSegment)
{
    CKeyData<eng::core::vector3d<float>> t(3);
    t.addKeyData(0, {0, 0, 0});
    t.addKeyData(2, {2, 4, 0});
    t.addKeyData(4, {0, 0, 8});
    const eng::core::vector3d<float> exact = t.getDataAtTime(67); // frame 2
    EXPECT_FLOAT_EQ(exact.Y, 4);
    // Frame 3 is halfway between the keys at 2 and 4, so each component is the mean of (2, 4, 0)
    // and (0, 0, 8).
    const eng::core::vector3d<float> mid = t.getDataAtTime(100); // frame 3
    EXPECT_FLOAT_EQ(mid.X, 1);
    EXPECT_FLOAT_EQ(mid.Y, 2);
    EXPECT_FLOAT_EQ(mid.Z, 4);
}

TEST(KeyTrackTest, OddTracksSampleWithoutReadingUnfilledKeys)
{
    const CKeyData<float> empty;
    EXPECT_EQ(empty.getDataAtTime(100), 0.0f);

    CKeyData<float> single(1);
    single.addKeyData(0, 7.0f);
    for (int ms : {-100, 0, 5000})
        EXPECT_EQ(single.getDataAtTime(ms), 7.0f);

    // The first key after the frame gives its value.
    CKeyData<float> late(2);
    late.addKeyData(5, 3.0f);
    late.addKeyData(9, 6.0f);
    EXPECT_EQ(late.getDataAtTime(40), 3.0f);

    // Two of three keys filled: the track samples over those two, never key 3's 0xFF bytes.
    CKeyData<float> partial(3);
    partial.addKeyData(0, 0.0f);
    partial.addKeyData(10, 1.0f);
    EXPECT_FALSE(partial.IsComplete());
    EXPECT_NEAR(partial.getDataAtTime(100), 0.3f, 1e-6f);
    EXPECT_EQ(partial.getDataAtTime(1000), 1.0f);

    // Keys out of time order (only tracks made in code) are scanned in their order.
    CKeyData<float> unordered(3);
    unordered.addKeyData(0, 0.0f);
    unordered.addKeyData(10, 10.0f);
    unordered.addKeyData(5, 50.0f);
    // 150 ms is frame 4, and the segment from 0 to 10 gives 4. Sorting the keys by time would put
    // frame 4 between 0 and 50 instead and give 40.
    EXPECT_FALSE(unordered.Ordered);
    EXPECT_NEAR(unordered.getDataAtTime(150), 4.0f, 1e-5f) << "frame 4 lies between the first two keys";
}

TEST(KeyTrackTest, KeysAreReplacedByTimeAndRefusedPastTheCount)
{
    CKeyData<int> t(2);
    EXPECT_TRUE(t.addKeyData(0, 1));
    // Replacing a key takes no new slot, so time 3 still fits a track of two and only time 6 is
    // refused.
    EXPECT_TRUE(t.addKeyData(0, 2));
    EXPECT_EQ(t.KeyAdded, 1);
    EXPECT_TRUE(t.addKeyData(3, 5));
    EXPECT_FALSE(t.addKeyData(6, 9));
    EXPECT_EQ(t.KeyAdded, 2);
    EXPECT_EQ(t.getDataAtTime(0), 2);
    // An unfilled key reads as time -1.
    CKeyData<int> fresh(1);
    EXPECT_EQ(fresh.Keys[0].Time, -1);
}

TEST(KeyTrackTest, ExtremeKeysFromFilesSampleWithoutOverflow)
{
    CKeyData<int> wide(2);
    // The keys are 4294967295 apart in both time and value, a difference that does not fit an int.
    wide.addKeyData(-2147483647 - 1, -2147483647 - 1);
    wide.addKeyData(2147483647, 2147483647);
    const int v = wide.getDataAtTime(100000);
    EXPECT_LT(v, 0);
    // The loop period counts one frame past the last key, which here exceeds the int range. The
    // result is dropped: the call only has to return.
    wide.Loop = true;
    (void)wide.getDataAtTime(2147483647);

    CKeyData<int> steep(2);
    steep.addKeyData(0, -2147483647 - 1);
    steep.addKeyData(1, 2147483647);
    EXPECT_EQ(steep.getDataAtTime(10), -2147483647 - 1);
    EXPECT_EQ(steep.getDataAtTime(40), 2147483647);
}
