#include "eng/ps/PRenderData.h"

#include "eng/os/Printer.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace ps {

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
    BytesPerParticle = stride * mesh->VertexStreams->getVertexCount();
    return true;
}

} // namespace ps
} // namespace eng
