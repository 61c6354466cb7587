#include "Game/Network/CGameSession.h"
#include "Game/data/MoveInfo.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/Unit.h"
#include "base/network/NetPacket.h"

#include <cmath>


namespace {
// In water a unit floats from this far below the surface.
constexpr float kFloatDepth = 1.3f - 0.4333333f;
constexpr uint16_t kTeleportAckCode = 1537;

eng::core::vector3d<float> Horizontal(eng::core::vector3d<float> v)
{
    v.Y = 0;
    return v;
}

eng::core::vector3d<float> Normalised(eng::core::vector3d<float> v)
{
    const float length = v.getLength();
    return length > 0 ? v * (1.0f / length) : v;
}

// Ground height below (x, z) from just above y, with the water there; y itself without physics.
float UnitGroundHeight(const Unit& unit, float x, float z, float y, const Entity* self, WATER_INFO& water)
{
    CGamePhysics* physics = CGamePhysics::s_instance.get();
    if (!physics)
        return y;
    PhyVec normal;
    return physics->GetHeight(x, z, y + 0.5f, unit.m_physicsFlags, &normal, self, &water, nullptr);
}

// A unit in water deeper than it floats keeps its height.
bool FloatsInWater(const WATER_INFO& water, float y)
{
    return water.state > 1 && y < water.level - kFloatDepth;
}
} // namespace

// ---- the position step ----

void Unit::UpdatePosition(int dt)
{
    if (!m_physics.HasGravity() && IsOutOfControlByAuraState())
        return;
    SetSpeed(GetFloatValue(UNIT_SPEED) * (GetFloatValue(UNIT_SPEED_BONUS) + 1.0f));
    UpdateForceMoveToPosition(dt);
    m_physics.preUpdate(static_cast<float>(dt));
    m_physics.nextPosition.Y += static_cast<float>(dt) * m_driftSpeed;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (m_physics.nextPosition != GetPosition() || m_forceGroundUpdate || (mgr && mgr->IsCollisionChanged())) {
        m_forceGroundUpdate = false;
        UpdateGround();
    }
    m_physics.postUpdate(static_cast<float>(dt));
    if (m_physics.HasGravity())
        return;
    const float step = static_cast<float>(dt);
    if (m_moveToTarget) {
        SetMoveToTarget(!MoveTowardsTarget(step), false);
    } else if (m_moveToPosition) {
        const eng::core::vector3d<float> to = IsInCombat() ? m_moveToPoint : GetPatrolPosition();
        SetMoveToPosition(!MoveTowardsPosition(to, step), false);
        if (!IsInCombat() && m_moveToPosition && !BlockDirChange())
            SetOriginDirection(GetDirection());
    }
    if (m_noFacing)
        return;
    const Unit* target = GetTarget();
    const bool walking = m_moveToTarget || m_moveToPosition;
    if (target && m_bFaceTarget &&
        (!walking || m_pStateMgr->GetState(STATE_TYPE_MOVEMENT) == MOVEMENT_STATE_STOP || m_primPlaying))
        SetDirection(target->GetPosition() - GetPosition(), 0);
}

bool Unit::MoveTowardsTarget(float dt)
{
    if (!m_canMove || IsOutOfControlByAuraState()) {
        SetSpeedDirection({0, 0, 0});
        return false;
    }
    const eng::core::vector3d<float> to = GetCombatPosition();
    eng::core::vector3d<float> way = Horizontal(to - GetPosition());
    const float d = way.getLength();
    const Unit* target = GetTarget();
    if (d == 0) {
        m_pStateMgr->SetState(MOVEMENT_STATE_STOP, 0);
        // At its spawn point a creature turns back to where it first faced.
        if (!target && IsKind(KIND_NPC))
            if (auto* npc = dynamic_cast<NPC*>(this))
                npc->FaceTowards(nullptr);
        m_forceGroundUpdate = true;
        return true;
    }
    way = way * (1.0f / d);
    if (m_bFaceTarget)
        SetDirection(way, 0);
    if (d > GetSpeed() * dt / 1000.0f && !MeleeAttackInRange()) {
        SetSpeedDirection(way);
        m_pStateMgr->SetState(MOVEMENT_STATE_FORWARD, 0);
        return false;
    }
    if (!target) {
        WATER_INFO water;
        eng::core::vector3d<float> at = to;
        at.Y = UnitGroundHeight(*this, to.X, to.Z, to.Y, this, water);
        SetPosition(at);
    }
    SetSpeedDirection({0, 0, 0});
    m_pStateMgr->SetState(MOVEMENT_STATE_STOP, 0);
    m_forceGroundUpdate = true;
    return true;
}

