#pragma once
// Least form of a unit's animation manager; the state machine is StateManager.h.
#include "Game/game/entities/Actors/StateManager.h"

#include <cstdint>

class Unit;

class AnimationManager {
public:
    explicit AnimationManager(Unit* unit) : m_unit(unit) {}
    void Update(int) { ++m_updates; }
    void Reset() { ++m_resets; }

    Unit* m_unit;
    int m_updates = 0;
    int m_resets = 0;
};
