#include "eng/scene/CAppendMeshBuffer.h"

#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <new>

namespace eng {
namespace scene {

namespace {

boost::intrusive_ptr<video::IBuffer> makeBuffer(video::IVideoDriver* driver, video::E_BUFFER_TYPE type,
                                                video::E_BUFFER_USAGE usage, u32 bytes)
{
    if (!driver)
        return nullptr;
    u8* memory = bytes ? new (std::nothrow) u8[bytes] : nullptr;
    if (bytes && !memory) {
        os::Printer::logf(ELL_ERROR, "append buffer: %u bytes not available", (unsigned)bytes);
        return nullptr;
    }
    boost::intrusive_ptr<video::IBuffer> b = driver->createBuffer(type, usage, bytes, memory, true);
    if (!b)
        delete[] memory;
    return b;
}

} // namespace

CAppendMeshBuffer::CAppendMeshBuffer(u32 vertexCapacity, u32 indexCapacity, video::IVideoDriver* driver,
                                     video::E_BUFFER_USAGE usage, u32 attributeMask)
    : VertexCapacity(0), VertexBytesUsed(0), IndexCapacity(0), IndexBytesUsed(0), VertexStride(0), IndexSize(2),
      MappedVertices(nullptr), MappedIndices(nullptr), ConfiguredAttributes(0)
{
    VertexBuffer = makeBuffer(driver, video::EBT_VERTEX, usage, vertexCapacity);
    IndexBuffer = makeBuffer(driver, video::EBT_INDEX, usage, indexCapacity);
    // Without its buffers the append buffer has no room at all.
    if (VertexBuffer && IndexBuffer) {
        VertexCapacity = vertexCapacity;
        IndexCapacity = indexCapacity;
    }
    VertexStreams = video::CVertexStreams::allocate(attributeMask);
    PrimitiveStream.IndexBuffer = IndexBuffer;
    PrimitiveStream.IndexType = video::EIT_16BIT;
    PrimitiveStream.PrimitiveType = video::EPT_TRIANGLES;
}

CAppendMeshBuffer::~CAppendMeshBuffer() { reset(); }

bool CAppendMeshBuffer::configureStream(u8 attribute, int offset, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
                                        u16 count)
{
    video::SVertexStream* r = VertexStreams ? VertexStreams->getStream((video::E_VERTEX_ATTRIBUTE)attribute)
                                            : nullptr;
    if (!r || r == VertexStreams->end()) {
        os::Printer::logf(ELL_ERROR, "append buffer: attribute %u has no stream", (unsigned)attribute);
        return false;
    }
    r->Buffer = VertexBuffer;
    r->Offset = (u32)offset;
    r->Type = (u16)type;
    r->Count = count;
    r->Stride = 0;
    ConfiguredAttributes |= 1u << attribute;
    return true;
}

void CAppendMeshBuffer::adjustStride(u16 stride)
{
    if (VertexStreams)
        for (video::SVertexStream& r : *VertexStreams)
            if (ConfiguredAttributes & (1u << r.Attribute))
                r.Stride = stride;
    VertexStride = stride;
}

void CAppendMeshBuffer::reset()
{
    VertexBytesUsed = 0;
    IndexBytesUsed = 0;
    if (MappedVertices && VertexBuffer)
        VertexBuffer->unmap();
    if (MappedIndices && IndexBuffer)
        IndexBuffer->unmap();
    MappedVertices = nullptr;
    MappedIndices = nullptr;
    if (VertexStreams)
        for (video::SVertexStream& r : *VertexStreams)
            if (ConfiguredAttributes & (1u << r.Attribute)) {
                const u16 attribute = r.Attribute;
                r.makeUnused();
                r.Attribute = attribute;
            }
    ConfiguredAttributes = 0;
}

void CAppendMeshBuffer::clear()
{
    VertexBytesUsed = 0;
    IndexBytesUsed = 0;
}

} // namespace scene
} // namespace eng
