// The creature's side of the server's move packets: patrol, chase and fighting steps, the two
// paths of up to 33 points, formation behind a leader, the climb rate and the facing.
#include "Game/game/entities/Actors/NPC.h"

#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"

#include <algorithm>
#include <cmath>

namespace {
// Height is left out, so the 0.5 and 10 limits in LoadFromMovePacket are ground distances: (0, 0,
// 0) and (3, 9, 4) are 5 apart.
float NpcHorizontalDistance(const eng::core::vector3d<float>& a, const eng::core::vector3d<float>& b)
{
    const float dx = a.X - b.X;
    const float dz = a.Z - b.Z;
    return std::sqrt(dx * dx + dz * dz);
}

// The array starts at zero, so a component that the read leaves untouched comes out as 0 instead
// of garbage.
eng::core::vector3d<float> ReadNpcPoint(INetPacket& packet)
{
    float v[3] = {};
    for (float& f : v)
        packet >> f;
    return {v[0], v[1], v[2]};
}

// Three 4-byte floats, exactly what ReadNpcPoint takes. LoadMovePath skips surplus points by this
// size, so the two must change together.
constexpr uint32_t kNpcPointBytes = 12;
} // namespace

// Dividing the ground length by the speed gives the leg's seconds, and the 0.001 turns the rise
// per second into a rise per millisecond. A leg that rises 2 over 10 units at speed 5 takes 2 s,
// so the rate is 0.001. The rate stays 0 at speed 0, for a leg of 0.1 or less and when no point
// follows `from`.
void NPC::ChaseClimbRate(uint32_t from, float speed)
{
    m_verticalRate = 0;
    if (speed == 0 || from + 1 >= m_combatCount)
        return;
    const vec3& p0 = m_combatPath[from];
    const vec3& p1 = m_combatPath[from + 1];
    const float h = NpcHorizontalDistance(p0, p1);
    if (h <= 0.1f)
        return;
    const float rate = (p1.Y - p0.Y) * 0.001f / (h / speed);
    // A NaN or infinite rate would be added to the height in UpdatePosition and spoil the position
    // for good, so it counts as no climb.
    m_verticalRate = std::isfinite(rate) ? rate : 0.0f;
}

// Reads the point count and the points, keeping the first 33. A patrol path is followed by a
// leader flag and, when that is set, the leader's GUID and offset; a chase path ends with its
// points.
void NPC::LoadMovePath(INetPacket& packet, bool combat)
{
    uint32_t count = 0;
    packet >> count;
    const uint32_t kept = std::min(count, kPathPoints);
    vec3* path = combat ? m_combatPath : m_patrolPath;
    for (uint32_t i = 0; i < kept; ++i)
        path[i] = ReadNpcPoint(packet);
    // Points past the 33 kept are consumed so that the fields after the path keep their bytes.
    const uint64_t extra = uint64_t(count - kept) * kNpcPointBytes;
    // With a count of 40, 7 points or 84 bytes are skipped. The product is 64 bits wide because a
    // huge count times 12 would wrap in 32, and it is capped at the bytes left.
    packet.Skip(uint32_t(std::min<uint64_t>(extra, packet.Remaining())));
    if (combat) {
        m_combatCount = kept;
        // m_combatCount has to be set before this call, which checks the leg against it.
        ChaseClimbRate(0, GetFloatValue(UNIT_SPEED));
        // Point 0 is where the first leg starts, so the creature heads for point 1. With a single
        // point GetCombatPosition falls back to the creature's own place.
        m_combatIndex = 1;
        return;
    }
    m_patrolCount = kept;
    m_patrolIndex = 0;
    uint8_t hasLeader = 0;
    packet >> hasLeader;
    if (!hasLeader)
        return;
    uint64_t leader = 0;
    packet >> leader;
    // The offset is read before the leader is looked up, so its bytes are consumed even when the
    // leader is unknown here.
    const vec3 offset = ReadNpcPoint(packet);
    if (Unit* unit = ObjectServer::FindUnit(leader)) {
        m_leaderGuid = unit->GetGUID();
        m_leaderOffset = offset;
    }
}

// An unknown GUID drops the target and the whole enemy list. A known unit becomes the target only
// with bit 0 of its flags set, though it may join the enemies without it.
void NPC::ReadTarget(uint64_t guid, bool addEnemy)
{
    Unit* target = ObjectServer::FindUnit(guid);
    if (!target) {
        m_targetGuid = 0;
        m_enemies.clear();
        return;
    }
    if (addEnemy)
        AddEnemy(target);
    if ((target->m_flags & 1u) && target->GetGUID() != m_targetGuid)
        m_targetGuid = target->GetGUID();
}

