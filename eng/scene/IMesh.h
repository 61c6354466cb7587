#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/aabbox3d.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialVertexAttributeMap.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace scene {

// Mesh buffers, each with the material it is drawn with and that material's attribute maps.
class IMesh : public IReferenceCounted {
public:
    virtual boost::intrusive_ptr<IMesh> clone() const = 0;
    virtual u32 getMeshBufferCount() const = 0;
    // Null when i is not below the count.
    virtual boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(u32 i) const = 0;
    virtual boost::intrusive_ptr<video::CMaterial> getMaterial(u32 i) const = 0;
    virtual boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 i) const = 0;
    virtual void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                             const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) = 0;
    virtual const core::aabbox3d<f32>& getBoundingBox() const = 0;
    virtual void setBoundingBox(const core::aabbox3d<f32>& box) = 0;
    virtual s32 getUserProperty(const char*) const { return 0; }
};

enum E_ANIMATED_MESH_TYPE { EAMT_UNKNOWN = 0 };

// The frames of an animated mesh.
class IAnimatedMesh : public IMesh {
public:
    virtual u32 getFrameCount() const = 0;
    virtual boost::intrusive_ptr<IMesh> getMesh(s32 frame, s32 detail = 255, s32 start = -1, s32 end = -1) = 0;
    virtual E_ANIMATED_MESH_TYPE getMeshType() const = 0;
};

} // namespace scene
} // namespace eng
