#pragma once
#include "eng/core/vector3d.h"
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace scene {

// Moves its node around a circle about a centre, in the plane across a direction.
class CSceneNodeAnimatorFlyCircle : public ISceneNodeAnimator {
public:
    // speed in radians per millisecond.
    CSceneNodeAnimatorFlyCircle(u32 startTimeMs, const core::vector3d<f32>& center, f32 radius, f32 speed,
                                const core::vector3d<f32>& direction);
    void animateNode(ISceneNode* node, u32 timeMs) override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FLY_CIRCLE; }
    ISceneNodeAnimator* createClone() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void init();

    core::vector3d<f32> Center;
    core::vector3d<f32> Direction;
    core::vector3d<f32> VecU;
    core::vector3d<f32> VecV;
    f32 Radius;
    f32 Speed;
    u32 StartTime;
};

} // namespace scene
} // namespace eng
