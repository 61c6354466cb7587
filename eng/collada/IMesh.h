#pragma once
// A mesh made from a database record: static, morphing or skinned. Before a
// buffer is drawn its mesh may prepare a process buffer; buffers whose bit is
// set in the held mask keep theirs between frames.
#include "eng/core/matrix4.h"
#include "eng/scene/IMesh.h"

#include <string>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace collada {

enum E_MESH_TYPE { EMT_STATIC = 0, EMT_MORPHING = 1, EMT_SKINNED = 2, EMT_MODULAR_SKINNED = 3 };

// 0 when registering for a frame, 1 right before drawing.
enum E_PREPARE_BUFFER_STEP { EPBS_REGISTER = 0, EPBS_RENDER = 1 };

class IMesh : public scene::IMesh {
public:
    virtual E_MESH_TYPE getType() const = 0;
    virtual void onAnimate(u32 /*timeMs*/) {}
    // 4 or 16: draw the buffer (bit 2: release its process buffer afterwards); 5: only its box
    // is needed; anything else: nothing to draw.
    virtual u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP, video::IVideoDriver*, u32 /*buffer*/)
    {
        return 16;
    }
    virtual void releaseProcessBuffer(video::IVideoDriver*, u32 /*buffer*/) {}
    // Prepares the work buffers; skinned and morphing meshes may share one.
    virtual void init(video::IVideoDriver*, bool sharing) { (void)sharing; }
    // Sets the driver's world transformation.
    virtual void setTransform(video::IVideoDriver* driver, const core::CMatrix4<f32>& matrix);

    const std::string& getName() const { return Name; }
    u32 getHeldProcessBufferMask() const { return HeldProcessBuffers; }

protected:
    std::string Name;
    u32 HeldProcessBuffers = 0;
};

// A copy of a static mesh carrying tangents; other meshes are returned as they are.
boost::intrusive_ptr<IMesh> createMeshWithTangents(const boost::intrusive_ptr<IMesh>& mesh, video::IVideoDriver* driver,
                                                   bool recalculateNormals, bool smooth, bool angleWeighted);

} // namespace collada
} // namespace eng
