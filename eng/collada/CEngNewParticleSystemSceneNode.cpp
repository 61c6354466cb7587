#include "eng/collada/CEngNewParticleSystemSceneNode.h"

namespace eng {
namespace collada {

CEngNewParticleSystemSceneNode::CEngNewParticleSystemSceneNode(CColladaDatabase* database,
                                                               const SGNPSEmitter* emitter,
                                                               const std::vector<std::string>& forceNames,
                                                               CRootSceneNode* root)
    : IParticleSystemSceneNode(root), Database(database), Emitter(emitter), ForceNames(forceNames)
{
}

void CEngNewParticleSystemSceneNode::deleteSharedBuffer() {}

} // namespace collada
} // namespace eng
