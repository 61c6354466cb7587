/*
 * A node with a stored matrix beside its normal transform; setting the matrix also splits it into
 * position, rotation and scale.
 */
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
    // These two members are this class's own, so they are copied here after cloneMembers.
    copy->Matrix = Matrix;
    copy->Box = Box;
    return copy;
}

void CDummyTransformationSceneNode::setRelativeTransformationMatrix(const core::CMatrix4<f32>& matrix)
{
    Matrix = matrix;
    // Taken first because extracting the rotation needs the scale.
    const core::vector3d<f32> scale = matrix.getScale();
    setPosition(matrix.getTranslation());
    setRotation(rotationOfScaledMatrix(matrix, scale));
    setScale(scale);
}

} // namespace scene
} // namespace eng
