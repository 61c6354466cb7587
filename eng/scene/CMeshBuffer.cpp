/*
 * Turns one part of a database mesh into index and vertex buffers, stream descriptions and a draw
 * range. GPU buffers are cached in the database records, so parts that use the same source share
 * them, and a later configuration adapts the existing buffer. CPartStreams checks each attribute's
 * source while gathering descriptions, and the constructor then allocates streams from its mask
 * and copies any dequantization data. The final checks come last: a part that fails keeps its
 * objects but has an empty range, so there is nothing to draw.
 */
#include "eng/scene/CMeshBuffer.h"

#include "eng/collada/SMesh.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace eng {
namespace scene {

namespace detail {

void bindBuffer(video::IBuffer& buffer, bool discardLocalCopy)
{
    // A dirty buffer is bound again even when it has a driver copy, because that copy is out of
    // date.
    const bool current = (buffer.getFlags() & video::IBuffer::EF_DEVICE_COPY) && !buffer.isDirty();
    if (!current && buffer.getUsage() != video::EBU_MEMORY)
        buffer.bindImpl(discardLocalCopy);
}

void adaptBuffer(video::IBuffer& buffer, const collada::SBufferConfig& config)
{
    const video::E_BUFFER_USAGE usage = (video::E_BUFFER_USAGE)config.Usage;
    if (buffer.getUsage() != usage) {
        // The driver copy was made for the old usage, so it goes before the usage changes.
        if (buffer.getFlags() & video::IBuffer::EF_DEVICE_COPY)
            buffer.unbindImpl();
        buffer.setUsage(usage);
        // Marks the local data as not yet uploaded, so that the next bindBuffer does not skip it.
        // Without local data there is nothing to upload.
        if (usage != video::EBU_MEMORY && buffer.getData())
            buffer.setFlags((u8)(buffer.getFlags() | video::IBuffer::EF_DIRTY));
    }
}

} // namespace detail

namespace {

// Indexed by the database's primitive kind, so the entries must keep that enum's order.
const u16 PrimitiveMap[collada::EP_COUNT] = {video::EPT_TRIANGLES, video::EPT_TRIANGLE_STRIP, video::EPT_LINES,
                                             video::EPT_LINE_STRIP, video::EPT_LINE_LOOP};

// Zero stands for an unknown type, which describable relies on to reject it.
u32 valueSize(u32 type) { return video::SVertexAttributeTypeInspection::getValueTypeSize((u16)type); }

// A stream the driver can describe: a known value type, one to four components.
bool describable(u32 type, u16 count) { return valueSize(type) != 0 && count >= 1 && count <= 4; }

// The bytes of a part's index buffer: never more than its data holds, and
// none when the count does not fit a buffer size.
u32 indexBufferBytes(const collada::SMeshBuffer& part, bool wide)
{
    // Widened to 64 bits before multiplying, so a huge count cannot wrap to a small size. For
    // example, 300 short indices need 600 bytes; if the data holds 500, the buffer gets 500 and
    // indicesFit later rejects the part.
    u64 bytes = u64(part.IndexCount) * (wide ? 4 : 2);
    if (part.Indices && bytes > part.IndexDataSize)
        bytes = part.IndexDataSize;
    return bytes > 0xFFFFFFFFu ? 0 : (u32)bytes;
}

// The cached buffer of a record: made over the database's memory on first use, else adapted.
video::IBuffer* sharedBuffer(boost::intrusive_ptr<video::IBuffer>& cache, video::IVideoDriver* driver,
                             video::E_BUFFER_TYPE type, const collada::SBufferConfig& config, u32 size,
                             const void* data)
{
    // The cache is a reference into the record, so the new buffer is stored there for later parts.
    // Size and data count only on this first call. The record keeps the ownership, and the raw
    // pointer returned is null when creation fails.
    if (!cache)
        cache = driver->createBuffer(type, (video::E_BUFFER_USAGE)config.Usage, size, const_cast<void*>(data), false);
    else
        detail::adaptBuffer(*cache, config);
    if (cache && config.BindNow)
        detail::bindBuffer(*cache, config.DiscardLocalCopy != 0);
    return cache.get();
}

// Reads and checks one part's sources; the descriptions come out in attribute order.
class CPartStreams {
public:
    CPartStreams(video::IVideoDriver* driver, collada::SMesh& mesh, const collada::SMeshBuffer& part,
                 const collada::SBufferConfig& config)
        : Driver(driver), Mesh(mesh), Config(config)
    {
        // Set before the first add, because the source checks measure against it. Split meshes
        // take it from source 0 at three values per position, so 300 values give 100 vertices.
        VertexCount = mesh.Interleaved ? mesh.VertexCount
                                       : (mesh.Sources.empty() ? 0 : mesh.Sources[0].ValueCount / 3);
        add(video::EVA_POSITION, part.Position);
        // Stops at the first negative entry, so a set placed after a gap is not read. Tangents and
        // binormals below work the same way.
        for (u32 i = 0; i < 4 && part.TexCoord[i] >= 0; ++i)
            add(video::EVA_TEXCOORD0 + i, part.TexCoord[i]);
        add(video::EVA_NORMAL, part.Normal);
        add(video::EVA_COLOR0, part.Color0);
        add(video::EVA_COLOR1, part.Color1);
        for (u32 i = 0; i < 4 && part.Tangent[i] >= 0; ++i)
            add(video::EVA_TANGENT0 + i, part.Tangent[i]);
        for (u32 i = 0; i < 4 && part.Binormal[i] >= 0; ++i)
            add(video::EVA_BINORMAL0 + i, part.Binormal[i]);
        add(video::EVA_SKIN_WEIGHTS, part.SkinWeights);
        add(video::EVA_SKIN_INDICES, part.SkinIndices);
    }

