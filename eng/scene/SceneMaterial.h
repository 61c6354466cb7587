#pragma once
#include "eng/video/CMaterial.h"

namespace eng {
namespace scene {

// Transparent: the first pass of the material's current technique blends.
// No material counts as solid.
inline bool isTransparent(const video::CMaterial* material)
{
    if (!material || !material->getMaterialRenderer())
        return false;
    const video::SRenderPass* pass = material->getMaterialRenderer()->getPass(material->getTechnique(), 0);
    return pass && pass->RenderState.getBlendEnable();
}

// The technique a buffer is drawn with: 255 without a material.
inline u8 techniqueOf(const video::CMaterial* material) { return material ? material->getTechnique() : (u8)255; }

} // namespace scene
} // namespace eng
