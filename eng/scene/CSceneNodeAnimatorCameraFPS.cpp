/*
 * Drives a camera in first person from pointer and key input. Events only record state: onEvent
 * stores the pointer position and which actions are held, and animateNode applies them on its next
 * call. There the view angles are derived anew from the camera's position and target, changed by
 * turn, and made into a fresh direction that steers the movement. Because the angles are not
 * stored, a target set from elsewhere is respected on the next call.
 */
#include "eng/scene/CSceneNodeAnimatorCameraFPS.h"

#include "eng/ICursorControl.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/SceneAngles.h"

#include <cmath>

namespace eng {
namespace scene {

// Stopping short of 90 keeps the view from lining up with a vertical up vector, where the cross
// product that gives the sideways direction would vanish.
const f32 CSceneNodeAnimatorCameraFPS::MaxVerticalAngle = 88.f;

namespace {

// Each pair is an action and its key code. Action 0 moves forward, 1 back, 2 and 3 to opposite
// sides, and 4 along the up vector.
const SCamKeyMap DefaultKeyMap[] = {{0, 0x26}, {1, 0x28}, {2, 0x25}, {3, 0x27}, {4, 0x4A}};
const u32 ActionCount = 5;

} // namespace

// moveSpeed is given per second and stored per millisecond, so 500 becomes 0.5; jumpSpeed is
// stored as given. A null or empty key map selects the default keys and leaves KeyMapSource empty.
CSceneNodeAnimatorCameraFPS::CSceneNodeAnimatorCameraFPS(ICursorControl* cursorControl, f32 rotateSpeed,
                                                         f32 moveSpeed, f32 jumpSpeed, const SCamKeyMap* keyMap,
                                                         u32 keyMapSize, bool noVerticalMovement)
    : CursorControl(cursorControl), MoveSpeed(moveSpeed / 1000.f), RotateSpeed(rotateSpeed), JumpSpeed(jumpSpeed),
      LastAnimationTime(0), TargetVector(0, 0, 0), CenterCursor(0, 0), CursorPos(0, 0), CursorKeys{},
      FirstUpdate(true), NoVerticalMovement(noVerticalMovement)
{
    if (CursorControl)
        CursorControl->grab();
    if (keyMap && keyMapSize) {
        KeyMapSource.assign(keyMap, keyMap + keyMapSize);
        setKeyMap(keyMap, keyMapSize);
    } else {
        KeyMap.assign(DefaultKeyMap, DefaultKeyMap + ActionCount);
    }
}

CSceneNodeAnimatorCameraFPS::~CSceneNodeAnimatorCameraFPS()
{
    if (CursorControl)
        CursorControl->drop();
}

void CSceneNodeAnimatorCameraFPS::setKeyMap(const SCamKeyMap* map, u32 count)
{
    // Actions outside 0 to 4 are dropped because onEvent uses the action as an index into
    // CursorKeys. A null map leaves no keys bound.
    KeyMap.clear();
    for (u32 i = 0; map && i < count; ++i)
        if (map[i].Action >= 0 && (u32)map[i].Action < ActionCount)
            KeyMap.push_back(map[i]);
}

ISceneNodeAnimator* CSceneNodeAnimatorCameraFPS::createClone()
{
    // Multiplying by 1000 undoes the constructor's division, and an empty source map becomes null
    // so that the clone picks the defaults too.
    return new CSceneNodeAnimatorCameraFPS(CursorControl, RotateSpeed, MoveSpeed * 1000.f, JumpSpeed,
                                           KeyMapSource.empty() ? nullptr : KeyMapSource.data(),
                                           (u32)KeyMapSource.size(), NoVerticalMovement);
}

bool CSceneNodeAnimatorCameraFPS::onEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        if (event.MouseInput.Event != EMIE_MOUSE_MOVED)
            return false;
        CursorPos = CursorControl ? CursorControl->getRelativePosition()
                                  : pointerToRelative(event.MouseInput.X, event.MouseInput.Y);
        return true;
    }
    if (event.EventType == EET_KEY_INPUT_EVENT) {
        for (const SCamKeyMap& entry : KeyMap) {
            // The first entry with this key wins; a later entry for the same key has no effect.
            if ((u32)entry.KeyCode == event.KeyInput.Key) {
                CursorKeys[entry.Action] = event.KeyInput.PressedDown;
                return true;
            }
        }
    }
    return false;
}

