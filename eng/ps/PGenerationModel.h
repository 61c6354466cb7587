#pragma once
// Births: "BirthRate" per second, the fraction carried to the next step, capped by "MaxParticles".
#include "eng/ps/IParticleContext.h"

#include <cmath>
#include <limits>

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
        const s32 n = toCount(x);
        BirthCarry = x - static_cast<f32>(n);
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
    s32 MaxParticles = 1;
    f32 LastDelta = 0;
    f32 BirthCarry = 0;

private:
    // Truncates toward zero, saturating at the 32-bit range (NaN gives 0).
    static s32 toCount(f32 x)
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
