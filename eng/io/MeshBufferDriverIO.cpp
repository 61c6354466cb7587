/*
 * Converts between driver-side mesh data and the plain blocks that the record reader and writer
 * work on. Saving describes the streams as pointers into the buffers' memory copies, checks them
 * against the buffer sizes and passes them to the writer. Loading runs the other way: the reader
 * fills memory held by an SBlockHolder, a driver buffer takes that memory over, and the streams
 * are built on top of it. A mesh buffer is put together only after both its vertex and its
 * primitive half have succeeded.
 */
#include "eng/io/MeshBufferDriverIO.h"

#include "eng/io/MeshBufferFile.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace eng {
namespace io {

namespace {

// Returns false so that a refusal fits in one statement; functions that return a pointer use the
// comma form, which logs and then yields nullptr.
bool fail(const char* what)
{
    os::Printer::log("mesh buffer record:", what, ELL_ERROR);
    return false;
}

// The streams with a buffer as the record writer sees them; every stream's
// values for all vertices must lie inside its buffer's memory copy.
bool describeVertices(const video::CVertexStreams& vs, SVertexBlockSource& out)
{
    out = SVertexBlockSource();
    out.VertexCount = vs.getVertexCount();
    for (const video::SVertexStream& s : vs) {
        if (!s.Buffer)
            continue;
        const u8* data = static_cast<const u8*>(s.Buffer->getData());
        const u64 size = s.getValueSize();
        if (!data || size == 0)
            return fail("stream without memory or value size");
        // The last vertex needs only its value, not a full stride: offset 12, stride 32, 10
        // vertices and an 8-byte value need 12 + 9 * 32 + 8 = 308 bytes. The 64-bit sum cannot
        // wrap, and the count test keeps VertexCount - 1 from underflowing.
        if (out.VertexCount > 0 &&
            (u64)s.Offset + (u64)(out.VertexCount - 1) * s.Stride + size > (u64)s.Buffer->getSize())
            return fail("stream runs past its buffer");
        SVertexStreamSource src;
        src.Data = data + s.Offset;
        src.Attribute = s.Attribute;
        src.ValueType = s.Type;
        src.ComponentCount = s.Count;
        src.Stride = s.Stride;
        out.Streams.push_back(src);
    }
    if (out.Streams.empty() || out.Streams[0].Attribute != video::EVA_POSITION)
        return fail("no position stream with a buffer");
    // Pair 0 belongs to the position, the rest to the texture coordinate sets. writeVertexBlock
    // refuses the block unless their number matches the streams described above.
    for (u32 i = 0; i <= vs.getTextureCoordinateSets(); ++i) {
        const core::vector3d<f32>* d = vs.getDecode(i);
        SScaleOffset p;
        p.Scale = d[0];
        p.Offset = d[1];
        out.Pairs.push_back(p);
    }
    return true;
}

bool describePrimitives(const video::CPrimitiveStream& ps, SPrimitiveBlock& out)
{
    out = SPrimitiveBlock();
    out.PrimitiveType = ps.PrimitiveType;
    out.IndexType = ps.IndexType;
    out.IndexCount = ps.ElementCount;
    out.FirstVertex = ps.VertexStart;
    out.VertexEnd = ps.VertexEnd;
    // Indices keeps its default here; the writer then refuses an indexed type whose count is not
    // zero.
    if (!ps.IndexBuffer)
        return true;
    const u8* data = static_cast<const u8*>(ps.IndexBuffer->getData());
    const u64 size = (u64)ps.ElementCount * video::CPrimitiveStream::getIndexSize(ps.IndexType);
    // A size of zero covers both an empty index list and an index type without an element size.
    if (!data || size == 0 || (u64)ps.IndexOffset + size > (u64)ps.IndexBuffer->getSize())
        return fail("index data outside its buffer");
    out.Indices = data + ps.IndexOffset;
    return true;
}

// Holds the block a reader fills until a driver buffer takes it over.
struct SBlockHolder {
    // Owned here until toBuffer succeeds, so a load that fails earlier frees it with the holder.
    std::unique_ptr<u8[]> Block;
    u32 Size = 0;
    SRecordDataAllocator allocator()
    {
        // The function captures this, so the holder has to stay in place and outlive the reader
        // call.
        return [this](u32 size) -> u8* {
            // Exhausted memory gives null, which the readers report, instead of an exception. A
            // size of 0 still allocates one byte, so that toBuffer does not take an empty record
            // for a missing block.
            Block.reset(new (std::nothrow) u8[size ? size : 1]());
            Size = size;
            return Block.get();
        };
    }
    boost::intrusive_ptr<video::IBuffer> toBuffer(video::IVideoDriver* driver, video::E_BUFFER_TYPE type)
    {
        if (!Block)
            return nullptr;
        boost::intrusive_ptr<video::IBuffer> b = driver->createBuffer(type, video::EBU_MEMORY, Size, Block.get(), true);
        // Given up only once the buffer exists; after a null result the holder still has to free
        // the block.
        if (b)
            Block.release();
        return b;
    }
};

boost::intrusive_ptr<video::CVertexStreams> makeVertexStreams(const SVertexBlock& block, SBlockHolder& data,
                                                             video::IVideoDriver* driver)
{
    // One bit per attribute. A repeated attribute sets no new bit and one of 32 or more sets none,
    // so in both cases the bit count falls short of the header count and the block is refused.
    u32 mask = 0;
    for (const SVertexStreamHeader& h : block.Headers)
        if (h.Attribute < 32)
            mask |= 1u << h.Attribute;
    // Keeps bits 1 to 16, the attributes with a scale and offset of their own. Attributes 0, 1, 2
    // and 17 give mask 0x20007, of which bits 1 and 2 remain: two sets, so three pairs with the
    // position's.
    const u32 textureSets = (u32)std::popcount(mask & 0x1FFFEu);
    // Header i fills slot i: the headers must be exactly the slots of the mask.
    if ((u32)std::popcount(mask) != block.Headers.size() || block.Pairs.size() != textureSets + 1 ||
        block.Headers.size() > 255)
        return fail("stream headers do not match their slots"), nullptr;
    boost::intrusive_ptr<video::IBuffer> buffer = data.toBuffer(driver, video::EBT_VERTEX);
    if (!buffer)
        return fail("no vertex buffer"), nullptr;

    std::vector<video::SVertexStream> records(block.Headers.size());
    // The streams share one interleaved buffer and one stride, and differ in their offsets. The
    // stride was read from a 16-bit field, so the cast loses nothing.
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].Buffer = buffer;
        records[i].Offset = block.Headers[i].Offset;
        records[i].Type = block.Headers[i].ValueType;
        records[i].Count = block.Headers[i].ComponentCount;
        records[i].Stride = (u16)block.Stride;
    }
    // Flattened to scale, offset, scale, offset, the layout describeVertices reads back through
    // getDecode.
    std::vector<core::vector3d<f32>> decode;
    for (const SScaleOffset& p : block.Pairs) {
        decode.push_back(p.Scale);
        decode.push_back(p.Offset);
    }
    boost::intrusive_ptr<video::CVertexStreams> vs = video::CVertexStreams::allocate(
        block.VertexCount, mask, (u8)textureSets, (u8)records.size(), records.data(), decode.data());
    if (!vs)
        return fail("vertex streams refused"), nullptr;
    vs->updateHomogeneityInternal(false);
    // A non-float position or texture coordinate needs its scale and offset.
    u16 state = vs->getState();
    const u32 quantizable = textureSets + 1;
    // Ascending headers put the texture coordinates right after the position, so i is both slot
    // and bit number. The bit follows the slot, not the attribute: attributes 0 and 3 use bits 0
    // and 1.
    for (u32 i = 0; i < quantizable; ++i) {
        const u16 bit = (u16)(video::CVertexStreams::ES_QUANTIZED_BASE << i);
        state = (*vs)[i].Type == video::EVAVT_FLOAT ? (u16)(state & ~bit) : (u16)(state | bit);
    }
    vs->setState(state);
    vs->setVertexCount(block.VertexCount);
    return vs;
}

