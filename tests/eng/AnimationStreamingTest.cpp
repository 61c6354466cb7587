// Animation data cut into segments: in the image or streamed from the file's end,
// blocks per clip and time, prefetch, the size-bounded cache and bad segments.
#include "support/ResFileManagerListener.h"
#include "authoring/PackWriter.h"
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/COnDemandReader.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/io/IReadFile.h"
#include "support/ImageLogRecorder.h"
#include "support/SceneDatabaseBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace test_AnimationStreamingTest {

using namespace eng;
using namespace eng::collada;
using authoring::SceneDatabaseBuilder;

namespace {

typedef core::vector3d<f32> V3;
// Holds a reference to the block, so leaving a scope, reset() or assigning another block gives up
// the hold that the UseCount checks below look at.
typedef boost::intrusive_ptr<CAnimationBlock> BlockPtr;

// Segment i holds keys at its start and 500 ms later, positions x = 10 i and 10 i + 5, and filler
// bytes up to `size` when that is given.
std::vector<SceneDatabaseBuilder::SegmentVector> segmentVectors(int i, size_t size = 0)
{
    // Key times are absolute and not relative to the segment: segment 1 has keys 1000 and 1500
    // with x from 10 to 15.
    const std::vector<s32> keys = {1000 * i, 1000 * i + 500};
    const float x0 = float(i * 10);
    const std::vector<float> values = {x0, 0, 0, x0 + 5, 0, 0};
    std::vector<SceneDatabaseBuilder::SegmentVector> vectors = {SceneDatabaseBuilder::segmentVector(keys),
                                                                SceneDatabaseBuilder::segmentVector(values)};
    // The filler is a third vector and needs an 8-byte table entry of its own. Counting it here
    // makes the finished segment exactly `size` bytes, which the cache test relies on when it adds
    // up 600-byte segments.
    const size_t used = SceneDatabaseBuilder::segmentData(vectors).size() + 8;
    // With the default size of 0, or one the two vectors already fill, no filler is added and the
    // segment keeps its natural length.
    if (size > used)
        vectors.push_back(SceneDatabaseBuilder::segmentVector(std::vector<u8>(size - used)));
    return vectors;
}

struct AnimationStreamingTest : ::testing::Test {
    // Tests never pass the manager to a database or an animator, yet the blocks of the animators
    // appear in it. As a fixture member it exists before the databases local to a test and is
    // destroyed after them.
    CAnimationStreamingManager manager;
    SceneDatabaseBuilder builder;
    std::string path;

    ~AnimationStreamingTest() override
    {
        // Tests share the file name stream.bdae, so the resource manager has to let go of it
        // before the next test registers its own content. Some tests have already deleted the
        // file; the result of remove is ignored for that reason.
        CResFileManager::Inst->unload(path.c_str(), true);
        std::remove(path.c_str());
    }

