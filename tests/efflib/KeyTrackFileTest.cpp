/*
 * Serialises key tracks with EffectFileWriter, wraps the bytes in an in-memory file and checks
 * what LoadKeyData makes of them. A track is two header ints, the key count first, then a time and
 * a value for each key. Accepted tracks are sampled in milliseconds to prove their keys; refused
 * ones must log a message containing "key track".
 */
#include "EffectEditor/Efflib/LoadKeyData.h"
#include "eng/io/IReadFile.h"
#include "authoring/EffectFileWriter.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using authoring::EffectFileWriter;

namespace {

// Keeps the bytes together with the file made over them. File is given a pointer into Bytes, so
// Bytes is declared first and is destroyed only after the destructor has dropped File.
struct MemFile {
    explicit MemFile(const std::string& bytes) : Bytes(bytes)
    {
        File = eng::io::createMemoryReadFile(Bytes.data(), (long)Bytes.size(), "test.beff", false);
    }
    ~MemFile() { File->drop(); }
    std::string Bytes;
    eng::io::IReadFile* File;
};

} // namespace

// The three tracks lie back to back, so each load must stop exactly where the next track begins;
// the position check after the third load covers all of them.
TEST(KeyTrackFileTest, TracksOfEachValueTypeRead)
{
    EffectFileWriter w;
    w.IntTrack({{0, 0}, {3, 255}}).FloatTrack({{0, 0.0f}, {10, 1.0f}}, true).VectorTrack({{0, {1, 2, 3}}});
    MemFile f(w.Bytes());
    CKeyData<int> i;
    CKeyData<float> x;
    CKeyData<eng::core::vector3d<float>> v;
    ASSERT_TRUE(LoadKeyData(i, *f.File));
    ASSERT_TRUE(LoadKeyData(x, *f.File));
    ASSERT_TRUE(LoadKeyData(v, *f.File));
    EXPECT_EQ(f.File->getPos(), f.File->getSize());
    // 50 ms is frame 1 of a rise of 255 over 3 frames, hence 85.
    EXPECT_EQ(i.getDataAtTime(50), 85);
    EXPECT_TRUE(x.Loop);
    EXPECT_NEAR(x.getDataAtTime(400), 0.1f, 1e-6f);
    EXPECT_EQ(v.getDataAtTime(99), eng::core::vector3d<float>(1, 2, 3));
}

TEST(KeyTrackFileTest, EmptyTrackReadsEightBytes)
{
    EffectFileWriter w;
    // The 77 is a marker behind the empty track: a position of 8 shows that only the two header
    // ints were consumed.
    w.FloatTrack({}).Int(77);
    MemFile f(w.Bytes());
    CKeyData<float> t;
    ASSERT_TRUE(LoadKeyData(t, *f.File));
    EXPECT_EQ(f.File->getPos(), 8);
    EXPECT_EQ(t.getDataAtTime(10), 0.0f);
}

TEST(KeyTrackFileTest, RepeatedTimeReplacesTheValue)
{
    EffectFileWriter w;
    w.IntTrack({{0, 1}, {0, 9}, {2, 30}});
    MemFile f(w.Bytes());
    CKeyData<int> t;
    ASSERT_TRUE(LoadKeyData(t, *f.File));
    EXPECT_EQ(t.KeyAdded, 2);
    EXPECT_TRUE(t.IsComplete()) << "the track is usable with the keys it holds";
    EXPECT_EQ(t.getDataAtTime(0), 9);
    // 34 ms is frame 1, halfway from 9 to 30: the step of 10.5 is cut to 10, giving 19.
    EXPECT_EQ(t.getDataAtTime(34), 19);
}

// "count past the end" claims 2147483647 keys and holds one; "key cut" ends after the second key's
// time. One whole key may be stored before the refusal, and sampling must still work on what is
// left.
TEST(KeyTrackFileTest, BadCountsAndCutFilesAreRefused)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative count", EffectFileWriter().Int(-1).Int(0).Bytes()},
        {"count past the end", EffectFileWriter().Int(0x7FFFFFFF).Int(0).Int(0).Int(5).Bytes()},
        {"header cut", EffectFileWriter().Int(2).Bytes()},
        {"key cut", EffectFileWriter().Int(2).Int(0).Int(0).Int(5).Int(3).Bytes()},
    };
    for (const auto& c : cases) {
        testkit::ScopedMaterialLog log;
        MemFile f(c.bytes);
        CKeyData<int> t;
        EXPECT_FALSE(LoadKeyData(t, *f.File)) << c.what;
        EXPECT_TRUE(log.Log.contains("key track")) << c.what;
        EXPECT_LE(t.KeyAdded, 1) << c.what;
        EXPECT_EQ(t.getDataAtTime(100), t.FirstValue(0)) << c.what;
    }
}

TEST(KeyTrackFileTest, TracksHoldABoundedCountOfKeysInTimeOrder)
{
    const auto track = [](const std::vector<int>& times) {
        EffectFileWriter w;
        w.Int((int)times.size()).Int(0);
        // Each value carries its index: for times 0, 5, 0, 7 the third entry writes 0 * 2 + 2 = 2,
        // so a first value of 2 proves the replacement.
        for (size_t i = 0; i < times.size(); ++i)
            w.Int(times[i]).Int(times[i] * 2 + (int)i);
        return w.Bytes();
    };
    std::vector<int> most(k_maxTrackKeys);
    for (int i = 0; i < k_maxTrackKeys; ++i)
        most[(size_t)i] = i;
    std::vector<int> tooMany = most;
    tooMany.push_back(k_maxTrackKeys);
    const struct {
        const char* what;
        std::vector<int> times;
        int keys; // -1: refused
        int firstValue;
    } cases[] = {
        {"the most keys a track holds", most, k_maxTrackKeys, 0},
        {"one key more", tooMany, -1, 0},
        {"a key before the one it follows", {0, 5, 3}, -1, 0},
        {"an earlier time repeated replaces its value", {0, 5, 0, 7}, 3, 2},
    };
    // The extra 1 ms in the sampling time below makes up for the cut to int: key time 1 becomes 33
    // ms, which is still frame 0, while 34 ms is frame 1.
    for (const auto& c : cases) {
        testkit::ScopedMaterialLog log;
        MemFile f(track(c.times));
        CKeyData<int> t;
        EXPECT_EQ(LoadKeyData(t, *f.File), c.keys >= 0) << c.what;
        if (c.keys < 0) {
            EXPECT_TRUE(log.Log.contains("key track")) << c.what;
            continue;
        }
        EXPECT_EQ(t.KeyAdded, c.keys) << c.what;
        EXPECT_TRUE(t.Ordered) << c.what;
        EXPECT_EQ(t.Keys[0].Value, c.firstValue) << c.what;
        // Sampled by bisection: every key's own frame gives its value, between two the line.
        for (int k = 0; k < t.KeyAdded; ++k)
            EXPECT_EQ(t.getDataAtTime((int)((float)t.Keys[(size_t)k].Time * k_frameMs) + 1), t.Keys[(size_t)k].Value)
                << c.what << " key " << k;
    }
}