    bool Ok = true;
    u32 Mask = 0;
    u32 Count = 0;
    u32 VertexCount = 0;
    video::SVertexStreamData Streams[video::EVA_COUNT];

private:
    void add(u32 attribute, s8 source)
    {
        // A negative source means the attribute is absent. Position is let through so that its
        // absence fails the check below and clears Ok.
        if (source < 0 && attribute != video::EVA_POSITION)
            return;
        video::SVertexStreamData& d = Streams[Count];
        // On failure neither Mask nor Count moves, so the descriptions stay packed and match the
        // mask bits; the next attribute reuses the slot.
        if (!(Mesh.Interleaved ? interleaved(d, source) : split(d, source))) {
            Ok = false;
            return;
        }
        Mask |= 1u << attribute;
        ++Count;
    }

    bool interleaved(video::SVertexStreamData& d, s8 source)
    {
        collada::SInterleavedLayout* layout = Mesh.Layout;
        if (!layout || !layout->Data || source < 0 || (u32)source >= layout->Sources.size())
            return false;
        const collada::SInterleavedSource& s = layout->Sources[(u32)source];
        // The stride must fit the 16-bit field, all vertices must fit the data, and the value must
        // end inside the stride. With a stride of 24, three 4-byte values at offset 12 end at 24
        // and pass; at offset 16 they end at 28 and fail.
        if (!describable(s.Type, s.Count) || layout->Stride > 0xFFFF ||
            (u64)layout->Stride * VertexCount > layout->DataSize ||
            u64(s.Offset) + s.Count * valueSize(s.Type) > layout->Stride)
            return false;
        // All attributes of the layout share this buffer and differ only in offset, type and
        // count.
        d.Buffer = sharedBuffer(layout->Buffer, Driver, video::EBT_VERTEX, Config, layout->Stride * VertexCount,
                                layout->Data);
        d.Offset = s.Offset;
        d.Type = s.Type;
        d.Count = s.Count;
        d.Stride = (u16)layout->Stride;
        return d.Buffer != nullptr;
    }

    bool split(video::SVertexStreamData& d, s8 source)
    {
        if (source < 0 || (u32)source >= Mesh.Sources.size())
            return false;
        collada::SSource& s = Mesh.Sources[(u32)source];
        // Every source must hold a value for each vertex the positions give.
        if (!describable(s.Type, s.Count) || (u64)s.Count * VertexCount > s.ValueCount || !s.Data)
            return false;
        // Values are tightly packed, so the stride is one vertex's value: three 4-byte components
        // give 12.
        const u32 stride = s.Count * valueSize(s.Type);
        d.Buffer = sharedBuffer(s.Buffer, Driver, video::EBT_VERTEX, Config, stride * VertexCount, s.Data);
        d.Offset = 0;
        d.Type = s.Type;
        d.Count = s.Count;
        d.Stride = (u16)stride;
        return d.Buffer != nullptr;
    }

