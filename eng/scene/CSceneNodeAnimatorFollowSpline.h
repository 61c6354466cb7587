#pragma once
#include "eng/core/vector3d.h"
#include "eng/scene/ISceneNodeAnimator.h"

#include <vector>

namespace eng {
namespace scene {

// Moves its node along a closed Hermite spline through its points.
class CSceneNodeAnimatorFollowSpline : public ISceneNodeAnimator {
public:
    // speed in spline segments per second.
    CSceneNodeAnimatorFollowSpline(u32 startTimeMs, const std::vector<core::vector3d<f32>>& points, f32 speed = 1.f,
                                   f32 tightness = 0.5f);
    void animateNode(ISceneNode* node, u32 timeMs) override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FOLLOW_SPLINE; }
    ISceneNodeAnimator* createClone() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    const std::vector<core::vector3d<f32>>& getPoints() const { return Points; }

private:
    std::vector<core::vector3d<f32>> Points;
    f32 Speed;
    f32 Tightness;
    u32 StartTime;
};

} // namespace scene
} // namespace eng
