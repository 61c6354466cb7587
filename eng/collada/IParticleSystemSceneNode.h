#pragma once
// The base of the database particle-system nodes: a list of materials made
// for it by its scene root.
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

    const std::vector<boost::intrusive_ptr<video::CMaterial>>& getMaterials() const { return Materials; }

protected:
    CRootSceneNode* Root;
    std::vector<boost::intrusive_ptr<video::CMaterial>> Materials;
    bool Initialized = false;
    bool Billboards = false;
    boost::intrusive_ptr<scene::CMeshBuffer> ParticleMesh;
    SParticleAxes Axes;
};

} // namespace collada
} // namespace eng
