// Copies of database meshes: deep copies with a chosen set of vertex attributes
// interleaved in one buffer, and copies carrying tangents and binormals.
#include "eng/collada/CMesh.h"

#include "eng/os/Printer.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace eng {
namespace collada {

namespace {

using video::SVertexAttributeTypeInspection;
using video::SVertexStream;

// getStream gives end() for an absent attribute, so that test has to come before the stream is
// read.
bool hasData(const SVertexStream* stream, const video::CVertexStreams& streams)
{
    return stream != streams.end() && stream->Buffer && stream->Type != video::EVAVT_UNUSED;
}

// The masked attributes of `from` in one new interleaved buffer: the source's format where it
// has the attribute (values copied), the attribute's default format (zeros) where it has not.
boost::intrusive_ptr<video::CVertexStreams> interleavedCopy(video::IVideoDriver* driver,
                                                            const video::CVertexStreams& from, u32 mask)
{
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    if (!streams || !driver)
        return nullptr;
    const u32 vertices = from.getVertexCount();
    streams->setVertexCount(vertices);
    // One entry per record, filled in the iteration order of the new streams; setupStreams gets
    // them in that same order.
    std::vector<video::SVertexStreamData> data(streams->getRecordCount());
    u32 offset = 0;
    size_t k = 0;
    for (const SVertexStream& r : *streams) {
        const SVertexStream* source = from.getStream(video::E_VERTEX_ATTRIBUTE(r.Attribute));
        const bool has = hasData(source, from);
        const SVertexAttributeTypeInspection::SDefault& d = SVertexAttributeTypeInspection::Defaults[r.Attribute];
        video::SVertexStreamData& entry = data[k++];
        // Each attribute starts where the previous one ended. Three floats, three floats and two
        // floats give offsets 0, 12 and 24, and a final offset of 32, which becomes the stride.
        entry.Offset = offset;
        entry.Type = has ? source->Type : d.Type;
        entry.Count = has ? source->Count : d.Count;
        offset += entry.Count * SVertexAttributeTypeInspection::getValueTypeSize(entry.Type);
    }
    boost::intrusive_ptr<video::IBuffer> buffer =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, false);
    const u64 size = u64(vertices) * offset;
    // The parentheses zero the memory, which gives attributes missing from the source their zeros.
    // The size is computed in 64 bits and must fit the 32-bit size of reset(). A source without
    // vertices, or a mask without attributes, also ends in the error below.
    u8* bytes = buffer && size && size <= 0xFFFFFFFFu ? new (std::nothrow) u8[size]() : nullptr;
    if (!bytes) {
        os::Printer::log("mesh copy: no room for the vertices", ELL_ERROR);
        return nullptr;
    }
    buffer->reset(u32(size), bytes, true);
    // Buffer and stride wait for a second pass, because the stride is known only after every
    // attribute has been added up.
    for (video::SVertexStreamData& entry : data) {
        entry.Buffer = buffer.get();
        entry.Stride = u16(offset);
    }
    streams->setupStreams(data.data(), streams->getAttributeMask(), false);
    // Values can be copied only now that the new streams point into the buffer. Attributes the
    // source lacks are left at zero.
    for (SVertexStream& r : *streams) {
        const SVertexStream* source = from.getStream(video::E_VERTEX_ATTRIBUTE(r.Attribute));
        if (hasData(source, from))
            r.copyStream(*source, 0, vertices, 0);
    }
    return streams;
}

boost::intrusive_ptr<scene::CMeshBuffer> bufferCopy(video::IVideoDriver* driver, const scene::CMeshBuffer& source,
                                                    u32 mask)
{
    // `false` makes the pointer adopt the new object without adding a reference.
    boost::intrusive_ptr<scene::CMeshBuffer> copy(new scene::CMeshBuffer(), false);
    copy->PrimitiveStream = source.PrimitiveStream;
    // The assignment above made both buffers refer to the same indices. The link is cleared first,
    // so a source without indices gives a copy without them, and otherwise a clone takes its
    // place.
    copy->PrimitiveStream.IndexBuffer = nullptr;
    if (source.PrimitiveStream.IndexBuffer) {
        copy->PrimitiveStream.IndexBuffer = source.PrimitiveStream.IndexBuffer->clone();
        if (copy->PrimitiveStream.IndexBuffer)
            copy->PrimitiveStream.IndexBuffer->copy();
    }
    copy->VertexStreams = interleavedCopy(driver, *source.VertexStreams, mask);
    // Without vertex streams the half-built buffer is released and null is returned.
    return copy->VertexStreams ? copy : nullptr;
}

} // namespace

boost::intrusive_ptr<CMesh> createMeshCopy(const boost::intrusive_ptr<CMesh>& mesh, video::IVideoDriver* driver,
                                           u32 keepMask, u32 extraMask)
{
    if (!mesh)
        return nullptr;
    // Copying the mesh takes over its other state; the buffers that come along are removed and
    // rebuilt one by one below.
    boost::intrusive_ptr<CMesh> copy(new CMesh(*mesh), false);
    copy->removeAllMeshBuffers();
    // The narrowing of one buffer carries over to the later ones.
    u32 mask = keepMask;
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        const boost::intrusive_ptr<scene::CMeshBuffer> source = mesh->getMeshBuffer(i);
        // Skipped buffers leave no gap, so later buffers can have a lower index in the copy than
        // in the source. Materials and attribute maps are therefore looked up by the source index.
        if (!source || !source->VertexStreams)
            continue;
        // Attributes in extraMask survive even when a buffer lacks them. With keepMask 1111,
        // extraMask 1000 and a first buffer of 0011, the mask becomes 1011; a second buffer of
        // 0111 leaves it at 1011, so its own third attribute is dropped.
        mask &= extraMask | source->VertexStreams->getAttributeMask();
        copy->addMeshBuffer(bufferCopy(driver, *source, mask), mesh->getMaterial(i),
                            mesh->getMaterialVertexAttributeMap(i));
    }
    copy->setBoundingBox(mesh->getBoundingBox());
    return copy;
}

} // namespace collada
} // namespace eng
