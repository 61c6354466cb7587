#pragma once
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace scene {

// A node with an extra free matrix.
class IDummyTransformationSceneNode : public ISceneNode {
public:
    using ISceneNode::ISceneNode;
    // The node's own matrix; changing it does not move the node.
    virtual core::CMatrix4<f32>& getRelativeTransformationMatrix() = 0;
    // Stores the matrix and moves the node to its placement.
    virtual void setRelativeTransformationMatrix(const core::CMatrix4<f32>& matrix) = 0;
};

class CDummyTransformationSceneNode : public IDummyTransformationSceneNode {
public:
    explicit CDummyTransformationSceneNode(s32 id = -1);

    void render(void*) override {}
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    u32 getType() const override { return ESNT_DUMMY_TRANSFORMATION; }
    ISceneNode* clone() override;
    core::CMatrix4<f32>& getRelativeTransformationMatrix() override { return Matrix; }
    void setRelativeTransformationMatrix(const core::CMatrix4<f32>& matrix) override;

private:
    core::CMatrix4<f32> Matrix;
    core::aabbox3d<f32> Box;
};

} // namespace scene
} // namespace eng
