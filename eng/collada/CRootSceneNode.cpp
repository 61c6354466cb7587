#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CCameraSceneNode.h"

namespace eng {
namespace collada {

CRootSceneNode::~CRootSceneNode()
{
    for (CCameraSceneNode* camera : Cameras)
        camera->drop();
}

void CRootSceneNode::addCamera(CCameraSceneNode* camera)
{
    if (!camera)
        return;
    camera->grab();
    Cameras.push_back(camera);
}

void CRootSceneNode::addMorphingMesh(IMesh* mesh)
{
    if (mesh)
        Meshes.push_back(mesh);
}

void CRootSceneNode::attachSkin(IMesh* mesh)
{
    if (mesh)
        Meshes.push_back(mesh);
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::getMaterial(SMaterial* material, video::IVideoDriver* driver)
{
    if (!material)
        return nullptr;
    auto found = Materials.find(material->Id);
    if (found != Materials.end())
        return found->second;
    return addMaterial(material, driver);
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::addMaterial(SMaterial* material, video::IVideoDriver* driver)
{
    boost::intrusive_ptr<video::CMaterial> made = Database.constructMaterial(driver, material, this);
    if (made)
        Materials.emplace(material->Id, made);
    return made;
}

} // namespace collada
} // namespace eng
