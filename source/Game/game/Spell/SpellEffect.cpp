/*
 * Turns one visual state into effects on the owner's model, a caster animation, a camera shake, a
 * weapon trail and a sound. Init reads the visual's state rows and enters the first state;
 * SetSpellState then fills the six slots, each holding an effect handle or -1. Update runs a
 * single timer that either launches waiting missiles or resumes paused effects, then finishes
 * state 3 and counts down state 4. A state of -1 means the visual is over, and its owner may
 * delete it. Deletion launches missiles still waiting and lets effects that do not loop play out.
 */
#include "Game/game/Spell/SpellEffect.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Spell/MissileEffect.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/game/entities/EntityCamera.h"
#include "eng/scene/ISceneNode.h"

#include <cmath>
#include <cstring>

int default_camera_shake_time = 300;

namespace {

using SpellVec3 = eng::core::vector3d<float>;

// Dummies of the slots on the owner's model; slots 2 (ground) and 5 (target) have none.
const char* const kSpellSlotDummies[SpellEffect::kSlots] = {
    "Dummy_Head-node", "dummy_center02-node", nullptr, "Dummy_R_Hand-node", "Dummy_L_Hand-node", nullptr};
const char* const kSpellChestDummy = "Dummy_Chest-node";
const char* const kSpellRightHand = "Dummy_R_Hand-node";
const char* const kSpellLeftHand = "Dummy_L_Hand-node";
// The scene-node type under the right hand that a weapon trail follows.
constexpr uint32_t kSpellTrailNodeType = 0x72656164;
constexpr float kSpellGroundLift = 0.1f;

EffectManager* SpellEffects()
{
    return EffectManager::s_instance.get();
}

// A null uid gives null, which is how the slots without a dummy reach the fallback placements.
eng::scene::ISceneNode* SpellModelNode(Model& model, const char* uid)
{
    eng::scene::ISceneNode* root = model.GetRootNode();
    return root && uid ? root->getSceneNodeFromUID(uid) : nullptr;
}

bool SpellAnimationLoops(int animation)
{
    CreatureAnimation row;
    return animation >= 1 && FindSpellRow(static_cast<uint32_t>(animation), row) && row.loops();
}

} // namespace

float SpellEffectScale(const SpellVisualEffect& row)
{
    return row.scalePercent() == 100 ? 1.0f : static_cast<float>(row.scalePercent()) / 100.0f;
}

float CalcScaleFromHight(float height)
{
    const float whole = std::floor(height);
    if (!(whole >= 0.0f) || whole >= 6.0f)
        return 2.5f;
    switch (static_cast<int>(whole)) {
    case 0:
    case 1:
        return 1.0f;
    case 2:
        return 1.0f + (height - 2.0f) * (1.2f - 1.0f);
    case 3:
        return 1.5f + (height - 3.0f) * (1.8f - 1.5f);
    default:
        return 2.0f + (height - 4.0f) * 0.5f;
    }
}

// The cast also yields null when the object exists but is not a SubstanceObject, so callers need
// only one null check.
SubstanceObject* SpellOwnerBody(uint64_t guid)
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    return mgr ? dynamic_cast<SubstanceObject*>(mgr->GetObject(guid)) : nullptr;
}

SpellEffect::SpellEffect(unsigned long long ownerGuid, int visualId, int state, int id,
                         eng::core::vector3d<float> position)
    : m_visualId(static_cast<uint32_t>(visualId)), m_initState(state), m_ownerGuid(ownerGuid), m_id(id),
      m_position(position)
{
}

SpellEffect::~SpellEffect()
{
    if (m_soundKey != 0)
        if (VurSoundManager* sounds = VurSoundManager::s_instance.get(); sounds && sounds->IsValidKey(m_soundKey))
            sounds->Stop(m_soundKey, 1000);
    // Only an aura with time left stops its animation here; UpdateAura sets the state to -1 before
    // ending one itself, so the stop is not repeated.
    if (m_state == 4 && m_auraTime >= 1)
        EndAuraEffect();
    // Must come before the handles are given up, because the launch position is read from the
    // effects still alive in the slots.
    LaunchMissileEffect();
    HandOverEffects();
    if (EffectManager* effects = SpellEffects(); effects && m_trail != -1)
        effects->DestoryEffectInstance(m_trail);
}

