/*
 * Checks how SAnimationAccessor finds keys, measures length and returns outputs, and what the
 * channel compatibility table holds. KeyedAnimation encodes a list of keys into bytes and points
 * an SAnimationData vector at them; each accessor test then builds an accessor over both and
 * queries it. The key search answers in two parts: a key index, and a result telling whether a
 * fraction towards the next key was written. Tests therefore preset key and fraction with odd
 * values, to see what a call leaves alone.
 */
#include "eng/collada/IColladaSceneNodeAnimatorChannelType.h"
#include "eng/collada/SAnimationAccessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
namespace test_AnimationAccessorTest {

using namespace eng;
using namespace eng::collada;

namespace {

// Marks the table rows that use the overload without a hint; the value itself is not passed to the
// accessor.
const int NoHint = -1;

// One sampler whose keys are held in a data block vector of their own encoding.
struct KeyedAnimation {
    SAnimation animation;
    // data.Vectors points into this buffer, so it must not grow after construction, and a copy of
    // the struct would still point at the original's bytes.
    std::vector<u8> bytes;
    SAnimationData data;

    KeyedAnimation(int encoding, const std::vector<int>& keys, bool interpolate = true)
    {
        // An encoding other than the two named here gets one byte per key, which serves both u8
        // frames and the unknown encoding 2 used further down.
        const int width = encoding == EKE_INT32_MS ? 4 : encoding == EKE_U16_FRAMES ? 2 : 1;
        for (int k : keys) {
            const u32 v = u32(k);
            // Lowest byte first: as a u16 the key 300 becomes 0x2C, 0x01. Bits above the chosen
            // width are dropped.
            for (int b = 0; b < width; ++b)
                bytes.push_back(u8(v >> (8 * b)));
        }
        animation.Channels.emplace_back();
        SAnimationKeys& s = animation.Channels.back();
        s.KeyEncoding = encoding;
        s.KeyVector = 0;
        s.Interpolate = interpolate;
        // The address is taken after the last push_back, which could have moved the buffer. The
        // two numbers differ in unit: three int32 keys give 3 keys and 12 bytes.
        data.Vectors.push_back(SAnimationVector{bytes.data(), u32(keys.size()), u32(bytes.size())});
    }
};

TEST(AnimationAccessor, KeySearchTable)
{
    // At 150 ms among keys 0, 100 and 200 the key is 1 and the fraction (150 - 100) / 100 = 0.5.
    // On a key the hint matters: with hint 0, time 100 stays at key 0 with fraction 1, while the
    // unhinted search gives key 1 and no fraction. Frames become whole milliseconds first: frame
    // 30 is 999 and frame 60 is 1999, so 1000 ms gives 1 / 1000 = 0.001.
    struct Row {
        const char* what;
        int encoding;
        std::vector<int> keys;
        int hint;
        int timeMs;
        int key;
        bool result;
        float fraction; // checked when the result is true
    } rows[] = {
        {"hinted between", EKE_INT32_MS, {0, 100, 200}, 0, 150, 1, true, 0.5f},
        {"hinted candidate accepted at its next key", EKE_INT32_MS, {0, 100, 200}, 0, 100, 0, true, 1.0f},
        {"hinted two keys on", EKE_INT32_MS, {0, 100, 200}, 0, 200, 1, true, 1.0f},
        {"unhinted on a key", EKE_INT32_MS, {0, 100, 200}, NoHint, 100, 1, false, 0},
        {"unhinted at the last key", EKE_INT32_MS, {0, 100, 200}, NoHint, 200, 2, false, 0},
        {"before the first key", EKE_INT32_MS, {0, 100, 200}, NoHint, -10, 0, true, 0.0f},
        {"after the last key", EKE_INT32_MS, {0, 100, 200}, NoHint, 900, 2, false, 0},
        {"hint past the last key is clamped", EKE_INT32_MS, {0, 100, 200}, 7, 250, 2, false, 0},
        {"hint after a jump back", EKE_INT32_MS, {0, 100, 200, 300, 400, 500}, 5, 120, 1, true, 0.2f},
        {"u16 frames between", EKE_U16_FRAMES, {0, 3, 6}, NoHint, 150, 1, true, 0.5f},
        {"u16 frames on a key", EKE_U16_FRAMES, {0, 3, 6}, NoHint, 100, 1, false, 0},
        {"u8 frame 30 lies before 1000 ms", EKE_U8_FRAMES, {0, 30, 60}, NoHint, 1000, 1, true, 0.001f},
        {"one key", EKE_INT32_MS, {40}, 0, 10, 0, false, 0},
    };
    for (const Row& row : rows) {
        KeyedAnimation a(row.encoding, row.keys);
        SAnimationAccessor acc(&a.animation, &a.data);
        // No row expects either preset as a found value, so an output that was not written shows
        // up.
        int key = -5;
        float fraction = -1;
        const bool result = row.hint == NoHint ? acc.findKeyFrameNo(0, row.timeMs, key, fraction)
                                               : acc.findKeyFrameNo(0, row.timeMs, key, fraction, row.hint);
        EXPECT_EQ(key, row.key) << row.what;
        EXPECT_EQ(result, row.result) << row.what;
        if (row.result)
            EXPECT_NEAR(fraction, row.fraction, 1e-6f) << row.what;
        else
            EXPECT_EQ(fraction, -1) << row.what << ": fraction written without interpolation";
    }
}

TEST(AnimationAccessor, NothingToSearchWritesNoKey)
{
    KeyedAnimation unknown(2, {0, 100});
    unknown.animation.Channels[0].KeyEncoding = 2;
    KeyedAnimation empty(EKE_INT32_MS, {});
    KeyedAnimation missingVector(EKE_INT32_MS, {0, 100});
    // The data block has one vector, so index 3 leads nowhere.
    missingVector.animation.Channels[0].KeyVector = 3;
    KeyedAnimation shortVector(EKE_INT32_MS, {0, 100});
    // Two int32 keys need 8 bytes. One byte fewer makes the whole vector unusable; it does not
    // shrink to a single key.
    shortVector.data.Vectors[0].Bytes = 7;
    for (KeyedAnimation* a : {&unknown, &empty, &missingVector, &shortVector}) {
        SAnimationAccessor acc(&a->animation, &a->data);
        int key = 42;
        float fraction = 3;
        EXPECT_FALSE(acc.findKeyFrameNo(0, 50, key, fraction, 0));
        EXPECT_FALSE(acc.findKeyFrameNo(0, 50, key));
        EXPECT_EQ(key, 42);
        EXPECT_EQ(fraction, 3);
        EXPECT_EQ(acc.getLength(0), 0);
        EXPECT_EQ(acc.getKeyCount(0), 0);
    }
    KeyedAnimation a(EKE_INT32_MS, {0, 100});
    int key = 42;
    // There is one sampler, so both 1 and -1 are out of range and must leave the key alone.
    EXPECT_FALSE(SAnimationAccessor(&a.animation, &a.data).findKeyFrameNo(1, 50, key));
    EXPECT_FALSE(SAnimationAccessor(&a.animation, &a.data).findKeyFrameNo(-1, 50, key));
    EXPECT_EQ(key, 42);
    EXPECT_EQ(SAnimationAccessor(&a.animation, nullptr).getKeyCount(0), 0) << "segment data not there";
}

TEST(AnimationAccessor, TheFirstSamplersEncodingServesEverySampler)
{
    KeyedAnimation a(EKE_U8_FRAMES, {0, 3});
    a.animation.Channels.emplace_back();
    a.animation.Channels[1].KeyEncoding = EKE_INT32_MS;
    a.animation.Channels[1].Times = {0, 3}; // read as frames too
    SAnimationAccessor acc(&a.animation, &a.data);
    int key = 0;
    float fraction = 0;
    // Frame 3 is 100 ms, so 50 ms lies halfway. Taken as milliseconds, keys 0 and 3 would both be
    // past and the result would be false.
    EXPECT_TRUE(acc.findKeyFrameNo(1, 50, key, fraction));
    EXPECT_NEAR(fraction, 0.5f, 1e-6f);
}

TEST(AnimationAccessor, InterpolationFlagOffKeepsTheKeyWithoutFraction)
{
    KeyedAnimation a(EKE_INT32_MS, {0, 100}, false);
    int key = 0;
    float fraction = 9;
    // The time lies between two keys, so it is the flag that turns the result to false; the key is
    // still reported.
    EXPECT_FALSE(SAnimationAccessor(&a.animation, &a.data).findKeyFrameNo(0, 50, key, fraction, 0));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(fraction, 9);
}

TEST(AnimationAccessor, LengthTruncatesEachFrameTime)
{
    // Length is the last key time minus the first, not the last time itself: 520 - 20 = 500. Frame
    // 60 is cut to 1999 and frame 1 to 33, giving 1966, where rounding would give 1967.
    struct Row {
        int encoding;
        std::vector<int> keys;
        int length;
    } rows[] = {{EKE_INT32_MS, {20, 70, 520}, 500}, {EKE_U8_FRAMES, {1, 60}, 1999 - 33}, {EKE_U16_FRAMES, {0, 3}, 100}};
    for (const Row& row : rows) {
        KeyedAnimation a(row.encoding, row.keys);
        EXPECT_EQ(SAnimationAccessor(&a.animation, &a.data).getLength(0), row.length);
    }
}

TEST(AnimationAccessor, EnabledCacheAnswersTheSameTimeForAnySampler)
{
    KeyedAnimation a(EKE_INT32_MS, {0, 100, 200});
    a.animation.Channels.push_back(a.animation.Channels[0]);
    SKeyCache cache;
    SAnimationAccessor acc(&a.animation, &a.data, &cache);
    int key = 0;
    float fraction = 0;
    // The search records its time and key here although the test has not set Enabled yet.
    EXPECT_TRUE(acc.findKeyFrameNo(0, 150, key, fraction, 0));
    EXPECT_EQ(cache.Time, 150);
    EXPECT_EQ(cache.Key, 1);

    cache.Key = 0; // a hit answers from the cache without searching
    cache.Enabled = true;
    // A hit depends on the time and not on the sampler: sampler 1 receives what was stored for
    // sampler 0, including the altered key.
    EXPECT_TRUE(acc.findKeyFrameNo(1, 150, key, fraction, 0));
    EXPECT_EQ(key, 0);
    // A new time misses, so the search runs and overwrites the entry, a false result included.
    EXPECT_FALSE(acc.findKeyFrameNo(1, 200, key, fraction));
    EXPECT_EQ(key, 2);
    EXPECT_EQ(cache.Time, 200);
    EXPECT_FALSE(cache.Result);
}

TEST(AnimationAccessor, ValueVectorsComeFromTheDataBlockOrTheSampler)
{
    KeyedAnimation a(EKE_INT32_MS, {0, 100});
    const float values[2] = {1, 2};
    a.data.Vectors.push_back(SAnimationVector{reinterpret_cast<const u8*>(values), 2, 8});
    a.animation.Channels[0].ValueVector = 1;
    SAnimationAccessor acc(&a.animation, &a.data);
    // The accessor hands out the block's own pointer, not a copy, so the result lives as long as
    // the block's data.
    EXPECT_EQ(acc.getOutput(0), values);
    EXPECT_EQ(acc.getOutputCount(0), 2u);
    a.animation.Channels[0].ValueVector = 9;
    EXPECT_EQ(acc.getOutput(0), nullptr);
    EXPECT_EQ(acc.getOutputCount(0), 0u);
    // A negative index selects the sampler's own Values in place of the data block.
    a.animation.Channels[0].ValueVector = -1;
    a.animation.Channels[0].Values = {1, 2, 3, 4};
    a.animation.Channels[0].ValueCount = 1;
    EXPECT_EQ(acc.getOutput(0), a.animation.Channels[0].Values.data());
    EXPECT_EQ(acc.getOutputBytes(0), 4u);
}

TEST(ChannelCompatibility, RowsOfTheTable)
{
    using detail::IColladaSceneNodeAnimatorChannelType;
    const u32* table = IColladaSceneNodeAnimatorChannelType::CompatibilityTable;
    ASSERT_NE(table, nullptr);
    // Each row takes four 32-bit words, lowest bit first: row 105, column 109 is bit 13 of word
    // 105 * 4 + 3 = 423.
    auto bit = [&](int row, int u) { return (table[row * 4 + u / 32] >> (u % 32)) & 1u; };
    EXPECT_TRUE(bit(1, 3));
    EXPECT_TRUE(bit(3, 1));
    EXPECT_FALSE(bit(1, 10));
    EXPECT_TRUE(bit(6, 9));
    EXPECT_FALSE(bit(4, 5));
    // The loop runs to 128, not 110, so that the unused bits at the end of these rows are checked
    // too.
    for (int u = 0; u < 128; ++u) {
        EXPECT_EQ(bit(104, u), u == 104 ? 1u : 0u) << u;
        EXPECT_EQ(bit(105, u), u >= 105 && u <= 109 ? 1u : 0u) << u;
        EXPECT_EQ(bit(14, u), u == 14 ? 1u : 0u) << u;
    }
    // The last word of a row holds columns 96 to 127, so shifting by 14 leaves columns 110 and
    // above. The inner loop then requires the table to be symmetric.
    for (int t = 0; t < 110; ++t) {
        EXPECT_EQ(table[t * 4 + 3] >> 14, 0u) << "bits 110 and above of row " << t;
        for (int u = 0; u < 110; ++u)
            EXPECT_EQ(bit(t, u), bit(u, t)) << t << " " << u;
    }
    // With 110 types, 110 is the first value outside the table; without a range check it would
    // read past the last row.
    EXPECT_FALSE(IColladaSceneNodeAnimatorChannelType::isCompatible(110, 110));
    EXPECT_FALSE(IColladaSceneNodeAnimatorChannelType::isCompatible(1, -1));
    EXPECT_TRUE(IColladaSceneNodeAnimatorChannelType::isCompatible(22, 25));
}

} // namespace

}  // namespace test_AnimationAccessorTest
}  // namespace
