/*
 * These two effect nodes get their materials from their scene root: one holds a single material,
 * the other a growing list.
 */
#include "eng/collada/CCoronasSceneNode.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/IParticleSystemSceneNode.h"

namespace eng {
namespace collada {

void CCoronasSceneNode::setMaterial(SMaterial& material, video::IVideoDriver* driver)
{
    if (!Root)
        return;
    // A null result leaves the earlier Material in place.
    if (boost::intrusive_ptr<video::CMaterial> shared = Root->getMaterial(&material, driver))
        Material = shared;
}

void IParticleSystemSceneNode::addMaterial(SMaterial& material, video::IVideoDriver* driver)
{
    if (!Root)
        return;
    // Null results are not appended.
    if (boost::intrusive_ptr<video::CMaterial> made = Root->addMaterial(&material, driver))
        Materials.push_back(made);
}

} // namespace collada
} // namespace eng
