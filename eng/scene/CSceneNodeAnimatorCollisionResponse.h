/*
 * Declares the animator that holds a node against collision geometry and tracks whether it is
 * falling. It remembers the node's last position and time between calls, and animateNode derives
 * movement and elapsed time from them.
 */
#pragma once
#include "eng/scene/ISceneNodeAnimatorCollisionResponse.h"
#include "eng/scene/ITriangleSelector.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace scene {

class CSceneManager;

// Keeps its node out of the triangles of a selector, sliding, with gravity and falling.
class CSceneNodeAnimatorCollisionResponse : public ISceneNodeAnimatorCollisionResponse {
public:
    // gravityPerSecond is divided by 1000 into units per millisecond.
    CSceneNodeAnimatorCollisionResponse(CSceneManager* sceneManager, ITriangleSelector* world, ISceneNode* node,
                                        const core::vector3d<f32>& ellipsoidRadius,
                                        const core::vector3d<f32>& gravityPerSecond,
                                        const core::vector3d<f32>& ellipsoidTranslation, f32 slidingSpeed);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_COLLISION_RESPONSE; }
    ISceneNodeAnimator* createClone() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    bool isFalling() const override { return Falling; }
    void setEllipsoidRadius(const core::vector3d<f32>& radius) override { Radius = radius; }
    core::vector3d<f32> getEllipsoidRadius() const override { return Radius; }
    // Takes units per millisecond, with no division as in the constructor: -10 per second there is
    // -0.01 here.
    void setGravity(const core::vector3d<f32>& gravity) override { Gravity = gravity; }
    core::vector3d<f32> getGravity() const override { return Gravity; }
    void setEllipsoidTranslation(const core::vector3d<f32>& translation) override { Translation = translation; }
    core::vector3d<f32> getEllipsoidTranslation() const override { return Translation; }
    // A null world is accepted and makes animateNode leave the node alone.
    void setWorld(ITriangleSelector* world) override;
    ITriangleSelector* getWorld() const override { return World.get(); }
    void setSlidingSpeed(f32 speed) override { SlidingSpeed = speed; }
    f32 getSlidingSpeed() const override { return SlidingSpeed; }
    bool getAnimateCameraTarget() const { return AnimateCameraTarget; }

private:
    // Takes on a node and resets the remembered position and clock; a null node resets only the
    // clock.
    void adopt(ISceneNode* node);

    // Where the last update left the node, and the start of the next replay.
    core::vector3d<f32> LastPosition;
    core::vector3d<f32> Radius;
    core::vector3d<f32> Gravity;
    core::vector3d<f32> Translation;
    // Holds a reference, so the selector lives at least as long as this animator uses it.
    boost::intrusive_ptr<ITriangleSelector> World;
    // Compared with the node passed to animateNode; a different one is adopted and that call moves
    // nothing.
    ISceneNode* Object;
    CSceneManager* SceneManager;
    u32 LastTime;
    // Meaningful while Falling is set.
    u32 FallStartTime;
    f32 SlidingSpeed;
    bool Falling;
    // Cached by adopt, and guards the cast to a camera in animateNode.
    bool IsCamera;
    bool AnimateCameraTarget;
};

} // namespace scene
} // namespace eng
