/*
 * Gives each new particle a base size and, on each update, derives its current size from that
 * base, its age and its lifetime. BaseSize is written only by the init pass and is what the apply
 * pass scales, so a range must be initialised before it is applied.
 */
#pragma once
// Size: drawn at birth around "TargetSize", grown in and faded out over the given times.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSRotate.h"

namespace eng {
namespace ps {

template <class T>
class PSizeModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PSizeModel()
    {
        this->registerParameter("TargetSize", &TargetSize);
        this->registerParameter("SizeVariation", &SizeVariation);
        this->registerParameter("SizeGrowthTime", &SizeGrowthTime);
        this->registerParameter("SizeFadeTime", &SizeFadeTime);
    }

    void initPSizeModel() override {}

    void initPSize(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        // The variation is a fraction of the target: 10 with 0.2 gives a spread of 2, so sizes lie
        // between 9 and 11.
        const f32 spread = TargetSize * SizeVariation;
        for (; first != last; ++first) {
            first->BaseSize = centred(spread, random.rand()) + TargetSize;
            first->Size = SizeGrowthTime > 0 ? 0 : first->BaseSize;
        }
    }

    void applyPSize(ParticleItt first, ParticleItt last) override
    {
        for (; first != last; ++first) {
            T& p = *first;
            p.Size = p.BaseSize;
            if (SizeGrowthTime > 0 && p.Age < SizeGrowthTime)
                p.Size = p.BaseSize * (p.Age / SizeGrowthTime);
            const f32 left = p.Lifetime - p.Age;
            // Tested last and computed from BaseSize, so where growth and fade overlap the fade
            // replaces the growth factor instead of multiplying it.
            if (SizeFadeTime > 0 && left < SizeFadeTime)
                p.Size = p.BaseSize * (left / SizeFadeTime);
        }
    }

    f32 TargetSize = 1.0f;
    f32 SizeVariation = 0;
    f32 SizeGrowthTime = 0;
    f32 SizeFadeTime = 0;
};

} // namespace ps
} // namespace eng