// Through ok, loadMB can tell a failed index buffer from primitives that have no indices; loadPS
// returns the empty stream in either case.
video::CPrimitiveStream makePrimitiveStream(const SPrimitiveBlock& block, SBlockHolder& data,
                                            video::IVideoDriver* driver, bool& ok)
{
    video::CPrimitiveStream ps;
    ok = true;
    if (block.IndexType != video::EIT_NONE) {
        ps.IndexBuffer = data.toBuffer(driver, video::EBT_INDEX);
        if (!ps.IndexBuffer) {
            ok = fail("no index buffer");
            return video::CPrimitiveStream();
        }
    }
    // The loaded block begins with the first index, whatever offset the saved stream had.
    ps.IndexOffset = 0;
    ps.ElementCount = block.IndexCount;
    ps.VertexStart = block.FirstVertex;
    ps.VertexEnd = block.VertexEnd;
    ps.IndexType = (u16)block.IndexType;
    ps.PrimitiveType = (u16)block.PrimitiveType;
    return ps;
}

// True when every vertex the primitives name (each index, or the vertex range without indices)
// lies among the record's own vertices: drawing reads them all.
bool primitivesWithinVertices(const SPrimitiveBlock& p, u32 vertexCount)
{
    // VertexEnd is one past the last vertex, so a range ending at 24 fits 24 vertices.
    if (p.IndexType == video::EIT_NONE)
        return p.VertexEnd <= vertexCount;
    const u32 is = getIndexTypeByteSize(p.IndexType);
    for (u32 i = 0; i < p.IndexCount; ++i) {
        // Zeroed first because memcpy fills only the low bytes: a 2-byte index stored as 2C 01
        // reads as 300. The reader has already brought the indices into native order.
        u32 index = 0;
        std::memcpy(&index, p.Indices + (size_t)i * is, is); // native order on a little-endian host
        if (index >= vertexCount)
            return false;
    }
    return true;
}

} // namespace

