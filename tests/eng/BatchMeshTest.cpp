/*
 * Checks that a batch mesh keeps its segments, vertex and index data and boxes consistent while it
 * is built, sorted, saved to a zip archive and loaded again. The fixture builds batches from short
 * segment lists whose x coordinates identify each vertex, so data that sorting moved can be
 * recognised. Batches and segments are added first, then sorted, then given their boxes, then
 * saved. The archive tests split a saved mesh into its named entries, compare or edit the bytes,
 * zip them again and load the result. Dynamic segments share one source buffer, and the driver
 * binding it receives from sorting is deleted by the tests.
 */
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CZipReader.h"
#include "eng/io/CZipWriter.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/os/Timer.h"
#include "eng/scene/CBatchMesh.h"
#include "eng/video/Aabbox3dfPool.h"
#include "support/ImageLogRecorder.h"
#include "support/IndexedMeshBuffer.h"
#include "support/MaterialTestSupport.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

namespace {
namespace test_BatchMeshTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> V;
typedef boost::intrusive_ptr<CBatchMesh> MeshPtr;

// A batch buffer of triangles, segment by segment: each segment is a run of vertices on the
// x axis starting at its x, indexed in order.
struct SSegmentSpec {
    u16 Vertices;
    // May exceed Vertices: the indices then start over at the segment's first vertex, so 3
    // vertices with 6 indices give 0 1 2 0 1 2.
    u32 Indices;
    f32 X;
    // Links the record to the fixture's source buffer and box; sort then puts the segment behind
    // the static ones of its batch.
    bool Dynamic = false;
};

struct BatchMeshTest : ::testing::Test {
    testkit::SceneTestDriver driver;
    CMeshBuffer source; // the mesh buffer dynamic segments come from
    // Lies well away from the segments on the x axis, so a bounding box shows by its numbers
    // whether a dynamic segment was counted.
    core::aabbox3d<f32> sourceBox{V(100, 100, 100), V(101, 101, 101)};

