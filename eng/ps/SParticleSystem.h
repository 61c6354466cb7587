#pragma once
// The two compositions of the standard particle: camera-facing quads, or one mesh copy per particle.
#include "eng/ps/IParticleSystem.h"
#include "eng/ps/SParticle.h"

namespace eng {
namespace ps {

// Value-initialised; the caller owns it.
IParticleSystem<SParticle>* createSParticleSystem(bool billboards);

} // namespace ps
} // namespace eng
