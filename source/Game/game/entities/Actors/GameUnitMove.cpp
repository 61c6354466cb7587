// The movement reports of game units: turning towards a point, the move packets and taking
// over a server position.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "base/network/NetPacket.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <cmath>

namespace {
// Carries unit movement both ways between the game and the server. Outgoing, MoveTo sets the
// direction and SendMoveMessage reports it once it has changed enough. Incoming, SyncPosition and
// SyncPositionWithTarget either start a glide towards the server's position or jump there at once.
// A glide is described by m_smoothing, m_predictedPos and m_unitSpeed, while m_serverMoveDir and
// m_unitServerSpeed keep the server's own values until ArriveAtGlide ends the glide and puts them
// in force.
constexpr uint16_t kUnitMoveCode = 2375;
constexpr uint16_t kUnitMoveWithTargetCode = 2377;
constexpr float kDegreesPerRadian = 57.2957763671875f;

// A zero vector comes back unchanged instead of being divided by zero, so a unit already at its
// target gets a zero direction.
GameUnit::vec3 GameUnitMoveNormalised(GameUnit::vec3 v)
{
    const float len = v.getLength();
    return len > 0 ? v / len : v;
}

// The order X, Y, Z is part of the packet layout and has to match what the receiver reads.
void GameUnitMoveWriteVec(INetPacket& out, const GameUnit::vec3& v)
{
    out << v.X << v.Y << v.Z;
}
} // namespace

// Time of the latest position message handled by either sync method; it is one value shared by all
// units, not one per unit.
uint32_t _last = 0;

// Compares headings in the XZ plane, so height plays no part. For (0,0,1) and (1,0,0) the headings
// are 0 and 1.5708 radians apart, which gives 90 degrees.
float GameUnit::TurnDegrees(const vec3& a, const vec3& b)
{
    const float pi = 3.14159265f;
    return std::fabs((pi - std::atan2(a.X, a.Z)) - (pi - std::atan2(b.X, b.Z))) * kDegreesPerRadian;
}

// A unit without its own playground asks the ObjectServer's; if neither exists, the round counts
// as running.
bool GameUnit::RoundIsOver() const
{
    const PlayGround* ground = m_pPlayGround;
    if (!ground && ObjectServer::s_instance)
        ground = ObjectServer::s_instance->GetPlayGround();
    return ground && ground->m_gameOver;
}

void GameUnit::MoveTo(const vec3& target, bool, bool moving, int)
{
    // Read before SetMovingStatus so that a start or stop can be noticed below and reported even
    // without a turn.
    const bool wasMoving = m_moving;
    SetMovingStatus(moving);
    const vec3 d = GameUnitMoveNormalised(target - GetPosition());
    m_serverMoveDir = d;
    m_moveDir = d;
    SetSpeedDirection(d);
    // The turn is measured from the last direction sent, so small turns add up: after two turns of
    // 10 degrees the same way, the second stands at 20 and is reported.
    if ((TurnDegrees(d, m_lastSentDir) > 15.0f || wasMoving != m_moving) && !m_isAI)
        SendMoveMessage();
}

void GameUnit::SendMoveMessage()
{
    if (!IsLocalHero() || RoundIsOver())
        return;
    if (CGameSession* session = CGameSession::s_instance.get()) {
        CNetPacket<64> out(kUnitMoveCode);
        // Field order is the message format: moving flag, position, direction, speed, move state.
        out << static_cast<uint8_t>(m_moving ? 1 : 0);
        GameUnitMoveWriteVec(out, GetPosition());
        GameUnitMoveWriteVec(out, m_moveDir);
        out << GetUnitServerSpeed() << m_moveState;
        session->SendGamePacket(out);
    }
    // Recorded whenever the two checks at the top pass, with or without a session; MoveTo measures
    // its next turn from this direction.
    m_lastSentDir = m_moveDir;
    m_lastSentSpeed = GetUnitServerSpeed();
}

// Unlike SendMoveMessage this is not limited to the local hero, so the packet starts with the
// unit's guid to say who is moving.
void GameUnit::SendMoveWithTargetMessage()
{
    if (RoundIsOver())
        return;
    if (CGameSession* session = CGameSession::s_instance.get()) {
        CNetPacket<64> out(kUnitMoveWithTargetCode);
        out << m_guid;
        GameUnitMoveWriteVec(out, GetPosition());
        GameUnitMoveWriteVec(out, m_moveTarget);
        out << GetUnitServerSpeed();
        session->SendGamePacket(out);
    }
    if (m_pAnimStateMgr)
        m_pAnimStateMgr->SetUnitState(GetUnitServerSpeed() < 0.0001f ? 2 : 1);
}

