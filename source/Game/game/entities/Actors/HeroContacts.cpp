// What the hero settles by itself about other fish and its own survival: who eats whom on
// contact, touching a protected fish, rescuing team-mates, asking for rebirth and the speed-up.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"

namespace {

constexpr uint16_t kHitUnbeatableCode = 2403;
constexpr uint16_t kRescueCode = 2424;
constexpr uint16_t kRebornCode = 2386;
constexpr uint16_t kTriggerItemEffectCode = 2397;
// Contact is tested on each hit pass, so without this pause a fish resting against a protected one
// would send a report every step. With 1000 the next report waits about a second.
constexpr int kUnbeatableHitCooldownMs = 1000;
constexpr int kEatenTextId = 449;

// The unit's own ground wins, and the server's ground is the fallback. With neither the result is
// null, so each caller has to test it.
PlayGround* ContactGround(const GameUnit& unit)
{
    if (unit.m_pPlayGround)
        return unit.m_pPlayGround;
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

// Without a session the packet is dropped and the caller is not told, so state changed around a
// send must not count on delivery.
void SendContactPacket(const INetPacket& packet)
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendGamePacket(packet);
}

// Creatures and items the hero never touches: pickups without a team, non-creatures, and the
// flagged kinds.
// Item fish whose swallowing counts as collecting their item for the tutorial script.
bool IsCollectedItemFish(int itemType)
{
    for (int type : {0, 10, 12, 18, 21, 28})
        if (itemType == type)
            return true;
    return false;
}

// The tutorial script's record of the fish last eaten: players and creatures, not item fish.
void RecordEatenFish(const GameUnit& other)
{
    TuitionParser* parser = TuitionParser::s_instance.get();
    const bool player = IsKindOf(other.GetUInt32Value(0), KIND_PLAYER);
    // A unit that is neither a player nor an AI creature leaves the previous record in place
    // instead of clearing it.
    if (!parser || (!player && !(IsKindOf(other.GetUInt32Value(0), KIND_NPC) && other.m_isAI)))
        return;
    const NPCPrototype* proto = player ? nullptr : other.GetProto();
    parser->m_eatenKind = player ? 0 : 1;
    // An id of 0 stands both for a player and for a creature without a prototype; m_eatenKind
    // tells the two apart.
    parser->m_eatenCreatureId = proto ? int32_t(proto->id) : 0;
    parser->m_eatenLevel = other.GetLevel();
}

bool IsUntouchableCreature(const GameUnit& unit)
{
    if (!IsKindOf(unit.GetUInt32Value(0), KIND_NPC))
        return false;
    const NPCPrototype* proto = unit.GetProto();
    if (!proto)
        return false;
    const uint32_t flags = proto->flags;
    // Any one of four cases is enough: bit 0x2 without a team, bit 0x2000 alone, bit 0x2 on a unit
    // that is not AI, or 0x4000 and 0x2 together. An AI creature of team 3 with flags 0x2 can
    // still be touched, while flags 0x4002 rule it out whatever its team.
    return (unit.GetTeamId() == -1 && (flags & 0x2)) || (flags & 0x2000) || ((flags & 0x2) && !unit.m_isAI) ||
           (flags & 0x4002) == 0x4002;
}

// A touch counts only when nothing lies between the two fish.
bool ClearLineBetween(const GameUnit& from, const GameUnit& to)
{
    // Without a physics world nothing can block the line, so the touch counts.
    CGamePhysics* physics = CGamePhysics::s_instance.get();
    if (!physics)
        return true;
    _Intersect_Info hit;
    return !physics->_IntersectTestLine(from.GetPosition(), to.GetPosition(), from.m_physicsFlags, &from, &hit, false,
                                        false, false, from.GetPhysicsLevel());
}

} // namespace

void GameUnit::SendTriggerPacket(int item, uint64_t source, int timing, int parameter, int power) const
{
    CNetPacket<40> out(kTriggerItemEffectCode);
    // The wire order is not the parameter order: parameter and source go before timing. A reader
    // has to take the fields in exactly this sequence, and a negative int travels as its unsigned
    // 32-bit pattern.
    out << m_guid << static_cast<uint32_t>(item) << static_cast<uint32_t>(parameter) << source
        << static_cast<uint32_t>(timing) << static_cast<uint32_t>(power);
    SendContactPacket(out);
}

