/*
 * Packs a unit's movement, posture and action into separate bit ranges of one int and declares the
 * manager that moves each layer from pending to current to last. The state objects are shared by
 * all managers through a static table, so what belongs to one unit lives in its StateSlots.
 * Callers make requests through SetState or SetCustomState, and Update turns the accepted ones
 * into current states that the getters read. AnimationStateManager works on the unit directly and
 * does not use these layers.
 */
#pragma once
// A unit's three layered states (movement, posture, action) over shared, stateless state
// objects; requests become current one frame after they are accepted.
#include <cstddef>
#include <cstdint>
#include <deque>

class Unit;
class StateManager;

// One movement, one posture and one action id OR-ed together make a unit's full state.
enum STATE_ID : int {
    STATE_ID_NONE = 0,
    MOVEMENT_STATE_FORWARD = 1,
    MOVEMENT_STATE_BACKWARD = 2,
    MOVEMENT_STATE_LEFT = 3,
    MOVEMENT_STATE_RIGHT = 4,
    MOVEMENT_STATE_STOP = 5,
    MOVEMENT_STATE_MASK = 7,
    POSTURE_STATE_STAND = 8,
    POSTURE_STATE_SIT = 16,
    POSTURE_STATE_WALK = 24,
    POSTURE_STATE_RUN = 32,
    POSTURE_STATE_JUMP = 40,
    POSTURE_STATE_DROP = 48,
    POSTURE_STATE_LANDING = 56,
    POSTURE_STATE_LANDSTAND = 64,
    POSTURE_STATE_LANDRUN = 72,
    POSTURE_STATE_SWIM = 80,
    POSTURE_STATE_RIDE = 88,
    POSTURE_STATE_MELEE_READY = 96,
    POSTURE_STATE_RANGE_READY = 104,
    POSTURE_STATE_LOOT = 112,
    POSTURE_STATE_SLEEP = 120,
    POSTURE_STATE_SLIDE = 128,
    POSTURE_STATE_DEAD = 144,
    POSTURE_STATE_REVIVE = 152,
    POSTURE_STATE_MASK = 2040,
    ACTION_STATE_IDLE = 2048,
    ACTION_STATE_MELEE_HIT = 4096,
    ACTION_STATE_MELEE_OFFHAND_HIT = 6144,
    ACTION_STATE_MELEE_CRITICAL = 8192,
    ACTION_STATE_RANGE_SHOOT = 10240,
    ACTION_STATE_SPELL_CHANT = 12288,
    ACTION_STATE_SPELL_GO = 14336,
    ACTION_STATE_HURT = 16384,
    ACTION_STATE_DODGE = 18432,
    ACTION_STATE_PARRY = 20480,
    ACTION_STATE_BLOCK = 22528,
    ACTION_STATE_HURT_HEAVY = 24576,
    ACTION_STATE_DYING = 26624,
    ACTION_STATE_EAT = 28672,
    ACTION_STATE_MASK = 522240,
    // These lie above the action bits (0x7F800), so TypeOf places them in no type and SetState
    // answers SET_UNKNOWN for them.
    ACTIONFLAG_01 = 0x80000,
    ACTIONFLAG_02 = 0x100000,
    ACTIONFLAG_03 = 0x180000,
    ACTIONFLAG_04 = 0x200000,
};

// The values index the per-type arrays, and STATE_TYPE_COUNT doubles as TypeOf's answer for an id
// that fits no single type.
enum STATE_TYPE : int { STATE_TYPE_MOVEMENT = 0, STATE_TYPE_POSTURE = 1, STATE_TYPE_ACTION = 2, STATE_TYPE_COUNT = 3 };

// What a state asks of the animation that plays it (the part of a slot from its animation id on).
struct StateAnimInstance {
    int animationId = 0;
    int parameter3 = 0;
    int playMode = 0;
    int blendTime = 150;
    int spellEffect = 0;
    int sound = 0;
    uint64_t targetGuid = 0;
    int defendResult = -1;
    int defendValue = 0;
    uint32_t animationFlags = 0;
};

class IBaseState;

// One layer's state with its timing and animation parameters. The state pointer leads into the
// shared table and is not owned.
struct StateSlot {
    IBaseState* state = nullptr;
    // Sum of the dt values given to Update since entry, the entering frame included.
    int elapsed = 0;
    int enteredAt = 0;
    StateAnimInstance anim;
};

// One object serves many units, so a state must keep per-unit data in the manager handed to each
// call, not in itself.
class IBaseState {
public:
    explicit IBaseState(STATE_ID id) : m_id(id) {}
    virtual ~IBaseState() = default;
    virtual const char* GetStateName() const;
    // Called again on a state that is already current after SetStateAnimNeedUpdate, so it must
    // bear repetition.
    virtual void OnEnter(StateManager*) {}
    virtual void Update(StateManager*) {}
    virtual void OnExit(StateManager*) {}
    // Asked of the current state and, when another is pending, of that one too; target can be the
    // state itself.
    virtual bool CanTransition(IBaseState* target, StateManager* manager) = 0;
    // Runs before its layer's pending state is entered, so a request accepted here for the same
    // layer or a later one takes effect in the same Update.
    virtual void PreUpdate(StateManager*) {}

    STATE_ID GetId() const { return m_id; }
    // The name of any id ("UNKOWN STATE" for one that names nothing).
    static const char* NameOf(int id);

private:
    STATE_ID m_id;
};

