#pragma once
// Births of the second flavour: a rate with an absolute spread, and a cap moved by its
// spread every time the system is prepared.
#include "eng/ps/IParticleContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // and a negative one is no count.
    void initGenerationModel() override
    {
        BirthCarry = 0;
        this->Particles.clear();
        const f32 r = this->getPRand()->rand();
        const s64 moved = s64(MaxParticles) + truncated(f32(MaxParticlesVariation) * ((r + r) - 1));
        MaxParticles = static_cast<s32>(std::clamp<s64>(moved, 1, std::numeric_limits<s32>::max()));
        this->Particles.reserve(static_cast<size_t>(std::min<s32>(MaxParticles, MaxReserve)));
    }

    ParticleItt generateParticles() override
    {
        auto& particles = this->Particles;
        const f32 dt = this->CurrentTime - this->PreviousTime;
        LastDelta = dt;
        const f32 r = this->getPRand()->rand();
        const f32 x = dt * BirthRate + BirthCarry;
        const f32 v = BirthRateVariation * (dt * ((r + r) - 1));
        const s64 n = truncated(x) + truncated(v);
        BirthCarry = (x + v) - static_cast<f32>(n);
        if (n < 1)
            return particles.end();
        const s64 count = static_cast<s64>(particles.size());
        s64 wanted = count + n;
        if (MaxParticles != 0 && wanted > MaxParticles)
            wanted = MaxParticles;
        if (wanted <= count)
            return particles.end();
        particles.resize(static_cast<size_t>(wanted));
        return particles.begin() + count;
    }

    f32 BirthRate = 1.0f;
    f32 BirthRateVariation = 0;
    s32 MaxParticlesVariation = 0;
    s32 MaxParticles = 1;
    f32 LastDelta = 0;
    f32 BirthCarry = 0;

private:
    // No more is reserved up front than a large emitter needs; beyond it the vector grows.
    static constexpr s32 MaxReserve = 1 << 16;

    // Toward zero, saturating at the 32-bit range; NaN gives 0.
    static s64 truncated(f32 x)
    {
        if (std::isnan(x))
            return 0;
        if (x >= 2147483647.0f)
            return std::numeric_limits<s32>::max();
        if (x <= -2147483648.0f)
            return std::numeric_limits<s32>::min();
        return static_cast<s32>(x);
    }
};

} // namespace ps
} // namespace eng
