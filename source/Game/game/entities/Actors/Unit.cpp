/*
 * Drives a moving creature through its life in a match: filling it from packets, advancing it each
 * frame, playing hit reactions, fading it, labelling it, killing and reviving it. Packets write
 * numbered values and the flags word, and Update reads these to decide whether the unit moves,
 * sneaks or only lies there. Within a frame the state machine runs before the animations, and the
 * fade row is chosen before the fade is stepped. UpdateReborn is the counterpart that keeps a body
 * in its death pose and fits it to the ground. The target and the attacker are held as ids and
 * looked up when needed, while the enemy map holds plain pointers that it does not own.
 */
#include "Game/game/entities/Actors/Unit.h"

#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/CGamePhysics.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/game/Game.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Common/thread/CLoadingThread.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "eng/IDevice.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>

// ApplyAlphaRow picks the row: 0 opaque, 1 flash, 2 sneak, 3 hidden. A target of -1 holds the
// alpha still. The flash starts at -200, which is written as 0, so the fade back to 255 spends its
// first 200 steps of alpha fully transparent.
const UnitAlphaRow ALPHA_DATA_GLES_1[4] = {{-1, 255, -1}, {-200, -1, 2}, {-1, 128, 7}, {-1, 0, 2}};
const UnitAlphaRow ALPHA_DATA_GLES_2[4] = {{-1, 255, -1}, {-200, -1, 2}, {-1, 16, 7}, {-1, 0, 2}};

namespace {
// The create packet fills these values in this order.
constexpr unsigned kCreateValueOrder[] = {1, 3, 4, 5, 6, 7, 10, 8, 11, 24, 25, 26, 27, 28, 29};
// The order is that of the packet, not of the indices: maximum health (8) follows power (10).
constexpr unsigned kStatusValueOrder[] = {3, 7, 10, 8, 11};
// Must match the reads in LoadAndAddAura: 8 + 4 + 4 + 4 + 4 + 1 + 4 = 29.
constexpr uint32_t kAuraRecordBytes = 29;
// No unit may stay registered for more auras than a packet could name.
constexpr uint32_t kMaxUnitAuras = 256;
// The hit flash of a wounding blow, and the aura a unit's model keeps until it is unloaded.
constexpr unsigned kUnitHitVisual = 5;
constexpr unsigned kUnitModelAuraVisual = 22;

unsigned UnitSoundByName(const char* file)
{
    return CSoundUtility::GetSoundItemByName(file, nullptr);
}

// A hit reaction: the action with its sound and the default blend.
void UnitPlayDefendState(StateManager& states, int id, int sound)
{
    states.SetCustomState(id, 0, 0, 0, 150, 0, sound, 0, 0, -1);
}
} // namespace

Unit::Unit(int kind)
    : SubstanceObject(kind), m_pStateMgr(std::make_unique<StateManager>(this)),
      m_pAnimMgr(std::make_unique<AnimationManager>(this)),
      m_pAnimStateMgr(std::make_unique<AnimationStateManager>(this, 2))
{
    // Milliseconds. The first wait is drawn from a longer range than the 5000 to 15000 used by
    // ResetIdleAnimTimer.
    m_idleDelay = static_cast<int>(System::Rand(10000, 25000));
}

Unit::~Unit()
{
    // Texts, water rings and aura visuals belong to other managers, so they are given back here.
    // The aura visuals are found by this unit's id.
    StopRenderName();
    DestroyWaterEffect();
    RemoveAllAuraVisuals();
    m_enemies.clear();
    // Whichever registry frees a unit, none keeps its pointer.
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->ForgetUnit(this);
    if (ObjectServer* server = ObjectServer::s_instance.get())
        server->ForgetUnit(this);
}

void Unit::Init()
{
    m_bDisappear = false;
    SetSpeedDirection({0, 0, 0});
    // Subclass hook, also run by OnRevive, so it must bear being called more than once. The fields
    // set below it override whatever the hook gave them.
    SubInit();
    m_initTimer = 150000;
    m_forceGroundUpdate = true;
    m_meleeAttackRange = 2.0f;
}