void CSceneNodeAnimatorCameraFPS::turn(f32& yaw, f32& pitch)
{
    if (CursorControl && CursorPos == CenterCursor)
        return;
    // The offset from the middle is scaled straight to degrees: at X 0.6 and speed 100 the yaw
    // changes by -10.
    yaw += (0.5f - CursorPos.X) * RotateSpeed;
    pitch -= (0.5f - CursorPos.Y) * RotateSpeed;
    const f32 max = MaxVerticalAngle;
    // Looking up is held as an angle just below 360, so the forbidden band runs from 88 to 272. A
    // pitch of 95 goes back to 88 and one of 265 to 272; 176 decides which end is used.
    if (pitch > 2 * max && pitch < 360.f - max)
        pitch = 360.f - max;
    else if (pitch > max && pitch < 360.f - max)
        pitch = max;
    if (CursorControl) {
        CursorControl->setPosition(0.5f, 0.5f);
        // The position is read back, not assumed to be 0.5, so the equality test above compares
        // with what the control really reports.
        CenterCursor = CursorPos = CursorControl->getRelativePosition();
    } else {
        CenterCursor = CursorPos;
    }
}

void CSceneNodeAnimatorCameraFPS::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node || node->getType() != ESNT_CAMERA)
        return;
    ICameraSceneNode* camera = static_cast<ICameraSceneNode*>(node);
    // The first call takes the current pointer as the centre and the current time as the last one,
    // so the view does not jump and no distance is covered.
    if (FirstUpdate) {
        if (CursorControl)
            CenterCursor = CursorPos = CursorControl->getRelativePosition();
        LastAnimationTime = timeMs;
        FirstUpdate = false;
    }
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10
    // gives 32.
    const f32 dt = (f32)(u32)(timeMs - LastAnimationTime);
    LastAnimationTime = timeMs;

    core::vector3d<f32> position = camera->getPosition();
    const core::vector3d<f32> direction = camera->getTarget() - camera->getAbsolutePosition();
    f32 yaw = wrapDegrees(std::atan2((f64)direction.X, (f64)direction.Z) * RadToDeg);
    // The angle from straight up, less 90, makes a level view 0. A direction of (0, 1, 1) gives 45
    // - 90 = -45, which wraps to 315.
    f32 pitch = wrapDegrees(std::atan2(std::sqrt((f64)direction.X * direction.X + (f64)direction.Z * direction.Z),
                                       (f64)direction.Y) * RadToDeg - 90.0);
    turn(yaw, pitch);

    const f64 p = pitch * DegToRad;
    const f64 y = yaw * DegToRad;
    const core::vector3d<f32> target((f32)(100 * std::cos(p) * std::sin(y)), (f32)(-100 * std::sin(p)),
                                     (f32)(100 * std::cos(p) * std::cos(y)));
    // Taken from the yaw alone, walking keeps its full speed even when the view points up or down.
    core::vector3d<f32> move = NoVerticalMovement
                                   ? core::vector3d<f32>((f32)(100 * std::sin(y)), 0, (f32)(100 * std::cos(y)))
                                   : target;
    move.normalize();
    const f32 step = dt * MoveSpeed;
    if (CursorKeys[0])
        position += move * step;
    if (CursorKeys[1])
        position -= move * step;
    core::vector3d<f32> strafe = camera->getUpVector().crossProduct(target);
    if (NoVerticalMovement)
        strafe.Y = 0;
    strafe.normalize();
    if (CursorKeys[2])
        position += strafe * step;
    if (CursorKeys[3])
        position -= strafe * step;
    if (CursorKeys[4])
        position += camera->getUpVector() * (dt * JumpSpeed);
    camera->setPosition(position);
    TargetVector = target;
    // The target is set relative to the new position, so moving does not turn the view.
    camera->setTarget(position + target);
}

} // namespace scene
} // namespace eng
