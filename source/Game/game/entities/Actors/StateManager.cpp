/*
 * Runs the state layers of a unit: a request is looked up in a shared table of state objects,
 * tested against the current and pending states, and kept pending until Update enters it. SetState
 * and SetCustomState both go through Request, which adds the animation parameters to the slot that
 * HandleSetState filled. Update enters pending states, tells the owner, updates the current states
 * and then takes one action from the queue. The swim animations at the end come from a table of
 * their own, apart from those layers.
 */
#include "Game/game/entities/Actors/StateManager.h"

#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/UnitStates.h"
#include "base/thread/System.h"

#include <iterator>

IBaseState* StateManager::s_StateInstances[STATE_TYPE_COUNT][kSlotsPerType] = {};
bool StateManager::s_bIsStateInstanceInited = false;

namespace {
struct StateNameRow {
    int id;
    const char* name;
};
const StateNameRow kStateNames[] = {
    {STATE_ID_NONE, "STATE_ID_NONE"},
    {MOVEMENT_STATE_FORWARD, "MOVEMENT_STATE_FORWARD"},
    {MOVEMENT_STATE_BACKWARD, "MOVEMENT_STATE_BACKWARD"},
    {MOVEMENT_STATE_LEFT, "MOVEMENT_STATE_LEFT"},
    {MOVEMENT_STATE_RIGHT, "MOVEMENT_STATE_RIGHT"},
    {MOVEMENT_STATE_STOP, "MOVEMENT_STATE_STOP"},
    {MOVEMENT_STATE_MASK, "MOVEMENT_STATE_MASK"},
    {POSTURE_STATE_STAND, "POSTURE_STATE_STAND"},
    {POSTURE_STATE_SIT, "POSTURE_STATE_SIT"},
    {POSTURE_STATE_WALK, "POSTURE_STATE_WALK"},
    {POSTURE_STATE_RUN, "POSTURE_STATE_RUN"},
    {POSTURE_STATE_JUMP, "POSTURE_STATE_JUMP"},
    {POSTURE_STATE_DROP, "POSTURE_STATE_DROP"},
    {POSTURE_STATE_LANDING, "POSTURE_STATE_LANDING"},
    {POSTURE_STATE_LANDSTAND, "POSTURE_STATE_LANDSTAND"},
    {POSTURE_STATE_LANDRUN, "POSTURE_STATE_LANDRUN"},
    {POSTURE_STATE_SWIM, "POSTURE_STATE_SWIM"},
    {POSTURE_STATE_RIDE, "POSTURE_STATE_RIDE"},
    {POSTURE_STATE_MELEE_READY, "POSTURE_STATE_MELEE_READY"},
    {POSTURE_STATE_RANGE_READY, "POSTURE_STATE_RANGE_READY"},
    {POSTURE_STATE_LOOT, "POSTURE_STATE_LOOT"},
    {POSTURE_STATE_SLEEP, "POSTURE_STATE_SLEEP"},
    {POSTURE_STATE_SLIDE, "POSTURE_STATE_SLIDE"},
    {POSTURE_STATE_DEAD, "POSTURE_STATE_DEAD"},
    {POSTURE_STATE_REVIVE, "POSTURE_STATE_REVIVE"},
    {POSTURE_STATE_MASK, "POSTURE_STATE_MASK"},
    {ACTION_STATE_IDLE, "ACTION_STATE_IDLE"},
    {ACTION_STATE_MELEE_HIT, "ACTION_STATE_MELEE_HIT"},
    {ACTION_STATE_MELEE_OFFHAND_HIT, "ACTION_STATE_MELEE_OFFHAND_HIT"},
    {ACTION_STATE_MELEE_CRITICAL, "ACTION_STATE_MELEE_CRITICAL"},
    {ACTION_STATE_RANGE_SHOOT, "ACTION_STATE_RANGE_SHOOT"},
    {ACTION_STATE_SPELL_CHANT, "ACTION_STATE_SPELL_CHANT"},
    {ACTION_STATE_SPELL_GO, "ACTION_STATE_SPELL_GO"},
    {ACTION_STATE_HURT, "ACTION_STATE_HURT"},
    {ACTION_STATE_DODGE, "ACTION_STATE_DODGE"},
    {ACTION_STATE_PARRY, "ACTION_STATE_PARRY"},
    {ACTION_STATE_BLOCK, "ACTION_STATE_BLOCK"},
    {ACTION_STATE_HURT_HEAVY, "ACTION_STATE_HURT_HEAVY"},
    {ACTION_STATE_DYING, "ACTION_STATE_DYING"},
    {ACTION_STATE_EAT, "ACTION_STATE_EAT"},
    {ACTION_STATE_MASK, "ACTION_STATE_MASK"},
    {ACTIONFLAG_01, "ACTIONFLAG_01"},
    {ACTIONFLAG_02, "ACTIONFLAG_02"},
    {ACTIONFLAG_03, "ACTIONFLAG_03"},
    {ACTIONFLAG_04, "ACTIONFLAG_04"},
};

// Where an id sits in its type's table; -1 when it is out of the table (mask values among them).
int StateSlotIndex(int id, STATE_TYPE type)
{
    const int index = type == STATE_TYPE_MOVEMENT ? id : type == STATE_TYPE_POSTURE ? id >> 3 : id >> 11;
    return index >= 0 && index < StateManager::kSlotsPerType ? index : -1;
}
} // namespace

