#pragma once
// The two compositions of the second flavour: camera-facing quads, or one mesh copy per particle.
#include "eng/ps/GNPSParticle.h"

namespace eng {
namespace ps {

// Value-initialised; the caller owns it.
IParticleSystem<GNPSParticle>* createGNPSParticleSystem(bool billboards);

} // namespace ps
} // namespace eng
