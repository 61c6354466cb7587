/*
 * A node that draws nothing, with culling switched off; clone copies the shared members first,
 * then its own box.
 */
#include "eng/scene/CEmptySceneNode.h"

namespace eng {
namespace scene {

CEmptySceneNode::CEmptySceneNode(s32 id) : ISceneNode(id) { setAutomaticCulling(CULLING_OFF); }

ISceneNode* CEmptySceneNode::clone()
{
    CEmptySceneNode* copy = new CEmptySceneNode(ID);
    copy->cloneMembers(this);
    copy->Box = Box;
    return copy;
}

} // namespace scene
} // namespace eng
