#pragma once
// The drawable output of a particle system: vertices for every live particle over a
// shared index buffer.
#include "eng/video/CVertexStreams.h"

namespace eng {
namespace scene {
class CMeshBuffer;
}
namespace video {
class IVideoDriver;
}
namespace ps {

struct PRenderData {
    PRenderData()
    {
        Primitives.IndexType = 0x00FF;
        Primitives.PrimitiveType = video::EPT_TRIANGLES;
    }

    // Lays the output out like the template, interleaved in one buffer; false (logged) when
    // there is no buffer to lay it over or the template lies otherwise.
    bool setRenderDataInfo(scene::CMeshBuffer* mesh, video::IVideoDriver* driver);

    // The output's single vertex buffer, or null.
    video::IBuffer* getVertexBuffer() const;

    boost::intrusive_ptr<video::CVertexStreams> VertexStreams;
    video::CPrimitiveStream Primitives;
    u32 BytesPerParticle = 0;
};

} // namespace ps
} // namespace eng
