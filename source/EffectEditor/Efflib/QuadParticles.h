#pragma once
// The particle classes that draw one quad each; they differ in how they turn it.
#include "EffectEditor/Efflib/ParticlePool.h"

// Faces the camera and spins about the view direction.
class ParticleBillboard : public PooledParticle<ParticleBillboard, 14000, 1400> {
public:
    static constexpr const char* k_className = "ParticleBillboard";
    using PooledParticle::PooledParticle;
    void update(eng::u32 dtMs) override;
};

// Turned by the particle's own three angles.
class ParticleFree : public PooledParticle<ParticleFree, 2000, 200> {
public:
    static constexpr const char* k_className = "ParticleFree";
    using PooledParticle::PooledParticle;
    void update(eng::u32 dtMs) override;
};

// Height along the velocity, width across it and world up.
class ParticleDirectionalFree : public PooledParticle<ParticleDirectionalFree, 5000, 500> {
public:
    static constexpr const char* k_className = "ParticleDirectionalFree";
    using PooledParticle::PooledParticle;
    void update(eng::u32 dtMs) override;
};

// Height along the velocity, width across it and the view direction.
class ParticleDirectional : public PooledParticle<ParticleDirectional, 4000, 400> {
public:
    static constexpr const char* k_className = "ParticleDirectional";
    using PooledParticle::PooledParticle;
    void update(eng::u32 dtMs) override;
};

// A weapon trail: quads between the weapon's two dummies, each joined to the previous one.
class ParticleStripe : public PooledParticle<ParticleStripe, 1000, 100> {
public:
    static constexpr const char* k_className = "ParticleStripe";
    using PooledParticle::PooledParticle;
    void init(const ParticleDesc& desc) override;
    void update(eng::u32 dtMs) override;
};
