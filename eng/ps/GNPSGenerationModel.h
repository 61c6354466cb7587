#pragma once
// Births of the second flavour: a rate with an absolute spread, and a cap moved by its
// spread every time the system is prepared.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSBirths.h"

#include <algorithm>

namespace eng {
namespace ps {

template <class T>
class GNPSGenerationModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    GNPSGenerationModel()
    {
        this->registerParameter("BirthRate", &BirthRate);
        this->registerParameter("BirthRateVariation", &BirthRateVariation);
        this->registerParameter("MaxParticlesVariation", &MaxParticlesVariation);
        this->registerParameter("MaxParticles", &MaxParticles);
    }

    // The cap moves from its current value; it stays at least 1, since 0 would mean no cap
    // and a negative one is no count, and at most what can be drawn.
    void initGenerationModel() override
    {
        BirthCarry = 0;
        this->Particles.clear();
        const f32 r = this->getPRand()->rand();
        const s64 moved = s64(MaxParticles) + truncatedCount(f32(MaxParticlesVariation) * ((r + r) - 1));
        MaxParticles = static_cast<s32>(std::clamp<s64>(moved, 1, MaxLive));
        this->Particles.reserve(static_cast<size_t>(MaxParticles));
    }

    ParticleItt generateParticles() override
    {
        auto& particles = this->Particles;
        const f32 dt = this->CurrentTime - this->PreviousTime;
        LastDelta = dt;
        const f32 r = this->getPRand()->rand();
        const f32 x = dt * BirthRate + BirthCarry;
        const f32 v = BirthRateVariation * (dt * ((r + r) - 1));
        const s64 n = s64(truncatedCount(x)) + truncatedCount(v);
        BirthCarry = (x + v) - static_cast<f32>(n);
        return appendBirths(particles, n, MaxParticles);
    }

    f32 BirthRate = 1.0f;
    f32 BirthRateVariation = 0;
    s32 MaxParticlesVariation = 0;
    s32 MaxParticles = 1;
    f32 LastDelta = 0;
    f32 BirthCarry = 0;

private:
    // 16-bit indices reach 65536 vertices, so no system draws more particles; a larger cap
    // from a bad file would only hold memory.
    static constexpr s32 MaxLive = 1 << 16;
};

} // namespace ps
} // namespace eng