void Unit::UnLoadModelsAndAnimations()
{
    m_curPrimAnm.clear();
    m_curSecAnm.clear();
    DestroyWaterEffect();
    StopRenderName();
    EndHeadIconHandle();
    // Takes away just the model's own aura visual; visuals from aura records go in
    // RemoveAllAuraVisuals.
    if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get())
        spells->RemoveAurasEffect(m_guid, kUnitModelAuraVisual);
    SubstanceObject::UnLoadModelsAndAnimations();
}

bool Unit::IsMoving() const
{
    const int posture = m_pStateMgr->GetState(STATE_TYPE_POSTURE);
    if (posture == POSTURE_STATE_WALK || posture == POSTURE_STATE_RUN || posture == POSTURE_STATE_DROP)
        return true;
    // The swim posture also covers floating in place, so here the movement state decides. Walking,
    // running and dropping count as moving on their own.
    return posture == POSTURE_STATE_SWIM && m_pStateMgr->GetState(STATE_TYPE_MOVEMENT) != MOVEMENT_STATE_STOP;
}

bool Unit::CanAttack(const Unit* other) const
{
    if (!other || other->IsKind(KIND_UNIT))
        return false;
    // IsHostile is false in this class, so unless a subclass overrides it the teams alone decide.
    return IsHostile(other) || other->m_team != m_team;
}

int Unit::GetRelationShip(const Unit* other) const
{
    // Results: 3 dead, 2 hostile, 1 attackable but not hostile, 0 neither or null. Death is tested
    // first, so a dead enemy gives 3 and not 2.
    if (other && other->IsDead())
        return 3;
    if (CanAttack(other))
        return IsHostile(other) ? 2 : 1;
    return 0;
}

void Unit::SetActive(bool active)
{
    SubstanceObject::SetActive(active);
    m_bChanged = true;
}

Unit* Unit::GetTarget() const
{
    // The id is resolved on each call, so a target that has left both registries gives null rather
    // than a stale pointer.
    if (!m_targetGuid)
        return nullptr;
    // Units near the hero are drawn; the rest are only registered.
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        if (Unit* unit = mgr->GetUnit(m_targetGuid))
            return unit;
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetUnit(m_targetGuid) : nullptr;
}

eng::core::vector3d<float> Unit::GetCombatPosition() const
{
    const Unit* target = GetTarget();
    return target ? target->GetPosition() : GetSpawnPosition();
}

void Unit::AddEnemy(Unit* unit)
{
    // Keyed by id: adding a unit again replaces the stored pointer instead of making a second
    // entry.
    if (unit)
        m_enemies[unit->GetGUID()] = unit;
}

bool Unit::HasEnemy(const Unit* unit) const
{
    return unit && m_enemies.count(unit->GetGUID()) != 0;
}

void Unit::RemoveEnemy(Unit* unit)
{
    if (!unit)
        return;
    // Erases by id without touching the stored pointer. Dropping the current target as an enemy
    // also clears the target.
    m_enemies.erase(unit->GetGUID());
    if (unit->GetGUID() == m_targetGuid)
        m_targetGuid = 0;
}

void Unit::ShowDialog(bool show, const char* text)
{
    // The pointer is kept, not the characters, so the text must outlive its display. Hiding leaves
    // the pointer in place and Render goes by the flag.
    m_dialogShown = show;
    if (show)
        m_dialogText = text;
}

void Unit::ResetIdleAnimTimer()
{
    m_idleStart = System::CurrentTimeMillis();
    m_idleElapsed = 0;
    m_idleDelay = static_cast<int>(System::Rand(5000, 15000));
}

void Unit::CancelTask()
{
    // -1 means no job is pending, so a second call does nothing.
    if (m_loadJob != -1) {
        CLoadingThread::CancelJob(m_loadJob);
        m_loadJob = -1;
    }
}

// ---- packets ----