// The rescue runs before the pause test and outside the hit protection, so one already begun goes
// on when contacts are skipped. The two protection timers are counted down last, after this step's
// contacts may have set them.
void Hero::SubUpdate(int dt)
{
    Player::SubUpdate(dt);
    // Only the hero reports touching protected fish, so its cooldown runs here.
    if (m_unbeatableHitCooldown > 0)
        m_unbeatableHitCooldown -= dt;
    UpdateRescueTeammate(dt);
    const PlayGround* ground = ContactGround(*this);
    if (ground && (ground->m_paused || ground->m_gameOver))
        return;
    // The flag blocks the whole contact pass, so while it is set the hero neither eats nor starts
    // a rescue.
    if (!m_beHitProtect)
        UpdateHit(dt);
    // The contact pass may have just killed the hero. Leaving here freezes both timers and keeps
    // the flags until the fake death is over; the next step after that clears a flag whose time is
    // already 0.
    if (IsInFakeDeath())
        return;
    if (_beHitProtectTime > 0)
        _beHitProtectTime -= dt;
    if (_beHitProtectTime <= 0)
        m_beHitProtect = false;
    if (_eatProtectTime > 0)
        _eatProtectTime -= dt;
    if (_eatProtectTime <= 0)
        m_eatProtect = false;
}

// Works in two passes: enemies in reach go to HitWithFish, then fallen team-mates in reach go to
// BeginRescueTeammate. An observer measures from the fish in focus and skips the second pass.
void Hero::UpdateHit(int)
{
    const bool observer = IsGameObserver();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    Player* focus = objects ? objects->GetFocusHero() : nullptr;
    if (m_fakeTeleportCinematic || (IsDashGameMode() && !GetMovingStatus()) ||
        (observer && focus && focus->IsInFakeDeath()) || !objects)
        return;
    const GameUnit* self = observer && focus ? static_cast<GameUnit*>(focus) : this;
    int team = GetTeamId();
    if (observer && focus && focus->GetTeamId() >= 0)
        team = focus->GetTeamId();

    // The pointers are copied first, so a contact that changes the object lists cannot upset this
    // loop.
    std::vector<Unit*> drawn(objects->GetPlayerList().begin(), objects->GetPlayerList().end());
    drawn.insert(drawn.end(), objects->GetNpcList().begin(), objects->GetNpcList().end());
    for (Unit* unit : drawn) {
        auto* other = dynamic_cast<GameUnit*>(unit);
        if (!other || other == this || other == self || !IsKindOf(other->GetUInt32Value(0), KIND_UNIT) ||
            other->IsInFakeDeath() || other->GetTeamId() == team || other->m_immortal || IsUntouchableCreature(*other))
            continue;
        // Sizes act as diameters: fish of size 2 and 4 touch when their distance is below 3. The
        // cheap distance test comes first, so the line test runs just for fish in reach.
        const float reach = (self->GetSize() + other->GetSize()) * 0.5f;
        if (self->GetDistanceFrom(other) < reach && ClearLineBetween(*self, *other))
            HitWithFish(other);
    }

    PlayGround* ground = ContactGround(*this);
    // Tested again after the loop, because a contact above may have put the hero into fake death,
    // and a dead hero rescues nobody.
    if (observer || !ground || IsInFakeDeath())
        return;
    for (GameUnit* unit : ground->m_unitList) {
        if (!unit || unit == this || !IsKindOf(unit->GetUInt32Value(0), KIND_PLAYER) || unit->GetTeamId() != GetTeamId() ||
            !unit->IsInFakeDeath() || !unit->m_visible)
            continue;
        // The range is kept in hundredths of a scene unit, so 300 means 3.0. UpdateRescueTeammate
        // uses the same limit, so a rescue begun here is not dropped at once for distance.
        if (_can_rescue_teammate && GetDistanceFrom(unit) < float(_i_rescue_teammate_range) / 100.0f)
            BeginRescueTeammate(unit);
    }
}

