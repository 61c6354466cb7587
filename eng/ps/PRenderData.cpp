#include "eng/ps/PRenderData.h"

#include "eng/os/Printer.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace ps {

namespace {

// True when every output attribute lies in the template's first buffer as it lies in the
// output, so that one copy of the template's bytes per particle gives its vertices.
bool sameLayout(const video::CVertexStreams& from, const video::CVertexStreams& to)
{
    const video::IBuffer* buffer = from.getRecordCount() ? from[0].Buffer.get() : nullptr;
    if (!buffer)
        return false;
    for (const video::SVertexStream& out : to) {
        if (!out.Buffer)
            continue;
        const video::SVertexStream* in = from.getStream(video::E_VERTEX_ATTRIBUTE(out.Attribute));
        if (!in || in->Buffer.get() != buffer || in->Type != out.Type || in->Count != out.Count ||
            in->Offset != out.Offset || in->Stride != out.Stride)
            return false;
    }
    return true;
}

} // namespace

video::IBuffer* PRenderData::getVertexBuffer() const
{
    return VertexStreams && VertexStreams->getRecordCount() ? (*VertexStreams)[0].Buffer.get() : nullptr;
}

bool PRenderData::setRenderDataInfo(scene::CMeshBuffer* mesh, video::IVideoDriver* driver)
{
    boost::intrusive_ptr<video::IBuffer> buffer(getVertexBuffer());
    if (!buffer && driver)
        buffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_STREAM, 0, nullptr, false);
    if (!buffer || !mesh->VertexStreams) {
        os::Printer::log("particle system: no vertex buffer for the render output", ELL_ERROR);
        return false;
    }
    const u32 mask = mesh->VertexStreams->getActiveAttributeMask();
    if (!VertexStreams || (VertexStreams->getAttributeMask() & mask) != mask)
        VertexStreams = video::CVertexStreams::allocate(mask);
    if (!VertexStreams)
        return false;
    const u32 stride = VertexStreams->setupStreams(buffer, mask);
    if (!sameLayout(*mesh->VertexStreams, *VertexStreams)) {
        // Copying such a template byte for byte drew its vertices shifted into one another.
        os::Printer::log("particle system: the particle mesh is not laid out in one buffer as particles are",
                         ELL_ERROR);
        BytesPerParticle = 0;
        return false;
    }
    BytesPerParticle = stride * mesh->VertexStreams->getVertexCount();
    return true;
}

} // namespace ps
} // namespace eng
