#pragma once
// Force objects of a scene database: gravity, wind and deflectors that the scene's particle
// systems apply. The node's absolute transformation is the force's frame.
#include "eng/collada/SCollada.h"
#include "eng/ps/PForces.h"
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace collada {

class CColladaDatabase;
class CParticleSystemSceneNode;
class CEngNewParticleSystemSceneNode;

namespace particle_system {

class CForceSceneNode : public scene::ISceneNode {
public:
    CForceSceneNode(CColladaDatabase* database, const SForce* force);

    // Hands the force to a particle system (nothing in the base).
    virtual void bind(CParticleSystemSceneNode*) {}
    virtual void bind(CEngNewParticleSystemSceneNode*) {}

    void render(void*) override {}
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    u32 getType() const override { return 0x66656164; }
    const SForce* getForce() const { return Force; }
    // The force's frame.
    const core::CMatrix4<f32>* getFrame() const { return &AbsoluteTransformation; }

protected:
    CColladaDatabase* Database;
    const SForce* Force;
    core::aabbox3d<f32> Box;
};

// Each force node is also the record its proxies apply, so attribute and frame changes
// reach the bound particle systems at once.
class CGravityForceSceneNode : public CForceSceneNode, public ps::PGravity {
public:
    CGravityForceSceneNode(CColladaDatabase* database, const SForce* force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    void bind(CParticleSystemSceneNode* node) override;
    void bind(CEngNewParticleSystemSceneNode* node) override;
};

// Type is the record's third value.
class CWindForceSceneNode : public CForceSceneNode, public ps::PWind {
public:
    CWindForceSceneNode(CColladaDatabase* database, const SForce* force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    void bind(CParticleSystemSceneNode* node) override;
    void bind(CEngNewParticleSystemSceneNode* node) override;
    // The wind's scale, not the node's.
    using ps::PWind::Scale;
};

class CDeflectorForceSceneNode : public CForceSceneNode, public ps::PDeflector {
public:
    CDeflectorForceSceneNode(CColladaDatabase* database, const SForce* force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    // Applied after gravity and wind.
    void bind(CParticleSystemSceneNode* node) override;
    void bind(CEngNewParticleSystemSceneNode* node) override;
};

} // namespace particle_system
} // namespace collada
} // namespace eng
