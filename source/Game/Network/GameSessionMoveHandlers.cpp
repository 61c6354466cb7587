// Movement the server relays: other units' moves, position corrections, local teleports,
// facing locks and the computer players' speed-up notice.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/data/MoveInfo.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/strings/StringManager.h"
#include "base/network/NetPacket.h"

namespace {

// The prediction mode of a relayed movement code: jumps 1, loot 2, the rest 0.
int RelayedMovePredictMode(uint16_t code)
{
    // PlayerStateOpcode sends the same codes for the hero: 339 for posture 40 and 343 for posture
    // 112.
    return code == 339 ? 1 : (code == 343 ? 2 : 0);
}

// 340 to 342 are stops: their speed is not used.
bool IsRelayedMoveStop(uint16_t code)
{
    return code >= 340 && code <= 342;
}

bool GuidIsOfKind(uint64_t guid, uint32_t mask)
{
    // The kind sits in the upper 32 bits of a GUID, so this test needs no lookup.
    return IsKindOf(uint32_t(guid >> 32), mask);
}

// A unit the registry knows that passes the game-unit test; null otherwise.
GameUnit* KnownGameUnit(uint64_t guid)
{
    if (!GuidIsOfKind(guid, KIND_UNIT))
        return nullptr;
    // A dynamic_cast of null gives null, so an unknown GUID needs no check of its own.
    return dynamic_cast<GameUnit*>(ObjectServer::FindUnit(guid));
}

// Sent from HandleLocalTeleport once the hero has been placed without the cinematic.
constexpr uint16_t kLocalTeleportExitCode = 2389;
constexpr int kSpeedUpNoticeMode = 17;
constexpr int kSpeedUpNoticeText = 772;

} // namespace

void CGameSession::HandlePlayerMovement(INetPacket& p)
{
    MoveInfo info;
    info.init(p);
    Unit* unit = ObjectServer::FindUnit(info.unitId);
    if (!unit)
        return;
    // A unit that ObjectMgr does not hold as the same object is just put in place. Prediction is
    // kept for players found in both registries.
    if (ObjectMgr::FindUnit(info.unitId) != unit) {
        unit->SetPosition(info.x, info.y, info.z);
        return;
    }
    auto* player = dynamic_cast<Player*>(unit);
    if (!player)
        return;
    const uint16_t code = p.GetOpcode();
    // The record may still carry a speed, so it is zeroed before PredictMove; otherwise a stop
    // would be predicted as further motion.
    if (IsRelayedMoveStop(code))
        info.speed = 0;
    player->PredictMove(info, RelayedMovePredictMode(code));
}

void CGameSession::HandlePlayerPosition(INetPacket& p)
{
    uint64_t guid = 0;
    float x = 0, y = 0, z = 0;
    p >> guid >> x >> y >> z;
    Unit* unit = ObjectServer::FindUnit(guid);
    // Corrects only units that ObjectMgr does not hold as the same object; one held by both is
    // left alone by this message.
    if (unit && ObjectMgr::FindUnit(guid) != unit)
        unit->SetPosition(x, y, z);
}

void CGameSession::HandleObjectUpdatePosition(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    // The cast turns away unknown GUIDs and other unit types. The creature reads the remaining
    // fields itself, so the GUID must already be consumed.
    if (auto* creature = dynamic_cast<NPC*>(ObjectServer::FindUnit(guid)))
        creature->LoadFromMovePacket(p);
}

void CGameSession::HandleSyncPosition(INetPacket& p)
{
    uint8_t sync = 0, moving = 0;
    uint64_t guid = 0;
    // Values 0 to 2 are the position and 3 to 5 the direction; 6 and 7 go to SyncPosition
    // unchanged.
    float v[8] = {};
    p >> sync >> moving >> guid;
    for (float& f : v)
        p >> f;
    GameUnit* unit = KnownGameUnit(guid);
    if (!unit)
        return;
    const GameUnit::vec3 position(v[0], v[1], v[2]), direction(v[3], v[4], v[5]);
    // The one direction fills two parameters. The packet is passed along too, so all fixed fields
    // have to be read before this call.
    unit->SyncPosition(position, direction, direction, v[6], v[7], sync != 0, p);
    unit->SetMovingStatus(moving != 0);
}

void CGameSession::HandleLocalTeleport(INetPacket& p)
{
    uint64_t guid = 0;
    float at[3] = {};
    uint8_t cinematic = 1;
    float dir[3] = {0, 0, -1};
    p >> guid >> at[0] >> at[1] >> at[2] >> cinematic >> dir[0] >> dir[1] >> dir[2];
    auto* unit = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(guid));
    if (!unit)
        return;
    const GameUnit::vec3 position(at[0], at[1], at[2]), direction(dir[0], dir[1], dir[2]);
    // The hero may be known through ObjectMgr or through the session's own pointer, and either
    // match is enough.
    const bool isHero = unit == ObjectMgr::FindHero() || (m_hero && unit == m_hero.get());
    const bool isPlayer = GuidIsOfKind(guid, KIND_PLAYER);
    // The unit is placed at once when the packet asks for no cinematic, and also when it is
    // already in a fake-death cinematic.
    if (unit->IsInFakeDeathCinematic() || cinematic == 0) {
        unit->SetSpeedDirection(direction);
        unit->SetDirection(direction, 0);
        unit->SetPosition(position);
        unit->SetMovingStatus(false);
        // Both directions take the new value, so neither keeps the heading from before the
        // teleport.
        unit->m_moveDir = direction;
        unit->m_serverMoveDir = direction;
        // The cast drops the fraction and the added one lifts the timer above stopTime: 2.5 would
        // give 3.
        if (isPlayer)
            unit->m_stopTimer = int(stopTime) + 1;
        // Only the hero answers the server. The exit code goes first and the move message second,
        // both after the new position and directions are set.
        if (isHero) {
            Send(kLocalTeleportExitCode);
            unit->SendMoveMessage();
        }
        unit->UpdateModel(0);
        return;
    }
    // The cinematic places the unit half-way through; one without a model to run it on would
    // never arrive, so it goes there at once.
    unit->SetInTeleportFake(position);
    if (!unit->m_inFakeTeleport)
        unit->SetPosition(position);
    // On this path the hero is only halted and its timer set; the exit code is not sent from here.
    if (isHero) {
        unit->SetMovingStatus(false);
        if (isPlayer)
            unit->m_stopTimer = int(stopTime) + 1;
    }
}

void CGameSession::HandleLockDirection(INetPacket& p)
{
    uint64_t guid = 0, target = 0;
    p >> guid >> target;
    if (GameUnit* unit = KnownGameUnit(guid)) {
        // The target is stored as a GUID without being looked up, so it need not be a unit known
        // at this moment.
        unit->m_faceTarget = true;
        unit->m_faceTargetGuid = target;
    }
}

void CGameSession::HandleAIEnterSpeedUpState(INetPacket& p)
{
    uint32_t mode = 0;
    p >> mode;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    // The notice appears only when the packet names mode 17 and the running game is in that mode
    // too, so a notice for another mode is ignored.
    if (!game || mode != kSpeedUpNoticeMode || int(mode) != game->GetGameModeID())
        return;
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->StartSysInfoText(CStringManager::GetString(kSpeedUpNoticeText), eng::video::SColor(0xFF00FFFF), 0);
}