void Unit::LoadFromCreatePacket(INetPacket& packet)
{
    SubstanceObject::LoadFromCreatePacket(packet);
    // These reads follow the packet's layout; moving, adding or dropping one shifts every field
    // after it.
    for (unsigned index : kCreateValueOrder)
        SetU32Value(index, packet);
    uint8_t disappear = m_bDisappear ? 1 : 0, dead = IsDead() ? 1 : 0, combat = 0;
    packet >> disappear;
    m_bDisappear = disappear != 0;
    // A byte that cannot be read leaves the flag as it was. The bit is set directly and not
    // through OnDead, so a unit that arrives already dead skips that method's clearing and sound.
    if (packet.Read(&dead, 1))
        m_unitFlags = dead ? (m_unitFlags | UF_DEAD) : (m_unitFlags & ~UF_DEAD);
    // SetInCombat is empty in this class; the byte takes effect through subclasses that override
    // it.
    if (packet.Read(&combat, 1))
        SetInCombat(combat != 0);
    if (IsDead())
        m_pStateMgr->SetState(POSTURE_STATE_DEAD, 0);
    uint32_t auras = 0;
    if (packet.Read(&auras, 4)) {
        // The count is the server's; the records are read only while the packet holds them.
        if (auras > kMaxUnitAuras)
            LOG_W("Unit 0x%llX: aura count %u capped", (unsigned long long)m_guid, auras);
        // With a count of 300 and a long enough packet, 256 records are loaded and the other 44
        // are skipped, 44 * 29 = 1276 bytes. In a short packet both loops stop at the last whole
        // record.
        uint32_t read = 0;
        while (read < std::min(auras, kMaxUnitAuras) && LoadAndAddAura(packet))
            ++read;
        // The records past the cap are passed over: the subclass's fields follow them.
        for (; read < auras && packet.Remaining() >= kAuraRecordBytes; ++read)
            packet.Skip(kAuraRecordBytes);
    }
    StopAttack();
}

bool Unit::LoadAndAddAura(INetPacket& packet)
{
    // Checked before the first read, so a record is consumed whole or not at all.
    if (packet.Remaining() < kAuraRecordBytes)
        return false;
    uint64_t caster = 0;
    uint32_t unused = 0, visual = 0;
    int32_t value = 0;
    uint8_t unusedByte = 0;
    packet >> caster >> unused >> visual >> value >> unused >> unusedByte >> unused;
    // The record is read and counted even when there is no model or effect manager to show it,
    // which keeps the packet position right for the next one.
    ++m_aurasRead;
    if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get(); spells && m_pModel)
        spells->AddAurasEffect(caster, m_guid, visual, value);
    return true;
}

void Unit::LoadFromUpdateStatusPacket(INetPacket& packet)
{
    for (unsigned index : kStatusValueOrder)
        SetU32Value(index, packet);
    // Death is inferred from the health value just read. A rise above 0 does not revive the unit
    // here; that takes OnRevive.
    if (GetUInt32Value(UNIT_HEALTH) == 0)
        OnDead();
}

void Unit::RemoveAllAuraVisuals()
{
    SpellEffectMgr* spells = SpellEffectMgr::s_instance.get();
    if (!spells || !m_guid)
        return;
    // Each removal takes one visual of the unit; stop once one takes nothing.
    for (size_t before = spells->GetPersistentEffects().size(); before; before = spells->GetPersistentEffects().size()) {
        // The size compared is that of the whole list, other units' visuals included. With ten
        // entries, three of them this unit's, the list goes 10, 9, 8, 7, and a fourth pass that
        // leaves 7 ends the loop.
        spells->RemoveAurasEffect(m_guid, ~0u);
        if (spells->GetPersistentEffects().size() == before)
            break;
    }
}

// ---- life and death ----

void Unit::OnDead()
{
    m_unitFlags |= UF_DEAD;
    SetSecAnm(IsSwimming() ? "dead_water" : "dead_ground");
    m_bFaceTarget = false;
    SetSpeed(0);
    m_targetGuid = 0;
    // Clears this unit's own list; the lists of other units that hold it are not touched here.
    m_enemies.clear();
    m_deathPose = true;
    Play3DSfx(int(GetSoundIDByState(8)));
}

void Unit::OnRevive()
{
    m_unitFlags &= ~UF_DEAD;
    m_primAnm = "999";
    m_primAnmSpeed = 1.0f;
    m_secAnm.clear();
    m_pStateMgr->Reset();
    // Both maximums must already be filled in, since they become the current health and power.
    SetU32Value(UNIT_HEALTH, GetUInt32Value(UNIT_MAX_HEALTH));
    SetU32Value(UNIT_POWER, GetUInt32Value(UNIT_MAX_POWER));
    m_loadJob = -1;
    m_moveToTarget = m_moveToPosition = false;
    m_curPrimAnm.clear();
    m_curSecAnm.clear();
    m_primPlaying = false;
    m_attackState = 0;
    m_dialogText = nullptr;
    m_dialogShown = false;
    m_moveToPoint = {0, 0, 0};
    m_enemies.clear();
    SetSpeedDirection({0, 0, 0});
    // Runs last, so the subclass hook sees the reset state.
    SubInit();
}

