/*
 * Tests the binary form of mesh buffers: vertex streams and a primitive stream written to memory
 * and read back through a driver. Vertex data that starts in separate buffers is interleaved on
 * saving, so a loaded mesh has one shared vertex buffer with new offsets and strides. The tests
 * compare values and not layouts, in both byte orders, and also check the exact sizes and offsets
 * of the record. The rest covers refusal: cut records, the wrong byte order, indices past the
 * vertices and streams that cannot be written. The fixture supplies a null driver and a small
 * sample mesh, which many tests alter before saving.
 */
#include "eng/IDevice.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/IReadFile.h"
#include "eng/io/MeshBufferDriverIO.h"
#include "eng/video/CNullDriver.h"
#include "support/ImageLogRecorder.h"
#include "support/StubDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_MeshBufferDriverIOTest {

using namespace eng;
using namespace eng::io;
using namespace eng::video;

namespace {

using testkit::StubDevice;

SCreationParameters Params()
{
    SCreationParameters p;
    p.windowSize[0] = 64;
    p.windowSize[1] = 64;
    return p;
}

// Copies by explicit length because the data contains zero bytes. Call it before dropping the
// file, which owns the memory.
std::string Bytes(CMemoryWriteFile* w) { return std::string((const char*)w->getBuffer(), w->getBufferSize()); }

// The driver is created from the device, so the member order matters: device is initialised first
// and released last.
struct MeshBufferDriverIOTest : ::testing::Test {
    boost::intrusive_ptr<StubDevice> device{new StubDevice(Params()), false};
    boost::intrusive_ptr<CNullDriver> driver{createNullDriver(device.get()), false};

    // Copies the data into a heap block and passes that block on to the buffer, so callers may
    // hand in local arrays. Nothing here frees the block.
    boost::intrusive_ptr<IBuffer> buffer(E_BUFFER_TYPE type, const void* data, u32 size)
    {
        u8* block = new u8[size];
        std::memcpy(block, data, size);
        return driver->createBuffer(type, EBU_MEMORY, size, block, true);
    }

