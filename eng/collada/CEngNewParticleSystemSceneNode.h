#pragma once
// The particle-system node of the second library: one GNPS emitter of a scene database,
// its system run from the scene clock and drawn as camera-facing quads or mesh copies.
#include "eng/collada/IParticleSystemSceneNode.h"
#include "eng/ps/GNPSParticle.h"
#include "eng/ps/ScaleCurve.h"

#include <memory>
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
    ~CEngNewParticleSystemSceneNode() override;

    const SGNPSEmitter* getEmitter() const { return Emitter; }
    const std::vector<std::string>& getForceNames() const { return ForceNames; }
    // Null until initParticleSystem.
    ps::IParticleSystem<ps::GNPSParticle>* getParticleSystem() const { return System.get(); }
    u32 getParticleCount() const { return System ? u32(System->Particles.size()) : 0; }
    u32 getVertexAttributeMask() const { return VertexAttributeMask; }

    // Makes the system (quads when billboards, else mesh copies) and writes the record into it.
    void initParticleSystem(video::IVideoDriver* driver, bool billboards) override;
    // Mesh particles get an index buffer of their own with one copy of the mesh's indices per particle.
    void setParticleMesh(const boost::intrusive_ptr<scene::CMeshBuffer>& mesh) override;
    // The scale parameters answer the address of their constant value, which the database's
    // animators drive; the curves the models read stay the node's.
    void* getParticleSystemParameter(const char* name) override;
    // Binds the tracks and scale animations and prepares the system; nothing without a material.
    void init() override;
    // Binds the forces of the force holders the emitter names.
    void attach(scene::ISceneNode* root) override;

    void onAnimate(u32 timeMs) override;
    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
    // The system's box less the node's translation.
    const core::aabbox3d<f32>& getBoundingBox() const override;
    // The system's world-space box.
    const core::aabbox3d<f32>& getTransformedBoundingBox() const override;
    const char* getUID() const override;
    u32 getType() const override { return 0x67656164; }
    u32 getMaterialCount() const override { return u32(Materials.size()); }
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;

    // Frees the buffers all billboard nodes share; the scene manager calls it when it goes.
    static void deleteSharedBuffer();

    // The quad every billboard system copies, and the 16-bit indices of BillboardMaxParticles quads.
    static boost::intrusive_ptr<scene::CMeshBuffer> BillboardMeshBuffer;
    static boost::intrusive_ptr<video::IBuffer> OutBillboardIndexBuffer;
    static s32 BillboardMaxParticles;

    // The most quads 16-bit indices reach.
    static constexpr s32 MaxBillboards = 65536 / 4;

private:
    CColladaDatabase* Database;
    const SGNPSEmitter* Emitter;
    std::vector<std::string> ForceNames;
    std::unique_ptr<ps::IParticleSystem<ps::GNPSParticle>> System;
    core::CMatrix4<f32>* ViewMatrix = nullptr;
    core::CMatrix4<f32>* ViewRotMatrix = nullptr;
    core::aabbox3d<f32>* BBox = nullptr;
    bool IsBillboard = false;
    video::IVideoDriver* Driver = nullptr;
    u32 VertexAttributeMask = 0;
    u32 LastAnimateTime = 0;
    u16 DiffuseColorParamId = 0xFFFF;
    mutable core::aabbox3d<f32> LocalBox{-1, -1, -1, 1, 1, 1};

    // The scale curves the models read: the constants (from the record, then driven by
    // animators) as one-sample curves, or scale animations sampled.
    core::vector3df SizeConstant{1, 1, 1};
    f32 SpeedConstant = 1, SpinConstant = 1, MotionRandomConstant = 1;
    std::vector<core::vector3df> SizeSamples;
    std::vector<f32> SpeedSamples, SpinSamples, MotionRandomSamples;
    ps::SizeScaleCurve SizeCurve;
    ps::FloatScaleCurve SpeedCurve, SpinCurve, MotionRandomCurve;

    void writeParameters();
    void useSharedBillboards();
    void bindTracks(const boost::intrusive_ptr<video::CMaterial>& material);
    void bindScaleAnimations();
    void setCurves();
    const core::CMatrix4<f32>& cameraView() const;
};

} // namespace collada
} // namespace eng