u32 getVertexStreamsStride(const boost::intrusive_ptr<const video::CVertexStreams>& streams)
{
    if (!streams)
        return 0;
    SVertexBlockSource src;
    if (!describeVertices(*streams, src))
        return 0;
    std::vector<u32> offsets;
    u32 stride = 0;
    // The same calculation as the writer's, so this is the stride a record would hold, which can
    // differ from the strides of the live streams.
    return computeVertexRecordLayout(src.Streams, offsets, stride) ? stride : 0;
}

bool save(const boost::intrusive_ptr<scene::CMeshBuffer>& meshBuffer, IWriteFile* file, bool bigEndian,
          unsigned long* vertexDataOffset, unsigned long* indexDataOffset)
{
    if (!meshBuffer || !meshBuffer->VertexStreams || !file)
        return fail("nothing to write");
    SVertexBlockSource vertices;
    SPrimitiveBlock primitives;
    // Both halves are described before the first byte is written, so a refusal at this point
    // leaves the file untouched.
    if (!describeVertices(*meshBuffer->VertexStreams, vertices) ||
        !describePrimitives(meshBuffer->PrimitiveStream, primitives))
        return false;
    return writeMeshBufferRecord(file, meshBuffer->IsAppendBuffer ? 1 : 0, vertices, primitives, bigEndian, vertexDataOffset, indexDataOffset);
}

unsigned long save(const boost::intrusive_ptr<const video::CVertexStreams>& streams, IWriteFile* file,
                   bool bigEndian)
{
    SVertexBlockSource src;
    unsigned long offset = 0;
    if (!streams || !file || !describeVertices(*streams, src) || !writeVertexBlock(file, src, bigEndian, &offset))
        return 0;
    // Zero is free to mean failure: even a single stream puts 4 + 12 + 24 + 4 = 44 bytes in front
    // of the vertex data.
    return offset;
}

unsigned long save(const video::CPrimitiveStream& stream, IWriteFile* file, bool bigEndian)
{
    SPrimitiveBlock block;
    if (!file || !describePrimitives(stream, block) || !writePrimitiveBlock(file, block, bigEndian))
        return 0;
    // Six 32-bit fields come before the indices, 6 * 4 = 24; the value is the same for a stream
    // without indices.
    return 24;
}

boost::intrusive_ptr<video::CVertexStreams> loadVS(IReadFile* file, bool bigEndian, video::IVideoDriver* driver)
{
    if (!driver)
        return fail("no driver"), nullptr;
    SBlockHolder data;
    SVertexBlock block;
    if (!readVertexBlock(file, bigEndian, data.allocator(), block))
        return nullptr;
    return makeVertexStreams(block, data, driver);
}

video::CPrimitiveStream loadPS(IReadFile* file, bool bigEndian, video::IVideoDriver* driver)
{
    if (!driver) {
        fail("no driver");
        return video::CPrimitiveStream();
    }
    SBlockHolder data;
    SPrimitiveBlock block;
    if (!readPrimitiveBlock(file, bigEndian, data.allocator(), block))
        return video::CPrimitiveStream();
    bool ok;
    return makePrimitiveStream(block, data, driver, ok);
}

boost::intrusive_ptr<scene::CMeshBuffer> loadMB(IReadFile* file, bool bigEndian, video::IVideoDriver* driver)
{
    if (!driver)
        return fail("no driver"), nullptr;
    SBlockHolder vertexData;
    SBlockHolder indexData;
    u8 setting = 0;
    SVertexBlock vertices;
    SPrimitiveBlock primitives;
    if (!readMeshBufferRecord(file, bigEndian, vertexData.allocator(), indexData.allocator(), setting, vertices,
                              primitives))
        return nullptr;
    // Needs both halves, which loadVS and loadPS do not have, and runs before any driver buffer is
    // created.
    if (!primitivesWithinVertices(primitives, vertices.VertexCount))
        return fail("primitives name vertices past the record's own"), nullptr;
    boost::intrusive_ptr<video::CVertexStreams> vs = makeVertexStreams(vertices, vertexData, driver);
    if (!vs)
        return nullptr;
    bool ok;
    video::CPrimitiveStream ps = makePrimitiveStream(primitives, indexData, driver, ok);
    if (!ok)
        return nullptr;
    // With false, intrusive_ptr adds no reference and takes over the one the object is created
    // with.
    boost::intrusive_ptr<scene::CMeshBuffer> mb(new scene::CMeshBuffer(), false);
    mb->VertexStreams = vs;
    mb->PrimitiveStream = ps;
    mb->IsAppendBuffer = setting != 0;
    return mb;
}

} // namespace io
} // namespace eng
