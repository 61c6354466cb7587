#pragma once
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace scene {

// What the scene manager's shadow step needs of a shadow-volume node.
class IShadowVolumeSceneNode : public ISceneNode {
public:
    using ISceneNode::ISceneNode;
    // Rebuilds the volumes for this frame's lights.
    virtual void updateShadowVolumes() = 0;

    // The shared material that darkens the shadowed pixels, and its drawing technique.
    static boost::intrusive_ptr<video::CMaterial> Material;
    static u8 TechniqueDraw;
};

} // namespace scene
} // namespace eng
