#pragma once
// A mesh made from a database record: static, morphing or skinned.
#include "eng/scene/IMesh.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace collada {

enum E_MESH_TYPE { EMT_STATIC = 0, EMT_MORPHING = 1, EMT_SKINNED = 2, EMT_MODULAR_SKINNED = 3 };

class IMesh : public scene::IMesh {
public:
    virtual E_MESH_TYPE getType() const = 0;
    // Prepares the work buffers; skinned and morphing meshes may share one.
    virtual void init(video::IVideoDriver*, bool sharing) { (void)sharing; }
};

// A copy of the mesh to carry tangents; for now a plain copy.
boost::intrusive_ptr<IMesh> createMeshWithTangents(const boost::intrusive_ptr<IMesh>& mesh, video::IVideoDriver* driver,
                                                   bool, bool, bool);

} // namespace collada
} // namespace eng
