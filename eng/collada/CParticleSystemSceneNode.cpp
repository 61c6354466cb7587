#include "eng/collada/CParticleSystemSceneNode.h"

#include "eng/ps/SParticleSystem.h"
namespace eng {
namespace collada {

CParticleSystemSceneNode::CParticleSystemSceneNode(CColladaDatabase* database, const SEmitter* emitter,
                                                   const std::vector<std::string>& forceNames, CRootSceneNode* root)
    : IParticleSystemSceneNode(root), Database(database), Emitter(emitter), ForceNames(forceNames)
{
}

void CParticleSystemSceneNode::initParticleSystem(video::IVideoDriver* driver, bool billboards)
{
    IParticleSystemSceneNode::initParticleSystem(driver, billboards);
    ParticleSystem.reset(ps::createSParticleSystem(billboards));
}

CEngNewParticleSystemSceneNode::CEngNewParticleSystemSceneNode(CColladaDatabase* database,
                                                               const SGNPSEmitter* emitter,
                                                               const std::vector<std::string>& forceNames,
                                                               CRootSceneNode* root)
    : IParticleSystemSceneNode(root), Database(database), Emitter(emitter), ForceNames(forceNames)
{
}

// No particle system shares a buffer yet: nothing to free.
void CParticleSystemSceneNode::deleteSharedBuffer() {}

void CEngNewParticleSystemSceneNode::deleteSharedBuffer() {}

} // namespace collada
} // namespace eng
