#pragma once
// A database node that turns toward the active camera whenever its absolute
// transformation is updated, freely or about one axis.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CSceneNode.h"

namespace eng {
namespace collada {

class CBillboardSceneNode : public CSceneNode {
public:
    CBillboardSceneNode(const CColladaDatabase& database, const SNode* node) : CSceneNode(database, node) {}

    void updateAbsolutePosition(bool recursive = false) override;
    // The box covers every orientation the billboard can take.
    void computeBoundingBox() override;
    // The local box in the parent's space: the billboard's own rotation changes every frame.
    const core::aabbox3d<f32>& getTransformedBoundingBox() const override;

private:
    // The rotation that turns the billboard toward the camera, in world axes.
    bool facingRotation(const core::CMatrix4<f32>& parentAxes, const core::vector3d<f32>& parentPosition,
                        core::CMatrix4<f32>& rotation) const;
};

} // namespace collada
} // namespace eng
