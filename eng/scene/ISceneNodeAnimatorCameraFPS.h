#pragma once
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace scene {

// One key binding of the first-person camera: actions 0 forward, 1 backward,
// 2 strafe left, 3 strafe right, 4 jump.
struct SCamKeyMap {
    s32 Action;
    s32 KeyCode;
};

class ISceneNodeAnimatorCameraFPS : public ISceneNodeAnimator {
public:
    virtual f32 getMoveSpeed() const = 0;
    virtual void setMoveSpeed(f32 unitsPerMs) = 0;
    virtual f32 getRotateSpeed() const = 0;
    virtual void setRotateSpeed(f32 speed) = 0;
    virtual void setKeyMap(const SCamKeyMap* map, u32 count) = 0;
    virtual void setVerticalMovement(bool allow) = 0;
};

} // namespace scene
} // namespace eng
