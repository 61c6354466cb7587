#pragma once
#include "eng/scene/IMesh.h"
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace scene {

class IAnimatedMeshSceneNode;
class IShadowVolumeSceneNode;

// Told when a one-shot frame range has played to its end (on every frame past it).
class IAnimationEndCallBack : public IReferenceCounted {
public:
    virtual void onAnimationEnd(IAnimatedMeshSceneNode* node) = 0;
};

class IAnimatedMeshSceneNode : public ISceneNode {
public:
    using ISceneNode::ISceneNode;
    virtual void setCurrentFrame(f32 frame) = 0;
    virtual bool setFrameLoop(s32 begin, s32 end) = 0;
    virtual void setAnimationSpeed(f32 framesPerSecond) = 0;
    // The shadow child casting the given mesh (the node's own when null); null without stencil support
    // or when the node already has one.
    virtual IShadowVolumeSceneNode* addShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>& shadowMesh,
                                                             int id, bool zfailMethod, float infinity) = 0;
    virtual f32 getFrameNr() const = 0;
    virtual s32 getStartFrame() const = 0;
    virtual s32 getEndFrame() const = 0;
    virtual void setLoopMode(bool playAnimationLooped) = 0;
    virtual void setAnimationEndCallback(IAnimationEndCallBack* callback) = 0;
    virtual void setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    virtual const boost::intrusive_ptr<IAnimatedMesh>& getMesh() const = 0;
    virtual void setRenderFromIdentity(bool on) = 0;
};

} // namespace scene
} // namespace eng
