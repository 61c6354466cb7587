#pragma once
// Draws a modular skinned mesh; each category's chosen module is an enumeration
// attribute of the node, with "not used (-1)" for an empty slot.
#include "eng/collada/CModularSkinnedMesh.h"
#include "eng/collada/CSkinnedMeshSceneNode.h"

namespace eng {
namespace collada {

class CModularSkinnedMeshSceneNode : public CSkinnedMeshSceneNode {
public:
    // "daeM", first character in the lowest byte.
    static const u32 Type = 0x4D656164;

    using CSkinnedMeshSceneNode::CSkinnedMeshSceneNode;

    u32 getType() const override { return Type; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    CModularSkinnedMesh* modularMesh() const { return dynamic_cast<CModularSkinnedMesh*>(getMesh().get()); }
};

} // namespace collada
} // namespace eng