// ---- per frame ----

void Unit::SubUpdate(int)
{
    // Repeated each frame, so an attack state set on a dead unit does not last.
    if (IsDead())
        StopAttack();
}

void Unit::Update(int dt)
{
    m_lastDt = dt;
    UpdateSpellChantTime(dt);
    SubUpdate(dt);
    if (!IsDead()) {
        // A unit held by an aura skips its movement, but its present position is still set again
        // like that of any living unit.
        if (!IsOutOfControlByAuraState())
            UpdatePosition(dt);
        SetPosition(GetPosition());
    }
    // During a cinematic a pending hit reaction does not count down either; it resumes with its
    // remaining delay.
    if (!m_cinematic && m_pModel) {
        UpdateDefendResult(dt);
        m_pStateMgr->Update(dt);
        m_pAnimMgr->Update(dt);
        // The queued animation waits until the unit is out of combat and standing still, then is
        // handed over once.
        if (!IsInCombat() && m_bPendingSecAnm && !IsMoving()) {
            m_bPendingSecAnm = false;
            SetSecAnm(m_pendingSecAnm.c_str());
        }
    }
    // Either of the two bits is enough. The call returns true just on a real change, so the sound
    // plays once when sneaking starts and not each frame. Without a model it returns false, and
    // both fade and sound wait for the first frame that has one.
    if (HasOneOfFlag(UNIT_STATE_FLAGS, 0x180)) {
        if (SetUnitAlphaState(ALPHA_SNEAK, true))
            Play3DSfx("sound/sfx_skill_sneak.wav");
    } else {
        SetUnitAlphaState(ALPHA_SNEAK, false);
    }
    UpdateDisplay();
    UpdateModel(dt);
    UpdateAnim(dt);
    UpdateEffect(dt);
    UpdateHeadIconScale(dt);
    UpdateAlpha(dt);
}

void Unit::UpdateReborn(int dt)
{
    if (!m_cinematic) {
        // Forces a waiting hit reaction out now: the call below subtracts 0, and -1 is already
        // under the limit. The resets that follow come after it, so the reaction's state does not
        // linger on the body.
        if (m_defend.attacker)
            m_defend.delay = -1;
        UpdateDefendResult(0);
        m_pStateMgr->Reset();
        m_pAnimMgr->Reset();
        const bool swimming = IsSwimming();
        // rfind with position 0 is a prefix test, so a death pose already playing is not started
        // again.
        if (m_curSecAnm.rfind("dead", 0) != 0)
            SetSecAnm(swimming ? "dead_water" : "dead_ground");
        // A unit with no primary animation playing goes straight to the lying pose; the hero gets
        // the dying animation in any case. The prefix test keeps it from restarting each frame.
        if ((!m_curPrimAnm.empty() || GetKind() == KIND_HERO) && m_curPrimAnm.rfind("die", 0) != 0) {
            const char* die = swimming ? "die_water" : "die_ground";
            SetPrimAnm(die);
            m_primAnmSpeed = 1.0f;
            if (m_pModel && (m_pModel->m_blendFlags & ANIM_BLEND_UPPER))
                m_pModel->SetNextUpperAnim(die, false, 1.0f, 0);
        }
    }
    UpdatePosition(dt);
    UpdateDisplay();
    UpdateClientElements(dt);
    UpdateAnim(dt);
    UpdateModel(dt);
    // Reads the model's position and name node, so it comes after the animation and model steps.
    AlignCorpseToGround();
    m_lastDt = dt;
}

