// Conversions between screen points and world positions through the game's active camera.
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/Game.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/SceneMgr.h"
#include "eng/scene/CCameraSceneNode.h"
#include "Game/engine/3d/Model.h"

#include <cmath>

namespace {

// Below this a ray runs along the plane and meets it nowhere (or everywhere).
const float kParallel = 1e-6f;

// Null without an active camera. It is also called for its side effect alone, since asking for the
// node brings its matrices up to date.
eng::scene::ICameraSceneNode* CameraOf(const SceneMgr& sceneMgr)
{
    eng::scene::ICameraSceneNode* camera = sceneMgr.GetActiveCameraSceneNode();
    // The matrices follow the camera's latest placement, not only the last drawn frame's.
    if (auto* node = dynamic_cast<eng::scene::CCameraSceneNode*>(camera))
        node->recalculateMatrices();
    return camera;
}

// Takes the view-space point (a, b, c) through the inverse view matrix vi as a row vector with w =
// 1, so elements 12 to 14 add the translation.
eng::core::vector3d<float> ViewToWorld(const eng::core::CMatrix4<float>& vi, float a, float b, float c)
{
    return eng::core::vector3d<float>(a * vi[0] + b * vi[4] + c * vi[8] + vi[12],
                                      a * vi[1] + b * vi[5] + c * vi[9] + vi[13],
                                      a * vi[2] + b * vi[6] + c * vi[10] + vi[14]);
}

// The ray and its unit direction; false without a camera.
bool RayAndDirection(const SceneMgr& sceneMgr, eng::core::vector2d<float> p, eng::core::line3d<float>& ray,
                     eng::core::vector3d<float>& d)
{
    // Checked before the ray is asked for, because GetRayFrom2DPoint leaves ray untouched without
    // a camera. The callers also rely on it when they read the active camera's m_target
    // afterwards.
    if (!sceneMgr.GetActiveCamera() || !CameraOf(sceneMgr))
        return false;
    GetRayFrom2DPoint(sceneMgr, p, ray);
    d = ray.end - ray.start;
    if (d.getLength() != 0)
        d.normalize();
    return true;
}

// start + t d where the ray meets the plane through `on` with normal n, ahead of the start.
bool HitPlane(const eng::core::line3d<float>& ray, const eng::core::vector3d<float>& d,
              const eng::core::vector3d<float>& n, const eng::core::vector3d<float>& on, eng::core::vector3d<float>& out)
{
    // With d and n of unit length this is the cosine of the angle between them. A zero n gives 0
    // and so counts as parallel.
    const float dn = d.dotProduct(n);
    if (std::fabs(dn) < kParallel)
        return false;
    // With d of unit length, t is a distance in world units. From start (0, 10, 0) along (0.6,
    // -0.8, 0) to the plane y = 0, dn is -0.8 and t is -10 / -0.8 = 12.5, so the hit is (7.5, 0,
    // 0).
    const float t = n.dotProduct(on - ray.start) / dn;
    // t counts from the ray's start, which lies at view depth 1 and not in the eye. The negated
    // test also turns down a NaN.
    if (!(t > 0))
        return false;
    out = ray.start + d * t;
    return true;
}

} // namespace

void GetRayFrom2DPoint(const SceneMgr& sceneMgr, eng::core::vector2d<float> p, eng::core::line3d<float>& ray)
{
    if (eng::scene::ICameraSceneNode* camera = CameraOf(sceneMgr))
        GetRayFrom2DPoint(*camera, sceneMgr.GetViewPort(), p, ray);
}

// The normal points straight up, so only the height of target matters. The camera is handed in
// directly and does not pass through CameraOf, hence the recalculation here.
bool Get3DPositionFrom2DPoint(eng::scene::ICameraSceneNode& camera, const eng::core::rect<int>& vp,
                              const eng::core::vector3d<float>& target, eng::core::vector2d<float> p,
                              eng::core::vector3d<float>& out)
{
    if (auto* node = dynamic_cast<eng::scene::CCameraSceneNode*>(&camera))
        node->recalculateMatrices();
    eng::core::line3d<float> ray;
    GetRayFrom2DPoint(camera, vp, p, ray);
    eng::core::vector3d<float> d = ray.end - ray.start;
    if (d.getLength() != 0)
        d.normalize();
    return HitPlane(ray, d, eng::core::vector3d<float>(0, 1, 0), target, out);
}