    // Adds the records while collecting positions and indices, and attaches the buffer last, when
    // its full contents are known. Indices count from the start of the batch, not of the segment:
    // {3, 3, 0}, {4, 6, 10} gives the second segment first = 3 and the indices 3 4 5 6 3 4.
    boost::intrusive_ptr<CMeshBuffer> addBatch(CBatchMesh& mesh, const std::vector<SSegmentSpec>& segments,
                                               const boost::intrusive_ptr<video::CMaterial>& material = nullptr)
    {
        std::vector<V> positions;
        std::vector<u16> indices;
        const u32 batch = mesh.addBatch();
        for (const SSegmentSpec& s : segments) {
            const u16 first = (u16)positions.size();
            for (u16 v = 0; v < s.Vertices; ++v)
                positions.push_back(V(s.X + v, 0, 0));
            for (u32 i = 0; i < s.Indices; ++i)
                indices.push_back((u16)(first + i % s.Vertices));
            const u32 index = mesh.addSegment(s.Vertices, s.Indices, 0);
            if (s.Dynamic) {
                // The number from addSegment also serves as a record index here because the mesh
                // is not sorted yet; sorting moves records but leaves segment numbers alone.
                SSegment& record = mesh.getRecord(index);
                record.Source = &source;
                // The record points at sourceBox itself, not at a copy, so a later change to
                // sourceBox reaches the mesh.
                record.setBox(&sourceBox, false);
            }
        }
        boost::intrusive_ptr<CMeshBuffer> buffer = testkit::makeIndexedMeshBuffer(&driver, positions, indices);
        mesh.setBuffer(batch, buffer, material);
        return buffer;
    }
    // Reads the first float of each vertex in the buffer's first stream, stepping by the stream's
    // own offset and stride. As the segments differ only in x, these values are enough to tell the
    // vertices apart.
    static std::vector<f32> xs(const CMeshBuffer& buffer)
    {
        const video::SVertexStream& s = *buffer.VertexStreams->begin();
        const u8* data = static_cast<const u8*>(s.Buffer->getData());
        std::vector<f32> out;
        for (u32 v = 0; v < buffer.VertexStreams->getVertexCount(); ++v)
            out.push_back(*reinterpret_cast<const f32*>(data + s.Offset + v * s.Stride));
        return out;
    }
    // Reads the index buffer as 16-bit values, so it fits only buffers with u16 indices, and takes
    // ElementCount of them.
    static std::vector<u16> indices(const CMeshBuffer& buffer)
    {
        const u16* data = static_cast<const u16*>(buffer.PrimitiveStream.IndexBuffer->getData());
        return std::vector<u16>(data, data + buffer.PrimitiveStream.ElementCount);
    }
    // The hook is static and would otherwise stay set for whichever test runs next.
    ~BatchMeshTest() override { video::CDriverBinding::ResolveBatchSegment = nullptr; }
};

TEST_F(BatchMeshTest, SegmentsFollowEachOtherInTheirBatch)
{
    CBatchMesh mesh;
    addBatch(mesh, {{3, 3, 0}, {4, 6, 10}});
    addBatch(mesh, {{2, 3, 0}});
    ASSERT_EQ(mesh.getSegmentCount(), 3u);
    // The first segment takes vertices 0 to 2 and indices 0 to 2, so the second covers vertices 3
    // to 6 and indices 3 to 8. The End fields are one past the last element.
    const SSegment& second = mesh.getSegment(1);
    EXPECT_EQ(second.VertexBegin, 3);
    EXPECT_EQ(second.VertexEnd, 7);
    EXPECT_EQ(second.IndexBegin, 3u);
    EXPECT_EQ(second.IndexEnd, 9u);
    EXPECT_EQ(second.IndexLimit, 9u);
    EXPECT_EQ(mesh.getSegment(2).VertexBegin, 0) << "a new batch starts at vertex 0";
    EXPECT_EQ(mesh.getSegmentInfos()[2].Batch, 1u);
    // Records are numbered through the whole mesh, so batch 1 starts at record 2 although its
    // vertices start again at 0.
    EXPECT_EQ(mesh.getBatch(1).FirstSegment, 2);
    u32 first = 0, end = 0;
    mesh.getIndexRange(first, end, 1);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(end, 9u);
    EXPECT_EQ(mesh.clone(), nullptr);
}

TEST_F(BatchMeshTest, SegmentsPastTheSixteenBitLimitsAreRefused)
{
    // A second batch that starts at record 1 and would end past record 65,535, and one
    // whose vertex ranges would reach past vertex 65,535.
    struct Case {
        const char* name;
        // The first row fills the mesh to exactly MaxSegments records, 1 + (MaxSegments - 1). The
        // second leaves batch 0 empty and adds two segments of 32,767 vertices, which end at
        // 65,534; a third would end at 98,301.
        u32 firstBatchSegments, fill;
        u16 vertices;
    } cases[] = {{"segments", 1, CBatchMesh::MaxSegments - 1, 1}, {"vertices", 0, 2, 0x7FFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::ImageLogRecorder log;
        CBatchMesh mesh;
        mesh.addBatch();
        for (u32 i = 0; i < c.firstBatchSegments; ++i)
            mesh.addSegment(1, 3, 0);
        mesh.addBatch();
        for (u32 i = 0; i < c.fill; ++i)
            ASSERT_NE(mesh.addSegment(c.vertices, 3, 0), CBatchMesh::NoSegment) << i;
        const u32 before = mesh.getSegmentCount();
        // A copy rather than a reference, so the comparison below uses the record as it was before
        // the refused calls.
        const SSegment last = mesh.getRecord(before - 1);
        EXPECT_EQ(mesh.addSegment(c.vertices, 3, 0), CBatchMesh::NoSegment);
        // Asked twice, because the first refusal must not move anything that the limit check
        // depends on.
        EXPECT_EQ(mesh.addSegment(c.vertices, 3, 0), CBatchMesh::NoSegment);
        EXPECT_TRUE(log.hasError());
        EXPECT_EQ(mesh.getSegmentCount(), before);
        const CBatchMesh::SBatch& batch = mesh.getBatch(1);
        EXPECT_EQ((u32)batch.EndSegment - batch.FirstSegment, c.fill);
        EXPECT_EQ(mesh.getRecord(before - 1).VertexEnd, last.VertexEnd);
        EXPECT_EQ(mesh.getSegment(before - 1).Index, before - 1);
    }
}

TEST_F(BatchMeshTest, MixedBatchSortsStaticSegmentsFirstAndMovesTheirData)
{
    // Held by a counted pointer because this test destroys the mesh before its source. The false
    // adopts the reference that comes with new; adding another would keep reset() from destroying
    // the mesh.
    MeshPtr mesh(new CBatchMesh(), false);
    boost::intrusive_ptr<CMeshBuffer> buffer =
        addBatch(*mesh, {{3, 3, 1}, {3, 6, 10, true}, {3, 3, 20}}); // S1, D1, S2
    // Before sorting, S1 has vertices 0 to 2, D1 3 to 5 and S2 6 to 8. D1 and S2 change places,
    // and their indices are rebased with them: S2's 6 7 8 become 3 4 5, and D1's 3 4 5 3 4 5
    // become 6 7 8 6 7 8.
    EXPECT_EQ(mesh->sort(&driver), 1u);

    const CBatchMesh::SBatch& batch = mesh->getBatch(0);
    EXPECT_EQ(batch.StaticSegmentCount, 2);
    EXPECT_EQ(mesh->getDynamicBatchCount(), 1u);
    EXPECT_TRUE(buffer->IsAppendBuffer);
    EXPECT_EQ(xs(*buffer), (std::vector<f32>{1, 2, 3, 20, 21, 22, 10, 11, 12}));
    EXPECT_EQ(indices(*buffer), (std::vector<u16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 7, 8}));
    // Segment numbers survive sorting: 2 is still S2, although its record is now the second in the
    // batch. SegmentInBatch in the segment table holds the new position.
    const SSegment& s2 = mesh->getSegment(2);
    EXPECT_EQ(s2.VertexBegin, 3);
    EXPECT_EQ(s2.VertexEnd, 6);
    EXPECT_EQ(s2.IndexBegin, 3u);
    EXPECT_EQ(s2.IndexEnd, 6u);
    const SSegment& d1 = mesh->getSegment(1);
    EXPECT_EQ(d1.VertexBegin, 6);
    EXPECT_EQ(d1.IndexBegin, 6u);
    EXPECT_EQ(d1.IndexEnd, 12u);
    EXPECT_EQ(d1.Box, &sourceBox) << "a dynamic segment keeps its source's box";
    EXPECT_EQ(mesh->getSegmentInfos()[2].SegmentInBatch, 1u);
    EXPECT_EQ(mesh->getSegmentInfos()[1].SegmentInBatch, 2u);

    // The source learns where its geometry went, and the driver can reach it.
    ASSERT_NE(source.DriverBinding, nullptr);
    EXPECT_EQ(source.DriverBinding->getBatch(), mesh.get());
    // The binding keeps D1's segment number, 1, and not its position after sorting, which is 2.
    EXPECT_EQ(source.DriverBinding->SegmentIndex, 1u);
    boost::intrusive_ptr<video::CVertexStreams> streams;
    u32 firstVertex = 0;
    // Given the mesh and a segment number, the hook hands back the batch's vertex streams and the
    // segment's first vertex in them, 6 for D1. Number 3 is one past the last segment and has to
    // be refused.
    ASSERT_TRUE(video::CDriverBinding::ResolveBatchSegment(mesh.get(), 1, streams, firstVertex));
    EXPECT_EQ(streams, buffer->VertexStreams);
    EXPECT_EQ(firstVertex, 6u);
    EXPECT_FALSE(video::CDriverBinding::ResolveBatchSegment(mesh.get(), 3, streams, firstVertex));
    // The source outlives the batch mesh: its binding no longer reaches the mesh, and the driver
    // gives the source a process buffer of its own.
    mesh.reset();
    EXPECT_EQ(source.DriverBinding->getBatch(), nullptr);
    boost::intrusive_ptr<video::CVertexStreams> own = testkit::makeIndexedMeshBuffer(&driver, {V(0, 0, 0)}, {0})->VertexStreams;
    EXPECT_NE(driver.getProcessBuffer(video::EPBT_BINDING, 0, 1, 1, own, &source.DriverBinding, true), video::EDAR_BATCH);
    // Destroying the mesh only detached the binding, so the test still has to delete it. Clearing
    // the pointer keeps source from holding a dangling one.
    delete source.DriverBinding;
    source.DriverBinding = nullptr;
}

TEST_F(BatchMeshTest, TransparentBatchesGoLast)
{
    CBatchMesh mesh;
    boost::intrusive_ptr<video::CMaterial> glass = testkit::makeSceneMaterial(&driver, "glass", true);
    boost::intrusive_ptr<video::CMaterial> rock = testkit::makeSceneMaterial(&driver, "rock", false);
    boost::intrusive_ptr<CMeshBuffer> t1 = addBatch(mesh, {{3, 3, 0}}, glass);
    boost::intrusive_ptr<CMeshBuffer> s = addBatch(mesh, {{3, 3, 0}}, rock);
    boost::intrusive_ptr<CMeshBuffer> t2 = addBatch(mesh, {{3, 3, 0}}, glass);
    // Only the rock batch is solid, so sort returns 1 and that batch moves from position 1 to the
    // front. The order of the two glass batches is left open.
    EXPECT_EQ(mesh.sort(&driver), 1u);
    EXPECT_EQ(mesh.getMeshBuffer(0), s);
    EXPECT_NE(mesh.getMeshBuffer(1), s);
    EXPECT_NE(mesh.getMeshBuffer(2), s);
    EXPECT_NE(mesh.getMaterial(0)->getName(), rock->getName()) << "each batch has its own copy";
    EXPECT_EQ(std::strlen(mesh.getMaterial(0)->getName().c_str()), 14u);
    // The table follows the batches.
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(mesh.getMeshBuffer(mesh.getSegmentInfos()[i].Batch), i == 1 ? s : (i == 0 ? t1 : t2));
}

TEST_F(BatchMeshTest, BoxEnclosesStaticGeometryAndEveryDynamicSegment)
{
    CBatchMesh mesh;
    core::aabbox3d<f32> farBox(V(-50, -50, -50), V(-49, -49, -49));
    // Gives record 0 at x 1 to 3, record 1 at x 5 to 7, and the dynamic records 2 and 3, which
    // both start with sourceBox.
    addBatch(mesh, {{3, 3, 1}});
    addBatch(mesh, {{3, 3, 5}, {3, 3, 0, true}});
    addBatch(mesh, {{3, 3, 0, true}});
    // Puts the two dynamic boxes on opposite sides of the static geometry, so that one decides
    // MinEdge and the other MaxEdge of the whole box.
    mesh.getRecord(3).setBox(&farBox, false);
    mesh.sort(&driver);
    mesh.updateBoundingBox();
    mesh.initStaticSegmentBoundingBoxes();
    EXPECT_EQ(mesh.getDynamicBatchCount(), 2u);
    const core::aabbox3d<f32>& box = mesh.getBoundingBox();
    EXPECT_EQ(box.MinEdge, V(-50, -50, -50));
    EXPECT_EQ(box.MaxEdge, V(101, 101, 101));
    // The static vertices span x 1 to 7. The unit box, -1 to 1, pulls the minimum down to -1 and
    // leaves the maximum at 7.
    EXPECT_EQ(mesh.getStaticBoundingBox().MaxEdge.X, 7) << "an all-dynamic batch adds the unit box";
    EXPECT_EQ(mesh.getStaticBoundingBox().MinEdge.X, -1);

    // The dynamic part follows the sources from frame to frame.
    sourceBox.MaxEdge.X = 300;
    // The dynamic boxes are gathered once per timer tick, so the new edge shows only after the
    // next tick.
    EXPECT_EQ(mesh.getBoundingBox().MaxEdge.X, 101) << "same frame";
    os::Timer::tick();
    EXPECT_EQ(mesh.getBoundingBox().MaxEdge.X, 300);
    // Both dynamic segments share one source and therefore one binding, which is deleted once.
    delete source.DriverBinding;
    source.DriverBinding = nullptr;
}

TEST_F(BatchMeshTest, StaticSegmentsGetTheirOwnBoxes)
{
    CBatchMesh mesh;
    addBatch(mesh, {{3, 3, 1}, {2, 3, 10}});
    mesh.sort(&driver);
    mesh.initStaticSegmentBoundingBoxes();
    EXPECT_EQ(mesh.getSegment(1).Box->MinEdge.X, 10);
    EXPECT_EQ(mesh.getSegment(1).Box->MaxEdge.X, 11);
    // Segment 0 has vertices at x 1, 2 and 3, so its box is centred on 2.
    EXPECT_EQ(mesh.getSegmentCenter(0), V(2, 0, 0));
    // Here the record only points at its box, whereas a loaded mesh has records that own theirs.
    EXPECT_FALSE(mesh.getSegment(0).OwnsBox);
}

// ---- the archive

std::string archiveOf(const CBatchMesh& mesh, os::E_ENDIAN order, bool streaming = true)
{
    boost::intrusive_ptr<io::CMemoryWriteFile> out(new io::CMemoryWriteFile(), false);
    // ASSERT_TRUE cannot be used in a function that returns a value, so after a failed save the
    // caller goes on with whatever was written.
    EXPECT_TRUE(mesh.save(out.get(), nullptr, order, false, streaming));
    return std::string((const char*)out->getBuffer(), out->getBufferSize());
}

// Entry name to raw bytes. The map is sorted, so archiveFrom writes the entries in name order,
// whatever order they were saved in.
typedef std::map<std::string, std::string> Entries;

// Looks up only the names in the null-terminated ArchiveEntries list. An entry that is absent or
// cannot be opened is left out of the map, so count() tells whether it was written.
Entries entriesOf(const std::string& archive)
{
    boost::intrusive_ptr<io::IReadFile> file(
        io::createMemoryReadFile(archive.data(), (long)archive.size(), "a.zip", false), false);
    boost::intrusive_ptr<io::CZipReader> zip(new io::CZipReader(file.get(), false, false), false);
    Entries out;
    for (const char* const* name = CBatchMesh::ArchiveEntries; *name; ++name) {
        boost::intrusive_ptr<io::IReadFile> entry(zip->openFile(*name), false);
        if (!entry)
            continue;
        std::string bytes((size_t)entry->getSize(), '\0');
        entry->read(bytes.data(), (u32)bytes.size());
        out[*name] = bytes;
    }
    return out;
}

std::string archiveFrom(const Entries& entries)
{
    boost::intrusive_ptr<io::CMemoryWriteFile> out(new io::CMemoryWriteFile(), false);
    {
        // The writer lives in a block of its own so that it is destroyed, and has written whatever
        // it adds on closing, before the bytes are copied out below.
        boost::intrusive_ptr<io::CZipWriter> zip(new io::CZipWriter(out.get()), false);
        for (const auto& e : entries)
            zip->addNewFile(e.first.c_str(), e.second.data(), e.second.size());
    }
    return std::string((const char*)out->getBuffer(), out->getBufferSize());
}

// The file object ends with this call, and some callers pass a temporary archive, so the mesh must
// hold its own data once load returns.
bool load(CBatchMesh& mesh, const std::string& archive, video::IVideoDriver* driver)
{
    boost::intrusive_ptr<io::IReadFile> file(
        io::createMemoryReadFile(archive.data(), (long)archive.size(), "mesh.bat", false), false);
    return mesh.load(file.get(), driver, nullptr, nullptr, nullptr);
}

// A sorted mesh with two batches and four segments. In the first batch segment 1 is dynamic, so
// the records run segment 0, 2, 1 and then segment 3 of the second batch.
struct BatchArchiveTest : BatchMeshTest {
    MeshPtr mesh{new CBatchMesh(), false};
    BatchArchiveTest()
    {
        addBatch(*mesh, {{3, 3, 1}, {4, 6, 10, true}, {3, 3, 20}});
        addBatch(*mesh, {{3, 6, -5}});
        mesh->sort(&driver);
        mesh->updateBoundingBox();
        mesh->initStaticSegmentBoundingBoxes();
        // Values unlike those of the other records, so that a field lost or mixed up in the
        // archive is noticed. The negative layer also checks that the sign survives.
        mesh->getRecord(2).Visible = 0;
        mesh->getRecord(3).RenderingLayer = -7;
    }
    ~BatchArchiveTest() override
    {
        // Sorting gave source this binding. The destructor body runs before the members are
        // destroyed, so the mesh still exists at this point.
        delete source.DriverBinding;
        source.DriverBinding = nullptr;
    }
};

TEST_F(BatchArchiveTest, BothByteOrdersReadBackEveryField)
{
    for (os::E_ENDIAN order : {os::EE_LITTLE, os::EE_BIG}) {
        SCOPED_TRACE(order);
        const std::string archive = archiveOf(*mesh, order);
        // Byte 3 of the header names the byte order of the archive.
        EXPECT_EQ(entriesOf(archive)["header.bin"][3], (char)order);
        CBatchMesh back;
        testkit::ImageLogRecorder log;
        ASSERT_TRUE(load(back, archive, &driver));
        EXPECT_TRUE(log.contains("no archived material", ELL_WARNING));
        ASSERT_EQ(back.getMeshBufferCount(), 2u);
        ASSERT_EQ(back.getSegmentCount(), 4u);
        EXPECT_EQ(back.getDynamicBatchCount(), 1u);
        EXPECT_EQ(back.getStaticBoundingBox().MinEdge, mesh->getStaticBoundingBox().MinEdge);
        EXPECT_EQ(back.getStaticBoundingBox().MaxEdge, mesh->getStaticBoundingBox().MaxEdge);
        for (u32 b = 0; b < 2; ++b) {
            EXPECT_EQ(back.getBatch(b).FirstSegment, mesh->getBatch(b).FirstSegment);
            EXPECT_EQ(back.getBatch(b).EndSegment, mesh->getBatch(b).EndSegment);
            EXPECT_EQ(back.getBatch(b).StaticSegmentCount, mesh->getBatch(b).StaticSegmentCount);
            // Both sides are read as native floats, so data saved in the other byte order must
            // have been swapped back during the load.
            EXPECT_EQ(xs(*back.getMeshBuffer(b)), xs(*mesh->getMeshBuffer(b)));
            EXPECT_EQ(indices(*back.getMeshBuffer(b)), indices(*mesh->getMeshBuffer(b)));
        }
        for (u32 i = 0; i < 4; ++i) {
            const SSegment& a = mesh->getSegment(i);
            const SSegment& r = back.getSegment(i);
            EXPECT_EQ(r.Index, i);
            EXPECT_EQ(back.getSegmentInfos()[i].Batch, mesh->getSegmentInfos()[i].Batch);
            EXPECT_EQ(back.getSegmentInfos()[i].SegmentInBatch, mesh->getSegmentInfos()[i].SegmentInBatch);
            EXPECT_EQ(r.Box->MinEdge, a.Box->MinEdge);
            EXPECT_EQ(r.Box->MaxEdge, a.Box->MaxEdge);
            // Sources are not archived: a loaded record, even a dynamic one, has no Source and
            // owns a box with the values saved for it.
            EXPECT_TRUE(r.OwnsBox);
            EXPECT_EQ(r.Source, nullptr);
            EXPECT_EQ(r.IndexBegin, a.IndexBegin);
            EXPECT_EQ(r.IndexEnd, a.IndexEnd);
            EXPECT_EQ(r.IndexLimit, a.IndexLimit);
            EXPECT_EQ(r.Visible, a.Visible);
            EXPECT_EQ(r.RenderingLayer, a.RenderingLayer);
            EXPECT_EQ(r.VertexBegin, a.VertexBegin);
            EXPECT_EQ(r.VertexEnd, a.VertexEnd);
            EXPECT_EQ(r.VertexLimit, a.VertexLimit);
        }
    }
}

TEST_F(BatchArchiveTest, HeaderGivesTheFormatsSegmentRecordSize)
{
    // 44 bytes per segment record, whatever this build's in-memory record takes.
    const struct {
        os::E_ENDIAN order;
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end. 0x2C is 44.
        std::string stride;
    } cases[] = {{os::EE_LITTLE, std::string("\x2C\0\0\0", 4)}, {os::EE_BIG, std::string("\0\0\0\x2C", 4)}};
    for (const auto& c : cases) {
        const std::string header = entriesOf(archiveOf(*mesh, c.order))["header.bin"];
        ASSERT_EQ(header.size(), 44u);
        // The record size is the last field of the header, bytes 40 to 43. That the header is 44
        // bytes long too is a separate fact.
        EXPECT_EQ(header.substr(40, 4), c.stride) << c.order;
    }
}

TEST_F(BatchArchiveTest, StreamingInformationIsAlwaysLittleEndian)
{
    Entries little = entriesOf(archiveOf(*mesh, os::EE_LITTLE));
    Entries big = entriesOf(archiveOf(*mesh, os::EE_BIG));
    // Four segments with two 32-bit offsets each, the vertex data first and the index data second.
    ASSERT_EQ(little["segment_streaming_info.bin"].size(), 4u * 8);
    EXPECT_EQ(little["segment_streaming_info.bin"], big["segment_streaming_info.bin"]);
    EXPECT_NE(little["segments_info.bin"], big["segments_info.bin"]);
    // The second segment's vertices follow the first's three in the first batch's data.
    const std::string& s = little["segment_streaming_info.bin"];
    // Puts the bytes together by hand, so the result does not depend on the host's byte order. The
    // cast to u8 stops a negative char from spreading its sign into the upper bits.
    auto at = [&](size_t i) { return (u32)(u8)s[i] | (u32)(u8)s[i + 1] << 8 | (u32)(u8)s[i + 2] << 16 | (u32)(u8)s[i + 3] << 24; };
    // The first segment has 3 vertices of 12 bytes and 3 indices of 2 bytes, so the second starts
    // 36 and 6 bytes further on.
    EXPECT_EQ(at(8) - at(0), 3u * 12);
    EXPECT_EQ(at(12) - at(4), 3u * 2);
    EXPECT_EQ(entriesOf(archiveOf(*mesh, os::EE_LITTLE, false)).count("segment_streaming_info.bin"), 0u);
}

TEST_F(BatchArchiveTest, WrittenArchivePassesUnzip)
{
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip missing";
    const std::string path = testing::TempDir() + "batch_archive_test.zip";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before unzip opens it.
    std::ofstream(path, std::ios::binary) << archiveOf(*mesh, os::EE_BIG);
    EXPECT_EQ(std::system(("unzip -tq " + path + " >/dev/null").c_str()), 0);
}

// Overwrites four bytes in little-endian order, which suits entries saved with EE_LITTLE only. The
// string is not grown, so at + 4 must lie within it.
void put32(std::string& s, size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = (char)(v >> (8 * i));
}

TEST_F(BatchArchiveTest, CorruptArchivesAreLoggedFailuresAndLeaveTheMeshEmpty)
{
    const Entries good = entriesOf(archiveOf(*mesh, os::EE_LITTLE));
    // The edits rely on fixed offsets: batch and segment counts at 32 and 36 in the header,
    // segment and static counts at 4 and 6 in a batch header, batch and position at 0 and 4 in a
    // table entry. Segment records are 49 bytes apart, so 3 * 49 = 147 starts the second batch's
    // record. With two batches and three segments in the first, a batch count of 3, a segment
    // count of 9 and a position of 7 are out of range.
    struct Case {
        const char* name;
        std::function<void(Entries&)> edit;
    } cases[] = {
        {"no header", [](Entries& e) { e.erase("header.bin"); }},
        {"no table", [](Entries& e) { e.erase("segments_table.bin"); }},
        {"no batch info", [](Entries& e) { e.erase("batch_info.bin"); }},
        {"no segment records", [](Entries& e) { e.erase("segments_info.bin"); }},
        {"no batch data", [](Entries& e) { e.erase("batch_data.bin"); }},
        {"not BAT", [](Entries& e) { e["header.bin"][0] = 'X'; }},
        {"short header", [](Entries& e) { e["header.bin"].resize(30); }},
        {"huge batch count", [](Entries& e) { put32(e["header.bin"], 32, 0xFFFFFFFFu); }},
        {"more batches than written", [](Entries& e) { put32(e["header.bin"], 32, 3); }},
        {"huge segment count", [](Entries& e) { put32(e["header.bin"], 36, 0x7FFFFFFFu); }},
        {"table shorter than its count", [](Entries& e) { e["segments_table.bin"].resize(20); }},
        {"not ABAT", [](Entries& e) { e["batch_info.bin"][1] = 'X'; }},
        {"more statics than segments", [](Entries& e) { e["batch_info.bin"][6] = 9; }},
        {"more segments than the table", [](Entries& e) { e["batch_info.bin"][4] = 9; }},
        {"first index past the table", [](Entries& e) { put32(e["segments_info.bin"], 0, 999); }},
        {"overlapping batches", [](Entries& e) { put32(e["segments_info.bin"], 3 * 49, 0); }},
        {"index range past the buffer", [](Entries& e) { put32(e["segments_info.bin"], 32, 5000); }},
        {"cut segment records", [](Entries& e) { e["segments_info.bin"].resize(100); }},
        {"cut batch data", [](Entries& e) { e["batch_data.bin"].resize(e["batch_data.bin"].size() / 2); }},
        {"table entry in the wrong batch", [](Entries& e) { put32(e["segments_table.bin"], 0, 1); }},
        {"table position past the batch", [](Entries& e) { put32(e["segments_table.bin"], 4, 7); }},
    };
    // Taken before the loop, so a failed load that keeps the boxes it had already drawn from the
    // pool shows up as a lower count afterwards.
    const size_t freeBoxes = memory::Aabbox3dfPool::getFreeCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entries edited = good;
        c.edit(edited);
        CBatchMesh back;
        // A new recorder for each case, so an error logged by an earlier one cannot satisfy the
        // check.
        testkit::ImageLogRecorder log;
        EXPECT_FALSE(load(back, archiveFrom(edited), &driver));
        EXPECT_TRUE(log.hasError());
        EXPECT_EQ(back.getMeshBufferCount(), 0u);
        EXPECT_EQ(back.getSegmentCount(), 0u);
    }
    EXPECT_GE(memory::Aabbox3dfPool::getFreeCount(), freeBoxes) << "no pooled box is lost";
    CBatchMesh back;
    testkit::ImageLogRecorder log;
    EXPECT_FALSE(load(back, "not a zip at all", &driver));
    // Loads into the mesh whose last load failed, so a failure must leave it usable. It also shows
    // that unpacking and zipping again does no damage, and that the failures above come from the
    // edits.
    EXPECT_TRUE(load(back, archiveFrom(good), &driver)) << "the unedited entries load";
}

