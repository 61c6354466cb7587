#pragma once
// The particle-system node of the second particle library. It keeps the emitter record and
// the names of the forces it applies.
#include "eng/collada/IParticleSystemSceneNode.h"

#include <string>
#include <vector>

namespace eng {
namespace collada {

class CColladaDatabase;
struct SGNPSEmitter;

class CEngNewParticleSystemSceneNode : public IParticleSystemSceneNode {
public:
    CEngNewParticleSystemSceneNode(CColladaDatabase* database, const SGNPSEmitter* emitter,
                                   const std::vector<std::string>& forceNames, CRootSceneNode* root);
    const SGNPSEmitter* getEmitter() const { return Emitter; }
    const std::vector<std::string>& getForceNames() const { return ForceNames; }

    static void deleteSharedBuffer();

private:
    CColladaDatabase* Database;
    const SGNPSEmitter* Emitter;
    std::vector<std::string> ForceNames;
};

} // namespace collada
} // namespace eng
