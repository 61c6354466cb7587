#pragma once
// One spell visual on one owner: for its current visual state it shows up to six effects on the
// owner's model, plays the state's caster animation and sound, may shake the camera and draw a
// weapon trail, and holds the missiles it launches. Everything it shows comes from the visual
// tables; the spell effect manager owns it and drives it once a frame.
#include "Game/data/SpellRows.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <vector>

namespace eng::scene {
class ISceneNode;
}
class Model;
class SubstanceObject;

// A visual table row by id; false (row untouched) when the table or the row is missing.
template <class T>
bool FindSpellRow(uint32_t id, T& row)
{
    CTableCache<T>* table = DatabaseMgr::GetTable<T>(true, false, false);
    return table && table->GetEntry(static_cast<int>(id), &row);
}

// The scale of an effect row: exactly 1 for 100 percent.
float SpellEffectScale(const SpellVisualEffect& row);

// The scale of a missile effect from its caster's model height.
float CalcScaleFromHight(float height);

// The owner's body, for placement: the registry's object when it is a drawn body.
SubstanceObject* SpellOwnerBody(uint64_t guid);

// The length in milliseconds of a spell's camera shake.
extern int default_camera_shake_time;

class SpellEffect {
public:
    static constexpr int kSlots = 6;
    static constexpr int kNoTimer = 99999999;
    static constexpr int kMissileDelayMs = 120;

    SpellEffect(unsigned long long ownerGuid, int visualId, int state, int id, eng::core::vector3d<float> position);
    ~SpellEffect();
    SpellEffect(const SpellEffect&) = delete;
    SpellEffect& operator=(const SpellEffect&) = delete;

    void Init();
    void SetSpellState(int state);
    void Update(int ms);
    void Resume();
    void EndAuraEffect();
    void LaunchMissileEffect();
    void AttachMissileEffect(int missileId);

    int GetId() const { return m_id; }
    int GetState() const { return m_state; }
    int GetInitialState() const { return m_initState; }
    uint32_t GetVisualId() const { return m_visualId; }
    uint64_t GetOwnerGuid() const { return m_ownerGuid; }
    uint32_t GetStateRow(int state) const { return state >= 0 && state < kSlots ? m_stateRows[state] : 0; }
    int GetEffectHandle(int slot) const { return m_effects[slot]; }
    int GetTrailHandle() const { return m_trail; }
    int GetSoundKey() const { return m_soundKey; }
    int GetTimer() const { return m_timer; }
    int GetAuraTime() const { return m_auraTime; }
    void SetAuraTime(int ms) { m_auraTime = ms; }
    void SetPosition(const eng::core::vector3d<float>& position) { m_position = position; }
    const eng::core::vector3d<float>& GetPosition() const { return m_position; }
    const std::vector<int>& GetMissileIds() const { return m_missileIds; }

private:
    // Creates (or keeps, when the file is the same) the effect of one slot; false when none.
    bool PrepareSlotEffect(int slot, const SpellVisualEffect& row);
    void ApplySlotLook(int slot, const SpellVisualEffect& row, bool hasVisual, const SpellVisual& visual);
    void PlaceSlotEffect(int slot, uint32_t mode, SubstanceObject& owner, Model& model);
    void AttachSlot(int slot, eng::scene::ISceneNode* node, Model& model);
    void DestroySlot(int slot);
    void DestroyEffects();
    void AnimateCaster(const SpellVisualState& row, int state);
    void ShakeCamera(int state, bool hasVisual, const SpellVisual& visual);
    // False when the owner, its model or its hand dummy is missing (the sound is skipped then).
    bool CreateTrail(int state, bool hasVisual, const SpellVisual& visual);
    void PlayStateSound(int state);
    // Looping effects go, the rest play to their end; every handle becomes -1.
    void HandOverEffects();
    void FollowOwnerOnGround();
    void UpdateAura(int ms);
    bool AnimationLoops() const;

    uint32_t m_stateRows[kSlots] = {};
    int m_effects[kSlots] = {-1, -1, -1, -1, -1, -1};
    // Which slots hang on a model node (they move with it rather than being placed).
    bool m_attached[kSlots] = {};
    uint32_t m_visualId = 0;
    int m_state = -1;
    int m_initState = 0;
    int m_animation = -1;
    uint32_t m_cameraShake = 0;
    uint32_t m_soundId = 0;
    int m_soundKey = 0;
    uint32_t m_animationArgument = 0;
    uint64_t m_ownerGuid = 0;
    bool m_hasMissile = false;
    int m_timer = kNoTimer;
    std::vector<int> m_missileIds;
    int m_trail = -1;
    int m_auraTime = -1;
    int m_id = 0;
    eng::core::vector3d<float> m_position;
};