const char* IBaseState::NameOf(int id)
{
    for (const StateNameRow& row : kStateNames)
        if (row.id == id)
            return row.name;
    return "UNKOWN STATE";
}

const char* IBaseState::GetStateName() const { return NameOf(m_id); }

// ---- the registry ----

STATE_TYPE StateManager::TypeOf(int id)
{
    // An id belongs to a type only when all its bits lie in that type's range. 80 is a posture,
    // while 85 (80 | 5) spans two ranges and yields STATE_TYPE_COUNT. 0 passes as movement, so
    // FindState turns it away beforehand.
    if ((id & 7) == id)
        return STATE_TYPE_MOVEMENT;
    if ((id & 0x7F8) == id)
        return STATE_TYPE_POSTURE;
    if ((id & 0x7F800) == id)
        return STATE_TYPE_ACTION;
    return STATE_TYPE_COUNT;
}

void StateManager::InitStateInstance()
{
    if (s_bIsStateInstanceInited)
        return;
    s_bIsStateInstanceInited = true;
    for (IBaseState* state : MakeUnitStates()) {
        const STATE_TYPE type = TypeOf(state->GetId());
        const int index = StateSlotIndex(state->GetId(), type);
        // The table owns its objects: if two states carry the same id, the later one replaces and
        // frees the earlier. Type and index are not tested here, so each id from MakeUnitStates
        // must name one layer and fit the table.
        delete s_StateInstances[type][index];
        s_StateInstances[type][index] = state;
    }
}

// Slots in living managers hold plain pointers into this table, so such a manager needs a Reset
// before any further use. The cleared flag lets the next FindState build the table anew.
void StateManager::DeInitStateInstance()
{
    for (auto& table : s_StateInstances)
        for (IBaseState*& state : table) {
            delete state;
            state = nullptr;
        }
    s_bIsStateInstanceInited = false;
}

IBaseState* StateManager::FindState(int id)
{
    if (id == STATE_ID_NONE)
        return nullptr;
    const STATE_TYPE type = TypeOf(id);
    if (type == STATE_TYPE_COUNT)
        return nullptr;
    // Mask ids pass the group test but index past the tables (2040 >> 3 is 255).
    const int index = StateSlotIndex(id, type);
    if (index < 0)
        return nullptr;
    InitStateInstance();
    return s_StateInstances[type][index];
}

int StateManager::IdOf(const StateSlot& slot) { return slot.state ? slot.state->GetId() : 0; }

// ---- one manager ----

StateManager::StateManager(Unit* owner) : m_owner(owner)
{
    InitStateInstance();
    Reset();
    SetAllBlendTimes(150);
}

// Puts the first states straight into the current slots, without OnExit, OnEnter or a call to the
// owner; pending, last and queued states are dropped. The blend times stay 0 until the constructor
// or the next Update sets them to 150.
void StateManager::Reset()
{
    for (int type = 0; type < STATE_TYPE_COUNT; ++type) {
        m_locks[type] = false;
        m_playEnterAnim[type] = false;
        m_needAnimUpdate[type] = false;
        m_next[type] = StateSlot();
        m_last[type] = StateSlot();
    }
    SetAllBlendTimes(0);
    const int first[STATE_TYPE_COUNT] = {MOVEMENT_STATE_STOP, POSTURE_STATE_STAND, ACTION_STATE_IDLE};
    for (int type = 0; type < STATE_TYPE_COUNT; ++type) {
        m_current[type] = StateSlot();
        m_current[type].state = FindState(first[type]);
        m_animState[type] = first[type];
    }
    m_queue.clear();
}