    // Float position (3) in one buffer, unsigned 16-bit texture coordinate (2)
    // in another, 4 vertices; triangles over 16-bit indices 1, 2, 3.
    boost::intrusive_ptr<scene::CMeshBuffer> sample()
    {
        const f32 pos[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11.5f};
        const u16 uv[8] = {1, 0x0203, 3, 4, 5, 6, 0xFFFF, 8};
        SVertexStream recs[2];
        recs[0].Buffer = buffer(EBT_VERTEX, pos, sizeof pos);
        recs[0].Type = EVAVT_FLOAT;
        recs[0].Count = 3;
        recs[0].Stride = 12;
        recs[1].Buffer = buffer(EBT_VERTEX, uv, sizeof uv);
        recs[1].Type = EVAVT_USHORT;
        recs[1].Count = 2;
        recs[1].Stride = 4;
        // The entries are pairs of scale and offset, first for the position and then for the
        // texture coordinate. The position pair is neutral, while the other one changes values.
        const core::vector3d<f32> decode[4] = {{1, 1, 1}, {0, 0, 0}, {0.5f, 0.25f, 1}, {-1, 2, 3}};
        boost::intrusive_ptr<scene::CMeshBuffer> mb(new scene::CMeshBuffer(), false);
        // The arguments are vertex count, attribute mask, number of texture coordinate sets,
        // number of records, the records and their decode pairs. Mask 0x3 names the position and
        // the first texture coordinate.
        mb->VertexStreams = CVertexStreams::allocate(4, 0x3, 1, 2, recs, decode);
        const u16 idx[4] = {9, 1, 2, 3}; // the stream starts after the first index
        mb->PrimitiveStream.IndexBuffer = buffer(EBT_INDEX, idx, sizeof idx);
        // The offset is in bytes, so 2 skips one 16-bit index, and the 9, which names no vertex,
        // is not used.
        mb->PrimitiveStream.IndexOffset = 2;
        mb->PrimitiveStream.ElementCount = 3;
        mb->PrimitiveStream.VertexStart = 0;
        mb->PrimitiveStream.VertexEnd = 4;
        mb->PrimitiveStream.IndexType = EIT_16BIT;
        mb->PrimitiveStream.PrimitiveType = EPT_TRIANGLES;
        return mb;
    }
};

// The value bytes of vertex v of a stream.
std::string Value(const SVertexStream& s, u32 v)
{
    // Finds the value by the stream's own offset and stride, so the same code reads separate and
    // interleaved buffers.
    const u8* p = static_cast<const u8*>(s.Buffer->getData()) + s.Offset + v * s.Stride;
    return std::string((const char*)p, s.getValueSize());
}

// Takes the original first and the loaded mesh second; the checks on the shared buffer and the
// zero index offset apply only to the second. A failed ASSERT leaves just this function, and the
// calling test goes on. The index comparison assumes 16-bit indices.
void ExpectSameMesh(const scene::CMeshBuffer& a, const scene::CMeshBuffer& b)
{
    ASSERT_TRUE(b.VertexStreams);
    const CVertexStreams& x = *a.VertexStreams;
    const CVertexStreams& y = *b.VertexStreams;
    EXPECT_EQ(y.getVertexCount(), x.getVertexCount());
    EXPECT_EQ(y.getAttributeMask(), x.getAttributeMask());
    ASSERT_EQ(y.getRecordCount(), x.getRecordCount());
    ASSERT_EQ(y.getTextureCoordinateSets(), x.getTextureCoordinateSets());
    for (u32 i = 0; i < x.getRecordCount(); ++i) {
        EXPECT_EQ(y[i].Attribute, x[i].Attribute);
        EXPECT_EQ(y[i].Type, x[i].Type);
        EXPECT_EQ(y[i].Count, x[i].Count);
        EXPECT_EQ(y[i].Buffer, y[0].Buffer) << "one shared vertex buffer";
        for (u32 v = 0; v < x.getVertexCount(); ++v)
            EXPECT_EQ(Value(y[i], v), Value(x[i], v)) << i << " " << v;
    }
    // The bound is inclusive because set 0 belongs to the position and the texture coordinate sets
    // follow from 1.
    for (u32 i = 0; i <= x.getTextureCoordinateSets(); ++i) {
        EXPECT_EQ(y.getDecode(i)[0], x.getDecode(i)[0]);
        EXPECT_EQ(y.getDecode(i)[1], x.getDecode(i)[1]);
    }
    const CPrimitiveStream& p = a.PrimitiveStream;
    const CPrimitiveStream& q = b.PrimitiveStream;
    EXPECT_EQ(q.ElementCount, p.ElementCount);
    EXPECT_EQ(q.VertexStart, p.VertexStart);
    EXPECT_EQ(q.VertexEnd, p.VertexEnd);
    EXPECT_EQ(q.IndexType, p.IndexType);
    EXPECT_EQ(q.PrimitiveType, p.PrimitiveType);
    // Saving starts at the first index in use, so the loaded stream has no offset. The comparison
    // below skips the original's offset to match.
    EXPECT_EQ(q.IndexOffset, 0u);
    ASSERT_TRUE(q.IndexBuffer);
    EXPECT_EQ(q.IndexBuffer->getType(), EBT_INDEX);
    EXPECT_EQ(0, std::memcmp(q.IndexBuffer->getData(), (const u8*)p.IndexBuffer->getData() + p.IndexOffset,
                             p.ElementCount * 2));
}

} // namespace

