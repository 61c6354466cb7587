/*
 * Turns changes in a unit's movement, posture and action states into animation names, and moves
 * weapon models, starts sounds and resumes cast visuals to match. Update runs one of two routes:
 * without an upper-body layer a state plays directly through SetAnimationByState, while with one,
 * actions wait in m_queue and play over the posture animation. Both routes look up the same static
 * map from state key to an enter and a loop animation. m_action describes what is playing and owns
 * its visual handle and looping sound key, so both must be released before the record is
 * overwritten.
 */
#include "Game/game/entities/Actors/AnimationManager.h"

#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/game/Spell/SpellEffect.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Unit.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/System.h"

#include <algorithm>

// Shared by all managers. The flag beside it must change together with the map: after
// DestroyStateAnimMap, the next Update of a unit with a model and a state manager fills it again
// through Init.
std::map<int, std::pair<int, int>> AnimationManager::m_stateToAnim;
bool AnimationManager::s_isAnimMappingInited = false;

namespace {
// (key, enter, loop) rows of the state-to-animation map.
struct StateAnimRow {
    // Either a posture value OR-ed with a movement value, or an action value OR-ed with its action
    // flag; SetAnimationByState is given both kinds.
    int key;
    // Goes to the primary animation. 0 means there is none, kClearAnim clears the primary, and
    // kOwnAnim takes the id stored with the state itself.
    int enter;
    // Goes to the secondary animation; 0 leaves the current secondary name alone. The action queue
    // doesn't read this value.
    int loop;
};

constexpr int kFwd = MOVEMENT_STATE_FORWARD, kBack = MOVEMENT_STATE_BACKWARD, kLeft = MOVEMENT_STATE_LEFT,
              kRight = MOVEMENT_STATE_RIGHT, kStop = MOVEMENT_STATE_STOP;

// For example, sitting without movement enters with 28 and then holds 30, while running forward
// has no enter clip: it clears the primary and holds 25. If a key stood here twice, the later row
// would win, because InitStateAnimMap assigns by key.
const StateAnimRow kStateAnimRows[] = {
    {POSTURE_STATE_STAND | kFwd, 24, 1}, {POSTURE_STATE_STAND | kBack, 0, 1}, {POSTURE_STATE_STAND | kLeft, 20, 1},
    {POSTURE_STATE_STAND | kRight, 22, 1}, {POSTURE_STATE_STAND | kStop, 0, 1},
    {POSTURE_STATE_SIT | kFwd, 29, 25}, {POSTURE_STATE_SIT | kBack, 29, 40}, {POSTURE_STATE_SIT | kLeft, 29, 19},
    {POSTURE_STATE_SIT | kRight, 29, 21}, {POSTURE_STATE_SIT | kStop, 28, 30},
    {POSTURE_STATE_WALK | kFwd, -1, 41}, {POSTURE_STATE_WALK | kBack, -1, 40}, {POSTURE_STATE_WALK | kLeft, -1, 19},
    {POSTURE_STATE_WALK | kRight, -1, 21},
    {POSTURE_STATE_RUN | kFwd, -1, 25}, {POSTURE_STATE_RUN | kBack, -1, 40}, {POSTURE_STATE_RUN | kLeft, -1, 19},
    {POSTURE_STATE_RUN | kRight, -1, 21},
    {POSTURE_STATE_JUMP | kFwd, 16, 7}, {POSTURE_STATE_JUMP | kBack, 16, 7}, {POSTURE_STATE_JUMP | kLeft, 17, 9},
    {POSTURE_STATE_JUMP | kRight, 18, 11}, {POSTURE_STATE_JUMP | kStop, 16, 7},
    {POSTURE_STATE_DROP | kFwd, 0, 25}, {POSTURE_STATE_DROP | kBack, 0, 40}, {POSTURE_STATE_DROP | kLeft, 0, 19},
    {POSTURE_STATE_DROP | kRight, 0, 21},
    {POSTURE_STATE_LANDING | kFwd, 8, 0}, {POSTURE_STATE_LANDING | kLeft, 10, 0},
    {POSTURE_STATE_LANDING | kRight, 12, 0},
    {POSTURE_STATE_LANDSTAND | kLeft, 14, 0}, {POSTURE_STATE_LANDSTAND | kRight, 15, 0},
    {POSTURE_STATE_LANDSTAND | kStop, 13, 0},
    {POSTURE_STATE_LANDRUN | kFwd, 4, 0}, {POSTURE_STATE_LANDRUN | kBack, 13, 0}, {POSTURE_STATE_LANDRUN | kLeft, 5, 0},
    {POSTURE_STATE_LANDRUN | kRight, 6, 0},
    {POSTURE_STATE_SWIM | kFwd, -1, 36}, {POSTURE_STATE_SWIM | kBack, -1, 35}, {POSTURE_STATE_SWIM | kLeft, -1, 38},
    {POSTURE_STATE_SWIM | kRight, -1, 39}, {POSTURE_STATE_SWIM | kStop, 13, 37},
    {POSTURE_STATE_MELEE_READY | kFwd, 25, 1}, {POSTURE_STATE_MELEE_READY | kBack, -1, 1},
    {POSTURE_STATE_MELEE_READY | kLeft, 19, 1}, {POSTURE_STATE_MELEE_READY | kRight, 21, 1},
    {POSTURE_STATE_MELEE_READY | kStop, 0, 88},
    {POSTURE_STATE_RANGE_READY | kFwd, 25, 1}, {POSTURE_STATE_RANGE_READY | kBack, -1, 1},
    {POSTURE_STATE_RANGE_READY | kLeft, 19, 1}, {POSTURE_STATE_RANGE_READY | kRight, 21, 1},
    {POSTURE_STATE_RANGE_READY | kStop, 83, 60},
    {POSTURE_STATE_LOOT | kFwd, 149, 25}, {POSTURE_STATE_LOOT | kBack, 149, 40}, {POSTURE_STATE_LOOT | kLeft, 149, 19},
    {POSTURE_STATE_LOOT | kRight, 149, 21}, {POSTURE_STATE_LOOT | kStop, 150, 148},
    {POSTURE_STATE_SLEEP | kFwd, 33, 25}, {POSTURE_STATE_SLEEP | kBack, 33, 40}, {POSTURE_STATE_SLEEP | kLeft, 33, 19},
    {POSTURE_STATE_SLEEP | kRight, 33, 21}, {POSTURE_STATE_SLEEP | kStop, 32, 31},
    {POSTURE_STATE_DEAD | kFwd, 0, 116}, {POSTURE_STATE_DEAD | kBack, 0, 116}, {POSTURE_STATE_DEAD | kLeft, 0, 116},
    {POSTURE_STATE_DEAD | kRight, 0, 116}, {POSTURE_STATE_DEAD | kStop, 0, 116},
    {POSTURE_STATE_REVIVE | kFwd, -1, 1}, {POSTURE_STATE_REVIVE | kBack, -1, 1}, {POSTURE_STATE_REVIVE | kLeft, -1, 1},
    {POSTURE_STATE_REVIVE | kRight, -1, 1}, {POSTURE_STATE_REVIVE | kStop, -1, 1},
    {ACTION_STATE_IDLE, -1, 1}, {ACTION_STATE_IDLE | ACTIONFLAG_01, 2, 1}, {ACTION_STATE_IDLE | ACTIONFLAG_02, 3, 1},
    {ACTION_STATE_MELEE_HIT, 42, 88}, {ACTION_STATE_MELEE_HIT | ACTIONFLAG_01, 48, 88},
    {ACTION_STATE_MELEE_OFFHAND_HIT, 54, 88}, {ACTION_STATE_MELEE_CRITICAL, 72, 88}, {ACTION_STATE_RANGE_SHOOT, 78, 0},
    {ACTION_STATE_SPELL_CHANT, -2, -2}, {ACTION_STATE_SPELL_GO, -2, -2}, {ACTION_STATE_HURT, 159, 0},
    {ACTION_STATE_HURT | ACTIONFLAG_01, 155, 0}, {ACTION_STATE_DODGE, 107, 0}, {ACTION_STATE_PARRY, 65, 0},
    {ACTION_STATE_BLOCK, 70, 0}, {ACTION_STATE_HURT_HEAVY, 158, 0}, {ACTION_STATE_DYING, 118, 116},
    {ACTION_STATE_EAT, 126, 126},
};

// Weapon words that already end a combat animation's name.
const char* const kWeaponWords[] = {"thrown", "stave", "1h",  "dagger", "2h",
                                    "polearm", "bow",  "crossbow", "gun", "shield"};

// Set on queue entries whose animation comes from the state rather than the table. Such an entry
// goes to the front, and while it plays a later front entry doesn't cut it short.
constexpr uint32_t kAnimOwnFlag = 0x10;
// Sends an entry to the front of the queue as well, but gives it no protection from being cut
// short once it plays.
constexpr uint32_t kAnimUrgentFlag = 0x4;
// Empties the queue of waiting entries before the new one is added.
constexpr uint32_t kAnimClearQueueFlag = 0x100;
constexpr int kSoundFadeMs = 1000;

// rfind with position 0 can match at the start of the string alone, so the rest isn't searched.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Signed, so that an overdue animation gives a negative remainder in GetActionAnimationScale
// instead of a huge one.
int AnimNow() { return static_cast<int>(System::GetAppTime()); }

// The cast visual an action carries: it waits paused until its animation begins and goes when
// the action ends.
void RemoveActionVisual(int handle)
{
    // Handle 0 means the action carries no visual. The effect manager may also be absent, and then
    // there is nothing to do.
    if (SpellEffectMgr* spells = handle ? SpellEffectMgr::s_instance.get() : nullptr)
        spells->RemoveSpellEffect(handle);
}

void ResumeActionVisual(int handle)
{
    SpellEffectMgr* spells = handle ? SpellEffectMgr::s_instance.get() : nullptr;
    // The effect is looked up again by handle, since it may have gone while its action waited in
    // the queue.
    if (SpellEffect* effect = spells ? spells->GetSpellEffect(handle) : nullptr)
        effect->Resume();
}
} // namespace