int StateManager::GetCurrentFullState() const
{
    return GetState(STATE_TYPE_MOVEMENT) | GetState(STATE_TYPE_POSTURE) | GetState(STATE_TYPE_ACTION);
}

int StateManager::GetStateBlendTime(STATE_TYPE type, bool first) const
{
    const int pair = type == STATE_TYPE_ACTION ? 2 : 0;
    return m_blendTimes[pair + (first ? 0 : 1)];
}

void StateManager::SetStateBlendTime(STATE_TYPE type, bool first, int ms)
{
    const int pair = type == STATE_TYPE_ACTION ? 2 : 0;
    m_blendTimes[pair + (first ? 0 : 1)] = ms;
}

void StateManager::SetAllBlendTimes(int ms)
{
    for (int& time : m_blendTimes)
        time = ms;
}

int StateManager::SetState(int id, int sound)
{
    StateAnimInstance anim;
    anim.sound = sound;
    return Request(id, anim);
}

// playMode comes before parameter3 and defendValue before defendResult, the reverse of the fields
// in StateAnimInstance; all are ints, so swapped arguments compile unnoticed.
int StateManager::SetCustomState(int id, int animationId, int playMode, int parameter3, int blendTime,
                                 int spellEffect, int sound, uint64_t targetGuid, int defendValue, int defendResult)
{
    StateAnimInstance anim;
    anim.animationId = animationId;
    anim.playMode = playMode;
    anim.parameter3 = parameter3;
    anim.blendTime = blendTime;
    anim.spellEffect = spellEffect;
    anim.sound = sound;
    anim.targetGuid = targetGuid;
    anim.defendValue = defendValue;
    anim.defendResult = defendResult;
    return Request(id, anim);
}

int StateManager::Request(int id, const StateAnimInstance& anim)
{
    IBaseState* target = FindState(id);
    // The pending state asked for again keeps its parameters.
    const bool pending = target && m_next[TypeOf(id)].state == target;
    const int answer = HandleSetState(id);
    if (answer == SET_ACCEPTED && !pending)
        m_next[TypeOf(id)].anim = anim;
    else if (answer == SET_QUEUED) {
        m_queue.back().anim = anim;
    }
    return answer;
}

int StateManager::HandleSetState(int id)
{
    IBaseState* target = FindState(id);
    if (!target)
        return SET_UNKNOWN;
    const STATE_TYPE type = TypeOf(id);
    StateSlot& next = m_next[type];
    if (next.state == target)
        return SET_ACCEPTED;
    IBaseState* current = m_current[type].state;
    if (current && !current->CanTransition(target, this)) {
        // With a change pending, asking for the current state again is not refused here: if STOP
        // is current and FORWARD pending, a request for STOP goes on to the test against FORWARD
        // and can replace it.
        if (!next.state || current != target)
            return m_locks[type] ? SET_LOCKED : SET_REFUSED;
    }
    // Dying skips both the queue and the pending state's say and replaces the pending action, but
    // the current state must still have allowed it above.
    if (next.state && id != ACTION_STATE_DYING) {
        // Only the hero's actions queue up behind a pending one. The m_owner test keeps a manager
        // without an owner from matching when FindHero gives null.
        if (type == STATE_TYPE_ACTION && m_owner && m_owner == ObjectMgr::FindHero()) {
            StateSlot queued;
            queued.state = target;
            m_queue.push_back(queued);
            return SET_QUEUED;
        }
        if (!next.state->CanTransition(target, this))
            return SET_REFUSED;
    }
    next = StateSlot();
    next.state = target;
    return SET_ACCEPTED;
}

void StateManager::Enter(STATE_TYPE type, int dt)
{
    StateSlot& current = m_current[type];
    // Set before OnExit and OnEnter, so that either can still choose another id through
    // SetAnimState.
    m_animState[type] = m_next[type].state->GetId();
    if (current.state)
        current.state->OnExit(this);
    m_last[type] = current;
    // Adds the frame in which the state is left: after two updates of 16 its elapsed time is 32,
    // and the last slot ends with 48.
    m_last[type].elapsed += dt;
    current = m_next[type];
    current.enteredAt = static_cast<int>(System::GetAppTime());
    // Cleared before OnEnter, so a follow-up state requested there is not wiped; one for the same
    // layer waits for the next Update.
    m_next[type] = StateSlot();
    current.state->OnEnter(this);
    m_levelChanged[type] = true;
}