TEST_F(MeshBufferDriverIOTest, MeshBufferRoundTripsInBothByteOrders)
{
    boost::intrusive_ptr<scene::CMeshBuffer> mb = sample();
    ASSERT_TRUE(mb->VertexStreams);
    // 12 bytes of position plus 4 bytes of texture coordinate.
    EXPECT_EQ(getVertexStreamsStride(mb->VertexStreams), 16u);
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        CMemoryWriteFile* w = new CMemoryWriteFile();
        // vOff receives the distance from the start of the record to the vertex data. iOff counts
        // from the start of the primitive stream, which follows the vertices.
        unsigned long vOff = 0, iOff = 0;
        ASSERT_TRUE(save(mb, w, big, &vOff, &iOff));
        // Two records back to back read one after the other.
        ASSERT_TRUE(save(mb, w, big, nullptr, nullptr));
        // One flag byte, a 4-byte field, two stream entries of 12 bytes, 24 bytes of scale and
        // offset for the position, 24 for the one texture coordinate set, and another 4-byte
        // field: 81 in total.
        EXPECT_EQ(vOff, 1u + 4 + 24 + 24 + 24 * 1 + 4);
        EXPECT_EQ(iOff, 24u);
        const std::string bytes = Bytes(w);
        w->drop();
        const size_t recordSize = bytes.size() / 2;
        // 81 bytes up to the vertices, 64 of vertices, 24 for the primitive header and 6 of
        // indices give 175.
        ASSERT_EQ(recordSize, vOff + 4 * 16 + 24 + 6);
        const std::string indices = bytes.substr(vOff + 4 * 16 + iOff, 6);
        // The explicit length is needed because the strings contain zero bytes. Index 9 is absent,
        // as it lies before the stream's offset.
        EXPECT_EQ(indices, big ? std::string("\0\1\0\2\0\3", 6) : std::string("\1\0\2\0\3\0", 6));

        // One reader serves both loads, so the second works only if the first stops exactly at the
        // end of its record.
        IReadFile* r = createMemoryReadFile(bytes.data(), (long)bytes.size(), "mb", false);
        for (int k = 0; k < 2; ++k) {
            boost::intrusive_ptr<scene::CMeshBuffer> back = loadMB(r, big, driver.get());
            ASSERT_TRUE(back);
            ExpectSameMesh(*mb, *back);
            const CVertexStreams& vs = *back->VertexStreams;
            EXPECT_EQ(vs[0].Offset, 0u);
            EXPECT_EQ(vs[1].Offset, 12u);
            EXPECT_EQ(vs[0].Stride, 16u);
            EXPECT_EQ(vs[0].Buffer->getSize(), 64u);
            // A float position needs no decoding, a 16-bit texture coordinate does.
            EXPECT_EQ(vs.getState() & CVertexStreams::ES_QUANTIZED_BASE, 0);
            EXPECT_NE(vs.getState() & (CVertexStreams::ES_QUANTIZED_BASE << 1), 0);
        }
        // Two loads consume the whole file, with no bytes left over and none read twice.
        EXPECT_EQ(r->getPos(), (long)bytes.size());
        r->drop();
    }
}