// ---- the map ----

void AnimationManager::InitStateAnimMap()
{
    // Update gets here each frame through Init, so a filled map has to cost no more than this
    // test.
    if (s_isAnimMappingInited)
        return;
    s_isAnimMappingInited = true;
    for (const StateAnimRow& row : kStateAnimRows)
        m_stateToAnim[row.key] = {row.enter, row.loop};
}

void AnimationManager::DestroyStateAnimMap()
{
    m_stateToAnim.clear();
    s_isAnimMappingInited = false;
}

// Returns null when the key has no row, and callers then leave the animations as they are. The
// pointer stays valid until DestroyStateAnimMap, as std::map doesn't move its elements on
// insertion.
const std::pair<int, int>* AnimationManager::FindStateAnim(int key)
{
    auto it = m_stateToAnim.find(key);
    return it == m_stateToAnim.end() ? nullptr : &it->second;
}

const CreatureAnimation* AnimationManager::Row(int id)
{
    // Negative ids are control values such as kClearAnim. Without this test, the cast would turn
    // -1 into 4294967295 and look that up as a row.
    if (id < 0)
        return nullptr;
    CTableCache<CreatureAnimation>* table = DatabaseMgr::GetTable<CreatureAnimation>(true, false, false);
    return table ? table->GetEntry(static_cast<uint32_t>(id)) : nullptr;
}