    // A position track over `count` segments of one second each.
    void build(int count, bool streamed, size_t size = 0)
    {
        // The track gets no keys or values of its own. KeyVector 0 and ValueVector 1 are positions
        // in a segment's vector list, so segmentVectors must keep keys first and values second.
        SAnimation& a = builder.addAnimation<float>("pos", 1, {}, {}, "mover");
        a.Channels[0].KeyVector = 0;
        a.Channels[0].ValueVector = 1;
        // Both ends of a segment's range are inclusive: segment 0 covers 0 to 999 and segment 1
        // starts at 1000.
        for (int i = 0; i < count; ++i)
            builder.addSegment(1000 * i, 1000 * i + 999, segmentVectors(i, size), streamed);
        *builder.image().DefaultClip = {"", 0, 1000 * count - 1};
    }
    CColladaDatabase open()
    {
        // The path is kept in the fixture because the destructor needs it to unload and delete the
        // file.
        path = testkit::registerAs(builder, "stream.bdae");
        return CColladaDatabase(path.c_str());
    }
};

TEST_F(AnimationStreamingTest, OneSegmentClipIsReadOnceAndIsItsOwnNext)
{
    build(1, true);
    CColladaDatabase db = open();
    ASSERT_FALSE(db.getData()->SourcePath.empty());
    CSceneNodeAnimator* animator = db.constructAnimator();
    ASSERT_NE(animator, nullptr);
    V3 value;
    animator->setTarget(0, &value, nullptr);
    animator->computeAnimationValues(0);
    // Keys at 0 and 500 hold x 0 and 5, so 250 ms gives 2.5.
    animator->computeAnimationValues(250);
    EXPECT_FLOAT_EQ(value.X, 2.5f);
    CAnimationBlock* block = animator->getCurrentBlock();
    ASSERT_NE(block, nullptr);
    // A clip with one segment loops onto itself, so the next block is the same block and no second
    // one is made.
    EXPECT_EQ(block->getNext(), block);
    ASSERT_EQ(std::remove(path.c_str()), 0) << "no more reads from here";
    // The clip spans 0 to 999, so the wrapped time is 400 or 401 depending on how the end is
    // counted. That gives x 4 or 4.01, and the tolerance takes both.
    animator->computeAnimationValues(1400); // wraps to about 400
    EXPECT_NEAR(value.X, 4, 0.02f);
    EXPECT_EQ(animator->getCurrentBlock(), block);
    EXPECT_EQ(manager.getBlocks().size(), 1u);
    SAnimationSegment& segment = db.getData()->AnimationSegments[0];
    EXPECT_EQ(segment.UseCount, 1);
    // Dropping the animator gives up its block, and with it the last hold on the streamed segment.
    animator->drop();
    EXPECT_TRUE(manager.getBlocks().empty());
    EXPECT_EQ(segment.UseCount, 0);
    EXPECT_TRUE(segment.Buffer.empty()) << "the last hold frees the data";
}

TEST_F(AnimationStreamingTest, NextSegmentIsPrefetchedAndTheClipStartKept)
{
    build(2, true);
    CColladaDatabase db = open();
    CSceneNodeAnimator* animator = db.constructAnimator();
    ASSERT_NE(animator, nullptr);
    V3 value;
    animator->setTarget(0, &value, nullptr);
    animator->computeAnimationValues(0);
    EXPECT_EQ(manager.getBlocks().size(), 2u) << "the first use prefetches";
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // Segment 1 has keys at 1000 and 1500 with x 10 and 15, so 1250 gives 12.5. The file is
    // already gone, so the data must come from the prefetched block.
    animator->computeAnimationValues(1250);
    EXPECT_FLOAT_EQ(value.X, 12.5f);
    animator->computeAnimationValues(2100); // wraps to about 100: the first segment stayed as the prefetch
    EXPECT_NEAR(value.X, 1, 0.02f);
    for (const SAnimationSegment& s : db.getData()->AnimationSegments)
        EXPECT_FALSE(s.Bad);
    animator->drop();
    EXPECT_TRUE(manager.getBlocks().empty());
}

// A segment covers its last millisecond: a block asked for at that time holds that segment.
TEST_F(AnimationStreamingTest, SegmentEndTimeIsInItsOwnSegment)
{
    build(2, false);
    CColladaDatabase db = open();
    const std::vector<SAnimationSegment>& segments = db.getData()->AnimationSegments;
    // The times are the last millisecond of segment 0 and both ends of segment 1; dividing by 1000
    // gives the expected index: 0, 1 and 1.
    for (int time : {999, 1000, 1999}) {
        SCOPED_TRACE(time);
        BlockPtr block;
        manager.getAnimationBlock(SAnimationBlockSearchKey{&db, nullptr, time}, block);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->getSegment(), &segments[time / 1000]);
        EXPECT_TRUE(block->contains(time));
    }
}

// A zip-wrapped database streams its segments from the inner database, not from the wrapper's bytes.
TEST_F(AnimationStreamingTest, ZipWrappedDatabaseStreamsFromItsInnerFile)
{
    build(2, true);
    authoring::PackWriter zip;
    // The entry name matters: it is the name under which the database is stored inside the
    // wrapper.
    zip.add(CResFileManager::NotQuantizedName, builder.bytes());
    path = testkit::sceneDataDir() + "/wrapped_stream.bdae";
    const std::string bytes = zip.build();
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
    // Built directly from the path: open() would register the plain, unwrapped database instead.
    CColladaDatabase db(path.c_str());
    ASSERT_NE(db.getData(), nullptr);
    CSceneNodeAnimator* animator = db.constructAnimator();
    ASSERT_NE(animator, nullptr);
    V3 value;
    animator->setTarget(0, &value, nullptr);
    // Starts before the first evaluation, so that errors from reading either segment are caught.
    testkit::ImageLogRecorder log;
    animator->computeAnimationValues(0);
    animator->computeAnimationValues(1250);
    EXPECT_FLOAT_EQ(value.X, 12.5f);
    for (const SAnimationSegment& s : db.getData()->AnimationSegments)
        EXPECT_FALSE(s.Bad);
    EXPECT_FALSE(log.contains("Animation segment", ELL_ERROR));
    animator->drop();
}

