#pragma once
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace scene {

// What every billboard is besides a node; nothing of its own yet.
class IBillboard {
public:
    virtual ~IBillboard() {}
};

// The base of the billboard nodes: a billboard first, then a scene node.
class IBillboardSceneNode : public IBillboard, public ISceneNode {
public:
    using ISceneNode::ISceneNode;
};

} // namespace scene
} // namespace eng