// The rows and the missile flag have to be in place before SetSpellState, which reads both. With
// no visual row, all state rows stay 0 and the state shows nothing.
void SpellEffect::Init()
{
    SpellVisual visual;
    if (FindSpellRow(m_visualId, visual)) {
        for (int state = 0; state < kSlots; ++state)
            m_stateRows[state] = visual.stateRow(state);
        m_hasMissile = visual.missile() != 0;
    }
    SetSpellState(m_initState);
}

// Enters a state and rebuilds what it shows. AnimateCaster runs before PlayStateSound because the
// latter checks the animation chosen here, and the shake and sound fields are set before the
// helpers that read them.
void SpellEffect::SetSpellState(int state)
{
    m_state = state;
    SpellVisualState row;
    // Row id 0 means the state has no look, even if the table holds a row 0. The new state is
    // already stored, so Update still acts on it.
    if (!FindSpellRow(GetStateRow(state), row) || GetStateRow(state) == 0) {
        DestroyEffects();
        return;
    }
    SpellVisual visual;
    const bool hasVisual = FindSpellRow(m_visualId, visual);
    AnimateCaster(row, state);
    m_cameraShake = row.cameraShake();
    m_soundId = row.sound();
    ShakeCamera(state, hasVisual, visual);

    for (int slot = 0; slot < kSlots; ++slot) {
        const uint32_t effectId = row.effect(slot);
        if (effectId == 0) {
            DestroySlot(slot);
            continue;
        }
        SpellVisualEffect effectRow;
        if (!FindSpellRow(effectId, effectRow) || !PrepareSlotEffect(slot, effectRow))
            continue;
        ApplySlotLook(slot, effectRow, hasVisual, visual);
        SubstanceObject* owner = SpellOwnerBody(m_ownerGuid);
        // Without a body or model there is nowhere to place anything, so the remaining slots, the
        // trail and the sound are skipped too.
        if (!owner || !owner->GetModel())
            return;
        PlaceSlotEffect(slot, effectRow.attachMode(), *owner, *owner->GetModel());
    }
    if (!CreateTrail(state, hasVisual, visual))
        return;
    PlayStateSound(state);
}

void SpellEffect::AnimateCaster(const SpellVisualState& row, int state)
{
    m_animation = static_cast<int>(row.animation());
    m_animationArgument = row.animationArgument();
    Unit* caster = ObjectServer::FindUnit(m_ownerGuid);
    if (!caster)
        return;
    if (m_animation >= 1) {
        caster->SetCustomAnimState(m_animation, static_cast<int>(m_animationArgument), state == 1, 150, m_id,
                                   static_cast<int>(row.sound()));
        return;
    }
    // State 2 without an animation of its own ends the looped one named by state 1's row. A state
    // 2 with an animation has already returned above.
    if (state != 2)
        return;
    if (StateManager* states = caster->GetStateManager())
        states->SetState(0x800, 0);
    SpellVisualState castRow;
    if (FindSpellRow(GetStateRow(1), castRow))
        caster->StopLoopedActionAnim(static_cast<int>(castRow.animation()));
}

void SpellEffect::ShakeCamera(int state, bool hasVisual, const SpellVisual& visual)
{
    // The row's shake value is only a switch; the numbers handed to the camera are the visual's
    // impact delay and the global shake time.
    if (m_cameraShake < 1 || !hasVisual)
        return;
    SceneMgr* scene = GameSceneMgr();
    EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    // In state 3 the camera shakes only when the visual's owner is a hero.
    if (state == 3) {
        Unit* caster = ObjectServer::FindUnit(m_ownerGuid);
        if (!caster || !caster->IsKind(KIND_HERO))
            return;
    }
    camera->Shake(static_cast<int>(visual.impactDelay()), default_camera_shake_time);
}

