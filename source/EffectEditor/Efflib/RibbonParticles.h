#pragma once
// The two ribbon classes (particle types 4 and 5): pooled like the quad kinds;
// their ten-vertex strips are written by the ribbon code.
#include "EffectEditor/Efflib/ParticlePool.h"

class ParticleLineStripe : public PooledParticle<ParticleLineStripe, 1000, 100> {
public:
    static constexpr const char* k_className = "ParticleLineStripe";
    using PooledParticle::PooledParticle;
};

class ParticleLineStripeBillboard : public PooledParticle<ParticleLineStripeBillboard, 1000, 100> {
public:
    static constexpr const char* k_className = "ParticleLineStripeBillboard";
    using PooledParticle::PooledParticle;
};
