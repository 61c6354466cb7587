/*
 * Adds one enumeration attribute per category to what the base class writes and reads, named after
 * the category, with the module names as its literals. Reading turns the stored literal back into
 * a module id and sets it on the mesh category by category. Both directions run the base class
 * first and stop there when the attributes or the modular mesh are missing.
 */
#include "eng/collada/CModularSkinnedMeshSceneNode.h"

#include "eng/io/IAttributes.h"

#include <vector>

namespace eng {
namespace collada {

namespace {
const char* const kNotUsed = "not used (-1)";
}

void CModularSkinnedMeshSceneNode::serializeAttributes(io::IAttributes* out,
                                                       io::SAttributeReadWriteOptions* options) const
{
    CSkinnedMeshSceneNode::serializeAttributes(out, options);
    const CModularSkinnedMesh* mesh = modularMesh();
    if (!out || !mesh)
        return;
    for (u32 c = 0; c < mesh->getCategoryCount(); ++c) {
        std::vector<const char*> literals;
        for (u32 m = 0; m < mesh->getCategoryModuleCount(c); ++m)
            literals.push_back(mesh->getModuleName(c, m));
        // The null entry ends the list, since addEnum gets no count.
        literals.push_back(kNotUsed);
        literals.push_back(nullptr);
        out->addEnum(mesh->getCategoryName(c), mesh->getCurrentModuleId(c), literals.data(), false);
    }
}

void CModularSkinnedMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CSkinnedMeshSceneNode::deserializeAttributes(in, options);
    CModularSkinnedMesh* mesh = modularMesh();
    if (!in || !mesh)
        return;
    for (u32 c = 0; c < mesh->getCategoryCount(); ++c) {
        const char* name = in->getEnum(mesh->getCategoryName(c));
        mesh->setCategoryModule(int(c), mesh->getModuleId(name), true);
    }
}

} // namespace collada
} // namespace eng
