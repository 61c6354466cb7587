#pragma once
// What the video driver draws of a mesh buffer: its vertex streams, its
// primitive stream and the driver binding of its process buffer.
#include "eng/core/IReferenceCounted.h"
#include "eng/video/CDriverBinding.h"
#include "eng/video/CVertexStreams.h"

namespace eng {
namespace scene {

class CMeshBuffer : public IReferenceCounted {
public:
    CMeshBuffer() : DriverBinding(nullptr) {}
    ~CMeshBuffer() override { delete DriverBinding; }

    boost::intrusive_ptr<video::CVertexStreams> VertexStreams;
    video::CPrimitiveStream PrimitiveStream;
    // Made by the driver's getProcessBuffer when null; owned here.
    video::CDriverBinding* DriverBinding;

private:
    CMeshBuffer(const CMeshBuffer&) = delete;
    CMeshBuffer& operator=(const CMeshBuffer&) = delete;
};

} // namespace scene
} // namespace eng
