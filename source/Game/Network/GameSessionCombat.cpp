// Combat from the wire: attacks, targets and hits with their combat logs, deaths, stand states,
// rebirths, rescues, team-mate deaths, avatar changes, the hero's item counts and throws.
#include "Game/Network/CGameSession.h"
#include "Game/engine/FontMgr.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/data/CreatureRows.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/System.h"

#include <memory>

// Applies combat packets to the units they name and keeps the hit logs that matter to this client.
// HandleObjectCombat takes the unit's GUID off the packet, then hands the same packet to a helper
// chosen by opcode, so each helper starts at the fields after the GUID. State changes mostly look
// units up in ObjectServer, while sounds, defend results, rebirths and bullets use ObjectMgr, and
// either lookup may find nothing. CombatHit raises g_bTowerAttacked and does not lower it.
bool g_bTowerAttacked = false;

namespace {

uint32_t CombatKind(uint64_t guid)
{
    // The upper 32 bits of a GUID carry the object's kind: 0x0000000500000007 gives 5. The lower
    // half plays no part in the kind tests below.
    return uint32_t(guid >> 32);
}

bool CombatIsGameUnit(uint64_t guid)
{
    return IsKindOf(CombatKind(guid), KIND_UNIT);
}

bool CombatIsPlayer(uint64_t guid)
{
    return IsKindOf(CombatKind(guid), KIND_PLAYER);
}

// Computer-controlled players pass the local-player test too.
bool CombatIsComputerPlayer(uint64_t guid)
{
    return IsKindOf(CombatKind(guid), KIND_HERO);
}

// Update value 1 holds the object's flags; the server marks units that may be targeted with bit 0.
constexpr unsigned kCombatObjectFlags = 1;
constexpr unsigned kCombatTargetable = 0x1;

int CombatModeId()
{
    // Without a game the mode is 0, which matches none of the modes CombatHit tests for.
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

bool IsBaseShield(const Unit& unit)
{
    const auto* npc = dynamic_cast<const GameNPC*>(&unit);
    const NPCPrototype* proto = npc ? npc->GetProto() : nullptr;
    // The test against 0 keeps a prototype with id 0 from passing as the shield while
    // _base_shield_proto_id is 0.
    return proto && _base_shield_proto_id != 0 && int(proto->id) == _base_shield_proto_id;
}

void ShowCombatLine(const std::string& text, uint32_t colour)
{
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->StartSysInfoText(text.c_str(), eng::video::SColor(colour), 0);
}

// A UI text with one name filled in, cut to 256 bytes.
std::string CombatLineWithName(int textId, const char* name)
{
    return FillText(MenuText(textId), {name ? name : ""}, 256);
}

// The fields of a hit after the unit's GUID, in the packet's order.
std::unique_ptr<CombatLog> ReadCombatLog(INetPacket& p)
{
    auto log = std::make_unique<CombatLog>();
    uint32_t skipped = 0;
    // The last u32 is taken off the packet and dropped. The log's time comes from this client's
    // clock, not from the server.
    p >> log->sourceGuid >> log->targetGuid >> log->thirdGuid >> log->logType >> log->value >> log->extraValue
        >> skipped;
    log->createTime = uint32_t(System::GetAppTime());
    return log;
}

void KeepCombatLog(std::unique_ptr<CombatLog> log)
{
    // release() hands ownership to the manager. When there is no manager, the unique_ptr frees the
    // log on return.
    if (CombatLogMgr* logs = CombatLogMgr::s_instance.get())
        logs->AddCombatLog(log.release());
}

} // namespace

// ---- attacks and hits ----

void CGameSession::HandleObjectCombat(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    Unit* unit = ObjectServer::FindUnit(guid);
    if (!unit)
        return;
    switch (p.GetOpcode()) {
    // The three opcodes share one target field; CombatSelectTarget reads the opcode again to
    // decide whether an attack starts as well.
    case 514:
    case 515:
    case 517:
        CombatSelectTarget(*unit, p);
        break;
    case 516:
        unit->StopAttack();
        break;
    case 519: {
        uint64_t target = 0;
        uint32_t spell = 0;
        float factor = 1.0f;
        p >> target >> spell >> factor;
        unit->RangeAttackLaunch(target, spell, factor);
        break;
    }
    case 522:
    case 523:
        // 522 enters combat and 523 leaves it.
        unit->SetInCombat(p.GetOpcode() == 522);
        break;
    case 518:
        CombatHit(*unit, p);
        break;
    case 520:
        CombatDefendedHit(*unit, p);
        break;
    default:
        break;
    }
}

void CGameSession::CombatSelectTarget(Unit& attacker, INetPacket& p)
{
    uint64_t targetGuid = 0;
    p >> targetGuid;
    Unit* target = ObjectServer::FindUnit(targetGuid);
    const uint16_t code = p.GetOpcode();
    // A target is taken only if it is known here, marked targetable and different from the present
    // one, so a repeated packet does not add the enemy or call OnSelect again.
    if (target && target->HasFlag(kCombatObjectFlags, kCombatTargetable) && targetGuid != attacker.GetTargetGuid()) {
        if (!CombatIsGameUnit(targetGuid))
            attacker.AddEnemy(target);
        // OnSelect receives the attacker's previous target, so this call has to stay ahead of
        // SetTargetGuid.
        if (CombatIsComputerPlayer(attacker.GetGUID()))
            target->OnSelect(attacker.GetTargetGuid());
        attacker.SetTargetGuid(targetGuid);
    } else if (!target && code == 517 && targetGuid == 0) {
        // Only opcode 517 with GUID 0 clears the target and the enemies. A nonzero GUID that is
        // not found leaves both as they were.
        attacker.SetTargetGuid(0);
        attacker.RemoveAllEnemies();
    }
    // The attack starts whether or not the target changed above; 517 only selects.
    if (code == 514)
        attacker.StartMeleeAttack();
    else if (code == 515)
        attacker.StartRangeAttack();
}

void CGameSession::CombatHit(Unit& unit, INetPacket& p)
{
    std::unique_ptr<CombatLog> log = ReadCombatLog(p);
    auto* gameUnit = CombatIsGameUnit(unit.GetGUID()) ? dynamic_cast<GameUnit*>(&unit) : nullptr;
    // The sign of the value picks the branch: -120 or 0 plays the sound and expression 29, while
    // 45 only sets expression 39.
    if (log->value <= 0) {
        // The sound belongs to the log's target, which need not be the unit the packet names, and
        // it may be absent from ObjectMgr even though the unit was found in ObjectServer.
        Unit* drawnTarget = ObjectMgr::FindUnit(log->targetGuid);
        if (drawnTarget && log->logType > 0)
            drawnTarget->Play3DSfx(int(drawnTarget->GetSoundIDByState(10)));
        if (gameUnit) {
            gameUnit->SetExpressionOnHitByItem(29);
            if (IsBaseShield(unit)) {
                unit.SetPrimAnm("hurt");
                const int mode = CombatModeId();
                // The shield plays its hurt animation in every mode, but the flag is raised only
                // in these four.
                if (mode == 19 || mode == 20 || mode == 23 || mode == 25)
                    g_bTowerAttacked = true;
            }
        }
    } else if (gameUnit) {
        gameUnit->SetExpressionOnHitByItem(39);
    }
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const uint64_t focus = objects ? objects->GetFocusHeroGuid() : 0;
    // The team test is made on the unit the packet names, so a hit on a team mate can be kept even
    // if the focus hero is neither its source nor its target.
    const bool ownSide = gameUnit && objects && gameUnit->GetTeamId() == objects->GetFocusHeroTeamId();
    // The log is moved away here, so nothing after this may read it. A log that fails the test is
    // freed when the method returns.
    if (focus == log->targetGuid || focus == log->sourceGuid || ownSide)
        KeepCombatLog(std::move(log));
}

void CGameSession::CombatDefendedHit(Unit& unit, INetPacket& p)
{
    if (auto* gameUnit = CombatIsGameUnit(unit.GetGUID()) ? dynamic_cast<GameUnit*>(&unit) : nullptr) {
        gameUnit->SetExpressionOnHitByItem(29);
        if (IsBaseShield(unit))
            unit.SetPosition(0, 0, 0);
    }
    std::unique_ptr<CombatLog> log = ReadCombatLog(p);
    if (Unit* drawnTarget = ObjectMgr::FindUnit(log->targetGuid))
        drawnTarget->SetDefendResult(log->logType, log->sourceGuid, 300, 0);
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const uint64_t hero = objects ? objects->GetHeroGuid() : 0;
    // This is narrower than the test in CombatHit: it asks for the hero itself, not the focus
    // hero, and team mates do not count. The check for 0 stops an empty GUID in the log from
    // matching when there is no hero.
    if (hero && (hero == log->targetGuid || hero == log->sourceGuid))
        KeepCombatLog(std::move(log));
}

// ---- death, stand state and rebirth ----

void CGameSession::HandleUnitDead(INetPacket& p)
{
    uint64_t guid = 0;
    float x = 0, y = 0, z = 0;
    p >> guid >> x >> y >> z;
    Unit* unit = ObjectServer::FindUnit(guid);
    // A second death packet for a unit that is already dead changes nothing, so OnDead does not
    // run twice.
    if (!unit || unit->IsDead())
        return;
    float ground = y;
    // The server's x and z are kept, but the height comes from the physics, which is given a point
    // half a unit up: 10.5 for a y of 10. Without physics the packet's y stands.
    if (CGamePhysics* physics = CGamePhysics::s_instance.get())
        ground = physics->GetHeight(x, z, y + 0.5f, unsigned(unit->GetPhysicsLevel()), nullptr, nullptr, nullptr,
                                    nullptr);
    unit->SetPosition(x, ground, z);
    unit->OnDead();
    Hero* hero = ObjectMgr::FindHero();
    // The packet's last four fields are read only when the dead unit is the hero. The comparison
    // is by pointer, so it holds only if both managers return the same object.
    if (hero && unit == hero) {
        p >> hero->m_deathValues[0] >> hero->m_deathValues[1] >> hero->m_deathValues[2] >> hero->m_deathByte;
    }
}

void CGameSession::HandleUnitStandState(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t state = 0;
    p >> guid >> state;
    if (Unit* unit = ObjectServer::FindUnit(guid))
        unit->SetStandState(int(state));
}

void CGameSession::HandleReborn(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    // Cost and wait are an optional tail of 8 bytes. When they are missing the former values stay;
    // when present they are stored even if the unit is not found below.
    if (p.Remaining() >= 8) {
        uint32_t cost = 0, wait = 0;
        p >> cost >> wait;
        _reborn_cost_num = int(cost);
        _fake_death_time = int(wait);
    }
    auto* unit = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(guid));
    if (!unit)
        return;
    // The cinematic is ended before Reborn, so the unit is no longer in it when it comes back to
    // life.
    unit->QuitFakeDeathCinematic();
    unit->Reborn();
    if (Hero* hero = ObjectMgr::FindHero(); hero && hero == unit)
        hero->m_heartbeatMs = 0;
}

