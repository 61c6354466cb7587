/*
 * Declares the first-person camera animator, which collects input in onEvent and applies it in
 * animateNode. The two share the pointer position and the held-action flags, so events must reach
 * the animator for the camera to react.
 */
#pragma once
#include "eng/core/position2d.h"
#include "eng/core/vector3d.h"
#include "eng/scene/ISceneNodeAnimatorCameraFPS.h"

#include <vector>

namespace eng {
class ICursorControl;
namespace scene {

// First-person control: the pointer turns the view, keys move and jump.
class CSceneNodeAnimatorCameraFPS : public ISceneNodeAnimatorCameraFPS {
public:
    // The key map is copied, so clones never read the caller's array.
    CSceneNodeAnimatorCameraFPS(ICursorControl* cursorControl, f32 rotateSpeed = 100.f, f32 moveSpeed = 500.f,
                                f32 jumpSpeed = 0.f, const SCamKeyMap* keyMap = nullptr, u32 keyMapSize = 0,
                                bool noVerticalMovement = false);
    ~CSceneNodeAnimatorCameraFPS() override;

    void animateNode(ISceneNode* node, u32 timeMs) override;
    bool onEvent(const SEvent& event) override;
    bool isEventReceiverEnabled() const override { return true; }
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_CAMERA_FPS; }
    ISceneNodeAnimator* createClone() override;

    f32 getMoveSpeed() const override { return MoveSpeed; }
    // Takes units per millisecond, unlike the constructor, which takes units per second: 0.5 here
    // equals 500 there.
    void setMoveSpeed(f32 unitsPerMs) override { MoveSpeed = unitsPerMs; }
    f32 getRotateSpeed() const override { return RotateSpeed; }
    void setRotateSpeed(f32 speed) override { RotateSpeed = speed; }
    void setKeyMap(const SCamKeyMap* map, u32 count) override;
    void setVerticalMovement(bool allow) override { NoVerticalMovement = !allow; }

    const std::vector<SCamKeyMap>& getKeyMap() const { return KeyMap; }
    const core::vector3d<f32>& getTargetVector() const { return TargetVector; }

    static const f32 MaxVerticalAngle;

private:
    void turn(f32& yaw, f32& pitch);

    // May be null; otherwise a reference is held from constructor to destructor.
    ICursorControl* CursorControl;
    f32 MoveSpeed;
    f32 RotateSpeed;
    // Units per millisecond along the up vector while the action is held.
    f32 JumpSpeed;
    u32 LastAnimationTime;
    // View direction from the last update, 100 units long and relative to the camera's position.
    core::vector3d<f32> TargetVector;
    std::vector<SCamKeyMap> KeyMap;
    // Pointer position that counts as no movement.
    core::position2d<f32> CenterCursor;
    core::position2d<f32> CursorPos;
    // Held state by action index, of which setKeyMap admits 0 to 4.
    bool CursorKeys[6];
    bool FirstUpdate;
    bool NoVerticalMovement;
    // The constructor's map before filtering, kept for createClone.
    std::vector<SCamKeyMap> KeyMapSource;
};

} // namespace scene
} // namespace eng