// Reads the camera's matrices as they stand, so whoever calls it must have them recalculated after
// moving the camera. The viewport needs a width and height other than zero.
void GetRayFrom2DPoint(eng::scene::ICameraSceneNode& camera, const eng::core::rect<int>& vp,
                       eng::core::vector2d<float> p, eng::core::line3d<float>& ray)
{
    const eng::core::CMatrix4<float>& proj = camera.getProjectionMatrix();
    // The pixel becomes -1 to 1 across the viewport, and dividing by the projection's scale gives
    // the offset at view depth 1. In a viewport 800 wide starting at 0, X = 600 gives 600 * 2 /
    // 800 - 1 = 0.5 before that division. Y is negated because screen rows grow downwards.
    const float nx = ((p.X - vp.UpperLeftCorner.X) * 2.0f / (float)vp.getWidth() - 1.0f) / proj[0];
    const float ny = -((p.Y - vp.UpperLeftCorner.Y) * 2.0f / (float)vp.getHeight() - 1.0f) / proj[5];
    eng::core::CMatrix4<float> vi(eng::core::CMatrix4<float>::EM4CONST_NOTHING);
    if (!camera.getViewMatrix().getInverse(vi))
        vi = eng::core::IdentityMatrix;
    // Both ends lie on one line through the eye, at view depths 1 and 100. The sideways offsets
    // grow with the depth, so the end takes them a hundredfold.
    ray.start = ViewToWorld(vi, nx, ny, 1.0f);
    ray.end = ViewToWorld(vi, 100.0f * nx, 100.0f * ny, 100.0f);
}

bool Get3DPositionFrom2DPoint(const SceneMgr& sceneMgr, eng::core::vector2d<float> p, eng::core::vector3d<float>& out)
{
    eng::core::line3d<float> ray;
    eng::core::vector3d<float> d;
    if (!RayAndDirection(sceneMgr, p, ray, d))
        return false;
    return HitPlane(ray, d, eng::core::vector3d<float>(0, 1, 0), sceneMgr.GetActiveCamera()->m_target, out);
}

bool GetPlane3DPositionFrom2DPoint(const SceneMgr& sceneMgr, eng::core::vector2d<float> p,
                                   eng::core::vector3d<float>& out, float offset)
{
    eng::core::line3d<float> ray;
    eng::core::vector3d<float> d;
    if (!RayAndDirection(sceneMgr, p, ray, d))
        return false;
    eng::scene::ICameraSceneNode* camera = sceneMgr.GetActiveCameraSceneNode();
    const eng::core::vector3d<float> eye = camera->getPosition();
    // The plane's normal is the viewing direction from eye to target. If the two coincide it stays
    // zero, and HitPlane then reports no hit.
    eng::core::vector3d<float> n = sceneMgr.GetActiveCamera()->m_target - eye;
    if (n.getLength() != 0)
        n.normalize();
    // The plane stands near + offset in front of the eye: a near value of 1 and an offset of 2 put
    // it 3 units along n.
    return HitPlane(ray, d, n, eye + n * (camera->getNearValue() + offset), out);
}

