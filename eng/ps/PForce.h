#pragma once
// A force acting on the live particles of a system; the system owns it once added.
#include "eng/ps/IParticleContext.h"

namespace eng {
namespace ps {

template <class T>
class PForce {
public:
    using ParticleItt = typename IParticleContext<T>::ParticleItt;

    PForce(const void* key, s32 priority) : Key(key), Priority(priority) {}
    virtual ~PForce() = default;
    virtual void apply(ParticleItt first, ParticleItt last, IParticleContext<T>* context) = 0;

    // The force record applied: the identity by which a force is removed.
    const void* Key;
    // Lower priorities are applied first.
    s32 Priority;
};

} // namespace ps
} // namespace eng
