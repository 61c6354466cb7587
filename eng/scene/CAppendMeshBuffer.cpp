/*
 * Sets up the buffers and vertex streams that batched geometry is written into. The constructor
 * makes both buffers and allocates the streams; configureStream then points single streams at the
 * vertex buffer, and adjustStride, called after it, gives them their common stride.
 * ConfiguredAttributes records which attributes took part, and the later steps, reset included,
 * change only the streams of those.
 */
#include "eng/scene/CAppendMeshBuffer.h"

#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <new>

namespace eng {
namespace scene {

namespace {

// Made empty and bound; a buffer the driver keeps no copy of gets local memory of the full capacity.
boost::intrusive_ptr<video::IBuffer> makeBuffer(video::IVideoDriver* driver, video::E_BUFFER_TYPE type,
                                                video::E_BUFFER_USAGE usage, u32 bytes, bool& localStorage)
{
    // A null result, here or after a failed allocation, makes the constructor keep both capacities
    // at 0.
    if (!driver)
        return nullptr;
    boost::intrusive_ptr<video::IBuffer> b = driver->createBuffer(type, usage, bytes, nullptr, true);
    if (!b)
        return nullptr;
    detail::bindBuffer(*b, false);
    if (b->getFlags() & video::IBuffer::EF_DEVICE_COPY)
        return b;
    // Zero bytes need no memory and are no failure. nothrow turns a failed allocation into a
    // logged null result instead of an exception.
    u8* memory = bytes ? new (std::nothrow) u8[bytes] : nullptr;
    if (bytes && !memory) {
        os::Printer::logf(ELL_ERROR, "append buffer: %u bytes not available", (unsigned)bytes);
        return nullptr;
    }
    b->reset(bytes, memory, true);
    detail::bindBuffer(*b, false);
    // Set but never cleared here, so one flag serves both buffers; the constructor must start it
    // at false.
    localStorage = true;
    return b;
}

} // namespace

CAppendMeshBuffer::CAppendMeshBuffer(u32 vertexCapacity, u32 indexCapacity, video::IVideoDriver* driver,
                                     video::E_BUFFER_USAGE usage, u32 attributeMask)
    : VertexCapacity(0), VertexBytesUsed(0), IndexCapacity(0), IndexBytesUsed(0), VertexStride(0), IndexSize(2),
      MappedVertices(nullptr), MappedIndices(nullptr), LocalStorage(false)
{
    IsAppendBuffer = true;
    VertexBuffer = makeBuffer(driver, video::EBT_VERTEX, usage, vertexCapacity, LocalStorage);
    IndexBuffer = makeBuffer(driver, video::EBT_INDEX, usage, indexCapacity, LocalStorage);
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

// Unmaps whatever is still mapped before the buffer references go.
CAppendMeshBuffer::~CAppendMeshBuffer() { reset(); }

bool CAppendMeshBuffer::configureStream(u8 attribute, int offset, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
                                        u16 count)
{
    video::SVertexStream* r = VertexStreams ? VertexStreams->getStream((video::E_VERTEX_ATTRIBUTE)attribute)
                                            : nullptr;
    // An attribute without a stream comes back as end(), while null stands for having no streams
    // at all.
    if (!r || r == VertexStreams->end()) {
        os::Printer::logf(ELL_ERROR, "append buffer: attribute %u has no stream", (unsigned)attribute);
        return false;
    }
    r->Buffer = VertexBuffer;
    r->Offset = (u32)offset;
    r->Type = (u16)type;
    r->Count = count;
    r->Stride = 0;
    VertexStreams->updateHomogeneityInternal(false);
    ConfiguredAttributes.push_back(attribute);
    return true;
}

// The shift needs attribute numbers below 32. Attributes 0 and 3 give 1 | 8 = 9, and configuring
// one of them twice leaves the mask the same.
u32 CAppendMeshBuffer::getConfiguredAttributes() const
{
    u32 mask = 0;
    for (u8 a : ConfiguredAttributes)
        mask |= 1u << a;
    return mask;
}

// Must follow the configureStream calls: a stream configured later starts again at stride 0.
void CAppendMeshBuffer::adjustStride(u16 stride)
{
    const u32 mask = getConfiguredAttributes();
    if (VertexStreams)
        for (video::SVertexStream& r : *VertexStreams)
            if (mask & (1u << r.Attribute))
                r.Stride = stride;
    VertexStride = stride;
}

boost::intrusive_ptr<video::CVertexStreams> CAppendMeshBuffer::allocateConfiguredVertexStreams(
    const boost::intrusive_ptr<video::IBuffer>& vertexBuffer) const
{
    const u32 mask = getConfiguredAttributes();
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    if (!streams || !VertexStreams)
        return streams;
    for (video::SVertexStream& r : *streams) {
        const video::SVertexStream* from = VertexStreams->getStream((video::E_VERTEX_ATTRIBUTE)r.Attribute);
        if (from == VertexStreams->end() || !(mask & (1u << r.Attribute)))
            continue;
        // The layout is copied while the buffer is replaced, so the given buffer must hold its
        // vertices with the same offsets and stride.
        r.Buffer = vertexBuffer;
        r.Offset = from->Offset;
        r.Type = from->Type;
        r.Count = from->Count;
        r.Stride = from->Stride;
    }
    streams->updateHomogeneityInternal(false);
    return streams;
}

// Unmaps only what is mapped and nulls the pointers, so a second call does nothing.
void CAppendMeshBuffer::unmapBuffers()
{
    if (MappedVertices && VertexBuffer)
        VertexBuffer->unmap();
    if (MappedIndices && IndexBuffer)
        IndexBuffer->unmap();
    MappedVertices = nullptr;
    MappedIndices = nullptr;
}

void CAppendMeshBuffer::reset()
{
    VertexBytesUsed = 0;
    IndexBytesUsed = 0;
    unmapBuffers();
    // The mask is built from ConfiguredAttributes, so it has to be taken before that list is
    // cleared below.
    const u32 mask = getConfiguredAttributes();
    if (VertexStreams) {
        for (video::SVertexStream& r : *VertexStreams)
            if (mask & (1u << r.Attribute)) {
                const u16 attribute = r.Attribute;
                // The attribute number is put back after makeUnused, so that the record stays tied
                // to its attribute and can be configured again.
                r.makeUnused();
                r.Attribute = attribute;
            }
        VertexStreams->updateHomogeneityInternal(false);
    }
    ConfiguredAttributes.clear();
}

// Rewinds writing while the mapping and the stream layout stay, so refilling needs no new
// configureStream calls; reset drops both.
void CAppendMeshBuffer::clear()
{
    VertexBytesUsed = 0;
    IndexBytesUsed = 0;
}

} // namespace scene
} // namespace eng
