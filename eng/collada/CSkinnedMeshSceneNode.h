#pragma once
// Draws a skinned mesh. Its vertices are skinned into world space, so while
// skinning is on the node's own transformation is not applied.
#include "eng/collada/CMeshSceneNode.h"
#include "eng/collada/ISkinnedMesh.h"

namespace eng {
namespace collada {

class CSkinnedMeshSceneNode : public CMeshSceneNode {
public:
    // "daes", first character in the lowest byte.
    static const u32 Type = 0x73656164;

    CSkinnedMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* record = nullptr, s32 id = -1,
                          const core::vector3d<f32>& position = core::vector3d<f32>(0, 0, 0),
                          const core::quaternion& rotation = core::quaternion(),
                          const core::vector3d<f32>& scale = core::vector3d<f32>(1, 1, 1));

    // The skinned box is already in world space.
    const core::aabbox3d<f32>& getTransformedBoundingBox() const override { return getBoundingBox(); }
    const core::CMatrix4<f32>& getAbsoluteTransformation() const override;
    u32 getType() const override { return Type; }

protected:
    ISkinnedMesh* skinnedMesh() const { return dynamic_cast<ISkinnedMesh*>(getMesh().get()); }

private:
    mutable core::CMatrix4<f32> Result;
};

} // namespace collada
} // namespace eng
