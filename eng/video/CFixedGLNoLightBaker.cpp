/*
 * Batches draws of unlit fixed-function shaders and looks after the one material they share.
 * Parameters of batch and source are paired by equal position in the binding lists. initParameters
 * fills the batch from a source but puts neutral values in the texture matrices and the diffuse
 * colour, and checkParameters passes over the same two kinds when isCompatible asks whether
 * another material may join. Until a batch material exists, isCompatible answers false.
 */
#include "eng/video/CFixedGLNoLightBaker.h"

#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"

namespace eng {
namespace video {

using namespace detail::baker;

CFixedGLNoLightBaker::CFixedGLNoLightBaker(const CFixedGLShader* shader) : Shader(shader) {}

// As in the light baker, the batch material is ignored and the rest goes on to bakeDraw.
void CFixedGLNoLightBaker::bake(const boost::intrusive_ptr<const CVertexStreams>& sourceStreams,
                                const CPrimitiveStream& sourcePrimitives, const CMaterial* sourceMaterial,
                                u8 sourceTechnique, const u8* sourceAttributeMap,
                                const boost::intrusive_ptr<CVertexStreams>& targetStreams,
                                CPrimitiveStream& targetPrimitives, const CMaterial*, const u8* targetAttributeMap,
                                const IVideoDriver* driver, u32 vertexStart, u32 vertexEnd, u32 firstPrimitive,
                                u32 primitiveCount, u32 targetVertex, u32 targetTriangle, u32 attributeMask) const
{
    bakeDraw(true, sourceStreams, sourcePrimitives, sourceMaterial, sourceTechnique, sourceAttributeMap,
             targetStreams, targetPrimitives, targetAttributeMap, driver, vertexStart, vertexEnd, firstPrimitive,
             primitiveCount, targetVertex, targetTriangle, attributeMask);
}

boost::intrusive_ptr<CMaterial> CFixedGLNoLightBaker::getBatchMaterial(
    const boost::intrusive_ptr<const CMaterial>& material, u8 technique) const
{
    return batchMaterialFor(Shader, material, technique);
}

void CFixedGLNoLightBaker::initParameters(const boost::intrusive_ptr<CMaterial>& batch,
                                          const boost::intrusive_ptr<const CMaterial>& source, u8 technique) const
{
    const CMaterialRenderer& batchRenderer = *batch->getMaterialRenderer();
    const CMaterialRenderer& sourceRenderer = *source->getMaterialRenderer();
    // The batch is read at technique 0 throughout this class, while the source is read at the
    // technique the caller names.
    const SRenderPass* batchPass = batchRenderer.getPass(0, 0);
    const SRenderPass* sourcePass = sourceRenderer.getPass(technique, 0);
    if (!batchPass || !sourcePass)
        return;
    // Shader must not be null here; its parameter list sets the length of the walk.
    const u32 n = Shader->getParameterCount(ESS_VERTEX);
    for (u32 k = 0; k < n; ++k) {
        const u16 b = materialBinding(batchRenderer, *batchPass, k);
        if (b == 0xFFFF)
            continue;
        const u16 type = batchRenderer.getParameterDefs()[b].Type;
        // The baked vertices already carry the source's texture matrix and diffuse colour. Copying
        // either into the batch would apply it a second time, so identity and white take their
        // place.
        if (type == ESPT_TEXTURE_MATRIX)
            setIdentityMatrix(*batch, b);
        else if (type == ESPT_DIFFUSE_COLOR)
            batch->setParameter(b, 0, SColor(0xFFFFFFFFu));
        else if (const u16 s = materialBinding(sourceRenderer, *sourcePass, k); s != 0xFFFF)
            core::copyParameter(batch, b, source, s);
    }
}

bool CFixedGLNoLightBaker::checkParameters(const CMaterial& batch, const boost::intrusive_ptr<const CMaterial>& source,
                                           u8 technique) const
{
    const CMaterialRenderer& batchRenderer = *batch.getMaterialRenderer();
    const CMaterialRenderer& sourceRenderer = *source->getMaterialRenderer();
    const SRenderPass* batchPass = batchRenderer.getPass(0, 0);
    const SRenderPass* sourcePass = sourceRenderer.getPass(technique, 0);
    if (!batchPass || !sourcePass || !sourcePass->Shader)
        return false;
    const boost::intrusive_ptr<const CMaterial> batchRef(&batch);
    // The source's count fits the batch as well, since isCompatible has already made sure that
    // both passes use the same shader.
    const u32 n = sourcePass->Shader->getParameterCount(ESS_VERTEX);
    for (u32 k = 0; k < n; ++k) {
        const u16 b = materialBinding(batchRenderer, *batchPass, k);
        const u16 s = materialBinding(sourceRenderer, *sourcePass, k);
        // A position must lack a material parameter on both sides or on neither; a value that only
        // the source supplies would be lost in the batch.
        if (b == 0xFFFF) {
            if (s != 0xFFFF)
                return false;
            continue;
        }
        const u16 type = batchRenderer.getParameterDefs()[b].Type;
        // Two materials that differ only in diffuse colour thus match, while a different alpha
        // reference held by the materials keeps them apart.
        if (type == ESPT_TEXTURE_MATRIX || type == ESPT_DIFFUSE_COLOR)
            continue;
        if (s == 0xFFFF || !core::compareParameter(batchRef, b, source, s))
            return false;
    }
    return true;
}

void CFixedGLNoLightBaker::configureAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& buffer) const
{
    // The diffuse colour lives in the vertices, so the colour argument does not depend on the
    // shader's state as it does in the light baker.
    if (buffer && Shader)
        configureLayout(*Shader, true, EEC_ALWAYS, *AttributeMap, *buffer);
}

bool CFixedGLNoLightBaker::isCompatible(const boost::intrusive_ptr<const CMaterial>& material, u8 technique) const
{
    if (!material || !BatchMaterial)
        return false;
    const SRenderPass* pass = firstPass(*material, technique);
    const SRenderPass* own = firstPass(*BatchMaterial, 0);
    // This must come before checkParameters: positions can be paired only when both passes have
    // the same shader.
    if (!pass || !own || pass->Shader != own->Shader || !(pass->RenderState == own->RenderState))
        return false;
    return checkParameters(*BatchMaterial, material, technique);
}

} // namespace video
} // namespace eng
