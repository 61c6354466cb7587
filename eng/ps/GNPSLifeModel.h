#pragma once
// Life of the second flavour: an absolute spread, the birth time kept, and the dead
// removed in one stable pass.
#include "eng/ps/GNPSParticle.h"

namespace eng {
namespace ps {

template <class T>
class GNPSLifeModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    GNPSLifeModel()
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
            first->Lifetime = Life + (LifeVariation * r + LifeVariation * -0.5f);
            first->BirthTime = this->CurrentTime;
        }
    }

    // Ages every particle once and keeps the living in their order.
    void applyPLife(ParticleItt first, ParticleItt last) override
    {
        const AgeNKillCheck<T> dies{this->DeltaTime};
        ParticleItt out = first;
        for (ParticleItt p = first; p != last; ++p) {
            if (dies(*p))
                continue;
            if (out != p)
                *out = *p;
            ++out;
        }
        this->Particles.erase(out, last);
    }

    f32 Life = 0;
    f32 LifeVariation = 0;
};

} // namespace ps
} // namespace eng
