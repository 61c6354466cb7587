/*
 * Reads float positions and 16-bit indices from mapped buffers. Each reader checks format and
 * extent while it is constructed and maps the buffer only if they pass. Callers must test valid()
 * first, since operator[] checks nothing, and compare index values with the vertex count
 * separately.
 */
#include "eng/scene/MeshBufferReading.h"

#include <cstring>

namespace eng {
namespace scene {

namespace {

bool fitsBuffer(u64 offset, u64 bytes, const video::IBuffer& buffer)
{
    return offset + bytes <= buffer.getSize();
}

} // namespace

// Stream must stay declared before Map, because usable() reads it while Map is being initialised.
SMeshPositionReader::SMeshPositionReader(const CMeshBuffer& meshBuffer)
    : Stream(meshBuffer.VertexStreams ? meshBuffer.VertexStreams->getStream(video::EVA_POSITION) : nullptr),
      Map(usable(meshBuffer) ? Stream->Buffer : nullptr),
      VertexCount(meshBuffer.VertexStreams ? meshBuffer.VertexStreams->getVertexCount() : 0)
{
}

bool SMeshPositionReader::usable(const CMeshBuffer& meshBuffer) const
{
    if (!Stream || Stream == meshBuffer.VertexStreams->end() || !Stream->Buffer ||
        Stream->Type != video::EVAVT_FLOAT || Stream->Count < 3)
        return false;
    const u32 count = meshBuffer.VertexStreams->getVertexCount();
    // The last vertex needs only its 12 position bytes, not a whole stride: 10 vertices with
    // stride 32 at offset 0 need 9 * 32 + 12 = 300 bytes.
    return count == 0 || fitsBuffer(Stream->Offset + u64(count - 1) * Stream->Stride, 12, *Stream->Buffer);
}

core::vector3df SMeshPositionReader::operator[](u32 n) const
{
    f32 v[3];
    // Copied bytewise, as offset and stride need not align the floats.
    std::memcpy(v, static_cast<const u8*>(Map.get()) + Stream->Offset + u64(n) * Stream->Stride, sizeof(v));
    return core::vector3df(v[0], v[1], v[2]);
}

// Keeps a reference to primitives, which must outlive the reader.
SMeshIndexReader::SMeshIndexReader(const video::CPrimitiveStream& primitives)
    : Primitives(primitives), Map(usable() ? primitives.IndexBuffer : nullptr)
{
}

bool SMeshIndexReader::usable() const
{
    return Primitives.IndexBuffer && Primitives.IndexType == video::EIT_16BIT &&
           fitsBuffer(Primitives.IndexOffset, u64(Primitives.ElementCount) * 2, *Primitives.IndexBuffer);
}

u16 SMeshIndexReader::operator[](u32 i) const
{
    u16 index;
    std::memcpy(&index, static_cast<const u8*>(Map.get()) + Primitives.IndexOffset + u64(i) * 2, 2);
    return index;
}

bool SMeshIndexReader::inRange(u32 vertexCount) const
{
    for (u32 i = 0; i < getCount(); ++i)
        if ((*this)[i] >= vertexCount)
            return false;
    return true;
}

bool indicesInRange(const u16* indices, u32 count, u32 vertexCount)
{
    for (u32 i = 0; i < count; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

} // namespace scene
} // namespace eng