// ---- life ----

AnimationManager::AnimationManager(Unit* owner) : m_owner(owner) {}

// A looping sound would otherwise play on without its unit. One-shot sounds finish by themselves,
// since PlayActionSound doesn't keep their key.
AnimationManager::~AnimationManager() { StopActionSound(); }

// Whether m_queue exists is what sends Update down the combined or the plain route. The method is
// repeated each frame, so it creates the queue once and keeps the entries already waiting.
void AnimationManager::Init()
{
    const Model* model = m_owner ? m_owner->GetModel() : nullptr;
    if (model && (model->m_blendFlags & ANIM_BLEND_UPPER) && !m_queue)
        m_queue = std::make_unique<std::deque<AnimationInstance>>();
    InitStateAnimMap();
}

void AnimationManager::Reset()
{
    // The visual and the sound go first, because the record assigned over below holds the handle
    // and key needed to stop them.
    RemoveActionVisual(m_action.spellEffect);
    StopActionSound();
    m_action = ActionRecord();
    if (m_queue)
        m_queue->clear();
    StopLoopedActionAnim();
}

void AnimationManager::StopActionSound()
{
    // The field is a playing key at this point. Once a new record is copied in, it holds a sound
    // id until PlayActionSound converts it, so this must run before the copy. Setting it to 0
    // makes a second call harmless.
    if (m_action.sound > 0)
        CSoundUtility::StopSoundByKey(static_cast<unsigned>(m_action.sound), kSoundFadeMs);
    m_action.sound = 0;
}

// ---- one frame ----

void AnimationManager::Update(int)
{
    Model* model = m_owner ? m_owner->GetModel() : nullptr;
    StateManager* states = m_owner ? m_owner->GetStateManager() : nullptr;
    // Past this point the owner, the model and the state manager are known to exist; the two
    // update routes and HurtIsSilenced rely on that.
    if (!model || !states)
        return;
    // The model may arrive after the unit: its upper-body layer decides the queue.
    Init();
    if (m_queue)
        UpdateCombined(*states, *model);
    else
        UpdatePlain(*states, *model);
}

// Narrower than the test in PushToActionAnimationQueue, which looks at the flag alone: here it
// counts for players, and for NPCs whose value 51 is not 0.
bool AnimationManager::HurtIsSilenced() const
{
    if (!m_owner->m_hurtSilenced)
        return false;
    return m_owner->IsKind(KIND_PLAYER) || (m_owner->IsKind(KIND_NPC) && m_owner->GetUInt32Value(51) != 0);
}