class StateManager {
public:
    // Masks aside, the highest posture id, 152, needs slot 19 (152 >> 3) and the highest action
    // id, 28672, needs slot 14 (28672 >> 11).
    static constexpr int kSlotsPerType = 30;
    // Answers of HandleSetState.
    enum { SET_ACCEPTED = 0, SET_REFUSED = 1, SET_LOCKED = 2, SET_UNKNOWN = 3, SET_QUEUED = 4 };

    explicit StateManager(Unit* owner);
    ~StateManager() = default;
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;

    int SetState(int id, int sound);
    int SetCustomState(int id, int animationId, int playMode, int parameter3, int blendTime, int spellEffect, int sound,
                       uint64_t targetGuid, int defendValue, int defendResult);
    int HandleSetState(int id);
    void Update(int dt);
    void Reset();

    int GetState(STATE_TYPE type) const { return IdOf(m_current[type]); }
    int GetNextState(STATE_TYPE type) const { return IdOf(m_next[type]); }
    int GetLastState(STATE_TYPE type) const { return IdOf(m_last[type]); }
    int GetCurrentFullState() const;
    int GetStateTimestemp(STATE_TYPE type) const { return m_current[type].state ? m_current[type].enteredAt : 0; }
    int GetStateElapsed(STATE_TYPE type) const { return m_current[type].elapsed; }
    int GetLastStateElapsed(STATE_TYPE type) const { return m_last[type].elapsed; }
    const StateAnimInstance& GetCurStateAnimInstance(STATE_TYPE type) const { return m_current[type].anim; }
    StateAnimInstance& CurrentAnim(STATE_TYPE type) { return m_current[type].anim; }
    const StateAnimInstance& GetNextStateAnimInstance(STATE_TYPE type) const { return m_next[type].anim; }
    int GetAnimState(STATE_TYPE type) const { return m_animState[type]; }
    void SetAnimState(STATE_TYPE type, int id) { m_animState[type] = id; }
    bool IsStateLevelChanged(STATE_TYPE type) const { return m_levelChanged[type]; }
    bool NeedPlayEnteredAnim(STATE_TYPE type) const { return m_playEnterAnim[type]; }
    void SetPlayEnteredAnim(STATE_TYPE type) { m_playEnterAnim[type] = true; }
    // The first or second blend time of the movement/posture pair, or of the action pair.
    int GetStateBlendTime(STATE_TYPE type, bool first) const;
    void SetStateBlendTime(STATE_TYPE type, bool first, int ms);
    void SetAllBlendTimes(int ms);
    void SetStateAnimNeedUpdate(STATE_TYPE type) { m_needAnimUpdate[type] = true; }
    bool IsLocked(STATE_TYPE type) const { return m_locks[type]; }
    // A lock blocks nothing by itself in HandleSetState; it turns the answer SET_REFUSED into
    // SET_LOCKED when the current state refuses.
    void SetLock(STATE_TYPE type, bool locked) { m_locks[type] = locked; }
    uint32_t GetActionFlag() const { return m_actionFlag; }
    // Lasts until the next Update, which clears the flag to 0 before it runs the states.
    void SetActionFlag(uint32_t flag) { m_actionFlag = flag; }
    void ClearActionQueue() { m_queue.clear(); }
    size_t QueuedActions() const { return m_queue.size(); }
    Unit* GetOwner() const { return m_owner; }

    // The state object of an id, null when the id names none (the registry is built on demand).
    static IBaseState* FindState(int id);
    static STATE_TYPE TypeOf(int id);
    static void InitStateInstance();
    static void DeInitStateInstance();

private:
    static int IdOf(const StateSlot& slot);
    int Request(int id, const StateAnimInstance& anim);
    void Enter(STATE_TYPE type, int dt);

    Unit* m_owner;
    bool m_locks[STATE_TYPE_COUNT] = {};
    bool m_playEnterAnim[STATE_TYPE_COUNT] = {};
    bool m_levelChanged[STATE_TYPE_COUNT] = {};
    // Entries 0 and 1 serve movement and posture together, 2 and 3 serve action. Each Update
    // starts by setting all to 150, so a state's own times last one frame.
    int m_blendTimes[4] = {150, 150, 150, 150};
    StateSlot m_next[STATE_TYPE_COUNT];
    StateSlot m_current[STATE_TYPE_COUNT];
    StateSlot m_last[STATE_TYPE_COUNT];
    std::deque<StateSlot> m_queue;
    int m_animState[STATE_TYPE_COUNT] = {MOVEMENT_STATE_STOP, POSTURE_STATE_STAND, ACTION_STATE_IDLE};
    uint32_t m_actionFlag = 0;
    bool m_needAnimUpdate[STATE_TYPE_COUNT] = {};

    static IBaseState* s_StateInstances[STATE_TYPE_COUNT][kSlotsPerType];
    static bool s_bIsStateInstanceInited;
};

// The two-layer swim animations of fish shown as players or in the home aquarium.
class AnimationStateManager {
public:
    struct AnimationState {
        int id;
        const char* primary;
        const char* secondary;
    };
    static const AnimationState m_animationStateArray[12];

    // Records the starting state without playing it, so SetUnitState(2) on a new default object
    // returns at once unless ResetState comes first.
    explicit AnimationStateManager(Unit* unit, int state = 2) : m_unit(unit), m_state(state) {}
    void SetUnitState(int state);
    int GetUnitState() const { return m_state; }
    void UpdateAnimation();
    // Makes the next SetUnitState count as a change, even when it names the state that was set
    // before.
    void ResetState() { m_state = -1; }

private:
    Unit* m_unit;
    int m_state;
};