bool GameUnit::MovementHeld() const
{
    // Any one of these is enough: either aura hold, or one of the state bits 0x02, 0x04 and 0x10
    // that make up 0x16.
    return m_auraHold[0] || m_auraHold[1] || HasOneOfFlag(UNIT_STATE_FLAGS, 0x16);
}

void GameUnit::SyncPosition(const vec3& position, const vec3& face, const vec3& moveDir, float speed, float sprint,
                            bool moveState, INetPacket& packet)
{
    // The team is an optional tail of the packet; without four remaining bytes the unit keeps its
    // team.
    if (packet.Remaining() >= 4) {
        uint32_t team = 0;
        packet >> team;
        m_team = static_cast<int>(team);
    }
    m_hasMoveTarget = false;
    // Has to come before StartGlide, which multiplies by m_sprint. Zero or less means no new
    // value, and the old one stays.
    if (sprint > 0)
        m_sprint = sprint;
    const bool visible = NeedSmooth(GetPosition(), position);
    // Collision waits for the synchronisation only while the server's move state is not the
    // unit's own, and always for computer fish.
    m_skipCollision = moveState != (m_moveState != 0) || (m_isAI && IsKind(KIND_NPC));
    _last = Game::Now();
    // StartGlide stands last because it already writes the movement state. If it returns false,
    // JumpTo below overwrites what it set.
    if (visible && ObjectMgr::FindHero() && !m_gone && StartGlide(position, face, moveDir, speed, moveState)) {
        ReportMoveState();
        return;
    }
    JumpTo(position, face, moveDir, speed);
    ReportMoveState();
}

bool GameUnit::StartGlide(const vec3& position, const vec3& face, const vec3& moveDir, float speed, bool moveState)
{
    m_serverMoveDir = moveDir;
    m_unitServerSpeed = speed;
    m_smoothing = true;
    // The point the unit will have reached at the next state message, covered in one interval.
    const float interval = static_cast<float>(Player::STATE_HEART_TIME) * 0.001f;
    m_predictedPos = speed > 0 && !moveState ? position + moveDir * (m_sprint * speed * interval) : position;
    const vec3 gap = m_predictedPos - GetPosition();
    m_unitSpeed = gap.getLength() / interval;
    // Sprint is divided out again, so m_unitSpeed is a base speed like the server's, which is
    // multiplied by m_sprint above.
    if (m_sprint > 0)
        m_unitSpeed /= m_sprint;
    m_moveDir = GameUnitMoveNormalised(gap);
    SetSpeedDirection(m_moveDir);
    // A zero face means that no facing was given; a unit with m_faceTarget set keeps its present
    // one.
    if (face != vec3() && !m_faceTarget)
        SetDirection(face, 0);
    // False when the unit already stands on the predicted point, which sends SyncPosition to
    // JumpTo.
    return m_unitSpeed > 0;
}

// Sets the same fields as a glide, but with server and local values equal and m_smoothing off, so
// any glide under way ends here.
void GameUnit::JumpTo(const vec3& position, const vec3& face, const vec3& moveDir, float speed)
{
    m_predictedPos = position;
    SetPosition(position);
    if (face != vec3())
        SetDirection(face, 0);
    m_serverMoveDir = m_moveDir = moveDir;
    m_unitSpeed = m_unitServerSpeed = speed;
    m_smoothing = false;
    SetSpeedDirection(m_moveDir);
}

void GameUnit::ReportMoveState()
{
    // NPCs are left out; SyncPositionWithTarget sets the state for them itself. State 2 stands for
    // a speed of practically zero.
    if (m_pAnimStateMgr && !IsKind(KIND_NPC))
        m_pAnimStateMgr->SetUnitState(m_unitServerSpeed < 0.0001f ? 2 : 1);
}