void AnimationManager::UpdatePlain(StateManager& states, Model& model)
{
    if (model.GetFlags() & Model::MF_MAIN_ENDED) {
        // A looping action is kept going by setting its name again each time the main animation
        // ends. If its row can't be found the loop is dropped, and the next end is handled as that
        // of a one-shot.
        if (m_loopedAction) {
            if (const CreatureAnimation* row = Row(m_action.animationId))
                m_owner->SetPrimAnm(CheckWeaponAnimation(row->name()).c_str());
            else
                m_loopedAction = false;
        } else {
            RemoveActionVisual(m_action.spellEffect);
            m_action.spellEffect = 0;
            // A requested weapon change waits for the running animation to end, so the models
            // don't change places in the middle of it.
            if (m_owner->m_weaponChangePending) {
                SwitchWeaponState(static_cast<unsigned>(m_owner->GetWeaponIdlePos()));
                m_owner->m_weaponChangePending = false;
            }
        }
    }
    const int action = states.GetState(STATE_TYPE_ACTION);
    // Plain idle isn't played as an action: control goes on to the posture check below. Leaving
    // the eating state needs the explicit clear, because its animation 126 is set as enter and
    // loop alike.
    if (action == ACTION_STATE_IDLE && states.GetActionFlag() == 0) {
        if (states.GetLastState(STATE_TYPE_ACTION) == ACTION_STATE_EAT)
            m_owner->SetPrimAnm("999");
    } else if (states.IsStateLevelChanged(STATE_TYPE_ACTION)) {
        if (action == ACTION_STATE_HURT && HurtIsSilenced())
            return;
        // Cleared first because SetAnimationByState may return early or find no row; it sets the
        // flag again if the new action loops.
        m_loopedAction = false;
        SetAnimationByState(action | static_cast<int>(states.GetActionFlag()), &states, STATE_TYPE_ACTION);
        // A changed action takes precedence, so movement and posture aren't looked at in the same
        // call.
        return;
    }
    if (states.IsStateLevelChanged(STATE_TYPE_MOVEMENT) || states.IsStateLevelChanged(STATE_TYPE_POSTURE))
        SetAnimationByState(states.GetAnimState(STATE_TYPE_MOVEMENT) | states.GetAnimState(STATE_TYPE_POSTURE), &states,
                            STATE_TYPE_POSTURE);
}

void AnimationManager::UpdateCombined(StateManager& states, Model& model)
{
    // Posture and movement play at once, while an action is only queued below, so the two can run
    // on separate layers.
    if (states.IsStateLevelChanged(STATE_TYPE_MOVEMENT) || states.IsStateLevelChanged(STATE_TYPE_POSTURE))
        SetAnimationByState(states.GetAnimState(STATE_TYPE_MOVEMENT) | states.GetAnimState(STATE_TYPE_POSTURE), &states,
                            STATE_TYPE_POSTURE);
    if (states.IsStateLevelChanged(STATE_TYPE_ACTION))
        PushToActionAnimationQueue();
    const bool upperLoop = model.IsCurUpperAnimLoop();
    const bool upperEnded = (model.GetFlags() & Model::MF_UPPER_ENDED) != 0;
    // A one-shot gives way when it has ended, a looping clip as soon as something waits. A looping
    // clip with an empty queue therefore keeps the layer.
    if ((!upperLoop && upperEnded) || (upperLoop && !m_queue->empty())) {
        const int visual = m_action.spellEffect;
        // A waiting entry may carry the same visual handle as the action that ends, and it must
        // still find the effect when its turn comes.
        if (std::none_of(m_queue->begin(), m_queue->end(), [visual](const AnimationInstance& e) { return e.spellEffect == visual; }))
            RemoveActionVisual(visual);
        m_action.spellEffect = 0;
        StopActionSound();
        if (m_owner->m_weaponChangePending && !m_owner->IsDead()) {
            // Clearing the queue loses the handles, so the visuals of the waiting entries are
            // removed first.
            for (const AnimationInstance& queued : *m_queue)
                RemoveActionVisual(queued.spellEffect);
            m_queue->clear();
            SwitchWeaponState(static_cast<unsigned>(m_owner->GetWeaponIdlePos()));
            m_owner->m_weaponChangePending = false;
            return;
        }
        TakeNextQueuedAction(states, model);
        return;
    }
    // Getting here with the end flag set means a looping clip finished a pass and nothing is
    // queued, so the same row is started again.
    if (m_loopedUpper && upperEnded) {
        if (const CreatureAnimation* row = Row(m_action.animationId))
            PlayAnimationWithCombine(row);
        else
            m_loopedUpper = false;
    }
    // The visual lasts for the first pass of a looping clip. Zeroing the handle keeps later passes
    // from removing it again.
    if (upperEnded && m_action.spellEffect) {
        RemoveActionVisual(m_action.spellEffect);
        m_action.spellEffect = 0;
    }
}

