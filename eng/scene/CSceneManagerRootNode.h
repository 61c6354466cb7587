#pragma once
#include "eng/scene/CEmptySceneNode.h"

namespace eng {
namespace scene {

// The empty node at the top of a scene manager's tree; a clone of it is a plain empty node.
class CSceneManagerRootNode : public CEmptySceneNode {
public:
    explicit CSceneManagerRootNode(CSceneManager* manager) : CEmptySceneNode(-1) { setSceneManager(manager); }
    u32 getType() const override { return ESNT_SCENE_MANAGER; }
};

} // namespace scene
} // namespace eng