bool SpellEffect::PrepareSlotEffect(int slot, const SpellVisualEffect& row)
{
    EffectManager* effects = SpellEffects();
    if (!effects)
        return false;
    int& handle = m_effects[slot];
    // An effect that is alive and comes from the same file is kept, so entering a state again does
    // not restart it. Otherwise the old instance is destroyed before a new one is made.
    if (handle != -1 && effects->IsAlive(handle) && row.file() == effects->GetEffectName(handle))
        return true;
    DestroySlot(slot);
    handle = effects->CreateEffectInstance(row.file().c_str());
    return handle != -1;
}

void SpellEffect::ApplySlotLook(int slot, const SpellVisualEffect& row, bool hasVisual, const SpellVisual& visual)
{
    EffectManager* effects = SpellEffects();
    const int handle = m_effects[slot];
    effects->SetVisible(handle, true);
    // States 4 and 5 are left out, so their effects are not told to go away when they finish.
    if (m_state >= 0 && m_state <= 3)
        effects->SetDestroyWhenFinish(handle, true);
    // An impact without a missile waits out the visual's delay while paused. With a delay of 300
    // and frames of 100 ms, three updates bring the timer to 0 and the fourth resumes the effects.
    // When the visual has a missile, no wait is set.
    if (m_state == 3 && !m_hasMissile) {
        m_timer = hasVisual ? static_cast<int>(visual.impactDelay()) : 0;
        effects->Pause(handle);
    }
    // In state 3 a unit's size counts as well: a 150 percent row on a unit with size factor 2
    // gives 3.0.
    float scale = SpellEffectScale(row);
    if (m_state == 3 && IsKindOf(GuidKind(m_ownerGuid), KIND_UNIT))
        if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
            if (Unit* unit = mgr->GetUnit(m_ownerGuid))
                scale *= unit->m_sizeFactor;
    if (std::fabs(scale - 1.0f) >= 0.000001f)
        effects->SetScale(handle, eng::core::vector3d<float>(scale, scale, scale));
}

// Places one slot by the row's attach mode, trying the branches in order. Modes 0 and 1 hang the
// effect on a node, 2 and 3 set a fixed point, and 4 and 5 use the right or left hand. What no
// branch takes is put on the ground for slot 2 and destroyed for the others.
void SpellEffect::PlaceSlotEffect(int slot, uint32_t mode, SubstanceObject& owner, Model& model)
{
    EffectManager* effects = SpellEffects();
    const int handle = m_effects[slot];
    eng::scene::ISceneNode* dummy = SpellModelNode(model, kSpellSlotDummies[slot]);
    if (dummy && mode == 2) {
        SpellVec3 at = dummy->getAbsolutePosition();
        SceneMgr* scene = GameSceneMgr();
        EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr;
        SpellVec3 towards = camera ? camera->GetPosition() - at : SpellVec3(0, 0, 0);
        // A zero vector stays as it is, so without a camera the effect sits exactly on the dummy.
        if (towards.getLengthSQ() > 0)
            towards.normalize();
        const eng::core::aabbox3d<float> box = owner.GetBoundingBox();
        // Moves the effect from the dummy towards the camera by a quarter of the box diagonal, so
        // a diagonal of 8 moves it 2 units.
        effects->SetPosition(handle, at + towards * ((box.MaxEdge - box.MinEdge).getLength() / 4.0f));
        return;
    }
    if (dummy && (mode == 0 || mode == 1)) {
        AttachSlot(slot, mode == 1 ? SpellModelNode(model, kSpellChestDummy) : dummy, model);
        return;
    }
    if (mode == 2 || mode == 3) {
        SpellVec3 at;
        // Reached in mode 3, or in mode 2 when the slot has no dummy. For slot 5 a position of (0,
        // 0, 0) counts as none given, and the centre of the model's box is used.
        if (dummy)
            at = dummy->getAbsolutePosition();
        else if (slot == 5 && m_position != SpellVec3(0, 0, 0))
            at = m_position;
        else
            at = model.GetBoundingBox().getCenter();
        at.Y += kSpellGroundLift;
        effects->SetPosition(handle, at);
        return;
    }
    if (mode == 4 || mode == 5) {
        eng::scene::ISceneNode* hand = SpellModelNode(model, mode == 5 ? kSpellLeftHand : kSpellRightHand);
        if (eng::scene::ISceneNode* node = hand ? hand : dummy)
            AttachSlot(slot, node, model);
        else
            DestroySlot(slot);
        return;
    }
    // Slot 2 has no dummy, so its modes 0 and 1 end up here.
    if (slot == 2) {
        SpellVec3 at = owner.GetPosition();
        at.Y += kSpellGroundLift;
        effects->SetPosition(handle, at);
        return;
    }
    DestroySlot(slot);
}

