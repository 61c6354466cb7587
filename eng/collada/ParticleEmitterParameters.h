#pragma once
// The named parameters a standard particle system takes from its emitter record.
#include "eng/collada/SCollada.h"
#include "eng/ps/IParticleContext.h"
#include "eng/ps/SParticle.h"

namespace eng {
namespace collada {

// Domain, births, life, size, speed, direction, track mapping and spin, in that order.
void setEmitterParameters(ps::IParticleContext<ps::SParticle>& system, const SEmitter& emitter);

} // namespace collada
} // namespace eng