void GameUnit::SyncPositionWithTarget(const vec3& position, const vec3& target, float speed, float,
                                      INetPacket& packet)
{
    m_hasMoveTarget = true;
    m_moveTarget = target;
    // Taken before the unit is moved, because afterwards the offset would be lost.
    m_serverOffset = position - GetPosition();
    const vec3 d = GameUnitMoveNormalised(target - GetPosition());
    _last = Game::Now();
    // The length is squared, so 25 means 5 units; other kinds glide from any distance.
    const bool farOff = m_serverOffset.getLengthSQ() > 25.0f && IsKind(KIND_PLAYER);
    bool jump = farOff || !ObjectMgr::FindHero() || m_gone;
    if (!jump) {
        m_serverMoveDir = d;
        m_unitServerSpeed = speed;
        m_smoothing = true;
        // The glide ends at the server's position itself, without the look ahead that StartGlide
        // adds.
        m_predictedPos = position;
        m_unitSpeed = speed;
        m_moveDir = d;
        SetDirection(d, 0);
        const vec3 at = GetPosition();
        const float dx = at.X - position.X, dz = at.Z - position.Z;
        // A gap shorter than one 33 ms frame is not worth a glide.
        jump = std::sqrt(dx * dx + dz * dz) < speed * 33.0f / 1000.0f || speed <= 0;
    }
    if (jump) {
        m_predictedPos = position;
        SetPosition(position);
        SetDirection(d, 0);
        m_serverMoveDir = m_moveDir = d;
        m_unitSpeed = m_unitServerSpeed = speed;
        m_smoothing = false;
    }
    // The tag stays 0 when the packet ends here, so the block below is skipped.
    uint32_t tag = 0;
    if (packet.Remaining() >= 4)
        packet >> tag;
    // Tag 3 announces three more values of four bytes each, hence the 12. They pass through
    // int32_t so that negative values keep their sign.
    if (tag == 3 && packet.Remaining() >= 12) {
        uint32_t level = 0, energy = 0, team = 0;
        packet >> level >> energy >> team;
        SetLevel(static_cast<int32_t>(level));
        m_energy = m_energyF = static_cast<float>(static_cast<int32_t>(energy));
        m_team = static_cast<int32_t>(team);
    }
    if (m_pAnimStateMgr)
        m_pAnimStateMgr->SetUnitState(m_unitServerSpeed < 0.0001f ? 2 : 1);
}

void GameUnit::SetCollisionData(bool hit, bool wall, const vec3& normal, const vec3& contact, const vec3& reflected)
{
    Unit::SetCollisionData(hit, wall, normal, contact, reflected);
    // The bounce direction replaces both the local and the server direction, so the end of a glide
    // does not bring back the course into the obstacle.
    const vec3 d = GameUnitMoveNormalised(reflected - contact);
    m_serverMoveDir = d;
    m_moveDir = d;
    m_physics.speedDirection = d;
    // The steering angle is zero along +X: there atan2 gives pi/2, and subtracting pi/2 leaves 0.
    // Along +Z it is -pi/2.
    if (IsKind(KIND_PLAYER))
        m_steerAngle = std::atan2(d.X, d.Z) - 1.5707964f;
}

void GameUnit::ResetPosition(const vec3& position, const vec3& face, const vec3& moveDir, float speed)
{
    const ObjectMgr* mgr = ObjectMgr::s_instance.get();
    // In observer mode the focus follows the watched guid, and guid 0 never matches; otherwise it
    // belongs to the local hero.
    const bool takesFocus =
        g_bObserverMode ? mgr && mgr->GetFocusHeroGuid() == m_guid && m_guid != 0 : IsLocalHero();
    if (takesFocus)
        SetFocus();
    JumpTo(position, face, moveDir, speed);
    // JumpTo skips a zero face; here the facing is applied whatever its value.
    SetDirection(face, 0);
    m_forceGroundUpdate = true;
    m_gone = false;
    UpdatePosition(16);
}

// Lands once the rest of the way is shorter than this step. With dt 33 and speed 6 a step covers
// 0.198, so 0.15 lands and 0.5 goes on.
void GameUnit::ArriveAtGlide(int dt, float speed)
{
    if (!m_smoothing || IsLocalHero())
        return;
    const vec3 at = GetPosition();
    const float dx = at.X - m_predictedPos.X, dz = at.Z - m_predictedPos.Z;
    // A unit whose speed ran out (a player slowed to rest) would never cover the rest of the way.
    if (std::sqrt(dx * dx + dz * dz) >= static_cast<float>(dt) * speed / 1000.0f && speed > 0.01f)
        return;
    // The present height is kept, as the distance was measured in XZ alone.
    SetPosition(vec3(m_predictedPos.X, at.Y, m_predictedPos.Z));
    m_moveDir = m_serverMoveDir;
    m_unitSpeed = m_unitServerSpeed;
    m_smoothing = false;
    m_skipCollision = false;
}

int GameUnit::GetFeverTime(int level) const
{
    const int i = ClampLevelIndex(level);
    return IsKind(KIND_PLAYER) ? _fever_time[i] : _npc_fever_time[i];
}

// Multiplies before dividing, in whole numbers: 8000 at 150 percent gives 12000, and fractions are
// cut off.
int GameUnit::GetScaledFeverTime(int level) const
{
    // Update value 31: the unit's fever-time percentage.
    return int(uint32_t(GetFeverTime(level)) * GetUInt32Value(31) / 100u);
}
