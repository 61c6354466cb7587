#pragma once
// Force objects of a scene database: gravity, wind and deflectors that the scene's particle
// systems apply. The node's absolute transformation is the force's frame.
#include "eng/collada/SCollada.h"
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
    const core::CMatrix4<f32>* getFrame() const { return Frame; }

protected:
    CColladaDatabase* Database;
    const SForce* Force;
    const core::CMatrix4<f32>* Frame;
    core::aabbox3d<f32> Box;
};

class CGravityForceSceneNode : public CForceSceneNode {
public:
    CGravityForceSceneNode(CColladaDatabase* database, const SForce* force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    f32 Strength;
    f32 Decay;
    // 0 planar, otherwise spherical.
    s32 Type;
};

class CWindForceSceneNode : public CForceSceneNode {
public:
    CWindForceSceneNode(CColladaDatabase* database, const SForce* force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    f32 Strength;
    f32 Decay;
    f32 Turbulence;
    f32 Frequency;
    f32 Scale;
    // The record's third value: 0 planar, otherwise spherical.
    s32 Type;
};

class CDeflectorForceSceneNode : public CForceSceneNode {
public:
    CDeflectorForceSceneNode(CColladaDatabase* database, const SForce* force);
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    f32 Bounce;
    f32 Variation;
    f32 Chaos;
    f32 Friction;
    f32 InheritVelocity;
    f32 Width;
    f32 Length;
};

} // namespace particle_system
} // namespace collada
} // namespace eng
