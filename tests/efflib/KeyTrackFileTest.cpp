#include "EffectEditor/Efflib/LoadKeyData.h"
#include "eng/io/IReadFile.h"
#include "authoring/EffectFileWriter.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

using authoring::EffectFileWriter;

namespace {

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
    EXPECT_EQ(i.getDataAtTime(50), 85);
    EXPECT_TRUE(x.Loop);
    EXPECT_NEAR(x.getDataAtTime(400), 0.1f, 1e-6f);
    EXPECT_EQ(v.getDataAtTime(99), eng::core::vector3d<float>(1, 2, 3));
}

TEST(KeyTrackFileTest, EmptyTrackReadsEightBytes)
{
    EffectFileWriter w;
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
    EXPECT_EQ(t.getDataAtTime(34), 19);
}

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

TEST(KeyTrackFileTest, TracksHoldAThousandKeysAtMostAndLoadInAnyOrder)
{
    // Keys written from the last time down: each new key is compared with the keys before it.
    const auto track = [](int keys) {
        EffectFileWriter w;
        w.Int(keys).Int(0);
        for (int i = keys - 1; i >= 0; --i)
            w.Int(i).Int(i * 2);
        return w.Bytes();
    };
    {
        MemFile f(track(k_maxTrackKeys));
        CKeyData<int> t;
        ASSERT_TRUE(LoadKeyData(t, *f.File));
        EXPECT_EQ(t.KeyAdded, k_maxTrackKeys);
        EXPECT_EQ(t.Keys[0].Time, k_maxTrackKeys - 1);
        EXPECT_EQ(t.Keys[0].Value, (k_maxTrackKeys - 1) * 2);
    }
    testkit::ScopedMaterialLog log;
    MemFile f(track(k_maxTrackKeys + 1));
    CKeyData<int> t;
    EXPECT_FALSE(LoadKeyData(t, *f.File)) << "an editor's track has a handful of keys";
    EXPECT_TRUE(log.Log.contains("key track"));
    EXPECT_EQ(t.KeyAdded, 0);
}