void SpellEffect::AttachSlot(int slot, eng::scene::ISceneNode* node, Model& model)
{
    EffectManager* effects = SpellEffects();
    effects->AttachToNode(m_effects[slot], node);
    model.AttachEffect(m_effects[slot]);
    // The flag steers later code: FollowOwnerOnGround leaves an attached slot 2 alone, and a
    // missile launch reads the parent node's position instead of the effect's own.
    m_attached[slot] = node != nullptr;
}

bool SpellEffect::CreateTrail(int state, bool hasVisual, const SpellVisual& visual)
{
    // The top byte of the trail value names the state that draws it and the low byte goes to the
    // stripe effect: 0x01000005 draws in state 1 with 5. A state without a trail returns true so
    // that its sound still plays.
    if (!hasVisual || visual.trail() == 0 || static_cast<int>(visual.trail() >> 24) != state)
        return true;
    SubstanceObject* owner = SpellOwnerBody(m_ownerGuid);
    Model* model = owner ? owner->GetModel() : nullptr;
    eng::scene::ISceneNode* hand = model ? SpellModelNode(*model, kSpellRightHand) : nullptr;
    if (!hand)
        return false;
    EffectManager* effects = SpellEffects();
    eng::scene::ISceneNode* blade = hand->getSceneNodeFromType(kSpellTrailNodeType);
    if (blade && effects) {
        // A trail made again replaces the one before rather than leaving it behind.
        if (m_trail != -1)
            effects->DestoryEffectInstance(m_trail);
        m_trail = effects->CreateStripeEffectInstance(blade, static_cast<unsigned char>(visual.trail() & 0xFF));
    }
    return true;
}

void SpellEffect::PlayStateSound(int state)
{
    Unit* caster = ObjectServer::FindUnit(m_ownerGuid);
    // In states 0 to 2 a state with an animation has already passed its sound to
    // SetCustomAnimState, so it is not played again here.
    if (!caster || m_soundId < 1 || !(state > 2 || m_animation <= 0))
        return;
    const int key = caster->Play3DSfx(static_cast<int>(m_soundId));
    VurSoundManager* sounds = VurSoundManager::s_instance.get();
    // Only a looping sound needs its key, since the destructor has to stop it; 0 means nothing to
    // stop.
    m_soundKey = sounds && sounds->IsLoop(key) ? key : 0;
}

void SpellEffect::DestroySlot(int slot)
{
    int& handle = m_effects[slot];
    if (handle != -1)
        if (EffectManager* effects = SpellEffects())
            effects->DestoryEffectInstance(handle);
    handle = -1;
    m_attached[slot] = false;
}

void SpellEffect::DestroyEffects()
{
    for (int slot = 0; slot < kSlots; ++slot)
        DestroySlot(slot);
}

void SpellEffect::HandOverEffects()
{
    EffectManager* effects = SpellEffects();
    for (int slot = 0; slot < kSlots; ++slot) {
        int& handle = m_effects[slot];
        if (handle != -1 && effects) {
            // A looping effect would never finish by itself, so it is destroyed now. The others
            // are left to the effect manager, and clearing the handle keeps this object from
            // touching them again.
            if (effects->IsLoop(handle))
                effects->DestoryEffectInstance(handle);
            else
                effects->SetDestroyWhenFinish(handle, true);
        }
        handle = -1;
        m_attached[slot] = false;
    }
}