void StateManager::Update(int dt)
{
    for (int type = 0; type < STATE_TYPE_COUNT; ++type) {
        m_playEnterAnim[type] = false;
        m_levelChanged[type] = false;
    }
    SetAllBlendTimes(150);
    m_actionFlag = 0;
    // Layers go in the order movement, posture, action, so an action accepted during the movement
    // step is still entered in this pass, while a movement accepted during the action step waits
    // for the next Update.
    for (int type = 0; type < STATE_TYPE_COUNT; ++type) {
        if (m_current[type].state)
            m_current[type].state->PreUpdate(this);
        if (m_next[type].state)
            Enter(STATE_TYPE(type), dt);
    }
    // Called once after all layers have been entered, so the owner sees the complete new
    // combination; the replays below do not trigger it.
    if (m_owner && (m_levelChanged[0] || m_levelChanged[1] || m_levelChanged[2]))
        m_owner->OnStateChange();
    for (int type = 0; type < STATE_TYPE_COUNT; ++type) {
        if (!m_needAnimUpdate[type])
            continue;
        m_levelChanged[type] = true;
        // Runs OnEnter again on the unchanged state, with no OnExit and no change to the elapsed
        // time or the last slot.
        if (m_current[type].state)
            m_current[type].state->OnEnter(this);
        m_needAnimUpdate[type] = false;
    }
    for (int type = 0; type < STATE_TYPE_COUNT; ++type) {
        if (!m_current[type].state)
            continue;
        m_current[type].state->Update(this);
        m_current[type].elapsed += dt;
    }
    // One action per Update leaves the queue; it becomes pending for the next Update, and
    // CanTransition is not asked again.
    if (!m_queue.empty()) {
        m_next[STATE_TYPE_ACTION] = m_queue.front();
        m_queue.pop_front();
    }
}

// ---- the swim animations ----

const AnimationStateManager::AnimationState AnimationStateManager::m_animationStateArray[12] = {
    {0, "", "swim_slow"},
    {1, "", "swim"},
    {2, "", "idle"},
    {3, "action_fish_turnleft", "action_fish_move"},
    {4, "action_fish_turnright", "action_fish_move"},
    {5, "action_fish_stop", "action_fish_move"},
    {6, "action_fish_turnback_clockwise", "action_fish_move"},
    {7, "action_fish_turnback_anticlockwise", "action_fish_move"},
    {8, "dance", ""},
    {9, "action_fish_hunting", "action_fish_move"},
    {10, "action_fish_escape", "action_fish_move"},
    {11, "eat", "swim"},
};

// Remembers the state even when it is outside the table, in which case no animation changes. Units
// that are neither players nor AI game units are turned away earlier, so their m_state stays as it
// was.
void AnimationStateManager::SetUnitState(int state)
{
    if (!m_unit || state == m_state)
        return;
    const GameUnit* game = dynamic_cast<const GameUnit*>(m_unit);
    if (!m_unit->IsKind(KIND_PLAYER) && !(game && game->m_isAI))
        return;
    m_state = state;
    if (state < 0 || state >= static_cast<int>(std::size(m_animationStateArray)))
        return;
    // Indexed by position, not by the id field, so the rows must stay in id order.
    const AnimationState& entry = m_animationStateArray[state];
    if (*entry.primary)
        m_unit->SetPrimAnm(entry.primary);
    if (*entry.secondary)
        m_unit->SetSecAnm(entry.secondary);
}

// Hands over to the secondary animation: in state 3, action_fish_turnleft gives way to
// action_fish_move when the model's flags carry MF_MAIN_ENDED.
void AnimationStateManager::UpdateAnimation()
{
    if (!m_unit || m_state < 0 || m_state >= static_cast<int>(std::size(m_animationStateArray)))
        return;
    const Model* model = m_unit->GetModel();
    const char* secondary = m_animationStateArray[m_state].secondary;
    if (model && (model->GetFlags() & Model::MF_MAIN_ENDED) && *secondary)
        m_unit->SetSecAnm(secondary);
}