void AnimationManager::TakeNextQueuedAction(StateManager& states, Model& model)
{
    // The flag is set at the end of an earlier call that emptied the queue in melee stance. When
    // the next call still finds nothing waiting, the posture animation is asked for again.
    if (m_queue->empty() && bNeedForceChangeWeaponState) {
        states.SetStateAnimNeedUpdate(STATE_TYPE_POSTURE);
        bNeedForceChangeWeaponState = false;
    }
    const int now = AnimNow();
    while (!m_queue->empty()) {
        // Copied, because pop_front destroys the element.
        const AnimationInstance entry = m_queue->front();
        m_queue->pop_front();
        // An entry that waited longer than kQueueWaitMs is skipped and the next one tried, so old
        // actions aren't played long after they happened.
        if (now - entry.enteredAt > kQueueWaitMs)
            continue;
        const CreatureAnimation* row = Row(entry.animationId);
        if (!row) {
            // A clear entry empties the upper layer and the primary animation. It uses up this
            // turn, and the entries behind it wait for the next one.
            if (entry.animationId == kClearAnim) {
                model.SetNextUpperAnim("", false, 1.0f, 0);
                m_owner->SetPrimAnm("999");
            }
            break;
        }
        // Copies the queued part of the record; timeBegun lies outside it and is set separately.
        // This has to come before the scale is computed, which reads m_action.enteredAt.
        static_cast<AnimationInstance&>(m_action) = entry;
        m_action.timeBegun = now;
        ResumeActionVisual(m_action.spellEffect);
        const float scale = GetActionAnimationScale(row);
        // The time shrinks with playback speed: at scale 2 the result is passed with 150 ms
        // instead of 300.
        ShowDefendResult(static_cast<int>(300.0f / scale));
        PlayActionSound();
        SwitchWeaponForRow(*row);
        PlayAnimationWithCombine(row);
        break;
    }
    const Unit* target = m_owner->GetTarget();
    // The entry just started plays on, but what is still waiting is dropped when the target is
    // gone or dead.
    if (!m_queue->empty() && (!target || target->IsDead()))
        m_queue->clear();
    if (m_queue->empty() && states.GetState(STATE_TYPE_POSTURE) == POSTURE_STATE_MELEE_READY)
        bNeedForceChangeWeaponState = true;
}

// ---- playing a state ----

void AnimationManager::SetAnimationByState(int key, StateManager* manager, STATE_TYPE type)
{
    // The enter animation goes to the primary slot and the loop animation to the secondary. For
    // example, a jump with no movement sets 16 as primary and 7 as secondary.
    const std::pair<int, int>* anims = FindStateAnim(key);
    if (!anims || !manager)
        return;
    const int primaryBlend = manager->GetStateBlendTime(type, true);
    const int secondaryBlend = manager->GetStateBlendTime(type, false);
    AnimationInstance base;
    static_cast<StateAnimInstance&>(base) = manager->GetCurStateAnimInstance(type);
    // The time the state was entered, not the current time.
    base.enteredAt = manager->GetStateTimestemp(type);
    AnimationInstance record = base;
    const auto [enter, loop] = *anims;
    bool enterPlayed = false;
    if (manager->NeedPlayEnteredAnim(type)) {
        if (enter == kClearAnim) {
            m_owner->SetPrimAnm("999");
            m_loopedAction = false;
        } else if (enter != 0) {
            if (enter != kOwnAnim)
                record.animationId = enter;
            if (const CreatureAnimation* row = Row(record.animationId)) {
                m_owner->SetPrimAnm(CheckWeaponAnimation(row->name()).c_str());
                m_owner->m_primBlend = primaryBlend;
                SwitchWeaponForRow(*row);
                // Marks an action that UpdatePlain must restart at each end. A posture doesn't
                // need this, as its lasting animation is the secondary one.
                m_loopedAction = row->loops() && type == STATE_TYPE_ACTION;
                enterPlayed = true;
            }
        }
    } else if (enter > 0) {
        // The enter animation isn't wanted this time, so the primary is cleared and the secondary
        // can show at once.
        m_owner->SetPrimAnm("999");
    }
    if (loop != 0) {
        const int id = loop == kOwnAnim ? base.animationId : loop;
        const CreatureAnimation* row = Row(id);
        // A state's own animation that doesn't loop can't be held, so a one-shot cast plays as
        // primary and "idle" follows it.
        if (!row || (loop == kOwnAnim && !row->loops())) {
            m_owner->SetSecAnm("idle");
        } else {
            m_owner->SetSecAnm(CheckWeaponAnimation(row->name()).c_str());
            m_owner->m_secBlend = secondaryBlend;
            SwitchWeaponForRow(*row);
        }
    }
    // A posture change that played no enter animation leaves m_action alone, so merely starting to
    // run doesn't end the action's visual or sound.
    if (enterPlayed || type == STATE_TYPE_ACTION)
        BeginAction(record);
}

void AnimationManager::BeginAction(const AnimationInstance& record)
{
    // When both records carry the same handle the visual goes on across the change, as with two
    // actions that share one effect.
    if (m_action.spellEffect != record.spellEffect)
        RemoveActionVisual(m_action.spellEffect);
    StopActionSound();
    static_cast<AnimationInstance&>(m_action) = record;
    m_action.timeBegun = AnimNow();
    ResumeActionVisual(m_action.spellEffect);
    ShowDefendResult(300);
    PlayActionSound();
}

