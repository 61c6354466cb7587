// The batch driver of scene compiles: clustering, re-indexing, appending through
// the baker and the callbacks that hand the batches on.
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/video/CBatchDriver.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {
namespace test_BatchDriverTest {

using namespace eng;
using namespace eng::video;

namespace {

struct SBatch {
    std::vector<float> Positions; // x, y, z of each vertex
    std::vector<u16> Indices;
};

// One object serves both callbacks; the parameter lists tell the two operators apart. Contents are
// copied at once, because the append buffer is reused after the batch has been handed on.
struct RecordingCallbacks : scene::IEndOfBatchCallback, scene::IBatchSegmentCallback {
    void operator()(const scene::CAppendMeshBuffer& b, const boost::intrusive_ptr<CMaterial>& m) override
    {
        EXPECT_TRUE(m);
        SBatch batch;
        const SVertexStream* p = b.VertexStreams->getStream(EVA_POSITION);
        const u8* v = (const u8*)b.VertexBuffer->getData();
        for (u32 i = 0; i < b.VertexBytesUsed / b.VertexStride; ++i)
            for (u32 k = 0; k < 3; ++k) {
                float f;
                // The position is found from the stream's own offset and stride, so the recorder
                // works for whatever layout the baker chose. With a 16-byte stride and offset 0,
                // the y of vertex 2 lies at 2 * 16 + 4 = 36. memcpy avoids reading a float through
                // a byte pointer.
                std::memcpy(&f, v + p->Offset + i * p->Stride + 4 * k, 4);
                batch.Positions.push_back(f);
            }
        const u16* idx = (const u16*)b.IndexBuffer->getData();
        batch.Indices.assign(idx, idx + b.IndexBytesUsed / 2);
        Batches.push_back(batch);
    }
    void operator()(scene::CBatchMesh*, void*, const scene::SCompileInfo& info) override
    {
        // A missing stream or primitive counts as 0, so a segment without geometry shows up as a
        // wrong pair in the test instead of a crash.
        Segments.push_back({info.VertexStreams ? info.VertexStreams->getVertexCount() : 0,
                            info.PrimitiveStream ? info.PrimitiveStream->ElementCount : 0});
    }
    std::vector<SBatch> Batches;
    std::vector<std::pair<u32, u32>> Segments; // vertices, indices
};

struct SplitAnswer : scene::ISplitSegmentChoiceCallback {
    int operator()(scene::CBatchMesh*, void*, const scene::SCompileInfo& info) override
    {
        // The callback must already be given the vertex streams when it is asked, since a real one
        // would judge the draw by them.
        EXPECT_TRUE(info.VertexStreams);
        ++Asked;
        return Answer;
    }
    int Answer = 1;
    int Asked = 0;
};

struct BatchDriverTest : ::testing::Test {
    CFixedGLShaderManager* shaders = new CFixedGLShaderManager();
    testkit::MaterialTestDriver driver{EDT_OGLES1, 4, 6, shaders};
    // At 16 bytes per vertex, 0x100000 bytes hold 65536 vertices, and 0x40000 index bytes hold
    // 131072 indices. Declared after driver, because it is built on it and must be destroyed
    // first.
    CBatchDriver batch{0x100000, 0x40000, &driver};
    RecordingCallbacks calls;
    boost::intrusive_ptr<CMaterial> material;

    void SetUp() override
    {
        SFixedGLShaderVertexState vs;
        vs.setColorGen(7); // positions only: a 16-byte batch vertex with the added colour
        boost::intrusive_ptr<IShader> s = shaders->createShader("", vs, SFixedGLShaderFragmentState());
        CMaterialRendererManager& m = *driver.getMaterialRendererManager();
        m.beginMaterialRenderer("plain", true);
        m.beginTechnique("main", true);
        m.addRenderPass(s, detail::renderpass::SRenderState());
        m.endTechnique(true, 0);
        material = CMaterial::allocate(m.get(m.endMaterialRenderer()), "plain");
        // The callbacks are in place before the first draw, and the buffer is made before a
        // material is set; until initBuffer runs there is no current append buffer.
        batch.setEndOfBatchCallback(&calls);
        batch.setSegmentCompileCallback(&calls);
        batch.initBuffer();
        batch.setMaterial(material, 0, nullptr);
    }

    // Float positions in one buffer and indices of the given type.
    static void mesh(IVideoDriver& d, const std::vector<float>& xyz, const std::vector<u32>& indices,
                     boost::intrusive_ptr<CVertexStreams>& s, CPrimitiveStream& p, E_INDEX_TYPE type = EIT_16BIT,
                     E_PRIMITIVE_TYPE primitive = EPT_TRIANGLES)
    {
        const u32 n = (u32)xyz.size() / 3;
        // Only the position bit is allocated, so stream 0 is the position stream.
        s = CVertexStreams::allocate(1u << EVA_POSITION);
        u8* v = new u8[xyz.size() * 4];
        std::memcpy(v, xyz.data(), xyz.size() * 4);
        SVertexStream& r = (*s)[0];
        r.Buffer = d.createBuffer(EBT_VERTEX, EBU_MEMORY, (u32)xyz.size() * 4, v, true);
        r.Type = EVAVT_FLOAT;
        r.Count = 3;
        r.Stride = 12;
        s->setVertexCount(n);
        const u32 size = CPrimitiveStream::getIndexSize(type);
        u8* i = new u8[indices.size() * size];
        for (std::size_t k = 0; k < indices.size(); ++k)
            std::memcpy(i + k * size, &indices[k], size);
        p.IndexBuffer = d.createBuffer(EBT_INDEX, EBU_MEMORY, (u32)indices.size() * size, i, true);
        p.ElementCount = (u32)indices.size();
        p.VertexStart = 0;
        // The end of the range is exclusive, so it equals the vertex count.
        p.VertexEnd = n;
        p.IndexType = (u16)type;
        p.PrimitiveType = (u16)primitive;
    }
    void draw(const std::vector<float>& xyz, const std::vector<u32>& indices, E_INDEX_TYPE type = EIT_16BIT,
              E_PRIMITIVE_TYPE primitive = EPT_TRIANGLES)
    {
        boost::intrusive_ptr<CVertexStreams> s;
        CPrimitiveStream p;
        mesh(batch, xyz, indices, s, p, type, primitive);
        batch.draw(s, p, nullptr, nullptr);
    }
    // Two triangles sharing an edge near the origin and one far away.
    void drawThree()
    {
        // Seven vertices and nine indices: vertices 1 and 2 are used by both near triangles, while
        // 4, 5 and 6 belong to the far one alone.
        draw({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 50, 0, 0, 51, 0, 0, 50, 1, 0}, {0, 1, 2, 1, 3, 2, 4, 5, 6});
    }
    const scene::CAppendMeshBuffer& buffer() { return *batch.getCurrentAppendBuffer(); }
};

// Clustering sees a triangle as its number and its box, so a box of side 2 centred on the point is
// enough and no vertices are needed.
CBatchDriver::STriangle triangleAt(unsigned n, float x, float y = 0, float z = 0)
{
    core::aabbox3d<float> b;
    b.MinEdge = core::vector3d<float>(x - 1, y - 1, z - 1);
    b.MaxEdge = core::vector3d<float>(x + 1, y + 1, z + 1);
    return {n, b};
}

} // namespace

TEST_F(BatchDriverTest, DrawsAreBakedIntoWorldSpaceAndHandedOnByFlush)
{
    core::CMatrix4<float> world;
    world[12] = 10.f;
    world.setDefinitelyIdentityMatrix(false);
    batch.setTransform(ETS_WORLD, world);
    draw({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    // Resetting the transform must not move the first triangle, because the baker applied the
    // matrix when that draw was made.
    batch.setTransform(ETS_WORLD, core::CMatrix4<float>());
    draw({0, 0, 5, 1, 0, 5, 0, 1, 5}, {0, 2, 1});
    EXPECT_EQ(buffer().VertexBytesUsed, 6u * buffer().VertexStride);
    EXPECT_TRUE(calls.Batches.empty());
    ASSERT_EQ(calls.Segments.size(), 2u);
    batch.flush();
    ASSERT_EQ(calls.Batches.size(), 1u);
    const SBatch& b = calls.Batches[0];
    // The first triangle has moved by 10 in x and the second is unchanged. Its indices 0, 2, 1 are
    // raised by the three vertices already in the batch and become 3, 5, 4.
    EXPECT_EQ(b.Positions, (std::vector<float>{10, 0, 0, 11, 0, 0, 10, 1, 0, 0, 0, 5, 1, 0, 5, 0, 1, 5}));
    EXPECT_EQ(b.Indices, (std::vector<u16>{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(buffer().VertexBytesUsed, 0u);
    EXPECT_FALSE(buffer().isMapped());
    // Nothing appended: no callback, still empty and unmapped.
    batch.flush();
    EXPECT_EQ(calls.Batches.size(), 1u);
    EXPECT_FALSE(buffer().isMapped());
}

TEST_F(BatchDriverTest, GridCellsSpanFromMinusToPlusTheCellSizeAroundZero)
{
    // The expected groups are those of x / 10 cut towards zero: -9 and 9 both give 0, 11 gives 1
    // and -11 gives -1. Rounding down would part the first two. The cell around zero is therefore
    // twice as wide as the others.
    CBatchDriver::TTriangleList t = {triangleAt(0, -9), triangleAt(1, 9), triangleAt(2, 11), triangleAt(3, -11)};
    CBatchDriver::TClusterMap clusters;
    CBatchDriver::spatialGridClustering(clusters, t, core::vector3d<float>(10, 10, 10));
    ASSERT_EQ(clusters.size(), 3u);
    // Collecting the clusters in a set leaves their keys and order out of the comparison.
    std::set<std::vector<unsigned>> got;
    for (const auto& c : clusters)
        got.insert(c.second);
    EXPECT_EQ(got, (std::set<std::vector<unsigned>>{{0, 1}, {2}, {3}}));
}

TEST_F(BatchDriverTest, ClusteringPutsEveryTriangleInExactlyOneCluster)
{
    CBatchDriver::TTriangleList t;
    core::aabbox3d<float> all;
    all.MinEdge = core::vector3d<float>(-100);
    all.MaxEdge = core::vector3d<float>(100);
    // The multipliers scatter the triangles without a random source, so a failure can be repeated.
    // Centres run from -95 to 94 in x and from -85 to 84 in y, and with their boxes they stay
    // inside the bounds of 100 given to the kd-tree.
    for (unsigned i = 0; i < 500; ++i)
        t.push_back(triangleAt(i, (float)((i * 37) % 190) - 95, (float)((i * 91) % 170) - 85, (float)(i % 13)));
    for (int kd = 0; kd < 2; ++kd) {
        SCOPED_TRACE(kd ? "kd-tree" : "grid");
        CBatchDriver::TClusterMap clusters;
        if (kd)
            CBatchDriver::kdTreeClustering(clusters, t, 30, all);
        else
            CBatchDriver::spatialGridClustering(clusters, t, core::vector3d<float>(25, 25, 25));
        EXPECT_GT(clusters.size(), 4u);
        std::vector<unsigned> seen;
        for (const auto& c : clusters)
            seen.insert(seen.end(), c.second.begin(), c.second.end());
        // Once sorted, the numbers must read 0, 1, 2 and so on; with the size checked first, that
        // rules out both a lost triangle and one placed in two clusters.
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), t.size());
        for (unsigned i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], i);
        if (kd) {
            for (const auto& c : clusters)
                EXPECT_LE(c.second.size(), 11u); // the seed and ten neighbours
        }
    }
}

TEST_F(BatchDriverTest, ClustersAreReindexedWithSharedVerticesCopiedOnce)
{
    // With cells of 10 the two near triangles share the cell around zero, while the one at x = 50
    // falls into another.
    batch.setGridCellSize(core::vector3d<float>(10, 10, 10));
    drawThree();
    ASSERT_EQ(calls.Segments.size(), 2u);
    // The order in which clusters are compiled is left open, hence the multiset. The near pair
    // needs 4 vertices for its 6 indices, because the shared edge is copied once; the far triangle
    // needs 3 for 3.
    std::multiset<std::pair<u32, u32>> segments(calls.Segments.begin(), calls.Segments.end());
    EXPECT_EQ(segments, (std::multiset<std::pair<u32, u32>>{{4, 6}, {3, 3}}));
    batch.flush();
    ASSERT_EQ(calls.Batches.size(), 1u);
    EXPECT_EQ(calls.Batches[0].Positions.size(), 7u * 3);
    // Every triangle survives with its corners.
    std::multiset<std::vector<float>> corners;
    const SBatch& b = calls.Batches[0];
    for (u16 i : b.Indices)
        corners.insert({b.Positions[3 * i], b.Positions[3 * i + 1]});
    EXPECT_EQ(corners, (std::multiset<std::vector<float>>{
                           {0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}, {50, 0}, {51, 0}, {50, 1}}));
}

TEST_F(BatchDriverTest, WithoutClusteringOrWhenTheCallbackSaysNoTheDrawStaysWhole)
{
    SplitAnswer no;
    no.Answer = 0;
    struct Case {
        const char* Name;
        bool Kd;
        u32 Limit;
        scene::ISplitSegmentChoiceCallback* Split;
    };
    // The source mesh has 7 vertices of 12 bytes, 84 in all; a limit of 50 is above the half, 42,
    // so the kd-tree leaves the draw whole. In the first case the grid would split the mesh, and
    // only the answer 0 prevents it.
    const std::vector<Case> cases = {{"callback answers 0", false, 0, &no},
                                     {"kd limit above half the vertex bytes", true, 50, nullptr},
                                     {"nothing configured", false, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Segments pile up in the shared recorder, so they are cleared to let each case compare
        // its own draw.
        calls.Segments.clear();
        batch.setSplitChoiceCallback(c.Split);
        if (c.Kd)
            batch.setKdTreeByteLimit(c.Limit);
        else
            batch.setGridCellSize(c.Split ? core::vector3d<float>(10, 10, 10) : core::vector3d<float>(0, 0, 0));
        drawThree();
        EXPECT_EQ(calls.Segments, (std::vector<std::pair<u32, u32>>{{7, 9}}));
    }
    // Only the first case installs the callback; the others replace it with null, so one question
    // is expected in total.
    EXPECT_EQ(no.Asked, 1);
}

TEST_F(BatchDriverTest, AnInstalledSplitChoiceIsAskedForEveryDrawEvenWithoutClustering)
{
    SplitAnswer yes;
    batch.setSplitChoiceCallback(&yes);
    drawThree();
    drawThree();
    EXPECT_EQ(yes.Asked, 2);
    // The answer is yes, but neither a grid nor a kd limit is set, so there is nothing to split by
    // and both draws stay whole.
    EXPECT_EQ(calls.Segments, (std::vector<std::pair<u32, u32>>{{7, 9}, {7, 9}}));
}

TEST_F(BatchDriverTest, DrawsThatAreNoSixteenBitTrianglesLeaveTheBufferAlone)
{
    // Each draw breaks one condition: 8-bit indices, 32-bit indices, then lines. They must be
    // dropped before anything is appended, so neither bytes nor a segment may appear.
    draw({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, EIT_8BIT);
    draw({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, EIT_32BIT);
    draw({0, 0, 0, 1, 0, 0}, {0, 1}, EIT_16BIT, EPT_LINES);
    EXPECT_EQ(buffer().VertexBytesUsed, 0u);
    EXPECT_EQ(buffer().IndexBytesUsed, 0u);
    EXPECT_TRUE(calls.Segments.empty());
}

TEST_F(BatchDriverTest, ABatchNeverPassesSixtyFiveThousandVertices)
{
    std::vector<float> xyz(40000 * 3, 0.f);
    // The last index, 39999, still fits in 16 bits. A second such draw would bring the batch to
    // 80000 vertices, more than a 16-bit index can address, so the first batch is handed on and
    // the second draw starts an empty buffer.
    draw(xyz, {0, 1, 39999});
    EXPECT_TRUE(calls.Batches.empty());
    draw(xyz, {0, 1, 39999});
    ASSERT_EQ(calls.Batches.size(), 1u);
    EXPECT_EQ(calls.Batches[0].Positions.size(), 40000u * 3);
    EXPECT_EQ(buffer().VertexBytesUsed / buffer().VertexStride, 40000u);
}

TEST_F(BatchDriverTest, ADrawTooBigForAnyBatchIsCutIntoPiecesThatFit)
{
    // 16 * 64 is 1024 vertex bytes, and 2 * 30 is 60 bytes or 30 indices.
    CBatchDriver small{16 * 64, 2 * 30, &driver}; // 64 vertices, 10 triangles
    small.setEndOfBatchCallback(&calls);
    small.initBuffer();
    small.setMaterial(material, 0, nullptr);
    std::vector<float> xyz;
    std::vector<u32> indices;
    // 25 triangles with no shared vertices need 75 vertices, or 1200 bytes, and 75 indices, or 150
    // bytes. Both exceed the small buffers, so flushing first would not make room and the draw
    // itself has to be cut, into at least three batches.
    for (u32 t = 0; t < 25; ++t) {
        for (u32 k = 0; k < 3; ++k)
            xyz.insert(xyz.end(), {(float)t, (float)k, 0.f});
        indices.insert(indices.end(), {3 * t, 3 * t + 1, 3 * t + 2});
    }
    boost::intrusive_ptr<CVertexStreams> s;
    CPrimitiveStream p;
    mesh(small, xyz, indices, s, p);
    small.draw(s, p, nullptr, nullptr);
    small.flush();
    u32 triangles = 0;
    for (const SBatch& b : calls.Batches) {
        EXPECT_LE(b.Indices.size(), 30u);
        // The source indices run up to 74, so each piece must be renumbered to count from its own
        // first vertex; an index left as it was would point past the vertices of its batch.
        for (u16 i : b.Indices)
            EXPECT_LT(i, b.Positions.size() / 3);
        triangles += (u32)b.Indices.size() / 3;
    }
    EXPECT_EQ(triangles, 25u);
}

TEST_F(BatchDriverTest, KeepsTheCapabilitiesOfTheRealDriverAndBatchesFromTheStart)
{
    driver.setCapabilities(0xFFFFFFFFu);
    CBatchDriver other{1024, 1024, &driver};
    // The mask limits the check to the low 25 bits; the upper seven are not tested here.
    EXPECT_EQ(other.getCapabilities() & 0x01FFFFFFu, 0x01FFFFFFu);
    EXPECT_TRUE(other.getOption(IVideoDriver::EO_BATCHING));
    EXPECT_EQ(other.getMaterialRendererManager(), driver.getMaterialRendererManager());
    // Construction alone makes no append buffer; that is left to initBuffer.
    EXPECT_FALSE(other.getCurrentAppendBuffer());
    other.initBuffer();
    const scene::CAppendMeshBuffer* made = other.getCurrentAppendBuffer().get();
    // A repeated call must keep the existing buffer: a new one would drop what had been appended,
    // and the pointer and the count of 1 would both give it away.
    other.initBuffer();
    EXPECT_EQ(other.getCurrentAppendBuffer().get(), made);
    EXPECT_EQ(other.getAppendBufferCount(), 1u);
}

}  // namespace test_BatchDriverTest
}  // namespace
