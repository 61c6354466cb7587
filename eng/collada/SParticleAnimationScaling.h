#pragma once
// How a particle's age maps to the time at which its colour and texture tracks are read.
namespace eng {
namespace collada {

struct SParticleAnimationScaling {
    enum E_METHOD : int {
        // The particle's age plus its track offset.
        EM_AGE = 0,
        // The whole life spread over the particle's track length.
        EM_LIFE = 1,
    };
};

} // namespace collada
} // namespace eng
