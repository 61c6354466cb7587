/*
 * Corrects a node's movement after the fact. Others move the node freely; animateNode then
 * compares its position with the one it left behind last time, has the collision manager replay
 * that step against the world with gravity added, and puts the node where the replay ends. It must
 * therefore run after whatever moves the node in the same frame.
 */
#include "eng/scene/CSceneNodeAnimatorCollisionResponse.h"

#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneCollisionManager.h"

namespace eng {
namespace scene {

CSceneNodeAnimatorCollisionResponse::CSceneNodeAnimatorCollisionResponse(
    CSceneManager* sceneManager, ITriangleSelector* world, ISceneNode* node, const core::vector3d<f32>& ellipsoidRadius,
    const core::vector3d<f32>& gravityPerSecond, const core::vector3d<f32>& ellipsoidTranslation, f32 slidingSpeed)
    : LastPosition(0, 0, 0), Radius(ellipsoidRadius), Gravity(gravityPerSecond / 1000.f),
      Translation(ellipsoidTranslation), World(world), Object(nullptr), SceneManager(sceneManager), LastTime(0),
      FallStartTime(0), SlidingSpeed(slidingSpeed), Falling(false), IsCamera(false), AnimateCameraTarget(true)
{
    adopt(node);
}

// Starts afresh from the node's present place and time, so the distance to an earlier node's
// position is not taken for movement.
void CSceneNodeAnimatorCollisionResponse::adopt(ISceneNode* node)
{
    Object = node;
    if (node) {
        LastPosition = node->getPosition();
        IsCamera = node->getType() == ESNT_CAMERA;
    }
    LastTime = FallStartTime = os::Timer::getTime();
}

ISceneNodeAnimator* CSceneNodeAnimatorCollisionResponse::createClone()
{
    // Gravity goes back to units per second because the constructor divides it again. The clone
    // first refers to the same node and adopts its own when it is animated with it.
    CSceneNodeAnimatorCollisionResponse* clone = new CSceneNodeAnimatorCollisionResponse(
        SceneManager, World.get(), Object, Radius, Gravity * 1000.f, Translation, SlidingSpeed);
    clone->AnimateCameraTarget = AnimateCameraTarget;
    return clone;
}

void CSceneNodeAnimatorCollisionResponse::setWorld(ITriangleSelector* world)
{
    // Falling starts over, as the fall measured so far belongs to the old world.
    Falling = false;
    LastTime = FallStartTime = os::Timer::getTime();
    World = world;
}

void CSceneNodeAnimatorCollisionResponse::animateNode(ISceneNode* node, u32 timeMs)
{
    if (node != Object) {
        adopt(node);
        return;
    }
    if (!World || !node || !SceneManager || !SceneManager->getSceneCollisionManager())
        return;
    const f32 dt = (f32)(u32)(timeMs - LastTime);
    LastTime = timeMs;

    const core::vector3d<f32> position = node->getPosition();
    const core::vector3d<f32> velocity = position - LastPosition;
    core::vector3d<f32> g = Gravity;
    // The pull grows with the time fallen. With gravity -0.01, 100 ms of falling and a 16 ms step,
    // the factor 1600 gives -16. On the ground the plain gravity still presses the node down,
    // which lets a missing floor be noticed.
    if (Falling)
        g *= (f32)((u32)(timeMs - FallStartTime) * (u32)dt);

    if (velocity + g != core::vector3d<f32>(0, 0, 0)) {
        core::triangle3d<f32> triangle;
        bool fell = false;
        // The ellipsoid's centre is the node's position less Translation, so the offset is taken
        // off before the query and added back after.
        const core::vector3d<f32> next = SceneManager->getSceneCollisionManager()->getCollisionResultPosition(
                                             World.get(), LastPosition - Translation, Radius, velocity, triangle,
                                             fell, SlidingSpeed, g) +
                                         Translation;
        if (fell) {
            // Set only on the first falling step; setting it each time would stop the pull from
            // growing.
            if (!Falling)
                FallStartTime = timeMs;
            Falling = true;
        } else {
            Falling = false;
        }
        node->setPosition(next);
    }
    if (AnimateCameraTarget && IsCamera) {
        ICameraSceneNode* camera = static_cast<ICameraSceneNode*>(node);
        // The target is shifted only by what the collision changed. If the camera moved 5 along X
        // and was allowed 3, the target goes back by 2.
        const core::vector3d<f32> correction = node->getPosition() - LastPosition - velocity;
        camera->setTarget(camera->getTarget() + correction);
    }
    LastPosition = node->getPosition();
}

// Gravity is written per millisecond, as stored, and read back without division. The world and the
// sliding speed are not written.
void CSceneNodeAnimatorCollisionResponse::serializeAttributes(io::IAttributes* out,
                                                              io::SAttributeReadWriteOptions*) const
{
    out->addVector3d("Radius", Radius);
    out->addVector3d("Gravity", Gravity);
    out->addVector3d("Translation", Translation);
    out->addBool("AnimateCameraTarget", AnimateCameraTarget);
}

void CSceneNodeAnimatorCollisionResponse::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    Radius = in->getVector3d("Radius");
    Gravity = in->getVector3d("Gravity");
    Translation = in->getVector3d("Translation");
    AnimateCameraTarget = in->getBool("AnimateCameraTarget");
}

} // namespace scene
} // namespace eng
