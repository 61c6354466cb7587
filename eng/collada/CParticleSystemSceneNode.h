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
    // "dsep", first character in the lowest byte.
    static const u32 Type = 0x70657364;

    CParticleSystemSceneNode(CColladaDatabase* database, const SEmitter* emitter,
                             const std::vector<std::string>& forceNames, CRootSceneNode* root);
    const SEmitter* getEmitter() const { return Emitter; }
    const std::vector<std::string>& getForceNames() const { return ForceNames; }
    u32 getType() const override { return Type; }
    const char* getUID() const override { return Emitter ? Emitter->Id.c_str() : ""; }

    // Makes the node's particle system from the emitter record: quads facing the camera, or
    // copies of the particle mesh.
    void initParticleSystem(video::IVideoDriver* driver, bool billboards) override;
    // A mesh system copies the mesh's indices once per particle it can draw.
    void setParticleMesh(const boost::intrusive_ptr<scene::CMeshBuffer>& mesh) override;
    // Null until initParticleSystem.
    ps::IParticleSystem<ps::SParticle>* getParticleSystem() const { return ParticleSystem.get(); }
    void* getParticleSystemParameter(const char* name) override;
    // Finds the material's tracks, hands the first material to the system and prepares it.
    void init() override;
    // Binds the force nodes under the nodes the emitter names.
    void attach(scene::ISceneNode* root) override;
    // Advances the system to the scene time, placed by the node.
    void onAnimate(u32 timeMs) override;
    // Registers for the transparent pass while particles live.
    bool onRegisterSceneNode() override;
    void render(void* renderData) override;

    u32 getParticleCount() const;
    // The particles' box in the node's space (translation only); the world box is the system's.
    const core::aabbox3d<f32>& getBoundingBox() const override;
    const core::aabbox3d<f32>& getTransformedBoundingBox() const override;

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
    // Set once init prepared the system with a material.
    bool Prepared = false;
    core::CMatrix4<f32>* ViewMatrix = nullptr;
    core::aabbox3d<f32>* WorldBox = nullptr;
    mutable core::aabbox3d<f32> Box;
    // A mesh system's indices: the mesh's repeated.
    boost::intrusive_ptr<video::IBuffer> MeshIndices;

    void useSharedBillboards(video::IVideoDriver* driver);
    void findTracks(const boost::intrusive_ptr<video::CMaterial>& material);
    const char* materialId(const video::CMaterial* material) const;
    void draw(video::IVideoDriver* driver);
};

} // namespace collada
} // namespace eng