// A database entry that is listed but cannot be opened (its bytes fail their check) fails the
// load instead of being used.
TEST_F(BatchArchiveTest, AnUnreadableMaterialsEntryFailsTheLoad)
{
    Entries entries = entriesOf(archiveOf(*mesh, os::EE_LITTLE));
    entries["materials.bdae"] = "not really a database";
    std::string archive = archiveFrom(entries);
    // The first match is the name in the entry's local header, as the zip directory, which repeats
    // the names, comes at the end.
    const size_t name = archive.find("materials.bdae");
    ASSERT_NE(name, std::string::npos);
    // In a zip the entry's data follows the name and an optional extra field. Flipping one bit
    // here leaves the entry listed while its contents no longer match their checksum.
    archive[name + std::strlen("materials.bdae")] ^= 0x20;
    CBatchMesh back;
    testkit::ImageLogRecorder log;
    EXPECT_FALSE(load(back, archive, &driver));
    EXPECT_TRUE(log.contains("materials.bdae", ELL_ERROR));
    EXPECT_EQ(back.getMeshBufferCount(), 0u);
}

TEST_F(BatchArchiveTest, EmptyBatchHeaderGivesAnEmptyBatch)
{
    CBatchMesh meshWithEmpty;
    meshWithEmpty.addBatch();
    addBatch(meshWithEmpty, {{3, 3, 0}});
    // The empty batch has no buffer to write; give it one without segments.
    meshWithEmpty.setBuffer(0, testkit::makeIndexedMeshBuffer(&driver, {V(0, 0, 0)}, {0, 0, 0}), nullptr);
    meshWithEmpty.sort(&driver);
    CBatchMesh back;
    ASSERT_TRUE(load(back, archiveOf(meshWithEmpty, os::EE_LITTLE), &driver));
    // The empty batch keeps its place in front, with a range that begins and ends at record 0, and
    // the next batch still gets its one segment.
    EXPECT_EQ(back.getBatch(0).FirstSegment, 0);
    EXPECT_EQ(back.getBatch(0).EndSegment, 0);
    EXPECT_EQ(back.getBatch(1).getSegmentCount(), 1u);
}

