/*
 * Orbits a camera around a target by mouse dragging. onEvent records buttons and pointer, and each
 * animateNode call turns them into a distance, a target and two angles, from which position and up
 * vector are rebuilt from scratch. A drag works in three stages: its start is remembered, its
 * effect is previewed while the buttons are held, and the result is stored on release. zoom must
 * run before translate and rotate, since both stand back while Zooming is set.
 */
#include "eng/scene/CSceneNodeAnimatorCameraMaya.h"

#include "eng/ICursorControl.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/SViewFrustum.h"
#include "eng/scene/SceneAngles.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace scene {

namespace {

typedef core::vector3d<f32> vec3;

// Turns (a, b) about (ca, cb) by degrees.
void rotatePair(f32& a, f32& b, f32 ca, f32 cb, f64 degrees)
{
    const f64 r = degrees * DegToRad;
    const f64 c = std::cos(r), s = std::sin(r);
    // Both offsets are taken before a is overwritten, because b needs the old a. Turning (1, 0)
    // about the origin by 90 degrees gives (0, 1).
    const f64 x = a - ca, y = b - cb;
    a = (f32)(x * c - y * s + ca);
    b = (f32)(x * s + y * c + cb);
}

void rotateXY(vec3& v, const vec3& centre, f64 degrees) { rotatePair(v.X, v.Y, centre.X, centre.Y, degrees); }
void rotateXZ(vec3& v, const vec3& centre, f64 degrees) { rotatePair(v.X, v.Z, centre.X, centre.Z, degrees); }

} // namespace

CSceneNodeAnimatorCameraMaya::CSceneNodeAnimatorCameraMaya(ICursorControl* cursorControl, f32 rotateSpeed,
                                                           f32 zoomSpeed, f32 translateSpeed)
    : MouseKeys{}, CursorControl(cursorControl), Pos(0, 0, 0), Zooming(false), Rotating(false), Translating(false),
      ZoomSpeed(zoomSpeed), RotateSpeed(rotateSpeed), TranslateSpeed(translateSpeed), CurrentZoom(70.f), RotX(0),
      RotY(0), Target(0, 0, 0), OldTarget(0, 0, 0), OldCamera(nullptr), MousePos(0.5f, 0.5f)
{
    if (CursorControl) {
        CursorControl->grab();
        MousePos = CursorControl->getRelativePosition();
    }
}

CSceneNodeAnimatorCameraMaya::~CSceneNodeAnimatorCameraMaya()
{
    if (CursorControl)
        CursorControl->drop();
}

ISceneNodeAnimator* CSceneNodeAnimatorCameraMaya::createClone()
{
    // Only the cursor control and the speeds carry over; zoom, angles and target start afresh in
    // the clone.
    return new CSceneNodeAnimatorCameraMaya(CursorControl, RotateSpeed, ZoomSpeed, TranslateSpeed);
}

bool CSceneNodeAnimatorCameraMaya::onEvent(const SEvent& event)
{
    if (event.EventType != EET_MOUSE_INPUT_EVENT)
        return false;
    // Button kinds 0-2 and 3-5 name left, right, middle; the keys are stored left, middle, right.
    static const int KeyOfButton[3] = {0, 2, 1};
    const int kind = event.MouseInput.Event;
    if (kind >= EMIE_LMOUSE_PRESSED_DOWN && kind <= EMIE_MMOUSE_PRESSED_DOWN)
        MouseKeys[KeyOfButton[kind]] = true;
    else if (kind >= EMIE_LMOUSE_LEFT_UP && kind <= EMIE_MMOUSE_LEFT_UP)
        MouseKeys[KeyOfButton[kind - EMIE_LMOUSE_LEFT_UP]] = false;
    else if (kind == EMIE_MOUSE_MOVED)
        // Without a cursor control the event's own pixels stand in for it.
        MousePos = CursorControl ? CursorControl->getRelativePosition()
                                 : pointerToRelative(event.MouseInput.X, event.MouseInput.Y);
    else
        return false;
    return true;
}

