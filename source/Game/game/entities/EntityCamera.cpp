/*
 * Places the engine camera from a target point, two angles and a distance. In target mode each
 * update first moves the target after the actor, then turns the angles into a matrix and lets a
 * spring carry m_eye to its goal. The water and ground checks then correct only the look pitch,
 * and SetLookAt writes the result to the engine camera before the shake is added. m_eye holds the
 * unshaken position at full distance; easing and shake change only what the engine camera
 * receives.
 */
#include "Game/game/entities/EntityCamera.h"

#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Unit.h"

#include <cmath>

namespace {
using V3 = eng::core::vector3d<float>;
using M4 = eng::core::CMatrix4<float>;

constexpr double kCamPi = 3.14159265358979323846;
constexpr float kDegToRad = (float)(kCamPi / 180.0);
constexpr float kRadToDeg = (float)(180.0 / kCamPi);
constexpr float kTan22_5 = 0.4142135751758648f;
constexpr float SHAKE_OFFSET[3] = {0.0f, 0.01f, 0.05f};

V3 CamRow(const M4& m, int row)
{
    return {m[(unsigned)(row * 4)], m[(unsigned)(row * 4 + 1)], m[(unsigned)(row * 4 + 2)]};
}

// R applied to v: the rows are the rotated basis.
V3 CamApply(const M4& m, const V3& v)
{
    return CamRow(m, 0) * v.X + CamRow(m, 1) * v.Y + CamRow(m, 2) * v.Z;
}

// The inverse (the transpose) applied to v.
V3 CamApplyInverse(const M4& m, const V3& v)
{
    return {CamRow(m, 0).dotProduct(v), CamRow(m, 1).dotProduct(v), CamRow(m, 2).dotProduct(v)};
}

float CamWrap360(float a)
{
    if (a < 0)
        a += 360.0f;
    else if (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// From the eye towards the target, for pitch p and yaw h (degrees).
V3 CamForward(float pitch, float yaw)
{
    const float p = pitch * kDegToRad, h = yaw * kDegToRad;
    return {-std::cos(p) * std::sin(h), std::sin(p), -std::cos(p) * std::cos(h)};
}

float CamIntoHalfTurn(float a)
{
    return a > 180.0f ? a - 360.0f : a;
}
} // namespace

// Expects the direction from target to eye, which matches the third row of m_rotMtx: (0, 1, 1)
// gives pitch 315 and yaw 0, an eye above the target on its +Z side.
void EntityCamera::GetAngleFromVector(const eng::core::vector3d<float>& v, float* pitch, float* yaw)
{
    float p = 0, y = 0;
    if (v.getLength() >= 1e-10f) {
        y = CamWrap360(std::atan2(v.X, v.Z) * kRadToDeg);
        p = CamWrap360(std::atan2(std::sqrt(v.X * v.X + v.Z * v.Z), v.Y) * kRadToDeg - 90.0f);
    }
    if (pitch)
        *pitch = p;
    if (yaw)
        *yaw = y;
}

void CTargetParam::SetLookAt(const eng::core::vector3d<float>& eye, const eng::core::vector3d<float>& at)
{
    target = at;
    EntityCamera::GetAngleFromVector(eye - at, &verticalAngle, &horizontalAngle);
    distance = (at - eye).getLength();
}

// Damping of 2 * sqrt(spring) is critical damping, the quickest approach without swinging past the
// goal; a spring of 0.04 gives 0.4. The max keeps a negative factor out of the square root.
EntityCamera::EntityCamera(Entity* parent, int id)
    : Entity(parent, id), m_spring(_camSpringFactor), m_damping(2.0f * std::sqrt(std::max(_camSpringFactor, 0.0f)))
{
    m_entityType = KIND_CAMERA;
    // Callers place the engine camera right after construction.
    Init();
}

EntityCamera::~EntityCamera()
{
    delete m_camera;
    m_camera = nullptr;
}

void EntityCamera::Init()
{
    if (!m_camera)
        m_camera = Camera::Create();
}

eng::scene::ICameraSceneNode* EntityCamera::GetEngSceneNode() const
{
    return m_camera ? m_camera->GetCameraNode() : nullptr;
}

eng::core::vector3d<float> EntityCamera::GetPosition() const
{
    eng::core::vector3d<float> p;
    if (m_camera)
        m_camera->GetPosition(&p);
    return p;
}

void EntityCamera::RefreshInvCos()
{
    m_invCos = 1.0f / std::cos(m_vAngle * kDegToRad);
}

void EntityCamera::SetTargetCam(const CTargetParam& param, int)
{
    m_distance = m_curDistance = param.distance;
    m_vAngle = param.verticalAngle;
    m_hAngle = param.horizontalAngle;
    m_target = param.target;
    RefreshInvCos();
    m_rotDirty = true;
    m_type = TYPE_TARGET;
}

void EntityCamera::SetTargetCamVerticalAngle(float angle)
{
    if (m_type != TYPE_TARGET)
        return;
    // The range runs past the full turn: 280 puts the eye 80 degrees above the target, 410 puts it
    // 50 below. An angle of 10 becomes 280 and is not read as 370.
    m_vAngle = std::clamp(angle, 280.0f, 410.0f);
    RefreshInvCos();
    m_rotDirty = true;
}

void EntityCamera::SetTargetCamDist(float distance)
{
    m_distance = m_curDistance = distance;
    m_curDistanceSpeed = 0;
}

void EntityCamera::SetTargetCamActor(SubstanceObject* actor, const char* nodeName,
                                     const eng::core::vector3d<float>* offset, int)
{
    // The raw pointer is used by later updates, so the caller must pass null before the actor is
    // destroyed.
    m_actor = actor;
    if (actor)
        m_camFlags |= CF_ACTOR;
    else
        m_camFlags &= ~(uint32_t)CF_ACTOR;
    m_nodeName = nodeName ? std::string(nodeName).substr(0, kNodeNameMax) : std::string();
    m_offset = offset ? *offset : V3(0, 0, 0);
}

void EntityCamera::SetSmoothing(bool on)
{
    if (on)
        m_camFlags |= CF_SMOOTH;
    else
        m_camFlags &= ~(uint32_t)CF_SMOOTH;
}

void EntityCamera::Shake(int delayMs, int lengthMs)
{
    m_shakeTimeLeft = lengthMs;
    m_shakeDelay = delayMs;
}

void EntityCamera::Update(int)
{
    if (m_locked || m_type == TYPE_FROZEN)
        return;
    if (m_type == TYPE_TARGET)
        UpdateTypeTarget();
    UpdateCollision();
    SetLookAt();
    if ((m_camFlags & CF_ACTOR) && m_actor)
        if (auto* unit = dynamic_cast<Unit*>(m_actor))
            unit->SetUnitAlphaState(8, false);
}

void EntityCamera::UpdateTypeTarget()
{
    // The target comes first: a jump there resets the yaw and sets m_snap, which the matrix step
    // must still see to skip its swing.
    UpdateTargetPos();
    UpdateTargetCamRotMtx();
    const V3 goal = m_target + CamRow(m_rotMtx, 2) * m_distance;
    if (!m_snap && Smoothing()) {
        SmoothPos(goal);
    } else {
        m_eyeVelocity = V3(0, 0, 0);
        m_eye = goal;
        m_snap = false;
    }
}

void EntityCamera::UpdateTargetPos()
{
    if (!(m_camFlags & CF_ACTOR) || !m_actor)
        return;
    const int mode = Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
    if (mode == 31 || mode == 32 || mode == 33) {
        m_target = V3(101, 0, 99);
        return;
    }
    const V3 p = m_actor->GetPosition();
    const float m = (float)CameraMoveOffset;
    // The view stops short of the arena's edges (x 24 to 168 and z 24 to 168 unless the match
    // says otherwise), so an actor at an edge is still in the picture.
    float minX = 24.0f, maxX = 168.0f, minZ = 24.0f, maxZ = 168.0f;
    const auto* unit = dynamic_cast<const GameUnit*>(m_actor);
    const PlayGround* ground = unit && unit->m_pPlayGround ? unit->m_pPlayGround
                               : ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround()
                                                          : nullptr;
    // The ground's edges count only if both sides exceed the two margins together, 20 units;
    // otherwise the bounds given to std::clamp could cross, which is undefined.
    if (ground && ground->m_maxX - ground->m_minX > 2 * m && ground->m_maxZ - ground->m_minZ > 2 * m) {
        minX = ground->m_minX;
        maxX = ground->m_maxX;
        minZ = ground->m_minZ;
        maxZ = ground->m_maxZ;
    }
    const float x = std::clamp(p.X, minX + m, maxX - m);
    const float z = std::clamp(p.Z, minZ + 3.0f + m, maxZ + 3.0f - m);
    const V3 next(x, p.Y, z + 2.0f);
    // More than 5 units in one update counts as a jump: the eye is placed directly and the yaw
    // returns to 0.
    if (next.getDistanceFromSQ(m_target) > 25.0f) {
        m_snap = true;
        m_hAngle = 0;
        m_rotDirty = true;
    }
    m_target = next;
}

void EntityCamera::UpdateTargetCamRotMtx()
{
    if (!m_rotDirty)
        return;
    const double v = m_vAngle * kCamPi / 180.0, h = m_hAngle * kCamPi / 180.0;
    // The third row times the distance is the eye's offset from the target: at 315 and 0 degrees
    // it is (0, 0.707, 0.707), the reverse of CamForward.
    const double rows[3][3] = {{std::cos(h), 0, -std::sin(h)},
                               {std::sin(v) * std::sin(h), std::cos(v), std::sin(v) * std::cos(h)},
                               {std::cos(v) * std::sin(h), -std::sin(v), std::cos(v) * std::cos(h)}};
    M4 r;
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned c = 0; c < 3; ++c)
            r[row * 4 + c] = (float)rows[row][c];
    m_rotMtx = r;
    if (!m_snap && Smoothing()) {
        // A new angle swings the smoothed eye around the last target instead of dragging it.
        m_eyeVelocity = CamApply(m_rotMtx, CamApplyInverse(m_prevRotMtx, m_eyeVelocity));
        // Undoes the previous rotation and applies the new one: at pitch 0, an offset of 10 along
        // +Z becomes 10 along +X when the yaw goes from 0 to 90.
        m_eye = m_pivot + CamApply(m_rotMtx, CamApplyInverse(m_prevRotMtx, m_eye - m_pivot));
    }
    m_rotDirty = false;
}

void EntityCamera::SmoothPos(const eng::core::vector3d<float>& goal)
{
    if (!Smoothing()) {
        m_eyeVelocity = V3(0, 0, 0);
        m_eye = goal;
        return;
    }
    // Time counts in steps of 33 ms, so a 66 ms frame gives k = 2. The velocity changes before the
    // position uses it: from rest, an error of 10 and a spring of 0.04 move the eye 0.4 in one
    // step.
    const float k = (float)Game::m_frameTime / 33.0f;
    const V3 error = goal - m_eye;
    m_eyeVelocity = m_eyeVelocity + (error * m_spring - m_eyeVelocity * m_damping) * k;
    m_eye = m_eye + m_eyeVelocity * k;
}

void EntityCamera::UpdateCollision()
{
    if (m_type != TYPE_TARGET)
        return;
    // Starting again from m_vAngle keeps the corrections below from piling up over updates.
    m_lookPitch = m_vAngle;
    CGamePhysics* physics = CGamePhysics::s_instance.get();
    WATER_INFO water;
    if (physics)
        physics->GetHeight(m_eye.X, m_eye.Z, m_eye.Y + 0.1f, (unsigned)Game::m_curMapId, nullptr, nullptr, &water,
                           nullptr);
    // From state 2 up the surface test replaces the ground test; liquid type 2 gets neither and
    // leaves the flag as it was.
    if (water.state < 2) {
        m_camFlags &= ~(uint32_t)CF_BELOW_SURFACE;
        if (physics)
            RaiseOverObstacle(CamForward(m_vAngle, m_hAngle));
    } else if (water.liquidType != 2) {
        const float above = m_eye.Y - water.level;
        if (above >= 0)
            m_camFlags &= ~(uint32_t)CF_BELOW_SURFACE;
        else
            m_camFlags |= CF_BELOW_SURFACE;
        m_lookPitch = ClampPitchToSurface(m_lookPitch, above);
    }
    EaseDistance();
}

// Tests the line from the near plane's centre to its lower edge. The caller must have checked
// CGamePhysics::s_instance.
void EntityCamera::RaiseOverObstacle(const eng::core::vector3d<float>& f)
{
    eng::scene::ICameraSceneNode* node = GetEngSceneNode();
    const float nearValue = node ? node->getNearValue() : 0.5f;
    const V3 p = m_eye + f * nearValue;
    V3 down(f.X * f.Y, -(f.X * f.X + f.Z * f.Z), f.Y * f.Z);
    if (down.getLength() <= 0)
        return;
    down.normalize();
    const V3 q = p + down * (nearValue * kTan22_5);
    _Intersect_Info info;
    if (!CGamePhysics::s_instance->_IntersectTestLine(p, q, (unsigned)Game::m_curMapId, nullptr, &info, true, true,
                                                      true, 0))
        return;
    // Tilts the view up until its lower edge points at the hit: with a near value of 0.5 and a hit
    // 0.1 from p, 22.5 - 11.3 adds 11.2 degrees.
    m_lookPitch += 22.5f - std::atan(info.point.getDistanceFrom(p) / nearValue) * kRadToDeg;
}

// 0.541 is 0.5 / cos(22.5 degrees), the reach from the eye to the near plane's edge at a near
// value of 0.5, and 1.848 is its reciprocal. At 0.2 above, the limit is 22.5 - 21.7 = 0.8 degrees,
// so a pitch of 315, taken as -45, becomes 0.8; at 0.2 under, it is held to -0.8 or less.
float EntityCamera::ClampPitchToSurface(float lookPitch, float above)
{
    if (above >= 0) {
        if (above >= 0.541f)
            return lookPitch;
        const float limit = 22.5f - std::asin(std::min(1.0f, 1.848f * above)) * kRadToDeg;
        return std::max(CamIntoHalfTurn(lookPitch), limit);
    }
    if (above < -0.541f)
        return lookPitch;
    const float limit = std::asin(std::min(1.0f, 1.848f * -above)) * kRadToDeg - 22.5f;
    return std::min(CamIntoHalfTurn(lookPitch), limit);
}

void EntityCamera::EaseDistance()
{
    if (m_distance > m_curDistance + 0.01f) {
        // The pull grows with the gap and is damped by the speed: a gap of 10 gives steps of 0.1,
        // then 0.179. Each update is one step, whatever the frame time.
        m_curDistanceSpeed += (m_distance - m_curDistance) * 0.01f - 0.2f * m_curDistanceSpeed;
        m_curDistance += m_curDistanceSpeed;
        if (m_curDistance > m_distance) {
            m_curDistance = m_distance;
            m_curDistanceSpeed = 0;
        }
    } else {
        m_curDistance = m_distance;
        m_curDistanceSpeed = 0;
    }
}

void EntityCamera::SetLookAt()
{
    if (m_type == TYPE_TARGET && m_camera) {
        V3 eye = m_eye;
        // Only the written position is pulled in: with 50 wanted and 25 reached, the camera sits
        // halfway between target and m_eye. The zero check protects the division.
        if (m_curDistance != m_distance && m_distance != 0)
            eye = m_target + (m_eye - m_target) * (m_curDistance / m_distance);
        V3 look = eye + CamForward(m_lookPitch, m_hAngle) * 10.0f;
        m_camera->SetPosition(&eye);
        m_camera->SetTarget(&look);
        // The next update's swing needs the target and rotation that this eye was placed with.
        m_pivot = m_target;
        m_prevRotMtx = m_rotMtx;
    }
    UpdateShake();
}

void EntityCamera::UpdateShake()
{
    if (m_shakeDelay < 0)
        return;
    if (m_shakeDelay > 0) {
        m_shakeDelay -= Game::m_frameTime;
        if (m_shakeDelay > 0)
            return;
        m_shakeDelay = 0;
    }
    if (m_shakeTimeLeft < 1)
        return;
    m_shakeTimeLeft -= Game::m_frameTime;
    int level = 0;
    // The amplitude is 0.01 down to 132 ms left, 0.05 down to 66, 0.01 down to 33, then 0.
    if (m_shakeTimeLeft > 131)
        level = 1;
    else if (m_shakeTimeLeft >= 66)
        level = 2;
    else if (m_shakeTimeLeft >= 33)
        level = 1;
    if (m_shakeTimeLeft <= 0) {
        m_shakeTimeLeft = 0;
        m_shakeDelay = -1;
    }
    const int q = m_shakeTimeLeft / 33;
    const float offset = SHAKE_OFFSET[level] * (q % 2 == 0 ? 1.0f : -1.0f);
    if (!m_camera || offset == 0)
        return;
    V3 position, target;
    m_camera->GetPosition(&position);
    m_camera->GetTarget(&target);
    // Moving both points equally keeps the view direction. In target mode SetLookAt rewrites both
    // before each shake step, so the offsets do not add up.
    position.Y += offset;
    target.Y += offset;
    m_camera->SetPosition(&position);
    m_camera->SetTarget(&target);
}