TEST_F(MeshBufferDriverIOTest, RecordOfMixedSizesPadsEachStreamToItsValueSize)
{
    const u16 pos[3] = {0x0102, 0x0304, 0x0506};
    const f32 f = 1.5f;
    const u8 b = 0x7E;
    // Three streams with elements of 2, 4 and 1 bytes, for a single vertex, so that gaps have to
    // appear between them.
    SVertexStream recs[3];
    recs[0].Buffer = buffer(EBT_VERTEX, pos, 6);
    recs[0].Type = EVAVT_SHORT;
    recs[0].Count = 3;
    recs[0].Stride = 6;
    recs[1].Buffer = buffer(EBT_VERTEX, &f, 4);
    recs[1].Type = EVAVT_FLOAT;
    recs[1].Count = 1;
    recs[1].Stride = 4;
    recs[2].Buffer = buffer(EBT_VERTEX, &b, 1);
    recs[2].Type = EVAVT_UBYTE;
    recs[2].Count = 1;
    recs[2].Stride = 1;
    // Attributes 0, 17 and 18: no further quantisable attribute.
    const u32 mask = 1u | (1u << 17) | (1u << 18);
    // With no texture coordinate sets there is just the pair for the position.
    const core::vector3d<f32> decode[2] = {{2, 2, 2}, {1, 1, 1}};
    boost::intrusive_ptr<CVertexStreams> vs = CVertexStreams::allocate(1, mask, 0, 3, recs, decode);
    ASSERT_TRUE(vs);
    // The shorts take bytes 0 to 5, the float needs a multiple of 4 and takes 8 to 11, and the
    // byte sits at 12. The 13 bytes are then padded to 14, not to 16.
    EXPECT_EQ(getVertexStreamsStride(vs), 14u);

    CMemoryWriteFile* w = new CMemoryWriteFile();
    // The return value covers the header only, 4 + 36 + 24 + 4 = 68. The 14 bytes of vertex data
    // come on top, as the next size check shows.
    EXPECT_EQ(save(vs, w, false), 4u + 3 * 12 + 24 + 4);
    const std::string bytes = Bytes(w);
    w->drop();
    ASSERT_EQ(bytes.size(), 68u + 14);
    std::string rec = bytes.substr(68);
    // Filled with zeros because the padding at bytes 6, 7 and 13 has to be written as zero.
    std::string want(14, '\0');
    std::memcpy(&want[0], pos, 6);
    std::memcpy(&want[8], &f, 4);
    want[12] = (char)b;
    EXPECT_EQ(rec, want);

    IReadFile* r = createMemoryReadFile(bytes.data(), (long)bytes.size(), "vs", false);
    boost::intrusive_ptr<CVertexStreams> back = loadVS(r, false, driver.get());
    r->drop();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getAttributeMask(), mask);
    EXPECT_EQ((*back)[1].Offset, 8u);
    EXPECT_EQ((*back)[2].Offset, 12u);
    // A 16-bit position keeps its scale and offset in use.
    EXPECT_NE(back->getState() & CVertexStreams::ES_QUANTIZED_BASE, 0);
    EXPECT_EQ(back->getDecode(0)[0], core::vector3d<f32>(2, 2, 2));
}

TEST_F(MeshBufferDriverIOTest, UnindexedStreamTakesItsCountFromTheVertexRange)
{
    CPrimitiveStream ps;
    // Deliberately disagrees with the vertex range. Without indices the loaded count is 40 - 10 =
    // 30, and this 7 is lost.
    ps.ElementCount = 7;
    ps.VertexStart = 10;
    ps.VertexEnd = 40;
    ps.IndexType = EIT_NONE;
    ps.PrimitiveType = EPT_LINES;
    CMemoryWriteFile* w = new CMemoryWriteFile();
    // With no indices the 24-byte header is the whole record.
    EXPECT_EQ(save(ps, w, true), 24u);
    const std::string bytes = Bytes(w);
    w->drop();
    ASSERT_EQ(bytes.size(), 24u);
    IReadFile* r = createMemoryReadFile(bytes.data(), (long)bytes.size(), "ps", false);
    CPrimitiveStream back = loadPS(r, true, driver.get());
    r->drop();
    EXPECT_FALSE(back.IndexBuffer);
    EXPECT_EQ(back.ElementCount, 30u);
    EXPECT_EQ(back.VertexStart, 10u);
    EXPECT_EQ(back.VertexEnd, 40u);
    EXPECT_EQ(back.IndexType, EIT_NONE);
    EXPECT_EQ(back.PrimitiveType, EPT_LINES);
}

TEST_F(MeshBufferDriverIOTest, CutOrMisreadRecordsAreRefused)
{
    boost::intrusive_ptr<scene::CMeshBuffer> mb = sample();
    CMemoryWriteFile* w = new CMemoryWriteFile();
    ASSERT_TRUE(save(mb, w, true, nullptr, nullptr));
    const std::string bytes = Bytes(w);
    w->drop();
    // Sizes 1, 10 and 60 end inside the 81-byte header. Cutting 30 from 175 leaves 145, the exact
    // end of the vertices, and cutting 1 removes half of the last index.
    for (size_t cut : {size_t(0), size_t(1), size_t(10), size_t(60), bytes.size() - 30, bytes.size() - 1}) {
        IReadFile* r = createMemoryReadFile(bytes.data(), (long)cut, "cut", false);
        EXPECT_FALSE(loadMB(r, true, driver.get())) << cut;
        r->drop();
    }
    // Big-endian read as little-endian: the header count is byte-swapped.
    IReadFile* r = createMemoryReadFile(bytes.data(), (long)bytes.size(), "swapped", false);
    EXPECT_FALSE(loadMB(r, false, driver.get()));
    r->drop();
    r = createMemoryReadFile(bytes.data(), (long)bytes.size(), "nodriver", false);
    // Loading creates its buffers through the driver, so a null one is refused even though the
    // data is complete.
    EXPECT_FALSE(loadMB(r, true, nullptr));
    r->drop();
}

