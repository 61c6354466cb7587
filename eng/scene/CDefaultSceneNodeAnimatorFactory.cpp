/*
 * Creates animators from a type or a name with preset parameters. A name is first mapped to its
 * type through SceneNodeAnimatorTypeNames, then both routes meet in createAnimator, and the result
 * is attached to the target if there is one. The position in the name table doubles as the enum
 * value, so the lookups in either direction are plain casts bounded by TypeCount.
 */
#include "eng/scene/CDefaultSceneNodeAnimatorFactory.h"

#include "eng/ICursorControl.h"
#include "eng/os/Timer.h"
#include "eng/scene/CSceneNodeAnimatorCameraFPS.h"
#include "eng/scene/CSceneNodeAnimatorCameraMaya.h"
#include "eng/scene/CSceneNodeAnimatorCollisionResponse.h"
#include "eng/scene/CSceneNodeAnimatorDelete.h"
#include "eng/scene/CSceneNodeAnimatorFlyCircle.h"
#include "eng/scene/CSceneNodeAnimatorFlyStraight.h"
#include "eng/scene/CSceneNodeAnimatorFollowSpline.h"
#include "eng/scene/CSceneNodeAnimatorRotation.h"
#include "eng/scene/CSceneNodeAnimatorTexture.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/ITexture.h"

#include <cstring>

namespace eng {
namespace scene {

// The order must match the enum values: the entry at index 3, "rotation", is returned for type 3
// and selects it. A new name also needs a higher TypeCount and a case in createAnimator.
const char* const SceneNodeAnimatorTypeNames[] = {"flyCircle", "flyStraight",       "followSpline",
                                                  "rotation",  "texture",           "deletion",
                                                  "collisionResponse", "cameraFPS", "cameraMaya",
                                                  nullptr};

CDefaultSceneNodeAnimatorFactory::CDefaultSceneNodeAnimatorFactory(CSceneManager* manager, ICursorControl* cursor)
    : Manager(manager), CursorControl(cursor)
{
    // The cursor control may be null. When present it is held by a reference that the destructor
    // gives back; Manager is a plain pointer and is not held.
    if (CursorControl)
        CursorControl->grab();
}

CDefaultSceneNodeAnimatorFactory::~CDefaultSceneNodeAnimatorFactory()
{
    if (CursorControl)
        CursorControl->drop();
}

ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type,
                                                                             ISceneNode* target)
{
    // A null target is allowed: the animator is then made but attached to nothing.
    ISceneNodeAnimator* animator = createAnimator(type, target);
    if (animator && target)
        target->addAnimator(animator);
    // The creation reference is not dropped here, so it passes to the caller even when the target
    // has the animator too.
    return animator;
}

ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(const char* typeName,
                                                                             ISceneNode* target)
{
    // A null or unknown name leaves this value in place; createAnimator has no case for it and
    // returns null.
    E_SCENE_NODE_ANIMATOR_TYPE type = ESNAT_UNKNOWN;
    for (u32 i = 0; typeName && i < TypeCount; ++i)
        if (std::strcmp(typeName, SceneNodeAnimatorTypeNames[i]) == 0) {
            type = (E_SCENE_NODE_ANIMATOR_TYPE)i;
            break;
        }
    return createSceneNodeAnimator(type, target);
}

E_SCENE_NODE_ANIMATOR_TYPE CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorType(u32 index) const
{
    return index < TypeCount ? (E_SCENE_NODE_ANIMATOR_TYPE)index : ESNAT_UNKNOWN;
}

const char* CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorTypeName(u32 index) const
{
    return index < TypeCount ? SceneNodeAnimatorTypeNames[index] : nullptr;
}

const char* CDefaultSceneNodeAnimatorFactory::getCreateableSceneNodeAnimatorTypeName(
    E_SCENE_NODE_ANIMATOR_TYPE type) const
{
    // The cast to unsigned turns a negative type into a huge index, which the range check answers
    // with null.
    return getCreateableSceneNodeAnimatorTypeName((u32)type);
}

ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createAnimator(E_SCENE_NODE_ANIMATOR_TYPE type,
                                                                    ISceneNode* target)
{
    // Read once, so that an animator's start time and any end time derived from it share the same
    // base.
    const u32 now = os::Timer::getTime();
    const core::vector3d<f32> origin(0, 0, 0);
    switch (type) {
    case ESNAT_FLY_CIRCLE:
        return new CSceneNodeAnimatorFlyCircle(now, origin, 10.f, 0.001f, core::vector3d<f32>(0, 1, 0));
    case ESNAT_FLY_STRAIGHT:
        return new CSceneNodeAnimatorFlyStraight(origin, core::vector3d<f32>(100, 100, 100), 10000, true, now);
    case ESNAT_FOLLOW_SPLINE:
        return new CSceneNodeAnimatorFollowSpline(0, {origin, core::vector3d<f32>(10, 5, 10)}, 1.f, 0.5f);
    case ESNAT_ROTATION:
        // 0.3 radians about X.
        return new CSceneNodeAnimatorRotation(now, core::quaternion(0.14943814f, 0, 0, 0.98877108f));
    case ESNAT_TEXTURE:
        return new CSceneNodeAnimatorTexture(CSceneNodeAnimatorTexture::TextureList(), 250, true, now);
    case ESNAT_DELETION:
        // The time passed is absolute: created at timer value 12000, the animator gets 17000.
        return new CSceneNodeAnimatorDelete(Manager, now + 5000);
    case ESNAT_COLLISION_RESPONSE:
        // Of all the cases only this one uses target, which may be null here.
        return new CSceneNodeAnimatorCollisionResponse(Manager, nullptr, target, core::vector3d<f32>(30, 60, 30),
                                                       core::vector3d<f32>(0, -100, 0), origin, 0.0005f);
    case ESNAT_CAMERA_FPS:
        // This case and the next pass the same arguments as
        // CDefaultSceneNodeFactory::createCamera, so change them in both places to keep the
        // cameras alike.
        return new CSceneNodeAnimatorCameraFPS(CursorControl, 100.f, 500.f, 0.f, nullptr, 0, false);
    case ESNAT_CAMERA_MAYA:
        return new CSceneNodeAnimatorCameraMaya(CursorControl, -1500.f, 200.f, 1500.f);
    default:
        return nullptr;
    }
}

} // namespace scene
} // namespace eng
