/*
 * Adds separate move, rotate and zoom speeds to the animator interface, each with a getter and
 * setter; no units are fixed here.
 */
#pragma once
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace scene {

class ISceneNodeAnimatorCameraMaya : public ISceneNodeAnimator {
public:
    virtual f32 getMoveSpeed() const = 0;
    virtual void setMoveSpeed(f32 speed) = 0;
    virtual f32 getRotateSpeed() const = 0;
    virtual void setRotateSpeed(f32 speed) = 0;
    virtual f32 getZoomSpeed() const = 0;
    virtual void setZoomSpeed(f32 speed) = 0;
};

} // namespace scene
} // namespace eng