    video::IVideoDriver* Driver;
    collada::SMesh& Mesh;
    const collada::SBufferConfig& Config;
};

// True when every index lies within the part's range and the data holds them all.
bool indicesFit(const collada::SMeshBuffer& part, bool wide)
{
    const u32 size = wide ? 4 : 2;
    // Without index data there is nothing to scan, so only the buffer size is checked.
    if (!part.Indices)
        return (u64)part.IndexCount * size <= 0xFFFFFFFFu;
    if ((u64)part.IndexCount * size > part.IndexDataSize)
        return false;
    for (u32 i = 0; i < part.IndexCount; ++i) {
        u32 v;
        if (wide) {
            // Copied bytewise because the raw data need not be aligned for its index type.
            std::memcpy(&v, static_cast<const u8*>(part.Indices) + 4 * i, 4);
        } else {
            u16 s;
            std::memcpy(&s, static_cast<const u8*>(part.Indices) + 2 * i, 2);
            v = s;
        }
        if (v > part.MaxVertexIndex)
            return false;
    }
    return true;
}

void copyDequantization(video::CVertexStreams& streams, u32 slot, const collada::SDequantization* d)
{
    // Slot 0 is the position and slot i + 1 is texture coordinate set i, so with two sets the
    // slots 0 to 2 are valid.
    if (!d || slot > streams.getTextureCoordinateSets())
        return;
    core::vector3d<f32>* record = const_cast<core::vector3d<f32>*>(streams.getDecode(slot));
    record[0].set(d->Scale[0], d->Scale[1], d->Scale[2]);
    record[1].set(d->Offset[0], d->Offset[1], d->Offset[2]);
    // The slot's state bit marks its scale and offset as in use, so it is set together with them.
    streams.setState((u16)(streams.getState() | (video::CVertexStreams::ES_QUANTIZED_BASE << slot)));
}

} // namespace

CMeshBuffer::CMeshBuffer(video::IVideoDriver* driver, collada::SMesh& mesh, u32 partIndex,
                         const collada::SBufferConfig& vertexConfig, const collada::SBufferConfig& indexConfig)
    : DriverBinding(nullptr), IsAppendBuffer(false)
{
    // Leaves VertexStreams null, so users of the buffer must test it.
    if (!driver || partIndex >= mesh.Parts.size()) {
        os::Printer::log("mesh buffer: no such database part", ELL_ERROR);
        return;
    }
    collada::SMeshBuffer& part = mesh.Parts[partIndex];
    // 65535 is the largest index 16 bits can hold, so 65536 is the first to need the wide type.
    const bool wide = part.MaxVertexIndex >= 65536;
    video::CPrimitiveStream& p = PrimitiveStream;
    p.IndexOffset = 0;
    p.ElementCount = part.IndexCount;
    p.VertexStart = part.FirstVertex;
    // Exclusive end: first 10 and maximum 19 give the range 10 to 20. A maximum of 0xFFFFFFFF
    // wraps to 0 here, but rangeFits then fails and clears the range.
    p.VertexEnd = part.MaxVertexIndex + 1;
    p.IndexType = wide ? video::EIT_32BIT : video::EIT_16BIT;
    p.PrimitiveType = part.Primitive < collada::EP_COUNT ? PrimitiveMap[part.Primitive] : (u16)video::EPT_TRIANGLES;
    sharedBuffer(part.IndexBuffer, driver, video::EBT_INDEX, indexConfig, indexBufferBytes(part, wide), part.Indices);
    // Read from the record, where sharedBuffer has just stored or found it.
    p.IndexBuffer = part.IndexBuffer;

    CPartStreams parts(driver, mesh, part, vertexConfig);
    VertexStreams = video::CVertexStreams::allocate(parts.Mask);
    if (VertexStreams) {
        VertexStreams->setupStreams(parts.Streams, 0xFFFFFFFFu, false);
        VertexStreams->setVertexCount(parts.VertexCount);
        if (mesh.Interleaved && mesh.Layout) {
            const std::vector<collada::SInterleavedSource>& sources = mesh.Layout->Sources;
            auto dequantization = [&](s8 s) {
                // A bad source number gives null, which copyDequantization skips, because this
                // runs before the part is rejected.
                return s >= 0 && (u32)s < sources.size() ? sources[(u32)s].Dequantization : nullptr;
            };
            copyDequantization(*VertexStreams, 0, dequantization(part.Position));
            for (u32 i = 0; i < 4 && part.TexCoord[i] >= 0; ++i)
                copyDequantization(*VertexStreams, i + 1, dequantization(part.TexCoord[i]));
        }
    }
    // With 100 vertices the highest index allowed is 99.
    const bool rangeFits = part.FirstVertex <= part.MaxVertexIndex && part.MaxVertexIndex < parts.VertexCount;
    if (!parts.Ok || !VertexStreams || !rangeFits || !indicesFit(part, wide)) {
        os::Printer::logf(ELL_ERROR, "mesh buffer: part %u reaches past its source data", (unsigned)partIndex);
        // Clearing the count leaves nothing to draw, and the empty range keeps
        // CMesh::recalculateBoundingBox from reading vertices that are not there.
        p.ElementCount = 0;
        p.VertexStart = p.VertexEnd = 0;
    }
}

} // namespace scene
} // namespace eng