bool Get2DPointFrom3DPosition(const SceneMgr& sceneMgr, const eng::core::vector3d<float>& v,
                              eng::core::vector2d<float>& out)
{
    eng::scene::ICameraSceneNode* camera = CameraOf(sceneMgr);
    if (!camera)
        return false;
    const eng::core::CMatrix4<float> m = camera->getProjectionMatrix() * camera->getViewMatrix();
    // The homogeneous w of the projected point; a negative one means the point is behind the
    // camera, and out is left alone.
    const float w = v.X * m[3] + v.Y * m[7] + v.Z * m[11] + m[15];
    if (w < 0)
        return false;
    // A w of exactly 0 cannot be divided by, so such a point keeps its undivided coordinates.
    const float s = w == 0 ? 1.0f : 1.0f / w;
    const eng::core::rect<int>& vp = sceneMgr.GetViewPort();
    const int hw = vp.getWidth() / 2;
    const int hh = vp.getHeight() / 2;
    // Maps -1 to 1 onto the viewport: at a width of 800, a divided x of 0.5 gives 400 + 400 * 0.5
    // = 600. Y is subtracted because it grows downwards on the screen. The halves are whole
    // numbers, so an odd size loses its last pixel.
    out.X = hw + hw * (v.X * m[0] + v.Y * m[4] + v.Z * m[8] + m[12]) * s;
    out.Y = hh - hh * (v.X * m[1] + v.Y * m[5] + v.Z * m[9] + m[13]) * s;
    return true;
}

bool Get2DPointFrom3DPositionAimed(const SceneMgr& sceneMgr, const eng::core::vector3d<float>& eye,
                                   const eng::core::vector3d<float>& at, const eng::core::vector3d<float>& v,
                                   eng::core::vector2d<float>& out)
{
    EntityCamera* entity = sceneMgr.GetActiveCamera();
    Camera* camera = entity ? entity->m_camera : nullptr;
    if (!camera || !camera->GetCameraNode())
        return false;
    // From here to the restore below there must be no early return, or the camera would stay at
    // the borrowed placement.
    eng::core::vector3d<float> keptEye, keptAt;
    camera->GetPosition(&keptEye);
    camera->GetTarget(&keptAt);
    eng::core::vector3d<float> aimEye = eye, aimAt = at;
    camera->SetPosition(&aimEye);
    camera->SetTarget(&aimAt);
    const bool seen = Get2DPointFrom3DPosition(sceneMgr, v, out);
    // Put back, so that the frame still draws the view the match placed.
    camera->SetPosition(&keptEye);
    camera->SetTarget(&keptAt);
    // Called only to recalculate: the matrices still belong to the aimed view until this rebuilds
    // them from the restored placement.
    CameraOf(sceneMgr);
    return seen;
}

// Without a game scene manager the ray keeps whatever the caller had in it.
void GetRayFrom2DPoint(eng::core::vector2d<float> p, eng::core::line3d<float>& ray)
{
    if (const SceneMgr* sceneMgr = GameSceneMgr())
        GetRayFrom2DPoint(*sceneMgr, p, ray);
}

// The null test comes first in the expression, so without a scene manager the answer is false and
// out is not written. The wrappers below work the same way.
bool Get3DPositionFrom2DPoint(eng::core::vector2d<float> p, eng::core::vector3d<float>& out)
{
    const SceneMgr* sceneMgr = GameSceneMgr();
    return sceneMgr && Get3DPositionFrom2DPoint(*sceneMgr, p, out);
}

bool GetPlane3DPositionFrom2DPoint(eng::core::vector2d<float> p, eng::core::vector3d<float>& out, float offset)
{
    const SceneMgr* sceneMgr = GameSceneMgr();
    return sceneMgr && GetPlane3DPositionFrom2DPoint(*sceneMgr, p, out, offset);
}

bool Get2DPointFrom3DPosition(const eng::core::vector3d<float>& v, eng::core::vector2d<float>& out)
{
    const SceneMgr* sceneMgr = GameSceneMgr();
    return sceneMgr && Get2DPointFrom3DPosition(*sceneMgr, v, out);
}

bool Get2DPointFrom3DPositionAimed(const eng::core::vector3d<float>& eye, const eng::core::vector3d<float>& at,
                                   const eng::core::vector3d<float>& v, eng::core::vector2d<float>& out)
{
    const SceneMgr* sceneMgr = GameSceneMgr();
    return sceneMgr && Get2DPointFrom3DPositionAimed(*sceneMgr, eye, at, v, out);
}