void Unit::AlignCorpseToGround()
{
    CGamePhysics* physics = CGamePhysics::s_instance.get();
    if (!m_pModel || !m_bModelFlag || GetKind() == KIND_PLAYER || !physics)
        return;
    const eng::core::vector3d<float> p = GetPosition();
    // The name node in world space, taken as the far end of the body, with the unit's position as
    // the near end. If the two coincide there is no direction to tilt along.
    const eng::core::vector3d<float> d = m_pModel->GetAbsolutePosition() + m_pModel->GetChildSceneNodeOffset("Dummy_Name");
    if (d == p)
        return;
    PhyVec normal;
    WATER_INFO water;
    const float ground = physics->GetHeight(d.X, d.Z, d.Y + 0.5f, m_physicsFlags, &normal, this, &water, nullptr);
    // The body should rest about 0.2 under the node, with 0.05 of slack. For a node at height 1.0,
    // v is 0.8: ground above 0.85 lifts the body at once, while ground below 0.75 lowers it after
    // the primary animation has ended.
    const float v = d.Y - 0.2f;
    if (!(ground > v + 0.05f || (ground < v - 0.05f && !m_primPlaying)))
        return;
    // a and b are the sines of the slope from the unit to the node and to the ground beneath it.
    // Beyond 0.9, about 64 degrees, the body is too upright to be laid along the ground.
    const float a = (d - p).normalize().Y;
    const float b = (eng::core::vector3d<float>(d.X, ground, d.Z) - p).normalize().Y;
    if (a > 0.9f || a < -0.9f || b > 0.9f || b < -0.9f)
        return;
    // Radians. A slope of a = 0.1 and b = 0.3 gives about 0.305 - 0.100 = 0.205. Downward tilts
    // stop at -0.1 per call, so a body over a drop settles across several frames, each adding to
    // the model's present rotation.
    const float angle = std::max(std::asin(std::clamp(b, -1.0f, 1.0f)) - std::asin(std::clamp(a, -1.0f, 1.0f)), -0.1f);
    eng::core::vector3d<float> flat(d.X - p.X, 0, d.Z - p.Z);
    if (flat.getLength() <= 0)
        return;
    flat.normalize();
    eng::core::quaternion tilt;
    // The axis is level and at right angles to the body, so the tilt changes its slope and not its
    // heading: a body along (1, 0, 0) turns about (0, 0, -1).
    tilt.fromAngleAxis(angle, eng::core::vector3d<float>(flat.Z, 0, -flat.X));
    m_pModel->SetRotation(tilt * m_pModel->GetRotation());
    m_rotationDirty = false;
}

void Unit::Render()
{
    if (IsVisible())
        RenderCreatureStatus();
    // The dialog does not depend on the unit being visible, unlike the status above.
    if (!Game::m_bShowInterface || !m_dialogShown || !m_dialogText || !s_engDevice)
        return;
    eng::gui::IGUIEnvironment* gui = s_engDevice->getGUIEnvironment();
    if (eng::gui::IGUIFont* font = gui ? gui->getBuiltInFont() : nullptr)
        font->draw(m_dialogText, eng::core::rect<int>(385, 400, 100, 30), eng::video::SColor(0xFF00FF00u), true, true,
                   nullptr);
}

// ---- defend results ----

void Unit::SetDefendResult(int result, uint64_t attacker, int delayMs, int soundId)
{
    // There is one slot, so a new result replaces one still waiting. An attacker of 0 marks the
    // slot empty, and a result stored with it is not played.
    m_defend = {attacker, result, delayMs, soundId};
}