bool Unit::MoveTowardsPosition(eng::core::vector3d<float> point, float dt)
{
    if ((!m_canMove || IsOutOfControlByAuraState()) && !IsInCombat()) {
        SetSpeedDirection({0, 0, 0});
        return false;
    }
    const eng::core::vector3d<float> way = Horizontal(point - GetPosition());
    const float d = way.getLength();
    if (d > GetSpeed() * dt / 1000.0f) {
        if (m_bFaceTarget)
            SetDirection(Normalised(way), 0);
        SetSpeedDirection(Normalised(way));
        m_pStateMgr->SetState(MOVEMENT_STATE_FORWARD, 0);
        return false;
    }
    WATER_INFO water;
    const float ground = UnitGroundHeight(*this, point.X, point.Z, point.Y, this, water);
    if (!FloatsInWater(water, point.Y))
        point.Y = ground;
    SetPosition(point);
    return true;
}

void Unit::SetMoveToTarget(bool on, bool)
{
    if (on != m_moveToTarget)
        m_pStateMgr->SetState(on ? MOVEMENT_STATE_FORWARD : MOVEMENT_STATE_STOP, 0);
    m_moveToTarget = on;
}

void Unit::SetMoveToPosition(bool on, bool)
{
    if (on != m_moveToPosition) {
        m_pStateMgr->SetState(on ? MOVEMENT_STATE_FORWARD : MOVEMENT_STATE_STOP, 0);
        if (!on)
            SetSpeedDirection({0, 0, 0});
    }
    m_moveToPosition = on;
}

// ---- ground and collision ----

int Unit::UpdateGround()
{
    eng::core::vector3d<float>& next = m_physics.nextPosition;
    float h = UnitGroundHeight(*this, next.X, next.Z, next.Y, this, m_water);
    if (FloatsInWater(m_water, GetPosition().Y))
        h = GetPosition().Y;
    next.Y = h;
    return m_water.state;
}

float Unit::GetClimbFactor() const
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    return mgr && mgr->GetHeroUnit() == this ? 1.73f : 3.0f;
}

void Unit::SetCollisionData(bool hit, bool wall, const eng::core::vector3d<float>& normal,
                            const eng::core::vector3d<float>& contact, const eng::core::vector3d<float>& reflected)
{
    m_collision = {hit, wall, normal, contact, reflected};
}

bool Unit::UpdateCollision(bool walking, bool noMove)
{
    const eng::core::vector3d<float> velocity = m_physics.speedDirection * GetSpeed();
    if (!noMove && velocity.getLengthSQ() < 0.000001f && !m_physics.HasGravity() && !m_forceCollision)
        return false;
    CGamePhysics* physics = CGamePhysics::s_instance.get();
    const eng::core::vector3d<float> p0 = GetPosition();
    const eng::core::vector3d<float> n = m_physics.nextPosition;
    int code = 0;
    _Intersect_Info hit;
    PhyVec moved = p0;
    if (!noMove && physics)
        code = physics->Move(moved, n - p0, m_physicsFlags, this, m_water, false, &hit, walking, false,
                             GetPhysicsLevel(), GetClimbFactor(), -1.0f);
    m_collisionTag = hit.geom ? static_cast<uint16_t>(hit.geom->m_tag) : 0;
    if (moved != p0)
        m_physics.dirty = true;
    bool pushAway = false;
    bool steep = false;
    if (walking && !m_forceMove.active && n.Y - moved.Y > 1.0f) {
        // Walked off a ledge: fall from where the step would have gone.
        moved.Y = n.Y;
        SetPosition(moved);
        if (m_pStateMgr->GetState(STATE_TYPE_POSTURE) != POSTURE_STATE_LANDING) {
            m_physics.setGravity();
            m_pStateMgr->SetState(POSTURE_STATE_DROP, 0);
            m_afterLandingStates[0] = MOVEMENT_STATE_STOP;
            m_afterLandingStates[1] = POSTURE_STATE_LANDSTAND;
        }
    } else {
        SetPosition(moved);
        steep = hit.geom && std::fabs(hit.normal.Y) < 0.574f;
        if (steep) {
            if (m_slide) {
                SetPosition(p0);
                const eng::core::vector3d<float> wall = Normalised(Horizontal(hit.normal));
                const eng::core::vector3d<float> q(hit.point.X, _ground_y, hit.point.Z);
                const eng::core::vector3d<float> r = n + wall * (2.0f * (q - n).dotProduct(wall));
                SetCollisionData(true, true, wall, q, r);
            } else {
                pushAway = true;
            }
        }
    }
    bool result = false;
    if (m_physics.HasGravity() && code == 1) {
        m_physics.clearGravity();
        // A state asked for this frame counts as entered.
        const auto isPosture = [this](int id) {
            return m_pStateMgr->GetState(STATE_TYPE_POSTURE) == id || m_pStateMgr->GetNextState(STATE_TYPE_POSTURE) == id;
        };
        if (isPosture(POSTURE_STATE_JUMP)) {
            m_pStateMgr->SetState(POSTURE_STATE_LANDING, 0);
            if (auto* hero = dynamic_cast<Hero*>(this))
                hero->SendLandingOnGround();
        } else if (isPosture(POSTURE_STATE_DROP)) {
            m_pStateMgr->SetState(POSTURE_STATE_RUN, 0);
        }
        result = (steep && !IsDead()) || pushAway;
    } else {
        result = pushAway;
    }
    if (result)
        SetSpeedDirection(Normalised(Horizontal(hit.normal)));
    m_forceCollision = result;
    return result;
}