// The order of the reads is the packet's layout and differs by type, so no read may move across
// another. An unknown type returns false with just the type consumed and the creature unchanged.
bool NPC::LoadFromMovePacket(INetPacket& packet)
{
    uint32_t type = MOVE_PATROL;
    packet >> type;
    if (type != MOVE_PATROL && type != MOVE_CHASE && type != MOVE_FIGHT_STEP)
        return false;
    float speed = 0;
    float bonus = 0;
    uint8_t skipped = 0;
    uint8_t moveMode = 0;
    uint8_t noFace = 0;
    if (type == MOVE_PATROL) {
        packet.Skip(std::min<uint32_t>(3 * 4, packet.Remaining()));
        m_verticalRate = 0;
        LoadMovePath(packet, false);
        packet >> speed >> bonus >> skipped >> moveMode >> noFace;
        m_movementChanged = true;
        // The chase is ended by force, since an unforced stop would merely step to the next chase
        // point. It comes before the patrol starts so that its stop state does not replace the
        // forward state.
        SetMoveToTarget(false, true);
        SetMoveToPosition(true, false);
        BlockOriginDirectionChange(false);
        // Taken after the path and the leader are loaded, because both decide the answer.
        m_moveToPoint = GetPatrolPosition();
        SetF32Value(UNIT_SPEED, speed);
        SetF32Value(UNIT_SPEED_BONUS, bonus);
        m_bFaceTarget = true;
        m_moveMode = moveMode != 0;
        m_noFacing = noFace != 0;
        return true;
    }
    const vec3 destination = ReadNpcPoint(packet);
    uint64_t targetGuid = 0;
    packet >> targetGuid;
    // Measured before any branch moves the creature; it decides between walking and being placed
    // outright.
    const float d = NpcHorizontalDistance(GetPosition(), destination);
    if (type == MOVE_CHASE) {
        LoadMovePath(packet, true);
        packet >> speed >> bonus >> skipped;
        SetSpawnPosition(ReadNpcPoint(packet));
        packet >> moveMode >> noFace;
        if (d > 0.5f && moveMode) {
            SetF32Value(UNIT_SPEED_BONUS, 2.0f);
            m_moveToPoint = destination;
            SetMoveToPosition(true, false);
        } else {
            SetMoveToPosition(false, true);
            SetPosition(destination);
        }
        m_movementChanged = true;
        // The target is resolved first, so that the check below sees the one from this packet and
        // ends the attack when there is none.
        ReadTarget(targetGuid, true);
        if (!GetTarget())
            StopAttack();
        // A stop is forced here, otherwise a chase path with points left would keep the creature
        // walking.
        SetMoveToTarget(moveMode != 0, moveMode == 0);
        SetF32Value(UNIT_SPEED, speed);
        SetF32Value(UNIT_SPEED_BONUS, bonus);
        m_bFaceTarget = true;
        m_moveMode = moveMode != 0;
        m_noFacing = noFace != 0;
        return true;
    }
    packet >> moveMode >> noFace;
    m_verticalRate = 0;
    // A distance of 4 is walked, while 0.2 or 25 puts the creature at the destination at once. A
    // chase has no such upper limit.
    if (d > 0.5f && d < 10.0f) {
        SetF32Value(UNIT_SPEED_BONUS, IsInCombat() ? 0.0f : 2.0f);
        m_moveToPoint = destination;
        SetMoveToPosition(true, false);
        BlockOriginDirectionChange(true);
        m_bFaceTarget = true;
    } else {
        SetMoveToPosition(false, true);
        SetPosition(destination);
    }
    SetMoveToTarget(false, true);
    SetSpeedDirection({0, 0, 0});
    m_movementChanged = true;
    ReadTarget(targetGuid, IsInCombat());
    m_moveMode = moveMode != 0;
    m_noFacing = noFace != 0;
    return true;
}

