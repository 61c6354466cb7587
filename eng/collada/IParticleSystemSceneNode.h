#pragma once
// The base of the database particle-system nodes: a list of materials made
// for it by its scene root.
#include "eng/collada/CSceneNode.h"
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace collada {

class CRootSceneNode;

class IParticleSystemSceneNode : public CSceneNode {
public:
    explicit IParticleSystemSceneNode(CRootSceneNode* root = nullptr) : Root(root) {}

    // Called once the node is built and its rendering layer set.
    virtual void init() {}
    // Appends a fresh instance of the material, made by the root.
    void addMaterial(SMaterial& material, video::IVideoDriver* driver);

    const std::vector<boost::intrusive_ptr<video::CMaterial>>& getMaterials() const { return Materials; }

protected:
    CRootSceneNode* Root;
    std::vector<boost::intrusive_ptr<video::CMaterial>> Materials;
};

} // namespace collada
} // namespace eng
