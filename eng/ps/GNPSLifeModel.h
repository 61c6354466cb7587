#pragma once
// Life of the second flavour: an absolute spread, the birth time kept, and the dead
// removed in one stable pass.
#include "eng/ps/GNPSParticle.h"
#include "eng/ps/PLifeModel.h"

namespace eng {
namespace ps {

template <class T>
class GNPSLifeModel : public PLifeModel<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    // The standard draw, and the birth time kept for rewinds.
    void initPLife(ParticleItt first, ParticleItt last) override
    {
        PLifeModel<T>::initPLife(first, last);
        for (; first != last; ++first)
            first->BirthTime = this->CurrentTime;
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
};

} // namespace ps
} // namespace eng