// Without a leader the goal is the current path point. A follower aims at the leader's place plus
// its offset. Once within 0.3 of that spot behind a moving creature, it aims at the leader's next
// path point plus the offset, so it walks alongside instead of trailing.
eng::core::vector3d<float> NPC::GetPatrolPosition() const
{
    if (!m_leaderGuid)
        return m_patrolIndex < m_patrolCount ? m_patrolPath[m_patrolIndex] : GetPosition();
    const auto* leader = dynamic_cast<const NPC*>(ObjectServer::FindUnit(m_leaderGuid));
    const Unit* leaderUnit = leader ? leader : ObjectServer::FindUnit(m_leaderGuid);
    const auto* leaderGameUnit = dynamic_cast<const GameUnit*>(leaderUnit);
    if (!leaderUnit || leaderUnit->IsDisappear() || (leaderGameUnit && leaderGameUnit->m_gone)) {
        // A leader that is gone is forgotten even though the method is const, so the next call
        // uses the creature's own path; this call answers with its present place.
        const_cast<NPC*>(this)->m_leaderGuid = 0;
        return GetPosition();
    }
    const vec3 own = GetPosition();
    const vec3 at = leaderUnit->GetPosition();
    const float ex = own.X - at.X - m_leaderOffset.X;
    const float ez = own.Z - at.Z - m_leaderOffset.Z;
    const float e = std::sqrt(ex * ex + m_leaderOffset.Y * m_leaderOffset.Y + ez * ez);
    vec3 base = at;
    // Only the leader's own path point: a leader that follows someone else (or this creature)
    // is not asked in turn, so a cycle of leaders cannot recurse.
    if (e <= 0.3f && leaderUnit->m_moveToPosition && leader)
        base = leader->m_patrolIndex < leader->m_patrolCount ? leader->m_patrolPath[leader->m_patrolIndex] : at;
    return base + m_leaderOffset;
}

eng::core::vector3d<float> NPC::GetCombatPosition() const
{
    return m_combatIndex < m_combatCount ? m_combatPath[m_combatIndex] : GetPosition();
}

// An unforced stop means that a point was reached. With 3 points and index 1, the first such call
// moves on to point 2 and takes the climb of the leg from 1 to 2; the next one runs past the end
// and really stops.
void NPC::SetMoveToTarget(bool move, bool force)
{
    if (move == m_moveToTarget)
        return;
    if (move) {
        m_pStateMgr->SetState(MOVEMENT_STATE_FORWARD, 0);
        m_moveToTarget = true;
        return;
    }
    if (!force && m_combatCount > 0) {
        ++m_combatIndex;
        if (m_combatIndex < m_combatCount) {
            ChaseClimbRate(m_combatIndex - 1, GetSpeed());
            return;
        }
    }
    m_pStateMgr->SetState(MOVEMENT_STATE_STOP, 0);
    m_moveToTarget = false;
}

// Works like SetMoveToTarget on the patrol path: an unforced stop advances the index and halts
// only past the last point. Halting also clears the speed direction.
void NPC::SetMoveToPosition(bool move, bool force)
{
    if (move == m_moveToPosition)
        return;
    if (move) {
        m_pStateMgr->SetState(MOVEMENT_STATE_FORWARD, 0);
        m_moveToPosition = true;
        return;
    }
    if (!force && m_patrolCount > 0) {
        ++m_patrolIndex;
        if (m_patrolIndex < m_patrolCount)
            return;
    }
    m_pStateMgr->SetState(MOVEMENT_STATE_STOP, 0);
    SetSpeedDirection({0, 0, 0});
    m_moveToPosition = false;
}

// The facing is only stored here; UpdateClientElements applies it once the creature stands idle.
// Null turns it back to m_originDir.
void NPC::FaceTowards(Unit* unit)
{
    if (IsDead())
        return;
    // A facing asked for here replaces the server's lock onto a unit.
    m_faceTarget = false;
    m_faceTargetGuid = 0;
    if (unit) {
        vec3 way = unit->GetPosition() - GetPosition();
        // A unit on the very same spot gives a zero vector, which has no direction to normalize.
        if (way.getLength() > 0)
            way.normalize();
        m_pendingFaceDir = way;
        m_faceTurnTime = 0;
    } else {
        m_pendingFaceDir = m_originDir;
        m_faceTurnTime = 3000;
    }
    m_pendingFace = true;
}

void NPC::UpdatePosition(int dt)
{
    // A creature the server moves by position (a computer fish, or any creature gliding to a
    // server position) takes the game unit's step; one on the server's paths, or standing, the
    // unit's own walk over the ground.
    if (m_isAI || m_smoothing) {
        GameUnit::UpdatePosition(dt);
        return;
    }
    Unit::UpdatePosition(dt);
    // The climb between chase points the ground step does not give.
    if (m_moveToTarget && m_verticalRate != 0 && dt > 0) {
        vec3 at = GetPosition();
        at.Y += m_verticalRate * float(dt);
        SetPosition(at);
    }
}

// A facing still pending when the creature moves or fights is dropped, not kept for later, so it
// cannot turn the creature when it next stops.
void NPC::UpdateClientElements(int dt)
{
    if (m_moveToPosition || m_moveToTarget || IsInCombat()) {
        m_pendingFace = false;
    } else if (m_pendingFace) {
        SetDirection(m_pendingFaceDir, m_faceTurnTime);
        m_pendingFace = false;
    }
    UpdateCinematicEmote(dt);
}
