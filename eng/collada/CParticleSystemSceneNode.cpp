#include "eng/collada/CParticleSystemSceneNode.h"

namespace eng {
namespace collada {

// No particle system shares a buffer yet: nothing to free.
void CParticleSystemSceneNode::deleteSharedBuffer() {}

void CEngNewParticleSystemSceneNode::deleteSharedBuffer() {}

} // namespace collada
} // namespace eng
