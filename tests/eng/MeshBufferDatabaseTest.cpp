/*
 * Checks how a CMeshBuffer is built from a collada::SMesh part, for separate sources as well as
 * for one interleaved vertex block. The tests prepare a small valid mesh in local memory, change
 * one aspect, construct the buffer on a test driver and inspect its streams. Created GPU buffers
 * are kept with the mesh, so a later construction from the same mesh finds and reuses them. Bad
 * data does not make construction fail: the buffer comes out with zero elements and an error is
 * logged. The last test covers append buffers and how their flag survives saving and loading.
 */
#include "eng/collada/SMesh.h"
#include "eng/io/CMemoryReadFile.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/MeshBufferDriverIO.h"
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/scene/CGeometryCreator.h"
#include "support/MaterialTestSupport.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

namespace {
namespace test_MeshBufferDatabaseTest {

using namespace eng;
using namespace eng::scene;
using collada::SBufferConfig;

namespace {

// The tests fill this from new with a second argument of false, so the pointer takes over the
// existing reference and does not add one.
typedef boost::intrusive_ptr<CMeshBuffer> BufferPtr;

// A split mesh of `vertices` float positions and texture coordinates, one part over all of them.
struct SplitMesh {
    // Mesh holds raw pointers into the three vectors. A copy of this struct would still point into
    // the original, and resizing a vector means setting its Data again. At least three vertices
    // are needed for the indices 0, 1, 2 to be valid.
    explicit SplitMesh(u32 vertices) : Positions(3 * vertices, 0.5f), TexCoords(2 * vertices), Indices{0, 1, 2}
    {
        collada::SSource position;
        position.Count = 3;
        // ValueCount counts single floats and not vertices: 4 vertices of 3 components give 12.
        position.ValueCount = 3 * vertices;
        position.Data = Positions.data();
        collada::SSource tex;
        tex.Count = 2;
        tex.ValueCount = 2 * vertices;
        tex.Data = TexCoords.data();
        Mesh.Sources = {position, tex};
        collada::SMeshBuffer part;
        part.MaxVertexIndex = vertices - 1;
        part.IndexCount = 3;
        part.Indices = Indices.data();
        // This size is in bytes: three indices of two bytes each.
        part.IndexDataSize = 6;
        // The entry is an index into Mesh.Sources, where 1 is tex.
        part.TexCoord[0] = 1;
        Mesh.Parts = {part};
    }
    // These own the data that Mesh points to and have to outlive any use of it.
    std::vector<f32> Positions;
    std::vector<f32> TexCoords;
    std::vector<u16> Indices;
    collada::SMesh Mesh;
};

SBufferConfig config(u32 usage, bool bindNow = false)
{
    SBufferConfig c;
    c.Usage = usage;
    c.BindNow = bindNow;
    return c;
}

// GoogleTest builds a fresh fixture for each test, so driver counters start anew. As a member, the
// driver also outlives the mesh buffers local to a test body.
struct MeshBufferDatabaseTest : ::testing::Test {
    testkit::VideoTestDriver driver;
};

} // namespace

TEST_F(MeshBufferDatabaseTest, IndexWidthFollowsTheHighestVertex)
{
    // 65535 is the largest index sixteen bits can hold, so these two cases sit on either side of
    // the switch. Three indices take 3 * 2 = 6 or 3 * 4 = 12 bytes.
    const struct {
        u32 maxVertex;
        u16 type;
        u32 indexBytes;
    } cases[] = {{65535, video::EIT_16BIT, 6}, {65536, video::EIT_32BIT, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxVertex);
        SplitMesh m(c.maxVertex + 1);
        // The vector is declared ahead of b, so it is destroyed after the buffer built on its
        // data.
        std::vector<u32> wide = {0, 1, c.maxVertex};
        m.Mesh.Parts[0].Indices = c.type == video::EIT_32BIT ? (const void*)wide.data() : m.Indices.data();
        m.Mesh.Parts[0].IndexDataSize = c.indexBytes;
        BufferPtr b(new CMeshBuffer(&driver, m.Mesh, 0, config(0), config(0)), false);
        EXPECT_EQ(b->PrimitiveStream.IndexType, c.type);
        ASSERT_TRUE(b->PrimitiveStream.IndexBuffer);
        EXPECT_EQ(b->PrimitiveStream.IndexBuffer->getSize(), c.indexBytes);
        EXPECT_EQ(b->PrimitiveStream.ElementCount, 3u);
        // VertexEnd is exclusive, one past the highest index.
        EXPECT_EQ(b->PrimitiveStream.VertexEnd, c.maxVertex + 1);
        EXPECT_EQ(b->VertexStreams->getVertexCount(), c.maxVertex + 1);
        // Bit 0 stands for the position and bit 1 for the first texture coordinate.
        EXPECT_EQ(b->VertexStreams->getAttributeMask(), 0x3u);
        EXPECT_FALSE(b->IsAppendBuffer);
    }
}

TEST_F(MeshBufferDatabaseTest, PartsShareTheirBuffersAndFollowTheLatestUsage)
{
    SplitMesh m(4);
    BufferPtr first(new CMeshBuffer(&driver, m.Mesh, 0, config(video::EBU_STATIC), config(video::EBU_STATIC)), false);
    // Taken after the first construction, so an unchanged count later means that the second one
    // created nothing.
    const int made = driver.BuffersMade;
    // The first construction left its index buffer in the mesh part, which is where the second one
    // finds it.
    testkit::VideoTestBuffer* index = static_cast<testkit::VideoTestBuffer*>(m.Mesh.Parts[0].IndexBuffer.get());
    // Gives the buffer a device copy the size of its index data. The change of usage below then
    // has something to invalidate, which isDirty() reports.
    index->makeDeviceCopy(std::vector<u8>(6));
    // The two configurations are for vertices and indices, in that order. Only the index one
    // differs from the first construction and asks for binding at once.
    BufferPtr second(new CMeshBuffer(&driver, m.Mesh, 0, config(video::EBU_STATIC), config(video::EBU_DYNAMIC, true)),
                     false);
    EXPECT_EQ(driver.BuffersMade, made);
    EXPECT_EQ(second->PrimitiveStream.IndexBuffer, first->PrimitiveStream.IndexBuffer);
    // The shared buffer takes on the usage requested last, which also affects the first mesh
    // buffer because it holds the same object.
    EXPECT_EQ(index->getUsage(), video::EBU_DYNAMIC);
    EXPECT_TRUE(index->isDirty());
    EXPECT_EQ(index->Binds, 1);
    EXPECT_EQ((*second->VertexStreams)[0].Buffer, (*first->VertexStreams)[0].Buffer);
}

TEST_F(MeshBufferDatabaseTest, TextureSlotsStopAtTheFirstGap)
{
    SplitMesh m(4);
    // A third, valid source for slot 2 makes sure that the slot is dropped because of the gap and
    // not because its source is missing.
    m.Mesh.Sources.push_back(m.Mesh.Sources[1]);
    collada::SMeshBuffer& part = m.Mesh.Parts[0];
    part.TexCoord[0] = 1;
    // A negative entry means the slot has no source. Reading stops here, so slot 2 adds no bit to
    // the mask.
    part.TexCoord[1] = -1;
    part.TexCoord[2] = 2;
    BufferPtr b(new CMeshBuffer(&driver, m.Mesh, 0, config(0), config(0)), false);
    EXPECT_EQ(b->VertexStreams->getAttributeMask(), 0x3u);
}

TEST_F(MeshBufferDatabaseTest, InterleavedPartsCarryTheirDequantisation)
{
    std::vector<u8> data(4 * 20, 0);
    collada::SDequantization position;
    // Only one scale and one offset component are changed; the others keep their defaults of 1 and
    // 0, as the decode values below show.
    position.Scale[0] = 2;
    position.Offset[1] = 5;
    collada::SInterleavedLayout layout;
    layout.Stride = 20;
    // The entries are byte offset, value type, component count and optional dequantisation. The
    // second source starts at byte 12 of the 20-byte vertex.
    layout.Sources = {{0, 6, 3, &position}, {12, 6, 2, nullptr}};
    layout.Data = data.data();
    layout.DataSize = (u32)data.size();
    collada::SMesh mesh;
    mesh.Interleaved = true;
    mesh.VertexCount = 4;
    mesh.Layout = &layout;
    collada::SMeshBuffer part;
    part.MaxVertexIndex = 3;
    part.TexCoord[0] = 1;
    mesh.Parts = {part, part};
    BufferPtr a(new CMeshBuffer(&driver, mesh, 0, config(0), config(0)), false);
    BufferPtr b(new CMeshBuffer(&driver, mesh, 1, config(0), config(0)), false);
    const video::CVertexStreams& s = *a->VertexStreams;
    // Both parts are cut from the same interleaved block and share one vertex buffer.
    EXPECT_EQ(s[0].Buffer, (*b->VertexStreams)[0].Buffer);
    EXPECT_EQ(s[1].Offset, 12u);
    EXPECT_EQ(s[1].Stride, 20u);
    EXPECT_EQ(s.getDecode(0)[0], core::vector3d<f32>(2, 1, 1));
    EXPECT_EQ(s.getDecode(0)[1], core::vector3d<f32>(0, 5, 0));
    // The state has one such bit per attribute, shifted by its index. The texture coordinate has
    // no dequantisation, so its bit stays clear.
    EXPECT_TRUE(s.getState() & video::CVertexStreams::ES_QUANTIZED_BASE);
    EXPECT_FALSE(s.getState() & (video::CVertexStreams::ES_QUANTIZED_BASE << 1));
    // A part without index data still gets an index buffer of its size.
    ASSERT_TRUE(a->PrimitiveStream.IndexBuffer);
    EXPECT_EQ(a->PrimitiveStream.IndexBuffer->getData(), nullptr);
}

TEST_F(MeshBufferDatabaseTest, PartsReachingPastTheirDataGetNoPrimitives)
{
    // Spoils one aspect of a valid mesh. The lambdas capture nothing, which is what lets them
    // convert to a plain function pointer.
    struct Case {
        const char* what;
        void (*spoil)(SplitMesh&);
    };
    // The valid mesh has four vertices, 12 position values, 8 texture values and 6 bytes of
    // indices. A MaxVertexIndex of 4 would need 15 position values, a ValueCount of 6 covers only
    // three vertices, and 4 bytes hold two indices out of three.
    const Case cases[] = {
        {"index past the highest vertex", [](SplitMesh& m) { m.Indices[2] = 9; }},
        {"index data too short", [](SplitMesh& m) { m.Mesh.Parts[0].IndexDataSize = 4; }},
        {"vertex range past the positions", [](SplitMesh& m) { m.Mesh.Parts[0].MaxVertexIndex = 4; }},
        {"a source shorter than the positions", [](SplitMesh& m) { m.Mesh.Sources[1].ValueCount = 6; }},
        {"a source index past the table", [](SplitMesh& m) { m.Mesh.Parts[0].TexCoord[0] = 7; }},
        {"a source of an unknown value type", [](SplitMesh& m) { m.Mesh.Sources[1].Type = 9; }},
        {"a source of five components", [](SplitMesh& m) {
             // Five values for each of the four vertices are really present, so only the component
             // count can be the reason for refusal. The resize may move the storage, hence the new
             // source with a fresh pointer.
             m.TexCoords.resize(5 * 4);
             m.Mesh.Sources[1] = {6, 5, 5 * 4, m.TexCoords.data(), nullptr};
         }},
        {"an index count past any buffer size", [](SplitMesh& m) {
             m.Mesh.Parts[0].Indices = nullptr;
             // At two bytes each this is 0x100000002 bytes, which wraps to 2 in 32 bits. A size
             // checked after such a multiplication would look harmless.
             m.Mesh.Parts[0].IndexCount = 0x80000001u;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recorder per case keeps an error logged for one case from satisfying the next.
        testkit::ScopedMaterialLog log;
        SplitMesh m(4);
        c.spoil(m);
        BufferPtr b(new CMeshBuffer(&driver, m.Mesh, 0, config(0), config(0)), false);
        // The object exists and can be held, but with no elements there is nothing to draw.
        EXPECT_EQ(b->PrimitiveStream.ElementCount, 0u);
        EXPECT_EQ(log.Log.levelOf("mesh buffer"), (int)ELL_ERROR);
    }
    SplitMesh m(4);
    // The mesh has a single part, so part 3 does not exist and the buffer gets no vertex streams
    // at all.
    BufferPtr none(new CMeshBuffer(&driver, m.Mesh, 3, config(0), config(0)), false);
    EXPECT_FALSE(none->VertexStreams);
}

TEST_F(MeshBufferDatabaseTest, IndexBufferNeverClaimsMoreThanItsData)
{
    // The driver uploads a buffer's whole size from its data when it binds it.
    SplitMesh m(4);
    // 1000 indices would take 2000 bytes, while the part has 6.
    m.Mesh.Parts[0].IndexCount = 1000;
    // The index configuration asks for binding at once, so a size that is too large would already
    // be used during construction.
    BufferPtr b(new CMeshBuffer(&driver, m.Mesh, 0, config(0), config(0, true)), false);
    EXPECT_EQ(b->PrimitiveStream.ElementCount, 0u);
    ASSERT_TRUE(b->PrimitiveStream.IndexBuffer);
    EXPECT_LE(b->PrimitiveStream.IndexBuffer->getSize(), m.Mesh.Parts[0].IndexDataSize);
}

TEST_F(MeshBufferDatabaseTest, InterleavedSourcesOutsideTheirVertexGetNoPrimitives)
{
    struct Case {
        const char* what;
        void (*spoil)(collada::SInterleavedLayout&);
    };
    // Offset 0xFFFFFFFC plus the 8 bytes of two floats wraps to 4, which is below the stride. A
    // stride of 65536 + 20 cut to sixteen bits is 20 again. Both would pass a check made after the
    // overflow.
    const Case cases[] = {
        {"an offset that wraps past the stride",
         [](collada::SInterleavedLayout& l) { l.Sources[1].Offset = 0xFFFFFFFCu; }},
        {"a stride wider than a stream can hold", [](collada::SInterleavedLayout& l) { l.Stride = 65536 + 20; }},
        {"an unknown value type", [](collada::SInterleavedLayout& l) { l.Sources[1].Type = 7; }},
        {"no components", [](collada::SInterleavedLayout& l) { l.Sources[1].Count = 0; }},
        {"a byte count without the bytes", [](collada::SInterleavedLayout& l) { l.Data = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::ScopedMaterialLog log;
        // Large enough for four vertices even at the oversized stride, so that case fails on the
        // stride and not on missing data.
        std::vector<u8> data(4 * (65536 + 20), 0);
        collada::SInterleavedLayout layout;
        layout.Stride = 20;
        layout.Sources = {{0, 6, 3, nullptr}, {12, 6, 2, nullptr}};
        layout.Data = data.data();
        layout.DataSize = (u32)data.size();
        c.spoil(layout);
        collada::SMesh mesh;
        mesh.Interleaved = true;
        mesh.VertexCount = 4;
        mesh.Layout = &layout;
        collada::SMeshBuffer part;
        part.MaxVertexIndex = 3;
        // A count above zero is needed here, or the check for zero elements would pass without any
        // refusal.
        part.IndexCount = 6;
        part.TexCoord[0] = 1;
        mesh.Parts = {part};
        BufferPtr b(new CMeshBuffer(&driver, mesh, 0, config(0), config(0)), false);
        EXPECT_EQ(b->PrimitiveStream.ElementCount, 0u);
        EXPECT_EQ(log.Log.levelOf("mesh buffer"), (int)ELL_ERROR);
    }
}

TEST_F(MeshBufferDatabaseTest, AppendBufferFallsBackToLocalMemoryAndKeepsItsFlag)
{
    // The two sizes are in bytes, 256 for vertices and 64 for indices, as the checks below
    // confirm.
    boost::intrusive_ptr<CAppendMeshBuffer> append(
        new CAppendMeshBuffer(256, 64, &driver, video::EBU_MEMORY, 0xFFFFFFFFu), false);
    EXPECT_TRUE(append->hasLocalStorage());
    EXPECT_TRUE(append->IsAppendBuffer);
    ASSERT_TRUE(append->VertexBuffer);
    EXPECT_NE(append->VertexBuffer->getData(), nullptr);
    EXPECT_EQ(append->VertexBuffer->getSize(), 256u);
    EXPECT_EQ(append->IndexBuffer->getSize(), 64u);
    // The normal is placed ahead of the position, so the offsets must come from the configuration
    // and not from attribute order.
    ASSERT_TRUE(append->configureStream(video::EVA_NORMAL, 0, video::EVAVT_FLOAT, 3));
    ASSERT_TRUE(append->configureStream(video::EVA_POSITION, 12, video::EVAVT_FLOAT, 3));
    // Two attributes of three floats take 12 + 12 = 24 bytes, and the stride applies to the
    // streams configured so far.
    append->adjustStride(24);
    boost::intrusive_ptr<video::CVertexStreams> rebuilt = append->allocateConfiguredVertexStreams(append->VertexBuffer);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->getAttributeMask(), (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL));
    EXPECT_EQ(rebuilt->getStream(video::EVA_POSITION)->Offset, 12u);
    EXPECT_EQ(rebuilt->getStream(video::EVA_NORMAL)->Stride, 24u);
    // clear() keeps the configured layout, while reset() below drops it together with the buffer
    // of the position stream.
    append->clear();
    EXPECT_EQ(append->getConfiguredAttributes(), rebuilt->getAttributeMask());
    append->reset();
    EXPECT_EQ(append->getConfiguredAttributes(), 0u);
    EXPECT_FALSE(append->VertexStreams->getStream(video::EVA_POSITION)->Buffer);

    // The binary form keeps the append flag.
    boost::intrusive_ptr<CMesh> cube = createCubeMesh(1, &driver, 1);
    BufferPtr b = cube->getMeshBuffer(0);
    for (bool flag : {true, false}) {
        b->IsAppendBuffer = flag;
        io::CMemoryWriteFile* w = new io::CMemoryWriteFile();
        ASSERT_TRUE(io::save(b, w, false, nullptr, nullptr));
        // The append flag is the first byte of the record.
        EXPECT_EQ(w->getBuffer()[0], flag ? 1 : 0);
        // The reader is given the memory that belongs to w, so w is dropped after it.
        io::IReadFile* r = new io::CMemoryReadFile(w->getBuffer(), (long)w->getBufferSize(), "mb", false);
        BufferPtr back = io::loadMB(r, false, &driver);
        r->drop();
        w->drop();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->IsAppendBuffer, flag);
    }
}

}  // namespace test_MeshBufferDatabaseTest
}  // namespace
