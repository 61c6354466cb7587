#pragma once
// Births: "BirthRate" per second, the fraction carried to the next step, capped by "MaxParticles".
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSBirths.h"

namespace eng {
namespace ps {

template <class T>
class PGenerationModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PGenerationModel()
    {
        this->registerParameter("BirthRate", &BirthRate);
        this->registerParameter("MaxParticles", &MaxParticles);
    }

    void initGenerationModel() override
    {
        BirthCarry = 0;
        this->Particles.clear();
        if (MaxParticles > 0)
            this->Particles.reserve(static_cast<size_t>(MaxParticles));
    }

    ParticleItt generateParticles() override
    {
        auto& particles = this->Particles;
        // A cap lowered under the live count since init drops the surplus first.
        if (MaxParticles > 0 && particles.size() > static_cast<size_t>(MaxParticles))
            particles.resize(static_cast<size_t>(MaxParticles));
        const f32 dt = this->CurrentTime - this->PreviousTime;
        LastDelta = dt;
        const f32 x = dt * BirthRate + BirthCarry;
        const s32 n = truncatedCount(x);
        BirthCarry = x - static_cast<f32>(n);
        return appendBirths(particles, n, MaxParticles);
    }

    f32 BirthRate = 1.0f;
    s32 MaxParticles = 1;
    f32 LastDelta = 0;
    f32 BirthCarry = 0;
};

} // namespace ps
} // namespace eng
