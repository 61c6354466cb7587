// The movement reports of game units: turning towards a point, the move packets and taking
// over a server position.
#include "Game/Network/CGameSession.h"
#include "Game/app/MatchStandins.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <cmath>

namespace {
constexpr uint16_t kUnitMoveCode = 2375;
constexpr uint16_t kUnitMoveWithTargetCode = 2377;
constexpr float kDegreesPerRadian = 57.2957763671875f;

GameUnit::vec3 GameUnitMoveNormalised(GameUnit::vec3 v)
{
    const float len = v.getLength();
    return len > 0 ? v / len : v;
}

void GameUnitMoveWriteVec(INetPacket& out, const GameUnit::vec3& v)
{
    out << v.X << v.Y << v.Z;
}
} // namespace

float GameUnit::TurnDegrees(const vec3& a, const vec3& b)
{
    const float pi = 3.14159265f;
    return std::fabs((pi - std::atan2(a.X, a.Z)) - (pi - std::atan2(b.X, b.Z))) * kDegreesPerRadian;
}

bool GameUnit::RoundIsOver() const
{
    const PlayGround* ground = m_pPlayGround;
    if (!ground && ObjectServer::s_instance)
        ground = ObjectServer::s_instance->GetPlayGround();
    return ground && ground->m_gameOver;
}

void GameUnit::MoveTo(const vec3& target, bool, bool moving, int)
{
    const bool wasMoving = m_moving;
    SetMovingStatus(moving);
    const vec3 d = GameUnitMoveNormalised(target - GetPosition());
    m_serverMoveDir = d;
    m_moveDir = d;
    SetSpeedDirection(d);
    if (TurnDegrees(d, m_lastSentDir) > 15.0f || wasMoving != m_moving)
        SendMoveMessage();
}

void GameUnit::SendMoveMessage()
{
    if (!IsLocalHero() || RoundIsOver())
        return;
    if (CGameSession* session = CGameSession::s_instance.get()) {
        CNetPacket<64> out(kUnitMoveCode);
        out << static_cast<uint8_t>(m_moving ? 1 : 0);
        GameUnitMoveWriteVec(out, GetPosition());
        GameUnitMoveWriteVec(out, m_moveDir);
        out << GetUnitServerSpeed() << m_moveState;
        session->SendGamePacket(out);
    }
    m_lastSentDir = m_moveDir;
    m_lastSentSpeed = GetUnitServerSpeed();
}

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

void GameUnit::SyncPosition(const vec3& position, const vec3& face, const vec3& moveDir, float speed, float,
                            bool moveState, INetPacket& packet)
{
    m_sync.pending = true;
    m_sync.point = position;
    m_sync.dir = moveDir;
    m_sync.speed = speed;
    // Collision waits for the synchronisation only while the server's move state is not the
    // unit's own, and always for computer fish.
    m_skipCollision = moveState != (m_moveState != 0) || (m_isAI && IsKind(KIND_NPC));
    SetDirection(face, 0);
    SetMovingStatus(moveState);
    if (packet.Remaining() >= 4) {
        uint32_t team = 0;
        packet >> team;
        m_team = static_cast<int>(team);
    }
}

int GameUnit::GetFeverTime(int level) const
{
    const int i = ClampLevelIndex(level);
    return IsKind(KIND_PLAYER) ? _fever_time[i] : _npc_fever_time[i];
}
