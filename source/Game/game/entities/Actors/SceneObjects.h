#pragma once
// Least form of the drawn objects that are not units: scene objects (none are made yet).
#include "Game/game/entities/Actors/SubstanceObject.h"

#include <cstdint>
#include <string>

class SceneObject : public SubstanceObject {
public:
    SceneObject() : SubstanceObject(KIND_SUBSTANCE) {}
    void CancelTask() {}
    // A door-like state: the animation into it, then the one held in it.
    void PlayStateAnims(const char* primary, const char* secondary)
    {
        m_primAnim = primary;
        m_secAnim = secondary;
    }
    void UpdateAnim(int dt) { m_animMs += dt; }
    int m_soState = 0;
    uint32_t m_lootState = 0;
    std::string m_primAnim;
    std::string m_secAnim;
    int m_animMs = 0;
    bool m_physicsRegistered = true;
    // True while the drawn-object manager holds it.
    bool m_bAdded = false;
};