// The higher level eats, and equal levels do nothing to each other. The hero's own state changes
// at once, while SendClientHit reports the pair as eater first, eaten second. Touching a protected
// fish is handled separately at the end.
void Hero::HitWithFish(GameUnit* other)
{
    if (!other || other->m_immortal)
        return;
    const bool observer = IsGameObserver();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    Player* focus = observer && objects ? objects->GetFocusHero() : nullptr;
    const GameUnit& eater = focus ? *static_cast<GameUnit*>(focus) : *this;
    const int level = eater.GetLevel();
    const bool canEat = eater.CanEat();
    if (other->GetLevel() < level && !canEat)
        ui::Hud().ShowCannotEat();
    // An observer gets the hint above for the fish in focus, but must not eat, be eaten or send
    // anything.
    if (observer)
        return;

    CGameSession* session = CGameSession::s_instance.get();
    const bool otherOpen = !other->IsProtected() && !other->m_inFakeTeleport && !other->IsInFakeDeath();
    if (other->GetLevel() < GetLevel() && CanEat() && otherOpen) {
        if (IsKindOf(other->GetUInt32Value(0), KIND_NPC)) {
            // One creature per protection span: the flag stays until SubUpdate has run
            // _eatProtectTime down, so overlapping several creatures does not report them all in
            // one step.
            if (m_eatProtect)
                return;
            _eatProtectTime = _i_protect_time_player_be_hit;
            m_eatProtect = true;
            if (other->GetUInt32Value(7) == 0) {
                // With the time at 0, SubUpdate clears the flag in the same step, so the next
                // creature can be eaten without a wait.
                _eatProtectTime = 0;
                // A fish carrying a game item dies at once here, so the item passes to the eater;
                // any other fish only shows the eater's bite and waits for the server.
                if (other->GetItemType() < 0)
                    other->FakeDeathKillerPart(this);
                else
                    other->EnterFakeDeathCinematic(GetGUID(), true);
            }
            if (session)
                session->SendClientHit(GetGUID(), other->GetGUID());
            if (TuitionParser* parser = TuitionParser::s_instance.get(); parser && IsCollectedItemFish(other->GetItemType()))
                parser->AddGetItemNum(other->GetItemType(), 1);
        }
        ui::Hud().HeroAte(other);
        RecordEatenFish(*other);
    } else if (GetLevel() < other->GetLevel() && m_newLevel < other->GetLevel() && !IsProtected() &&
               !m_inFakeTeleport && !IsInFakeDeath() && other->CanEat() && _beHitProtectTime < 1) {
        if (m_beHitProtect)
            return;
        _beHitProtectTime = _i_protect_time_player_be_hit;
        if (session)
            session->SendClientHit(other->GetGUID(), GetGUID());
        m_beHitProtect = true;
        if (GetUInt32Value(7) == 0) {
            // The flag is already set but the time is 0, so it holds through the fake death, where
            // SubUpdate returns early, and falls on the first step afterwards.
            _beHitProtectTime = 0;
            if (FontMgr* fonts = FontMgr::s_instance.get())
                fonts->StartSysInfoText(CStringManager::GetString(kEatenTextId), eng::video::SColor(0xFF00FFFF), 600);
            // The death scene sets the fake-death flag itself: set first, the scene would see a
            // fish already dead and show nothing.
            EnterFakeDeathCinematic(other->GetGUID(), true);
            ui::Hud().ShowCombo(false, 0);
        }
        if (TuitionParser* parser = TuitionParser::s_instance.get())
            parser->m_bumpedKind = IsKindOf(other->GetUInt32Value(0), KIND_PLAYER) ? 0 : 1;
    }

    // This follows both outcomes above, and IsInFakeDeath keeps a hero who was eaten a moment ago
    // from reporting a touch as well.
    if (m_unbeatableHitCooldown < 1 && other->IsProtected() && !m_auraUnbeatable && !m_immortal &&
        !m_inFakeTeleport && !IsInFakeDeath()) {
        SendHitUnbeatableUnit(other);
        m_unbeatableHitCooldown = kUnbeatableHitCooldownMs;
    }
}

void Hero::SendHitUnbeatableUnit(GameUnit* unit) const
{
    if (!unit)
        return;
    CNetPacket<16> out(kHitUnbeatableCode);
    out << unit->GetGUID();
    SendContactPacket(out);
}

// One rescue at a time: a second team-mate in range is ignored while a target is set. The update
// with 0 ms shows the hint at once and drops the target again if the conditions do not hold.
void Hero::BeginRescueTeammate(GameUnit* unit)
{
    if (!unit || m_rescueTarget != 0)
        return;
    m_rescueTarget = unit->GetGUID();
    m_rescueTimer = 0;
    UpdateRescueTeammate(0);
}

// Counts the time spent near the fallen team-mate and sends the rescue once when it is full.
// Losing any condition, such as range, team or either fish's state, clears the target and the
// progress.
void Hero::UpdateRescueTeammate(int dt)
{
    IHudScreens& hud = ui::Hud();
    if (m_rescueTarget == 0 || !_can_rescue_teammate) {
        hud.ShowRescueHint(false, nullptr, 0);
        return;
    }
    ObjectServer* server = ObjectServer::s_instance.get();
    auto* unit = dynamic_cast<GameUnit*>(server ? server->GetUnit(m_rescueTarget) : nullptr);
    const PlayGround* ground = ContactGround(*this);
    const int playMs = ground ? ground->m_playTime : 0;
    // The time needed grows with the length of the match. With a base of 3000, 500 more per minute
    // and 120000 ms played, it is 3000 + 2 * 500 = 4000 ms.
    const int needed =
        _i_rescue_teammate_time + int(double(playMs) / 60000.0 * double(_i_rescue_teammate_time_inc_per_min));
    hud.ShowRescueHint(true, unit, needed > 0 ? float(m_rescueTimer) / float(needed) : 1.0f);
    // True just on the step that crosses the limit: 3990 + 16 passes 4000, and the next step
    // starts at 4006, so the packet is not repeated while the server's answer is awaited.
    const bool done = m_rescueTimer < needed && m_rescueTimer + dt >= needed;
    m_rescueTimer += dt;
    if (unit && !IsInFakeDeath() && unit->IsInFakeDeath() && unit->GetTeamId() == GetTeamId() &&
        GetDistanceFrom(unit) < float(_i_rescue_teammate_range) / 100.0f) {
        if (done)
            SendRescuePlayer(m_rescueTarget);
        return;
    }
    m_rescueTarget = 0;
    m_rescueTimer = 0;
}

