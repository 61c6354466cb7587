#pragma once
// The classic emitter's particle-system node. It keeps the emitter record and the names
// of the forces it applies.
#include "eng/collada/IParticleSystemSceneNode.h"
#include "eng/ps/IParticleSystem.h"
#include "eng/ps/SParticle.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace collada {

class CColladaDatabase;

class CParticleSystemSceneNode : public IParticleSystemSceneNode {
public:
    CParticleSystemSceneNode(CColladaDatabase* database, const SEmitter* emitter,
                             const std::vector<std::string>& forceNames, CRootSceneNode* root);
    const SEmitter* getEmitter() const { return Emitter; }
    const std::vector<std::string>& getForceNames() const { return ForceNames; }

    // Makes the node's particle system: quads facing the camera, or copies of the particle mesh.
    void initParticleSystem(video::IVideoDriver* driver, bool billboards) override;
    // Null until initParticleSystem.
    ps::IParticleSystem<ps::SParticle>* getParticleSystem() const { return ParticleSystem.get(); }
    void* getParticleSystemParameter(const char* name) override;
    // Hands the first material to the system and prepares it.
    void init() override;
    // Advances the system to the scene time, placed by the node.
    void onAnimate(u32 timeMs) override;

    // Frees the buffers all such nodes share; the scene manager calls it when it goes.
    static void deleteSharedBuffer();

    // The quad every billboard system copies, and the indices of as many quads as the
    // largest billboard system needs (16-bit, so at most 16384 quads).
    static boost::intrusive_ptr<scene::CMeshBuffer> BillboardMeshBuffer;
    static boost::intrusive_ptr<video::IBuffer> OutBillboardIndexBuffer;
    static u32 BillboardMaxParticles;

private:
    CColladaDatabase* Database;
    const SEmitter* Emitter;
    std::vector<std::string> ForceNames;
    std::unique_ptr<ps::IParticleSystem<ps::SParticle>> ParticleSystem;
    video::IVideoDriver* Driver = nullptr;

    void useSharedBillboards(video::IVideoDriver* driver);
};

} // namespace collada
} // namespace eng
