#pragma once
// What the video driver draws of a mesh buffer: its vertex streams, its
// primitive stream and the driver binding of its process buffer.
#include "eng/core/IReferenceCounted.h"
#include "eng/video/CDriverBinding.h"
#include "eng/video/CVertexStreams.h"

namespace eng {
namespace collada {
struct SBufferConfig;
struct SMesh;
} // namespace collada
namespace video {
class IVideoDriver;
}
namespace scene {

class CMeshBuffer : public IReferenceCounted {
public:
    CMeshBuffer() : DriverBinding(nullptr), IsAppendBuffer(false) {}
    // The buffer of one part of a database mesh; the buffers it makes are
    // stored back in the records and shared. A part whose indices or vertex
    // range exceed its data gets no primitives (logged).
    CMeshBuffer(video::IVideoDriver* driver, collada::SMesh& mesh, u32 part,
                const collada::SBufferConfig& vertexConfig, const collada::SBufferConfig& indexConfig);
    ~CMeshBuffer() override { delete DriverBinding; }

    boost::intrusive_ptr<video::CVertexStreams> VertexStreams;
    video::CPrimitiveStream PrimitiveStream;
    // Made by the driver's getProcessBuffer when null; owned here.
    video::CDriverBinding* DriverBinding;
    // True for append buffers; kept in the binary form.
    bool IsAppendBuffer;

private:
    CMeshBuffer(const CMeshBuffer&) = delete;
    CMeshBuffer& operator=(const CMeshBuffer&) = delete;
};

namespace detail {
// Moves a buffer to a configuration's usage (unbinding a driver copy first) and
// binds it when asked; usage 4 buffers stay in memory.
void adaptBuffer(video::IBuffer& buffer, const collada::SBufferConfig& config);
// Binds unless the driver copy is current or the buffer lives in memory only.
void bindBuffer(video::IBuffer& buffer, bool discardLocalCopy);
} // namespace detail

} // namespace scene
} // namespace eng