void Unit::UpdateDefendResult(int dt)
{
    if (!m_defend.attacker)
        return;
    // These two results are dropped before the attacker is noted as an enemy, with no reaction and
    // no sound.
    if (m_defend.result == 14 || m_defend.result == 16) {
        m_defend = {};
        return;
    }
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    // Done on the first update, before the delay has run out. An attacker that is no longer found
    // does not stop the reaction from playing.
    if (Unit* attacker = mgr ? mgr->GetUnit(m_defend.attacker) : nullptr)
        if (GetKind() == KIND_HERO && !HasEnemy(attacker) && attacker->GetKind() != KIND_HERO)
            AddEnemy(attacker);
    // A delay of 100 at 40 ms a frame goes 60, 20, -20 and fires on the third update. Reaching
    // exactly 0 still waits one more.
    m_defend.delay -= dt;
    if (m_defend.delay >= 0)
        return;
    const int full = m_defend.result;
    // The 0x8000 bit is a mark on top of the result: 0x8003 plays the same hurt reaction as 3.
    switch (full & ~0x8000) {
    case 1:
        m_pStateMgr->SetState(ACTION_STATE_DODGE, 0);
        break;
    case 2: {
        const std::string block = m_bModelFlag ? GetSoundByWeaponSlot(13, 3) : "sound/sfx_weapon_fist_impact_flesh_1.wav";
        // An empty name means the weapon slot has no sound; the parry then plays with sound 0
        // instead of a lookup.
        UnitPlayDefendState(*m_pStateMgr, ACTION_STATE_PARRY, block.empty() ? 0 : int(UnitSoundByName(block.c_str())));
        break;
    }
    case 4:
        UnitPlayDefendState(*m_pStateMgr, ACTION_STATE_BLOCK, int(UnitSoundByName("sound/sfx_shield_block_1.wav")));
        break;
    case 3:
    case 5:
    case 6:
    case 7:
    case 12:
        UnitPlayDefendState(*m_pStateMgr, ACTION_STATE_HURT, int(GetSoundIDByState(10)));
        break;
    default:
        break;
    }
    const int plain = full & ~0x8000;
    // Result 12 plays the hurt animation above but gets no flash.
    if (plain == 3 || (plain >= 5 && plain <= 7))
        if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get())
            spells->AddSpellEffect(m_guid, kUnitHitVisual, 3, {0, 0, 0});
    // Played for results without a reaction too. Clearing the slot afterwards makes the whole
    // result play once.
    Play3DSfx(m_defend.soundId);
    m_defend = {};
}

// ---- transparency ----

bool Unit::SetUnitAlphaState(int bit, bool on)
{
    if (!m_pModel)
        return false;
    // Returning false for an unchanged bit lets callers repeat the call each frame without
    // restarting the fade.
    const bool isOn = (m_alphaState & bit) != 0;
    if (isOn == on)
        return false;
    m_alphaState = on ? (m_alphaState | bit) : (m_alphaState & ~bit);
    ApplyAlphaRow();
    // The flash is a one-shot: its row is applied, then the bit goes again.
    if (bit == ALPHA_FLASH && on)
        SetUnitAlphaState(ALPHA_FLASH, false);
    return true;
}

void Unit::ApplyAlphaRow()
{
    // Hidden outranks sneak, and sneak outranks flash, so a flash on a sneaking unit stays on row
    // 2 and does not blink. The starting state of 1 matches none of these bits and gives row 0.
    m_alphaRow = (m_alphaState & ALPHA_HIDDEN) ? 3 : (m_alphaState & ALPHA_SNEAK) ? 2 : (m_alphaState & ALPHA_FLASH) ? 1 : 0;
    m_alphaRowChanged = true;
    const UnitAlphaRow& row = (TerrainTiled::s_isGles1 ? ALPHA_DATA_GLES_1 : ALPHA_DATA_GLES_2)[m_alphaRow];
    if (row.setAlpha != -1)
        m_alpha = row.setAlpha;
    if (row.technique != -1 && m_pModel)
        m_pModel->SwitchTechnique(static_cast<E_TECH_TYPES>(row.technique));
}

void Unit::UpdateAlpha(int dt)
{
    // A row of -1 means the fade has finished and there is nothing to write.
    if (!m_pModel || m_alphaRow < 0)
        return;
    const UnitAlphaRow& row = (TerrainTiled::s_isGles1 ? ALPHA_DATA_GLES_1 : ALPHA_DATA_GLES_2)[m_alphaRow];
    const int target = row.targetAlpha;
    bool changed = m_alphaRowChanged;
    m_alphaRowChanged = false;
    if (target >= 0 && m_alpha != target) {
        // One unit of alpha per 2 ms: at 33 ms a frame the step is 16, and going from 255 to 0
        // takes 16 frames. The min and max stop it exactly on the target.
        const int step = dt / 2;
        m_alpha = m_alpha < target ? std::min(m_alpha + step, target) : std::max(m_alpha - step, target);
        changed = true;
    }
    // Only a changing alpha is written, and only the alpha: the colour hints own the tint.
    if (changed) {
        eng::video::SColor colour = m_pModel->m_fadeColor;
        colour.setAlpha(uint32_t(std::clamp(m_alpha, 0, 255)));
        m_pModel->SetFadeColor(colour);
    }
    // The fade technique stays on until the unit is fully opaque; the normal one, chosen by a
    // model flag, returns after that.
    if (m_alphaRow == 0 && m_alpha == target) {
        m_pModel->SwitchTechnique((m_pModel->GetFlags() & 0x400000u) ? TECH_0 : TECH_MC);
        // Back to opaque: nothing more to fade until the state changes again.
        m_alphaRow = -1;
    }
}