TEST_F(AnimationStreamingTest, ImageSegmentsKeepTheImagesHold)
{
    build(2, false);
    CColladaDatabase db = open();
    SAnimationSegment& segment = db.getData()->AnimationSegments[1];
    // One use is counted before a block exists. This is the image's own hold, and it keeps the
    // count from reaching 0 when blocks go.
    EXPECT_EQ(segment.UseCount, 1);
    EXPECT_EQ(segment.Size, 0u) << "in a file the size word of a segment in the image is its relocated flag, 0";
    EXPECT_FALSE(segment.Prepared);
    {
        // The scope ends the block's life early, so the count can be checked again after its
        // release.
        BlockPtr block;
        manager.getAnimationBlock(SAnimationBlockSearchKey{&db, nullptr, 1500}, block);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->getSegment(), &segment);
        EXPECT_EQ(segment.UseCount, 2);
        // The first block prepares the segment. The flag stays set after the block is gone, so
        // preparation is not tied to a block's lifetime.
        EXPECT_TRUE(segment.Prepared);
        ASSERT_EQ(block->getData()->Vectors.size(), 2u);
        EXPECT_EQ(block->getData()->Vectors[0].Count, 2u);
        EXPECT_EQ(manager.getCacheEntryCount(), 0u) << "image segments are not cached";
    }
    EXPECT_EQ(segment.UseCount, 1);
    EXPECT_TRUE(segment.Prepared);
}

// Clips of one segment each, 600-byte segments and a 1000-byte cache.
TEST_F(AnimationStreamingTest, CacheEvictsSegmentsHeldByNothingElse)
{
    build(3, true, 600);
    // With one segment per clip there is no other segment to prefetch, so each request adds at
    // most one 600-byte segment to the cache.
    builder.image().AnimationClips.Clips = {{"a", 0, 999}, {"b", 1000, 1999}, {"c", 2000, 2999}};
    CColladaDatabase db = open();
    // The limit has room for one segment but not for two.
    manager.setCacheLimit(1000);
    const std::vector<SAnimationClip>& clips = db.getData()->AnimationClips.Clips;
    std::vector<SAnimationSegment>& segments = db.getData()->AnimationSegments;
    ASSERT_EQ(segments[0].Size, 600u);
    BlockPtr current;
    manager.getAnimationBlock(SAnimationBlockSearchKey{&db, &clips[0], 0}, current);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(manager.getCachedBytes(), 600u);
    {
        testkit::ImageLogRecorder log;
        // While this call runs, current still holds the block of segment 0, so that segment cannot
        // be evicted. The cache grows to 600 + 600 = 1200 bytes, over the limit, and warns. Only
        // on return does current let go of it.
        manager.getAnimationBlock(SAnimationBlockSearchKey{&db, &clips[1], 1000}, current);
        EXPECT_TRUE(log.contains("AnimationStreamingManager : Memory usage exceed maximum cache size", ELL_WARNING));
    }
    EXPECT_EQ(manager.getCachedBytes(), 1200u) << "the first segment was still in use";
    EXPECT_EQ(segments[0].UseCount, 1) << "held by the cache alone";
    // Now segment 0 is held by the cache alone and is evicted, while segment 1 is still in
    // current. The total is 1200 - 600 + 600 = 1200, again over the limit.
    manager.getAnimationBlock(SAnimationBlockSearchKey{&db, &clips[2], 2000}, current);
    EXPECT_EQ(manager.getCachedBytes(), 1200u);
    EXPECT_EQ(manager.getCacheEntryCount(), 2u);
    EXPECT_EQ(segments[0].UseCount, 0);
    EXPECT_TRUE(segments[0].Buffer.empty());
    EXPECT_EQ(segments[1].UseCount, 1);

    // A cached segment is not read again.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    manager.getAnimationBlock(SAnimationBlockSearchKey{&db, &clips[1], 1500}, current);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getSegment(), &segments[1]);

    // The last block has to go before release(); while it lived, segment 1 would keep a use and
    // the final check for 0 would fail.
    current.reset();
    manager.release(&db);
    EXPECT_EQ(manager.getCacheEntryCount(), 0u);
    EXPECT_EQ(manager.getCachedBytes(), 0u);
    for (const SAnimationSegment& s : segments)
        EXPECT_EQ(s.UseCount, 0);
}

