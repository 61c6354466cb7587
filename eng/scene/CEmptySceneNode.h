#pragma once
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace scene {

// A node that only carries a transform and children.
class CEmptySceneNode : public ISceneNode {
public:
    explicit CEmptySceneNode(s32 id = -1);

    void render(void*) override {}
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    u32 getType() const override { return ESNT_EMPTY; }
    ISceneNode* clone() override;

protected:
    core::aabbox3d<f32> Box;
};

} // namespace scene
} // namespace eng