// ---- name plate and head icon ----

void Unit::UpdateUnitName()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    if (!server || !server->GetPlayGround())
        return;
    if (!IsVisible() || (m_pModel && (m_pModel->GetFlags() & 0x10u))) {
        StopRenderName();
        return;
    }
    // Counts calls, not time: a count of 2 draws at 2, 1 and 0, then rests at -1. Running out does
    // not end a text already started; it just stops being moved and recoloured.
    if (m_nameCount >= 0) {
        RenderName();
        m_nameCount = std::max(m_nameCount - 1, -1);
    }
}

void Unit::RenderName()
{
    if (m_name.empty() || !m_pModel)
        return;
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts)
        return;
    const eng::core::vector3d<float> at = GetPosition() + GetNamePlateOffset();
    const Unit* hero = ObjectMgr::s_instance ? ObjectMgr::s_instance->GetHeroUnit() : nullptr;
    const eng::video::SColor colour(hero && hero->IsHostile(this) ? 0xFF0019E6u : 0xFFFED8A2u);
    // A running text is moved and recoloured but not rebuilt, so a new name or guild option shows
    // after StopRenderName has cleared the handle.
    if (m_nameText[0]) {
        fonts->updateText3dColor(m_nameText[0], colour, colour);
        fonts->updateText3dPositon(m_nameText[0], at);
        return;
    }
    std::string text = m_name;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    // With the option on, name "Ann" and sub name "Reef" give two lines: "Ann" and "- Reef -".
    if (!m_subName.empty() && game && game->GetGameOption(Game::OPTION_GUILD_NAMES))
        text += "\n- " + m_subName + " -";
    m_nameText[0] = fonts->drawText3dBegin(text.c_str(), at, colour, colour, 0, FontMgr::FONT_BUILTIN, 16);
}

eng::core::vector3d<float> Unit::GetNamePlateOffset() const
{
    if (m_physics.HasGravity() && m_pModel)
        return m_pModel->GetChildSceneNodeOffset("Dummy_Name");
    return m_namePlateOffset;
}

void Unit::RefreshNamePlateOffset()
{
    if (!m_pModel || !m_pModel->GetRootNode())
        return;
    // A body just built may not have placed its nodes yet.
    m_pModel->GetRootNode()->updateAbsolutePosition(true);
    // Just the height is kept, so the plate stays centred over the unit and does not sway with the
    // animated node.
    m_namePlateOffset = {0, m_pModel->GetChildSceneNodeOffset("Dummy_Name").Y, 0};
}

void Unit::StopRenderName()
{
    FontMgr* fonts = FontMgr::s_instance.get();
    for (intptr_t& handle : m_nameText) {
        if (handle && fonts)
            fonts->drawText3dEnd(handle);
        // Zeroed even without a font manager, which makes repeated calls harmless and lets
        // RenderName start a fresh text.
        handle = 0;
    }
}

void Unit::UpdateHeadIconScale(int dt)
{
    // 0 means idle; StartHeadIconScale sets 1 to begin. The icon swells from 1.2 to 2.6 in the
    // first 50 ms and shrinks back by 350 ms: both t = 25 and t = 200 give 1.9.
    if (m_headIconTimer <= 0)
        return;
    const float t = float(m_headIconTimer);
    if (m_headIconTimer < 50)
        m_headIconScale = 1.2f + 1.4f * std::min(t / 50.0f, 1.0f);
    else if (m_headIconTimer < 350)
        m_headIconScale = 1.2f + 1.4f * (1.0f - std::min((t - 50.0f) / 300.0f, 1.0f));
    else {
        m_headIconTimer = 0;
        m_headIconScale = 1.2f;
        return;
    }
    // Added after the scale is worked out, so the first frame uses t = 1, a scale of about 1.23,
    // whatever dt is.
    m_headIconTimer += dt;
}
