/*
 * Describes an animator that is configured with an ellipsoid, a gravity vector, a sliding speed
 * and a triangle selector serving as the world, and that reports whether it is falling.
 */
#pragma once
#include "eng/core/vector3d.h"
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace scene {

class ITriangleSelector;

class ISceneNodeAnimatorCollisionResponse : public ISceneNodeAnimator {
public:
    virtual bool isFalling() const = 0;
    // One radius for each axis, so the shape can be taller than it is wide.
    virtual void setEllipsoidRadius(const core::vector3d<f32>& radius) = 0;
    virtual core::vector3d<f32> getEllipsoidRadius() const = 0;
    // Units per millisecond.
    virtual void setGravity(const core::vector3d<f32>& gravity) = 0;
    virtual core::vector3d<f32> getGravity() const = 0;
    virtual void setEllipsoidTranslation(const core::vector3d<f32>& translation) = 0;
    virtual core::vector3d<f32> getEllipsoidTranslation() const = 0;
    virtual void setWorld(ITriangleSelector* world) = 0;
    virtual ITriangleSelector* getWorld() const = 0;
    virtual void setSlidingSpeed(f32 speed) = 0;
    virtual f32 getSlidingSpeed() const = 0;
};

} // namespace scene
} // namespace eng