void SpellEffect::Update(int ms)
{
    if (m_state == -1)
        return;
    if (m_timer != kNoTimer) {
        // While the timer runs, ground following and aura time stand still. The timer may drop
        // below 0: 120 with frames of 50 ms goes 70, 20, -30, and the fourth update acts.
        if (m_timer >= 1) {
            m_timer -= ms;
            return;
        }
        m_timer = kNoTimer;
        if (!m_missileIds.empty())
            LaunchMissileEffect();
        else if (EffectManager* effects = SpellEffects())
            for (int handle : m_effects)
                if (handle != -1)
                    effects->Resume(handle);
    }
    // State 3 lasts until its first update past the timer; its effects then play on without this
    // object.
    if (m_state == 3) {
        m_state = -1;
        HandOverEffects();
    }
    FollowOwnerOnGround();
    if (m_state == 4)
        UpdateAura(ms);
}

void SpellEffect::FollowOwnerOnGround()
{
    EffectManager* effects = SpellEffects();
    const int handle = m_effects[2];
    if (handle == -1 || !effects)
        return;
    SubstanceObject* owner = SpellOwnerBody(m_ownerGuid);
    if (!owner) {
        // With the owner gone the ground effect stays where it is and goes once it finishes.
        effects->SetDestroyWhenFinish(handle, true);
        return;
    }
    if (m_attached[2])
        return;
    SpellVec3 at = owner->GetPosition();
    at.Y += kSpellGroundLift;
    effects->SetPosition(handle, at);
}

void SpellEffect::UpdateAura(int ms)
{
    Unit* unit = ObjectMgr::FindUnit(m_ownerGuid);
    // Time is clamped at 0, so 50 ms left and an 80 ms frame end the aura in this same update. A
    // negative time, the default, is not counted down, and such an aura lasts until it is removed
    // or its unit is gone.
    if (m_auraTime >= 1)
        m_auraTime = m_auraTime > ms ? m_auraTime - ms : 0;
    if (m_auraTime == 0 || !unit) {
        m_state = -1;
        EndAuraEffect();
        return;
    }
    if (AnimationLoops())
        unit->SetCustomAnimState(m_animation, static_cast<int>(m_animationArgument), true, m_id, 0, 0);
}

bool SpellEffect::AnimationLoops() const
{
    return SpellAnimationLoops(m_animation);
}

void SpellEffect::EndAuraEffect()
{
    Unit* unit = ObjectMgr::FindUnit(m_ownerGuid);
    if (unit && AnimationLoops())
        unit->StopLoopedActionAnim(m_animation);
}

void SpellEffect::AttachMissileEffect(int missileId)
{
    if (missileId == 0)
        return;
    m_missileIds.push_back(missileId);
    // A missile added while a timer is already running shares that countdown instead of starting
    // it again.
    if (m_timer == kNoTimer)
        m_timer = kMissileDelayMs;
}

// Launches all waiting missiles and empties the list, so a later call, such as the one in the
// destructor, does not launch them twice.
void SpellEffect::LaunchMissileEffect()
{
    if (m_missileIds.empty())
        return;
    EffectManager* effects = SpellEffects();
    bool fromEffect = false;
    SpellVec3 launchAt;
    for (int slot = 0; slot < kSlots && effects; ++slot) {
        const int handle = m_effects[slot];
        if (handle == -1 || !effects->IsAlive(handle))
            continue;
        fromEffect = true;
        eng::scene::ISceneNode* node = m_attached[slot] ? effects->GetParentNode(handle) : nullptr;
        // Each live slot overwrites the point, so the highest-numbered one decides where missiles
        // start.
        launchAt = node ? node->getAbsolutePosition() : effects->GetAbsolutePosition(handle);
    }
    SpellEffectMgr* mgr = SpellEffectMgr::s_instance.get();
    while (!m_missileIds.empty()) {
        const int id = m_missileIds.back();
        m_missileIds.pop_back();
        MissileEffect* missile = mgr ? mgr->GetMissileEffect(id) : nullptr;
        // A missile may already have left the manager; its id is then dropped.
        if (!missile)
            continue;
        // Only flight mode 0 takes the effect's position; other missiles keep the one they have.
        if (fromEffect && missile->GetFlightMode() == 0)
            missile->SetPosition(launchAt);
        missile->Launch();
    }
}

void SpellEffect::Resume()
{
    if (EffectManager* effects = SpellEffects())
        for (int handle : m_effects)
            if (handle != -1) {
                effects->SetVisible(handle, true);
                effects->Resume(handle);
            }
}