void Hero::SendRescuePlayer(uint64_t teammate)
{
    CNetPacket<24> out(kRescueCode);
    out << GetGUID() << teammate;
    SendContactPacket(out);
}

void Hero::SendCanReborn()
{
    PlayGround* ground = ContactGround(*this);
    if (ground && ground->m_gameOver)
        return;
    CNetPacket<8> out(kRebornCode);
    out << static_cast<uint8_t>(0);
    SendContactPacket(out);
    // Each call in overtime adds the delta again, so calling this twice for one death lengthens
    // the wait twice.
    if (ground && ground->m_inOverTime && _b_ot_can_reborn)
        _fake_death_time += _i_ot_death_time_delta;
}

void Hero::SendRebornNow()
{
    if (!_b_can_reborn_with_money)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    Game* game = Game::getInstance();
    if (session && game)
        session->SendTakeRebornMoney(_b_reborn_use_coin, _reborn_cost_num, game->GetGameModeID());
}

void Hero::QuitFakeDeathCinematic()
{
    m_inFakeTeleport = false;
    Player::QuitFakeDeathCinematic();
}

void Hero::SpeedUp()
{
    // Requests are counted before the tests, so refused ones are included.
    ++m_speedUpRequests;
    if (_b_disable_speed_up || ui::Hud().SpeedUpHeld() || m_speedUpRunning || m_auraHold[0] || m_auraHold[1] || HasOneOfFlag(23, 0x16) ||
        IsInFakeDeath())
        return;
    const int cost = GetEnergyCost();
    // The division compares energy with its cost in thousandths. With cost 50, energy 50 gives
    // 1000 and is refused, while 51 gives 1020 and starts. A cost of 0 or less skips the test and
    // also avoids dividing by zero.
    if (cost <= 0 || int(m_energy / float(cost) * 1000.0f) > 1000) {
        m_speedUpRunning = true;
        m_hudSpeedUp = false;
        SendTriggerGameItemEffect(1, 0, 0, -1, 100);
    }
    LOG_N("__enenry %f__:", double(m_energy));
    if (m_energy < 20.0f)
        ui::Hud().ShowSpeedState(true, 1, 0);
}

void Hero::EndSpeedUp()
{
    // A speed-up without an energy cost is not ended here, since there is nothing to save by
    // stopping it.
    if (!m_speedUpRunning || GetEnergyCost() < 1)
        return;
    m_sprinting = false;
    m_speedUpRunning = false;
    // Same call as in SpeedUp, except that the fourth argument is 0 for the end where the start
    // passes -1.
    SendTriggerGameItemEffect(1, 0, 0, 0, 100);
    m_hudSpeedUp = false;
    ui::Hud().ShowSpeedUp(false);
}

void Hero::StartSpeedUp()
{
    if (m_hudSpeedUp)
        return;
    m_hudSpeedUp = true;
    ui::Hud().SpeedUpStarted();
}

void Hero::FinishSpeedUp(bool notify)
{
    m_hudSpeedUp = false;
    if (notify)
        ui::Hud().ShowSpeedUp(false);
}

void Hero::SaveLastExpLevelInfo()
{
    m_lastExp[0] = GetInt32Value(70);
    m_lastExp[1] = GetInt32Value(71);
    m_lastExp[2] = GetInt32Value(3);
    m_lastExp[3] = GetInt32Value(72);
    // The user's record keeps them for the result screens, in its own order.
    if (GameRoomUser* user = Game::IsHaveInstance() ? Game::getInstance()->GetCurUser() : nullptr) {
        // Slots 1 and 3 are swapped against the hero's array: the user's slot 1 takes field 72 and
        // slot 3 takes field 71. Copying the array straight across would mix them up.
        user->m_lastExp[0] = m_lastExp[0];
        user->m_lastExp[1] = m_lastExp[3];
        user->m_lastExp[2] = m_lastExp[2];
        user->m_lastExp[3] = m_lastExp[1];
    }
}