// Every way a segment can be broken gives no block, and the animator evaluates nothing.
TEST_F(AnimationStreamingTest, BadSegmentsGiveNoBlock)
{
    // Each row damages one thing in an otherwise good segment. A value of 0 means no change, which
    // is why a replaced word at offset 0, the vector count, needs a case of its own below.
    struct Row {
        const char* what;
        bool streamed;
        u32 position;   // 0: as written
        u32 size;       // 0: as written
        u32 wordAt;     // a word of the data to replace (0: none)
        u32 word;
    } rows[] = {
        {"position before the on-demand block", true, 64, 0, 0, 0},
        {"position past the file", true, 0xFFFFFF00u, 0, 0, 0},
        {"size past the file", true, 0, 0x10000, 0, 0},
        {"vector count past the data", true, 0, 0, 0, 0x10000000},
        {"entry offset past the data", true, 0, 0, 8, 0x7FFFFFF0},
        {"entry offset before the data", false, 0, 0, 16, 0xFFFFFF00u},
        {"image data shorter than its table", false, 0, 0, 0, 0x10000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts from an empty builder, or the segments of earlier rows would pile up in the same
        // file.
        builder = SceneDatabaseBuilder();
        build(1, row.streamed);
        SAnimationSegment& s = builder.image().AnimationSegments[0];
        if (row.position)
            s.Position = row.position;
        if (row.size)
            s.Size = row.size;
        if (row.wordAt)
            for (int b = 0; b < 4; ++b)
                s.Buffer[row.wordAt + u32(b)] = u8(row.word >> (8 * b));
        // wordAt 0 with a nonzero word selects the vector count. The bytes go in lowest first:
        // 0x10000000 is written as 00 00 00 10.
        if (row.wordAt == 0 && row.word)
            for (int b = 0; b < 4; ++b)
                s.Buffer[u32(b)] = u8(row.word >> (8 * b));
        // Recording starts before the database is opened, so the message counts whether it comes
        // from loading or from the block request.
        testkit::ImageLogRecorder log;
        CColladaDatabase db = open();
        ASSERT_NE(db.getData(), nullptr);
        EXPECT_EQ(manager.getAnimationBlock(SAnimationBlockSearchKey{&db, nullptr, 100}), nullptr);
        EXPECT_TRUE(log.contains("Animation segment 0-999", ELL_ERROR));
        CSceneNodeAnimator* animator = db.constructAnimator();
        ASSERT_NE(animator, nullptr);
        // The target starts with values that the track does not contain, so an evaluation that
        // writes nothing can be told from one that writes zeros.
        V3 value(7, 7, 7);
        animator->setTarget(0, &value, nullptr);
        animator->computeAnimationValues(0);
        animator->computeAnimationValues(100);
        EXPECT_EQ(value, V3(7, 7, 7));
        EXPECT_EQ(animator->getCurrentBlock(), nullptr);
        animator->drop();
        EXPECT_TRUE(manager.getBlocks().empty());
        // The next row uses the same file name and must not be given this row's image.
        CResFileManager::Inst->unload(path.c_str(), true);
    }
}

TEST(OnDemandReader, ReadsWithinTheFileOnly)
{
    const std::string path = testkit::sceneDataDir() + "/ondemand.bin";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("0123456789", f);
        std::fclose(f);
    }
    io::IReadFile* file = CResFileManager::Inst->open(path.c_str());
    ASSERT_NE(file, nullptr);
    COnDemandReader reader(file);
    // The test drops its reference before reading, so the reader has to keep one of its own for
    // the reads below.
    file->drop();
    char buffer[4] = {};
    // The size comes first and the offset second: three bytes from offset 6 are "678".
    EXPECT_TRUE(reader.read(3, 6, buffer));
    EXPECT_EQ(std::string(buffer, 3), "678");
    // 8 + 3 = 11 runs past the ten bytes of the file, so the read fails as a whole and does not
    // return the two bytes that exist.
    EXPECT_FALSE(reader.read(3, 8, buffer));
    // Going back to offset 0 after the earlier reads shows that each read positions itself.
    EXPECT_TRUE(reader.read(2, 0, buffer, nullptr, nullptr));
    EXPECT_EQ(std::string(buffer, 2), "01");
    COnDemandReader none(nullptr);
    EXPECT_FALSE(none.read(1, 0, buffer));
    std::remove(path.c_str());
}

} // namespace

}  // namespace test_AnimationStreamingTest
}  // namespace