void AnimationManager::ShowDefendResult(int durationMs)
{
    if (!m_action.targetGuid)
        return;
    if (Unit* target = ObjectMgr::FindUnit(m_action.targetGuid))
        target->SetDefendResult(m_action.defendResult, m_owner->GetGUID(), durationMs, m_action.defendValue);
    // The value is handed over once per record, so a repeated call for the same action passes 0.
    m_action.defendValue = 0;
}

void AnimationManager::PlayActionSound()
{
    // From here on the record holds the playing sound's key, kept only for a looping sound:
    // a one-shot ends by itself and its key may soon name another sound.
    const int id = m_action.sound;
    // Ids of 0 or below play nothing. The loop test must be given the sound id, not the key that
    // Play3DSfx returns.
    const int key = id > 0 ? m_owner->Play3DSfx(id) : 0;
    m_action.sound = key > 0 && CSoundUtility::IsLoopingItem(static_cast<unsigned>(id)) ? key : 0;
}

// ---- the action queue ----

void AnimationManager::PushToActionAnimationQueue()
{
    StateManager* states = m_owner ? m_owner->GetStateManager() : nullptr;
    if (!m_queue || !states)
        return;
    const int action = states->GetState(STATE_TYPE_ACTION);
    // A hurt reaction is dispensable: it is dropped when anything else waits, rather than delaying
    // it.
    if (action == ACTION_STATE_HURT && (!m_queue->empty() || m_owner->m_hurtSilenced))
        return;
    const std::pair<int, int>* anims = FindStateAnim(action | static_cast<int>(states->GetActionFlag()));
    if (!anims)
        return;
    AnimationInstance entry;
    static_cast<StateAnimInstance&>(entry) = states->GetCurStateAnimInstance(STATE_TYPE_ACTION);
    // With kOwnAnim the entry keeps the id and blend time that came with the state; otherwise both
    // are replaced. A critical melee hit, for instance, is queued as animation 72.
    if (anims->first == kOwnAnim) {
        entry.animationFlags |= kAnimOwnFlag;
    } else {
        entry.animationId = anims->first;
        entry.blendTime = states->GetStateBlendTime(STATE_TYPE_ACTION, true);
    }
    entry.enteredAt = states->GetStateTimestemp(STATE_TYPE_ACTION);
    // A -1 entry is kept: it clears both layers when its turn comes.
    if (entry.animationId != kClearAnim && !Row(entry.animationId))
        return;
    if (entry.animationFlags & kAnimClearQueueFlag)
        m_queue->clear();
    // Makes room for one entry, so after the push below the queue holds at most kMaxQueued + 1.
    if (m_queue->size() > kMaxQueued)
        ReduceActionAnimationQueue();
    if (entry.animationFlags & (kAnimOwnFlag | kAnimUrgentFlag)) {
        // Entries that loop or have no row, clear entries included, are removed when something
        // jumps the queue. Waiting one-shots stay and follow the new entry in their old order.
        m_queue->erase(std::remove_if(m_queue->begin(), m_queue->end(),
                                      [](const AnimationInstance& queued) {
                                          const CreatureAnimation* row = Row(queued.animationId);
                                          const bool drop = !row || row->loops();
                                          if (drop)
                                              RemoveActionVisual(queued.spellEffect);
                                          return drop;
                                      }),
                       m_queue->end());
        // Marks the running upper clip as ended so that the new entry needn't wait for it, unless
        // that clip is itself a state's own animation.
        if (!(m_action.animationFlags & kAnimOwnFlag))
            if (Model* model = m_owner->GetModel())
                model->MarkAnimUpperEnd(true);
        m_queue->push_front(entry);
    } else {
        m_queue->push_back(entry);
    }
}

void AnimationManager::ReduceActionAnimationQueue()
{
    if (!m_queue || m_queue->size() <= kMaxQueued)
        return;
    // Gives up one entry: the second of the first two equal neighbours, or else the oldest. Ids
    // 42, 42, 48 lose the second 42, while 42, 48, 42 lose the first. The size test above ensures
    // that begin() + 1 is valid.
    for (auto it = m_queue->begin() + 1; it != m_queue->end(); ++it)
        if (it->animationId == (it - 1)->animationId) {
            RemoveActionVisual(it->spellEffect);
            m_queue->erase(it);
            return;
        }
    RemoveActionVisual(m_queue->front().spellEffect);
    m_queue->pop_front();
}

