#include "eng/scene/CDummyTransformationSceneNode.h"

namespace eng {
namespace scene {

CDummyTransformationSceneNode::CDummyTransformationSceneNode(s32 id) : IDummyTransformationSceneNode(id)
{
    setAutomaticCulling(CULLING_OFF);
}

ISceneNode* CDummyTransformationSceneNode::clone()
{
    CDummyTransformationSceneNode* copy = new CDummyTransformationSceneNode(ID);
    copy->cloneMembers(this);
    copy->Matrix = Matrix;
    copy->Box = Box;
    return copy;
}

void CDummyTransformationSceneNode::setRelativeTransformationMatrix(const core::CMatrix4<f32>& matrix)
{
    Matrix = matrix;
    const core::vector3d<f32> scale = matrix.getScale();
    core::CMatrix4<f32> rotation(matrix);
    const f32 s[3] = {scale.X, scale.Y, scale.Z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (s[r] != 0)
                rotation[4 * r + c] = matrix[4 * r + c] / s[r];
    setPosition(matrix.getTranslation());
    setRotation(core::quaternion(rotation));
    setScale(scale);
}

} // namespace scene
} // namespace eng