// ---- team mates ----

void CGameSession::HandleRescueTeammate(INetPacket& p)
{
    uint64_t rescuerGuid = 0, rescuedGuid = 0;
    p >> rescuerGuid >> rescuedGuid;
    Unit* rescued = ObjectServer::FindUnit(rescuedGuid);
    if (!rescued)
        return;
    if (EffectManager* effects = EffectManager::s_instance.get()) {
        const int handle = effects->CreateEffectInstance("Effects/didiver/player/resurrection.beff");
        // A negative handle means no effect was made. The effect destroys itself when it finishes,
        // so the handle is not kept.
        if (handle >= 0) {
            effects->SetScale(handle, rescued->GetFloatValue(54));
            effects->SetVisible(handle, true);
            effects->SetDestroyWhenFinish(handle, true);
            effects->SetPosition(handle, rescued->GetPosition());
        }
    }
    auto* rescuedPlayer = dynamic_cast<Player*>(rescued);
    if (rescuedPlayer && rescuedPlayer->IsInFakeDeathCinematic() && rescuedPlayer->IsVisible())
        rescuedPlayer->QuitFakeDeathCinematic();
    auto* rescuer = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(rescuerGuid));
    auto* rescuedUnit = dynamic_cast<GameUnit*>(rescued);
    // The effect and the end of the cinematic apply to any rescued unit; the text lines below need
    // two players of the same team.
    if (!rescuer || !rescuedUnit || !CombatIsPlayer(rescuerGuid) || !CombatIsPlayer(rescuedGuid) ||
        rescuer->GetTeamId() != rescuedUnit->GetTeamId())
        return;
    // The line names the other side: the rescued player when the rescuer passes the test,
    // otherwise the rescuer. A rescue where neither passes shows no line.
    if (CombatIsComputerPlayer(rescuerGuid)) {
        ui::Match().HelpTipChanged(rescuedGuid, false);
        ShowCombatLine(CombatLineWithName(476, rescued->m_name.c_str()), 0xFF00FFFF);
    } else if (CombatIsComputerPlayer(rescuedGuid)) {
        ShowCombatLine(CombatLineWithName(475, rescuer->m_name.c_str()), 0xFF00FFFF);
    }
}