// Drawing reads every vertex an index or the vertex range names: a record naming a vertex past
// its own is refused.
TEST_F(MeshBufferDriverIOTest, RecordsNamingVerticesPastTheirOwnAreRefused)
{
    // lastIndex matters only when indexed is set; otherwise the vertex range alone decides which
    // vertices are drawn.
    struct Case {
        const char* name;
        u16 lastIndex;
        bool indexed;
        u32 vertexEnd;
        bool loads;
    } cases[] = {
        {"last index is the last vertex", 3, true, 4, true},
        {"index one past the vertices", 4, true, 4, false},
        {"index far past the vertices", 0xFFFF, true, 4, false},
        {"vertex range over every vertex", 0, false, 4, true},
        {"vertex range past the vertices", 0, false, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<scene::CMeshBuffer> mb = sample();
        CPrimitiveStream& ps = mb->PrimitiveStream;
        if (c.indexed) {
            // Slot 3 is the last index in use, because the stream skips slot 0. The sample is
            // rebuilt for each case, so the change does not carry over.
            static_cast<u16*>(ps.IndexBuffer->getData())[3] = c.lastIndex;
        } else {
            // Buffer and type are cleared together so that the stream counts as not indexed.
            ps.IndexBuffer = nullptr;
            ps.IndexType = EIT_NONE;
        }
        ps.VertexEnd = c.vertexEnd;
        // The limit must be checked on converted values: index 3 stored in the other byte order
        // reads as 0x0300 = 768 and would be refused wrongly.
        for (bool big : {false, true}) {
            CMemoryWriteFile* w = new CMemoryWriteFile();
            ASSERT_TRUE(save(mb, w, big, nullptr, nullptr));
            const std::string bytes = Bytes(w);
            w->drop();
            IReadFile* r = createMemoryReadFile(bytes.data(), (long)bytes.size(), "mb", false);
            // Created after saving, so only messages from loading are recorded.
            testkit::ImageLogRecorder log;
            EXPECT_EQ((bool)loadMB(r, big, driver.get()), c.loads) << big;
            // An error is expected exactly when loading is refused; a record that loads must log
            // none.
            EXPECT_EQ(log.hasError(), !c.loads) << big;
            r->drop();
        }
    }
}

TEST_F(MeshBufferDriverIOTest, SetsWithoutAWritableFormAreRefused)
{
    // No buffer on the position.
    boost::intrusive_ptr<scene::CMeshBuffer> mb = sample();
    (*mb->VertexStreams)[0].makeUnused();
    CMemoryWriteFile* w = new CMemoryWriteFile();
    unsigned long vOff = 7;
    EXPECT_FALSE(save(mb, w, false, &vOff, nullptr));
    // A stride of 0 is how a set that cannot be written is reported.
    EXPECT_EQ(getVertexStreamsStride(mb->VertexStreams), 0u);

    // A stream whose values run past its buffer.
    mb = sample();
    // Five vertices need 5 * 12 = 60 bytes of position, but the buffer has 48. The save returns 0,
    // which signals refusal, since a written set has a header size above zero.
    mb->VertexStreams->setVertexCount(5);
    EXPECT_EQ(save(boost::intrusive_ptr<const CVertexStreams>(mb->VertexStreams), w, false), 0u);
    // Indices past their buffer.
    mb = sample();
    // The offset of 2 plus 4 * 2 bytes reaches byte 10 of an 8-byte buffer.
    mb->PrimitiveStream.ElementCount = 4;
    EXPECT_EQ(save(mb->PrimitiveStream, w, false), 0u);
    w->drop();
}

}  // namespace test_MeshBufferDriverIOTest
}  // namespace
