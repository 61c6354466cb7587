#pragma once
#include "eng/core/vector3d.h"
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace scene {

// Moves its node from start to end in a given time, once or looping.
class CSceneNodeAnimatorFlyStraight : public ISceneNodeAnimator {
public:
    // A time for the way of 0 is taken as 1 ms.
    CSceneNodeAnimatorFlyStraight(const core::vector3d<f32>& start, const core::vector3d<f32>& end, u32 timeForWayMs,
                                  bool loop, u32 startTimeMs);
    void animateNode(ISceneNode* node, u32 timeMs) override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FLY_STRAIGHT; }
    ISceneNodeAnimator* createClone() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void recalculate();

    core::vector3d<f32> Start;
    core::vector3d<f32> End;
    core::vector3d<f32> Vector;
    f32 WayLength;
    f32 TimeFactor;
    u32 StartTime;
    u32 TimeForWay;
    bool Loop;
};

} // namespace scene
} // namespace eng
