/*
 * Declares the orbiting camera animator and the state its drags keep between calls. Each drag
 * pairs a flag with a start position, and its committed result lives in CurrentZoom, RotX and
 * RotY, or OldTarget.
 */
#pragma once
#include "eng/core/position2d.h"
#include "eng/core/vector3d.h"
#include "eng/scene/ISceneNodeAnimatorCameraMaya.h"

namespace eng {
class ICursorControl;
namespace scene {

class ICameraSceneNode;

// Orbit control: left drag rotates about the target, left and right (or middle)
// drag zooms, right drag moves the target in the view plane.
class CSceneNodeAnimatorCameraMaya : public ISceneNodeAnimatorCameraMaya {
public:
    CSceneNodeAnimatorCameraMaya(ICursorControl* cursorControl, f32 rotateSpeed = -1500.f, f32 zoomSpeed = 200.f,
                                 f32 translateSpeed = 1500.f);
    ~CSceneNodeAnimatorCameraMaya() override;

    void animateNode(ISceneNode* node, u32 timeMs) override;
    bool onEvent(const SEvent& event) override;
    bool isEventReceiverEnabled() const override { return true; }
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_CAMERA_MAYA; }
    ISceneNodeAnimator* createClone() override;

    // Move speed here means the speed of dragging the target.
    f32 getMoveSpeed() const override { return TranslateSpeed; }
    void setMoveSpeed(f32 speed) override { TranslateSpeed = speed; }
    f32 getRotateSpeed() const override { return RotateSpeed; }
    void setRotateSpeed(f32 speed) override { RotateSpeed = speed; }
    f32 getZoomSpeed() const override { return ZoomSpeed; }
    void setZoomSpeed(f32 speed) override { ZoomSpeed = speed; }

    f32 getCurrentZoom() const { return CurrentZoom; }
    const core::vector3d<f32>& getOldTarget() const { return OldTarget; }

private:
    f32 zoom();
    core::vector3d<f32> translate(const ICameraSceneNode& camera);
    void rotate(f32& rx, f32& ry);

    // Left, middle, right, which is not the order of the event kinds.
    bool MouseKeys[3];
    ICursorControl* CursorControl;
    // Camera position from the last update, which translate needs for its axes.
    core::vector3d<f32> Pos;
    // While set, rotating and translating are held off.
    bool Zooming;
    bool Rotating;
    bool Translating;
    f32 ZoomSpeed;
    f32 RotateSpeed;
    f32 TranslateSpeed;
    // The start positions hold a value only once their drag has begun.
    core::position2d<f32> RotateStart;
    core::position2d<f32> ZoomStart;
    core::position2d<f32> TranslateStart;
    f32 CurrentZoom;
    // Stored degrees around the vertical; RotY is the tilt.
    f32 RotX;
    f32 RotY;
    // The target in use now, including a drag in progress; OldTarget changes on release or with a
    // new camera.
    core::vector3d<f32> Target;
    core::vector3d<f32> OldTarget;
    // Compared by address only, with no reference held.
    ICameraSceneNode* OldCamera;
    core::position2d<f32> MousePos;
};

} // namespace scene
} // namespace eng
