#pragma once
// Glow sprites sharing one material of the scene.
#include "eng/collada/CSceneNode.h"
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace collada {

class CRootSceneNode;

class CCoronasSceneNode : public CSceneNode {
public:
    explicit CCoronasSceneNode(CRootSceneNode* root = nullptr) : Root(root) {}

    // Takes the scene's shared instance of the material; the last call wins.
    void setMaterial(SMaterial& material, video::IVideoDriver* driver);
    const boost::intrusive_ptr<video::CMaterial>& getCoronasMaterial() const { return Material; }

protected:
    CRootSceneNode* Root;
    boost::intrusive_ptr<video::CMaterial> Material;
};

} // namespace collada
} // namespace eng
