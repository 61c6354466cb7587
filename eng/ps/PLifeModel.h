/*
 * Gives each newborn particle an age of zero and a random lifetime, then adds the time step to the
 * age on later updates, leaving the lifetime as drawn.
 */
#pragma once
// Lifetime: "Life" give or take half of "LifeVariation" seconds.
#include "eng/ps/IParticleContext.h"

namespace eng {
namespace ps {

template <class T>
class PLifeModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PLifeModel()
    {
        this->registerParameter("Life", &Life);
        this->registerParameter("LifeVariation", &LifeVariation);
    }

    void initPLifeModel() override {}

    void initPLife(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        for (; first != last; ++first) {
            const f32 r = random.rand();
            first->Age = 0;
            // Life 4 with LifeVariation 2 gives 3 for a draw of 0 and 4 for a draw of 0.5.
            first->Lifetime = Life + (LifeVariation * r + LifeVariation * -0.5f);
        }
    }

    void applyPLife(ParticleItt first, ParticleItt last) override
    {
        for (; first != last; ++first)
            first->Age += this->DeltaTime;
    }

    f32 Life = 0;
    f32 LifeVariation = 0;
};

} // namespace ps
} // namespace eng
