#pragma once
// The particle systems' generator: minimal-standard Park-Miller (48271, 2^31 - 1),
// stepped with Schrage's decomposition so the product never leaves 32 bits.
#include "eng/core/engTypes.h"

namespace eng {
namespace ps {

class PSRandom {
public:
    explicit PSRandom(s32 seed = 123456789) : State(seed) {}

    void seed(s32 seed) { State = seed; }
    s32 getState() const { return State; }

    // One step; the new state over the modulus, in (0, 1).
    f32 rand()
    {
        const s32 q = State / 44488;
        const s32 r = State % 44488;
        State = 48271 * r - 3399 * q;
        if (State < 0)
            State += 2147483647;
        return static_cast<f32>(State / 2147483647.0);
    }

private:
    s32 State;
};

} // namespace ps
} // namespace eng
