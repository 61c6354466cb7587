#pragma once
// Least forms of a unit's state and animation managers: they keep the states they are put
// in; the actors' own code gives them their animations.
#include <cstdint>

class Unit;

class StateManager {
public:
    enum STATE_TYPE { STATE_POSTURE = 0, STATE_MOVE = 1, STATE_TYPE_COUNT = 2 };
    explicit StateManager(Unit* unit) : m_unit(unit) {}
    // States below 0x100 are movement states.
    void SetState(int state, int argument)
    {
        m_lastState = state;
        m_lastArgument = argument;
        if (state < 0x100)
            m_states[STATE_MOVE] = state;
    }
    void SetCustomState(int state, int blendMs, int soundId)
    {
        m_customState = state;
        m_customBlend = blendMs;
        m_customSound = soundId;
    }
    int GetState(STATE_TYPE type) const { return m_states[type]; }
    void SetStateOf(STATE_TYPE type, int state) { m_states[type] = state; }
    void Reset()
    {
        m_states[0] = m_states[1] = 0;
        ++m_resets;
    }
    void Update(int) { ++m_updates; }
    static void DeInitStateInstance() {}

    Unit* m_unit;
    int m_states[STATE_TYPE_COUNT] = {0, 0};
    int m_lastState = 0;
    int m_lastArgument = 0;
    int m_customState = 0;
    int m_customBlend = 0;
    int m_customSound = 0;
    int m_resets = 0;
    int m_updates = 0;
};

class AnimationManager {
public:
    explicit AnimationManager(Unit* unit) : m_unit(unit) {}
    void Update(int) { ++m_updates; }
    void Reset() { ++m_resets; }
    // The animation-state manager's unit state.
    void SetUnitState(int state) { m_unitState = state; }

    Unit* m_unit;
    int m_unitState = 0;
    int m_updates = 0;
    int m_resets = 0;
};
