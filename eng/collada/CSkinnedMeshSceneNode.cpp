/*
 * Gives a skinned mesh the transformation it must be drawn with, asking the mesh whether its
 * vertices are already in world space.
 */
#include "eng/collada/CSkinnedMeshSceneNode.h"

namespace eng {
namespace collada {

CSkinnedMeshSceneNode::CSkinnedMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* record, s32 id,
                                             const core::vector3d<f32>& position, const core::quaternion& rotation,
                                             const core::vector3d<f32>& scale)
    : CMeshSceneNode(mesh, record, id, position, rotation, scale)
{
    setAutomaticCulling(scene::CULLING_FRUSTUM_BOX);
}

const core::CMatrix4<f32>& CSkinnedMeshSceneNode::getAbsoluteTransformation() const
{
    static const core::CMatrix4<f32> identity;
    const ISkinnedMesh* mesh = skinnedMesh();
    // A mesh that is not an ISkinnedMesh also gets the identity.
    if (!mesh || mesh->drawsInWorldSpace())
        return identity;
    // Kept in a member because a reference is returned; the next call overwrites it.
    Result = mesh->getTransform(AbsoluteTransformation);
    return Result;
}

} // namespace collada
} // namespace eng