// Returns the distance to use now and changes CurrentZoom only on release. From 70 at speed 200,
// dragging X from 0.5 to 0.4 gives 90.
f32 CSceneNodeAnimatorCameraMaya::zoom()
{
    f32 z = CurrentZoom;
    if ((MouseKeys[0] && MouseKeys[2]) || MouseKeys[1]) {
        if (!Zooming) {
            ZoomStart = MousePos;
            Zooming = true;
        } else {
            // The floor keeps the camera off the target, where it would have no view direction.
            z = std::max(0.1f, CurrentZoom + (ZoomStart.X - MousePos.X) * ZoomSpeed);
        }
    } else if (Zooming) {
        const f32 previous = CurrentZoom;
        CurrentZoom += (ZoomStart.X - MousePos.X) * ZoomSpeed;
        // A release that would make the distance negative keeps the stored one.
        if (CurrentZoom < 0)
            CurrentZoom = previous;
        z = CurrentZoom;
        Zooming = false;
    }
    return z;
}

// Moves the target along two axes built from the camera's position at the last update and its
// frustum, and returns the result. OldTarget takes it over only when the drag ends.
vec3 CSceneNodeAnimatorCameraMaya::translate(const ICameraSceneNode& camera)
{
    vec3 base = OldTarget;
    const vec3 up = camera.getUpVector();
    const vec3 tx = up.crossProduct(Pos - Target).normalize();
    const SViewFrustum* frustum = camera.getViewFrustum();
    const vec3 d = frustum->getFarLeftDown() - frustum->getFarRightDown();
    // The sign follows the up vector, so the vertical drag axis does not reverse when the camera
    // is upside down.
    const vec3 w = up.Y > 0 ? Pos - Target : Target - Pos;
    const vec3 ty = w.crossProduct(d).normalize();
    auto offset = [&] {
        return tx * ((TranslateStart.X - MousePos.X) * TranslateSpeed) +
               ty * ((TranslateStart.Y - MousePos.Y) * TranslateSpeed);
    };
    // Adding the left button to a right drag sets Zooming, which sends the move into the branch
    // below and stores it there.
    if (MouseKeys[2] && !Zooming) {
        if (!Translating) {
            TranslateStart = MousePos;
            Translating = true;
        } else {
            base += offset();
        }
    } else if (Translating) {
        base += offset();
        OldTarget = base;
        Translating = false;
    }
    return base;
}

void CSceneNodeAnimatorCameraMaya::rotate(f32& rx, f32& ry)
{
    rx = RotX;
    ry = RotY;
    if (MouseKeys[0] && !Zooming) {
        if (!Rotating) {
            RotateStart = MousePos;
            Rotating = true;
        } else {
            // Angles are in degrees: at speed -1500, dragging X from 0.50 to 0.51 adds 15.
            rx += (RotateStart.X - MousePos.X) * RotateSpeed;
            ry += (RotateStart.Y - MousePos.Y) * RotateSpeed;
        }
    } else if (Rotating) {
        RotX += (RotateStart.X - MousePos.X) * RotateSpeed;
        RotY += (RotateStart.Y - MousePos.Y) * RotateSpeed;
        rx = RotX;
        ry = RotY;
        Rotating = false;
    }
}

void CSceneNodeAnimatorCameraMaya::animateNode(ISceneNode* node, u32)
{
    if (!node || node->getType() != ESNT_CAMERA)
        return;
    ICameraSceneNode* camera = static_cast<ICameraSceneNode*>(node);
    // A new camera brings its own target; without this the orbit would go on around the previous
    // camera's.
    if (camera != OldCamera) {
        OldTarget = camera->getTarget();
        OldCamera = camera;
    }
    Target = camera->getTarget();

    const f32 z = zoom();
    const vec3 base = translate(*camera);
    f32 rx, ry;
    rotate(rx, ry);

    Target = base;
    // The camera starts z units along X from the target. It is tilted in the XY plane first and
    // then swung around the vertical; the other order would tilt about the wrong axis. With z 70,
    // ry 90 and rx 0 it ends 70 above the target.
    Pos = vec3(base.X + z, base.Y, base.Z);
    rotateXY(Pos, Target, ry);
    rotateXZ(Pos, Target, rx);
    vec3 up(0, 1, 0);
    // The opposite tilt and the extra half turn keep up at right angles to the view line. For ry
    // 90 and rx 0 it becomes (-1, 0, 0) while the camera looks straight down.
    rotateXY(up, vec3(0, 0, 0), -ry);
    rotateXZ(up, vec3(0, 0, 0), rx + 180.0);

    camera->setPosition(Pos);
    camera->setTarget(Target);
    camera->setUpVector(up);
}

} // namespace scene
} // namespace eng