void Unit::LandOnGround()
{
    WATER_INFO water;
    eng::core::vector3d<float> at = GetPosition();
    const float h = UnitGroundHeight(*this, at.X, at.Z, at.Y, nullptr, water);
    if (water.state > 1 && h < water.level) {
        const float s = water.level - kFloatDepth;
        if (at.Y > s)
            at.Y = s;
        else if (at.Y < h)
            at.Y = h;
    } else {
        at.Y = h;
    }
    SetPosition(at);
    m_pStateMgr->SetState(MOVEMENT_STATE_STOP, 0);
    if (GetKind() != KIND_HERO)
        return;
    SetSpeed(0);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendPlayerState(13, dynamic_cast<Hero*>(this), true);
}

// ---- forced moves, teleports, the movement record ----

void Unit::SetForceMoveToPosition(const eng::core::vector3d<float>& target, float speed, uint64_t guid)
{
    m_forceMove.active = true;
    m_forceMove.target = target;
    m_forceMove.sample = GetPosition();
    m_forceMove.stuckMs = 0;
    m_forceMove.speed = speed;
    m_forceMove.guid = guid;
}

void Unit::UpdateForceMoveToPosition(int dt)
{
    if (!m_forceMove.active || dt <= 0)
        return;
    const eng::core::vector3d<float> at = GetPosition();
    const bool stuck = at.getDistanceFrom(m_forceMove.sample) / static_cast<float>(dt) * 1000.0f < 1.0f;
    if (stuck)
        m_forceMove.stuckMs += dt;
    const eng::core::vector3d<float> way = m_forceMove.target - at;
    if (way.getLength() < static_cast<float>(dt) * m_forceMove.speed / 1000.0f || m_forceMove.stuckMs > 100) {
        m_forceMove.active = false;
        SetSpeed(0);
        SetSpeedDirection({0, 0, 0});
        m_pStateMgr->SetState(MOVEMENT_STATE_STOP, 0);
    } else {
        SetSpeed(m_forceMove.speed);
        m_pStateMgr->SetState(MOVEMENT_STATE_FORWARD, 0);
        if (!stuck) {
            m_forceMove.stuckMs = 0;
            m_forceMove.sample = at;
        }
        SetSpeedDirection(Normalised(way));
    }
    SetDirection(Normalised(way), 0);
}

void Unit::SetUnitTeleported()
{
    m_unitFlags |= UF_TELEPORTED;
    m_teleported = true;
    if (CGameSession* session = CGameSession::s_instance.get()) {
        CNetPacket<16> ack(kTeleportAckCode);
        ack << m_guid;
        session->SendGamePacket(ack);
    }
}

void Unit::InitMoveInfo(MoveInfo& info) const
{
    const eng::core::vector3d<float> at = GetPosition();
    info.unitId = m_guid;
    info.x = at.X;
    info.y = at.Y;
    info.z = at.Z;
    info.yaw = m_physics.yaw;
    info.pitch = m_physics.pitch;
    info.spare = 0;
    const Unit* hero = ObjectMgr::s_instance ? ObjectMgr::s_instance->GetHeroUnit() : nullptr;
    info.heroDirection = hero ? hero->m_steerAngle : -1000.0f;
    info.speed = hero ? hero->GetSpeed() : 0.0f;
    const eng::core::vector3d<float> dir = hero ? m_physics.speedDirection : eng::core::vector3d<float>(0, 0, 0);
    info.dirX = dir.X;
    info.dirY = dir.Y;
    info.dirZ = dir.Z;
}

// ---- water ----

bool Unit::IsSwimming() const
{
    return m_water.state == 4 && GetPosition().Y < m_water.level;
}

bool Unit::IsDiving() const
{
    return !IsKind(KIND_NPC) && IsSwimming() && GetPosition().Y < m_water.level - 1.3f;
}