// Materials travel as database indices with the database in the archive.
TEST(BatchArchiveMaterialsTest, MaterialsComeBackFromTheArchivedDatabase)
{
    testkit::ScopedMaterialLog log;
    testkit::MaterialTestDriver driver{video::EDT_OGLES1, 4, 6, new video::CFixedGLShaderManager};
    authoring::SceneDatabaseBuilder builder;
    collada::SMaterial& lost = builder.addMaterial("lost");
    // The builder is given no effect, so neither the index nor the URL leads to one;
    // constructMaterial must still return a material.
    lost.Effect = 7;
    lost.EffectUrl = "#nowhere";
    const std::string path = testkit::registerAs(builder, "batch_materials.bdae");
    boost::intrusive_ptr<video::CMaterial> material;
    {
        collada::CColladaDatabase database(path.c_str(), nullptr);
        material = database.constructMaterial(&driver, 0, nullptr);
    }
    // The block above has already released the database object, so the manager can drop the file
    // before it is read again as plain bytes.
    collada::CResFileManager::Inst->unload(path.c_str(), true);
    ASSERT_TRUE(material);

    CBatchMesh mesh;
    mesh.addBatch();
    mesh.addSegment(3, 3, 0);
    mesh.setBuffer(0, testkit::makeIndexedMeshBuffer(&driver, {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}, {0, 1, 2}),
                   material);
    mesh.addBatch();
    mesh.addSegment(3, 3, 0);
    mesh.setBuffer(1, testkit::makeIndexedMeshBuffer(&driver, {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}, {0, 1, 2}),
                   nullptr);
    mesh.sort(&driver);
    boost::intrusive_ptr<io::IReadFile> database(io::createReadFile(path.c_str()), false);
    ASSERT_TRUE(database);
    // One database material index per batch. The second batch was given no material, yet it comes
    // back with one because its index here is 0.
    const std::vector<u16> indices = {0, 0};
    boost::intrusive_ptr<io::CMemoryWriteFile> out(new io::CMemoryWriteFile(), false);
    ASSERT_TRUE(mesh.save(out.get(), &driver, os::EE_BIG, false, false, database.get(), &indices));
    const std::string archive((const char*)out->getBuffer(), out->getBufferSize());
    EXPECT_EQ(entriesOf(archive).count("materials.bdae"), 1u);

    CBatchMesh back;
    ASSERT_TRUE(load(back, archive, &driver));
    for (u32 b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(back.getMaterial(b));
        // The loaded material is a different object, so the renderers are compared by name.
        EXPECT_STREQ(back.getMaterial(b)->getMaterialRenderer()->getName(),
                     material->getMaterialRenderer()->getName());
        ASSERT_TRUE(back.getMaterialVertexAttributeMap(b));
        const boost::intrusive_ptr<video::CVertexAttributeMap>* maps = back.getMaterialVertexAttributeMap(b)->get(back.getMaterial(b)->getTechnique());
        ASSERT_TRUE(maps && maps[0]);
        EXPECT_EQ((*maps[0])[video::EVA_POSITION], 0) << "position from the buffer's first stream";
    }
    driver.getMaterialRendererManager()->removeAll(true);
}

} // namespace

}  // namespace test_BatchMeshTest
}  // namespace