void AnimationManager::PlayAnimationWithCombine(const CreatureAnimation* row)
{
    Model* model = m_owner ? m_owner->GetModel() : nullptr;
    StateManager* states = m_owner ? m_owner->GetStateManager() : nullptr;
    if (!row || !model || !states)
        return;
    const float scale = GetActionAnimationScale(row);
    m_action.timeBegun = AnimNow();
    const std::string name = CheckWeaponAnimation(row->name());
    const int posture = states->GetState(STATE_TYPE_POSTURE);
    const bool moving = states->GetState(STATE_TYPE_MOVEMENT) != MOVEMENT_STATE_STOP;
    const bool readyStance = posture == POSTURE_STATE_STAND || posture == POSTURE_STATE_MELEE_READY ||
                             posture == POSTURE_STATE_RANGE_READY;
    // While moving or outside the standing and ready postures, only the upper layer gets the
    // action, so the legs keep the posture animation. Play mode 2 is exempt and takes the whole
    // body even then.
    if ((moving || !readyStance) && m_action.playMode != 2) {
        const int offset = name.find("combat_critical") != std::string::npos ? 230 : 0;
        model->SetNextUpperAnim(name.c_str(), row->loops(), scale, offset);
        return;
    }
    // Mode 2 sets both layers, with the upper one unlooped at normal speed; mode 1 sets both and
    // lets the upper one loop. In other modes the primary slot below is the only one set.
    if (m_action.playMode == 2) {
        model->SetNextUpperAnim(name.c_str(), false, 1.0f, 0);
        m_owner->SetPrimAnimBlock(name.c_str());
    } else if (m_action.playMode == 1) {
        model->SetNextUpperAnim(name.c_str(), row->loops(), 1.0f, 0);
    }
    m_owner->SetPrimAnm(name.c_str());
    m_owner->m_primBlend = m_action.blendTime;
    m_owner->m_primAnmSpeed = scale;
    // Lets UpdateCombined start the row again when the upper layer reports its end.
    m_loopedUpper = row->loops();
}

float AnimationManager::GetActionAnimationScale(const CreatureAnimation* row) const
{
    const Model* model = m_owner ? m_owner->GetModel() : nullptr;
    if (!model || !row)
        return 1.0f;
    const int length = model->GetAnimLength(CheckWeaponAnimation(row->name()).c_str());
    // Time left if the clip had begun when its state was entered. A clip of 1000 ms entered 500 ms
    // ago has 500 left and plays at 2.0, before the cap, so that it still ends on schedule.
    const int left = length + m_action.enteredAt - AnimNow();
    // Overdue (or due this instant): play at the cap.
    const float scale = left > 0 ? static_cast<float>(length) / static_cast<float>(left) : kMaxAnimScale;
    return std::min(scale, kMaxAnimScale);
}

// ---- weapons ----

std::string AnimationManager::CheckWeaponAnimation(std::string name) const
{
    if (!m_owner || !m_owner->m_showWeapons || !StartsWith(name, "combat"))
        return name;
    // The part after the last underscore is compared whole, so "combat_1h" is returned unchanged.
    // A name without an underscore is compared as it stands.
    const size_t underscore = name.rfind('_');
    const std::string last = underscore == std::string::npos ? name : name.substr(underscore + 1);
    for (const char* word : kWeaponWords)
        if (last == word)
            return name;
    // The slot whose weapon names the suffix: "combat03" names ask slot 14, load, aim and fire
    // names slot 15, and other combat names slot 13.
    int slot = 13;
    if (StartsWith(name, "combat03"))
        slot = 14;
    else if (StartsWith(name, "combat_load") || StartsWith(name, "combat_aim") || StartsWith(name, "combat_fire"))
        slot = 15;
    // With a type name of "1h", "combat01" becomes "combat01_1h"; with an empty one it stays
    // "combat01".
    const std::string suffix = m_owner->GetWeaponTypeName(slot);
    return suffix.empty() ? name : name + "_" + suffix;
}

void AnimationManager::SwitchWeaponForRow(const CreatureAnimation& row)
{
    const unsigned wanted = row.weaponState();
    // A row value of 0 makes no demand, so state 2 stays 2. State 4 is the exception: a row that
    // doesn't ask for 4 ends it, even one with 0.
    if ((wanted != 0 && wanted != m_weaponState) || (m_weaponState == 4 && wanted != 4))
        SwitchWeaponState(wanted);
}

void AnimationManager::SwitchWeaponState(unsigned type)
{
    if (!m_owner)
        return;
    // Ids -1 and 0 don't count as a weapon, but -2 does: it stands for an id fetched through
    // GetWeaponDisplayInfo.
    const bool armed = std::any_of(std::begin(m_owner->m_weaponDisplayIds), std::end(m_owner->m_weaponDisplayIds),
                                   [](int id) { return id != -1 && id != 0; });
    // A unit without weapons can still enter or leave state 4, which supplies its own item.
    if (!(armed || m_weaponState == 4 || type == 4) || !m_owner->m_showWeapons || type == m_weaponState)
        return;
    if (type == 5 && m_weaponState == 1 && m_owner->GetModel())
        return;
    // Runs before the fields change, because state 3 looks at the previous m_lastWeaponState to
    // tell whether the hands are already folded. With another kind of model, just the state is
    // recorded.
    if (auto* avatar = dynamic_cast<CAvatarModel*>(m_owner->GetModel()))
        MoveWeaponModels(*avatar, m_weaponState, type);
    m_weaponState = type;
    // States 0 and 5 aren't remembered, so after 5 this still tells which state came before it.
    if (type != 0 && type != 5)
        m_lastWeaponState = type;
}

