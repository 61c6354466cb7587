/*
 * Declares an animator that builds on the node's current rotation instead of a fixed starting one,
 * so each applied step moves StartTime up to its own time.
 */
#pragma once
#include "eng/core/quaternion.h"
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace scene {

// Turns its node by its rotation for every 10 ms that pass.
class CSceneNodeAnimatorRotation : public ISceneNodeAnimator {
public:
    CSceneNodeAnimatorRotation(u32 startTimeMs, const core::quaternion& rotation)
        : Rotation(rotation), StartTime(startTimeMs)
    {
    }
    void animateNode(ISceneNode* node, u32 timeMs) override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_ROTATION; }
    ISceneNodeAnimator* createClone() override { return new CSceneNodeAnimatorRotation(StartTime, Rotation); }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    core::quaternion Rotation;
    // Time of the last applied step, so the next call turns the node only by what has passed
    // since; a clone carries on from here.
    u32 StartTime;
};

} // namespace scene
} // namespace eng