void CGameSession::HandleTeammateDeath(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    if (!CombatIsPlayer(guid))
        return;
    // A hero-kind GUID also passes the player test above, so this narrower test chooses between
    // the two texts and colours.
    if (CombatIsComputerPlayer(guid))
        ShowCombatLine(MenuText(472), 0xFF00FFFF);
    else
        ShowCombatLine(MenuText(471), 0xFFFFE664);
}

// ---- values ----

void CGameSession::HandleAvatarChange(INetPacket& p)
{
    uint64_t guid = ~0ULL;
    uint32_t avatar = 0;
    p >> guid >> avatar;
    ObjectServer* server = ObjectServer::s_instance.get();
    // A GUID of all ones counts as no unit, and nothing is changed before a playground exists.
    if (!server || !server->GetPlayGround() || guid == ~0ULL)
        return;
    if (Unit* unit = ObjectServer::FindUnit(guid))
        unit->SetU32Value(6, avatar);
}

void CGameSession::HandleSyncItemsNums(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects)
        return;
    Hero* hero = objects->GetHero();
    // An observer takes the item counts of any player. The packet is used up by that player's
    // SetItemsInfo, so the hero is filled from the player's stored items, and only when that
    // player has the focus.
    if (m_client.GetCurUser().IsObserver()) {
        auto* player = dynamic_cast<Player*>(objects->GetUnit(guid));
        if (!player)
            return;
        player->SetItemsInfo(p);
        if (hero && guid == objects->GetFocusHeroGuid())
            hero->SetItemsInfo(player->GetIteamsInfo(), player->GetItemSlotNum());
        return;
    }
    // Outside observing, counts for anyone but the hero are ignored.
    if (hero && guid == objects->GetHeroGuid())
        hero->SetItemsInfo(p);
}

void CGameSession::HandleShootBullet(INetPacket& p)
{
    uint64_t guid = 0;
    uint8_t skipped = 0;
    // The extra byte must be consumed here, because the unit's own handler goes on reading from
    // this position.
    p >> guid >> skipped;
    if (auto* unit = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(guid)))
        unit->HandleShootBullet(p);
}