namespace {
const char* const kAnimWeaponGripNode = "Dummy_folded-node";
constexpr unsigned kAnimSpecialWeaponItem = 13;
} // namespace

// Hand 0 is the right hand's slot; the off hand holds a shield (kind 4) on the shield dummy.
int AnimationManager::HandSlot(int hand) const
{
    if (hand == 0)
        return 0;
    return m_owner->GetUInt32Value(26) == 4 ? 6 : 1;
}

// Moves the model from the hand to its fold node. If the hand slot holds no model, as after an
// earlier fold, nothing happens, so folding twice does no harm.
void AnimationManager::FoldHandWeapon(CAvatarModel& avatar, int hand)
{
    const int slot = HandSlot(hand);
    const int fold = m_owner->m_weaponNodes[hand];
    // A weapon without a fold node (daggers, shields worn in hand) stays where it is.
    if (fold >= 0 && fold != slot && avatar.GetExModel(slot))
        avatar.MoveExModel(slot, fold, kAnimWeaponGripNode);
}

void AnimationManager::WearHandWeapon(CAvatarModel& avatar, int hand)
{
    const int slot = HandSlot(hand);
    const int id = m_owner->m_weaponDisplayIds[hand];
    // Id -1 puts item 0 in the slot, and -2 loads the item given by GetWeaponDisplayInfo. Other
    // ids load nothing: the folded model is moved back, if there is one.
    if (id == -1) {
        avatar.ChangeWeapon(0, slot, 1.0f);
        return;
    }
    if (id == -2) {
        avatar.ChangeWeapon(static_cast<unsigned>(m_owner->GetWeaponDisplayInfo(hand)), slot, 1.0f);
        return;
    }
    const int fold = m_owner->m_weaponNodes[hand];
    if (fold >= 0 && fold != slot && avatar.GetExModel(fold))
        avatar.MoveExModel(fold, slot, nullptr);
}

void AnimationManager::WearThirdWeapon(CAvatarModel& avatar)
{
    // This weapon has no fold step: it is loaded straight into its own node, and skipped when the
    // node is negative or no positive id results.
    const int slot = m_owner->m_weaponNodes[2];
    int id = m_owner->m_weaponDisplayIds[2];
    if (id == -2)
        id = m_owner->GetWeaponDisplayInfo(2);
    if (slot >= 0 && id > 0)
        avatar.ChangeWeapon(static_cast<unsigned>(id), slot, 1.0f);
}

void AnimationManager::MoveWeaponModels(CAvatarModel& avatar, unsigned from, unsigned to)
{
    // The item of state 4 occupies slot 0, so it must go before the folded right-hand weapon can
    // be moved back there.
    if (from == 4)
        avatar.ChangeWeapon(static_cast<unsigned>(-1), 0, 1.0f);
    switch (to) {
    case 1:
        FoldHandWeapon(avatar, 0);
        FoldHandWeapon(avatar, 1);
        break;
    case 2:
        WearHandWeapon(avatar, 0);
        WearHandWeapon(avatar, 1);
        break;
    case 3:
        // Folds the hands where they may still hold weapons. States 1 and 4 have folded them
        // already, and so has 3 when 5 was entered from it.
        if (from == 0 || from == 2 || (from == 5 && m_lastWeaponState != 3)) {
            FoldHandWeapon(avatar, 0);
            FoldHandWeapon(avatar, 1);
        }
        WearThirdWeapon(avatar);
        break;
    case 4:
        FoldHandWeapon(avatar, 0);
        FoldHandWeapon(avatar, 1);
        avatar.ChangeWeapon(kAnimSpecialWeaponItem, 0, 1.0f);
        break;
    case 5:
        // State 5 folds the right hand alone, and just for display ids 1 to 7; the off hand stays
        // as it is.
        if (m_owner->m_weaponDisplayIds[0] >= 1 && m_owner->m_weaponDisplayIds[0] <= 7)
            FoldHandWeapon(avatar, 0);
        break;
    default:
        break;
    }
}

void AnimationManager::ReloadWeaponState()
{
    const unsigned state = m_weaponState;
    // Set to 0 first, since SwitchWeaponState returns early when the state doesn't change. The
    // models are then placed as if coming from 0; state 3, for example, folds both hands and loads
    // the third weapon again.
    m_weaponState = 0;
    m_lastWeaponState = 0;
    SwitchWeaponState(state);
}
