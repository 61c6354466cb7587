#pragma once
// What the actors ask of the spell-effect manager: auras put on and taken off a unit, and a
// spell visual at a point kept by handle. The manager plugs in here; without one nothing shows.
#include "eng/core/vector3d.h"

#include <cstdint>

class SpellVisuals {
public:
    virtual ~SpellVisuals() = default;
    virtual void AddAurasEffect(uint64_t caster, uint64_t target, unsigned spellVisual, int duration) = 0;
    virtual void RemoveAurasEffect(uint64_t target, unsigned spellVisual) = 0;
    // A visual at a point; its handle (0 when nothing was started).
    virtual int AddSpellEffect(uint64_t caster, unsigned spellId, int kind, const eng::core::vector3d<float>& at) = 0;
    virtual void RemoveSpellEffect(int handle) = 0;

    // The manager in use (null: none).
    static SpellVisuals*& Current()
    {
        static SpellVisuals* current = nullptr;
        return current;
    }
};
