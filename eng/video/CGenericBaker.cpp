/*
 * Adapts the shared baking helpers to one shader and decides which materials may join a batch. The
 * batch material is always addressed through its technique 0, whereas a source material is read
 * through the technique the caller names. Both getBatchMaterial and initParameters depend on the
 * shader given at construction, which is held by plain pointer and must outlive the baker.
 */
#include "eng/video/CGenericBaker.h"

#include "eng/video/CMaterialRendererManager.h"

namespace eng {
namespace video {

using namespace detail::baker;

CGenericBaker::CGenericBaker(const IShader* shader) : Shader(shader) {}

void CGenericBaker::bake(const boost::intrusive_ptr<const CVertexStreams>& sourceStreams,
                         const CPrimitiveStream& sourcePrimitives, const CMaterial* sourceMaterial, u8 sourceTechnique,
                         const u8* sourceAttributeMap, const boost::intrusive_ptr<CVertexStreams>& targetStreams,
                         CPrimitiveStream& targetPrimitives, const CMaterial*, const u8* targetAttributeMap,
                         const IVideoDriver* driver, u32 vertexStart, u32 vertexEnd, u32 firstPrimitive,
                         u32 primitiveCount, u32 targetVertex, u32 targetTriangle, u32 attributeMask) const
{
    // The batch material argument is unnamed and not passed on, so it has no effect on the result.
    bakeDraw(false, sourceStreams, sourcePrimitives, sourceMaterial, sourceTechnique, sourceAttributeMap,
             targetStreams, targetPrimitives, targetAttributeMap, driver, vertexStart, vertexEnd, firstPrimitive,
             primitiveCount, targetVertex, targetTriangle, attributeMask);
}

boost::intrusive_ptr<CMaterial> CGenericBaker::getBatchMaterial(const boost::intrusive_ptr<const CMaterial>& material,
                                                                u8 technique) const
{
    return batchMaterialFor(Shader, material, technique);
}

void CGenericBaker::initParameters(const boost::intrusive_ptr<CMaterial>& batch,
                                   const boost::intrusive_ptr<const CMaterial>& source, u8 technique) const
{
    const CMaterialRenderer& batchRenderer = *batch->getMaterialRenderer();
    const CMaterialRenderer& sourceRenderer = *source->getMaterialRenderer();
    const SRenderPass* batchPass = batchRenderer.getPass(0, 0);
    const SRenderPass* sourcePass = sourceRenderer.getPass(technique, 0);
    // Without a pass on either side there are no bindings to match, and the batch keeps the values
    // it has.
    if (!batchPass || !sourcePass)
        return;
    const u32 n = Shader->getTotalParameterCount();
    for (u32 k = 0; k < n; ++k) {
        const u16 b = materialBinding(batchRenderer, *batchPass, k);
        const u16 s = materialBinding(sourceRenderer, *sourcePass, k);
        // 0xFFFF marks a position that the material does not feed. Copying needs a binding on both
        // sides: with b = 5 and s = 0xFFFF, batch parameter 5 keeps its value.
        if (b != 0xFFFF && s != 0xFFFF)
            core::copyParameter(batch, b, source, s);
    }
}

void CGenericBaker::configureAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& buffer) const
{
    // A null buffer or a baker without a shader leaves the layout untouched.
    if (buffer && Shader)
        configureLayout(*Shader, false, EEC_NONE, *AttributeMap, *buffer);
}

bool CGenericBaker::isCompatible(const boost::intrusive_ptr<const CMaterial>& material, u8 technique) const
{
    // Until a batch material is set, no material is compatible; the null tests also guard the
    // dereferences that follow.
    return material && BatchMaterial && BatchMaterial->equals(0, *material, technique);
}

} // namespace video
} // namespace eng
