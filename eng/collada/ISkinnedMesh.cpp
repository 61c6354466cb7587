/*
 * Chooses the world matrix for skinned meshes and releases their process buffers. Both depend on
 * the skinning switch and the held-buffer mask.
 */
#include "eng/collada/ISkinnedMesh.h"

#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IShader.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace collada {

namespace {
const u32 kPositionNormal = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL);
}

// A missing material, renderer, pass or shader yields 0, so callers need no checks of their own.
u32 passZeroAttributes(const video::CMaterial* material)
{
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    const video::SRenderPass* pass = renderer ? renderer->getPass(material->getTechnique(), 0) : nullptr;
    return pass && pass->Shader ? pass->Shader->getVertexAttributeMask() : 0;
}

core::CMatrix4<f32> ISkinnedMesh::getTransform(const core::CMatrix4<f32>& m) const
{
    // Bones have already placed the vertices in the world, so applying m as well would transform
    // them twice.
    return drawsInWorldSpace() ? core::CMatrix4<f32>() : m;
}

void ISkinnedMesh::setTransform(video::IVideoDriver* driver, const core::CMatrix4<f32>& m)
{
    if (driver)
        driver->setTransform(video::ETS_WORLD, getTransform(m));
}

void ISkinnedMesh::releaseProcessBuffer(video::IVideoDriver* driver, u32 buffer)
{
    // The buffer and material are fetched with skinning on, whatever the caller's state. An early
    // return added below would have to restore the switch.
    const bool wasEnabled = SkinningEnabled;
    if (!wasEnabled)
        setIsSkinningEnabled(true);
    const boost::intrusive_ptr<scene::CMeshBuffer> b = getMeshBuffer(buffer);
    const boost::intrusive_ptr<video::CMaterial> m = getMaterial(buffer);
    if (driver && b && b->VertexStreams)
        driver->releaseProcessBuffer(video::EPBT_TEMPORARY, b->VertexStreams, b->PrimitiveStream.VertexStart,
                                     passZeroAttributes(m.get()) & kPositionNormal, nullptr);
    // Cleared even when the driver had nothing to release. Once bit 0 is clear and skinning is
    // off, getTransform returns the given matrix again.
    HeldProcessBuffers &= ~(1u << (buffer % 32));
    if (!wasEnabled)
        setIsSkinningEnabled(false);
}

} // namespace collada
} // namespace eng
