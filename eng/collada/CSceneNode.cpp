#include "eng/collada/CSceneNode.h"

namespace eng {
namespace collada {

void CSceneNode::computeBoundingBox()
{
    bool first = true;
    for (scene::ISceneNode* child : getChildren()) {
        core::aabbox3d<f32> box = child->getBoundingBox();
        child->getRelativeTransformation().transformBoxEx(box);
        if (first)
            Box = box;
        else
            Box.addInternalBox(box);
        first = false;
    }
}

} // namespace collada
} // namespace eng
