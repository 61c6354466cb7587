#pragma once
// The base of the database particle-system nodes: a list of materials made
// for it by its scene root.
#include "eng/collada/CAnimationBlock.h"
#include "eng/collada/CSceneNode.h"
#include "eng/core/vector3d.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace collada {

class CRootSceneNode;

// How billboard particles are turned: the particle context's axes.
struct SParticleAxes {
    bool AlignToVelocity = false;
    bool FixedRightAxis = false;
    bool FixedUpAxis = false;
    bool AxesInLocalSpace = false;
    core::vector3d<f32> RightAxis;
    core::vector3d<f32> UpAxis;
};

class IParticleSystemSceneNode : public CSceneNode {
public:
    explicit IParticleSystemSceneNode(CRootSceneNode* root = nullptr) : Root(root) {}

    // Makes the particle system: billboards, or instances of the particle mesh.
    virtual void initParticleSystem(video::IVideoDriver* driver, bool billboards)
    {
        (void)driver;
        Initialized = true;
        Billboards = billboards;
    }
    virtual void setParticleMesh(const boost::intrusive_ptr<scene::CMeshBuffer>& mesh) { ParticleMesh = mesh; }

    bool isInitialized() const { return Initialized; }
    bool isBillboard() const { return Billboards; }
    const boost::intrusive_ptr<scene::CMeshBuffer>& getParticleMesh() const { return ParticleMesh; }
    SParticleAxes& getAxes() { return Axes; }

    // Called once the node is built and its rendering layer set.
    virtual void init() {}
    // Binds the forces the emitter names, found from the scene's root once the scene is built.
    virtual void attach(scene::ISceneNode* root) { (void)root; }
    // The address of a named parameter of the particle system (animators write there); null when unknown.
    virtual void* getParticleSystemParameter(const char* name)
    {
        (void)name;
        return nullptr;
    }
    // Appends a fresh instance of the material, made by the root.
    void addMaterial(SMaterial& material, video::IVideoDriver* driver);

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    // Particle systems are not copied: a cloned scene leaves them out.
    scene::ISceneNode* clone() override { return nullptr; }

    // Over-life flags of the size, speed, spin and random-motion scales: a scale read over each
    // particle's life is not driven by the database's animators.
    enum EOverLifeScale { EOLS_SIZE, EOLS_SPEED, EOLS_SPIN, EOLS_MOTION_RANDOM, EOLS_COUNT };
    const bool* getOverLifeFlags() const { return OverLifeFlags; }

    const std::vector<boost::intrusive_ptr<video::CMaterial>>& getMaterials() const { return Materials; }

protected:
    // The engine's own parameter name for a material's diffuse colour, the last place a
    // colour track is looked for.
    static constexpr const char* DiffuseColorTarget = "diffusecolor";

    CRootSceneNode* Root;
    std::vector<boost::intrusive_ptr<video::CMaterial>> Materials;
    bool Initialized = false;
    bool Billboards = false;
    boost::intrusive_ptr<scene::CMeshBuffer> ParticleMesh;
    SParticleAxes Axes;
    bool OverLifeFlags[EOLS_COUNT] = {false, false, false, false};
    // Keeps the streamed animation data the tracks read.
    boost::intrusive_ptr<CAnimationBlock> AnimationBlock;

    // The animation data streamed for the database's first clip (its default clip without
    // clips), held by the node; null when the database carries its animation data itself.
    const SAnimationData* streamedAnimationData(const CColladaDatabase* database);
};

} // namespace collada
} // namespace eng
