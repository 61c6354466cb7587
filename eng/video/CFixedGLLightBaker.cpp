/*
 * Sets up the material with which lit fixed-function draws are batched and decides which source
 * materials may join it. getBatchMaterial builds a renderer with two techniques once, then
 * initParameters picks the technique that fits the source and copies its values. isCompatible
 * later compares a candidate with what that call left in BatchMaterial, and answers false while
 * there is none. The variant shader, the renderer id and the material are kept between calls and
 * changed by const methods.
 */
#include "eng/video/CFixedGLLightBaker.h"

#include "eng/core/engString.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace video {

using namespace detail::baker;

namespace {

// Gives false also for a null shader, a shader of another class and one without vertex state.
bool colorMaterialOf(const IShader* shader)
{
    const CFixedGLShader* fixed = dynamic_cast<const CFixedGLShader*>(shader);
    return fixed && fixed->getVertexState() && fixed->getVertexState()->getColorMaterialEnable();
}

// Where the walks over the two binding lists start after the diffuse colour: with colour
// material the source also skips an ambient colour that follows it.
u32 sourceStart(const CMaterialRenderer& renderer, const SRenderPass& pass, bool colorMaterial)
{
    if (!colorMaterial)
        return 1;
    // With colour material the batch shader has its specular colour at position 1. If the source
    // has an ambient colour there, its specular colour is at 2, so starting at 2 pairs it with the
    // batch's 1.
    const u16 b = materialBinding(renderer, pass, 1);
    return b != 0xFFFF && renderer.getParameterDefs()[b].Type == ESPT_AMBIENT_COLOR ? 2 : 1;
}

} // namespace

CFixedGLLightBaker::CFixedGLLightBaker(const CFixedGLShader* shader) : Shader(shader), BatchTechnique(0) {}

CFixedGLLightBaker::~CFixedGLLightBaker() { ShaderVariant.reset(); }

// The batch material is ignored: the draw is baked from the source material and the two attribute
// maps.
void CFixedGLLightBaker::bake(const boost::intrusive_ptr<const CVertexStreams>& sourceStreams,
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

IShader* CFixedGLLightBaker::getShaderVariant(bool colorMaterial) const
{
    if (!Shader)
        return nullptr;
    const SFixedGLShaderVertexState* vs = Shader->getVertexState();
    // A shader without vertex state serves for both arguments.
    if (!vs || vs->getColorMaterialEnable() == colorMaterial)
        return const_cast<CFixedGLShader*>(Shader);
    // One cached variant is enough, since only a request for the bit that the baker's own shader
    // lacks gets this far.
    if (!ShaderVariant) {
        IVideoDriver* driver = Shader->getDriver();
        CFixedGLShaderManager* manager =
            driver ? dynamic_cast<CFixedGLShaderManager*>(driver->getShaderManager()) : nullptr;
        // Nothing is cached on this path, so a later call tries again.
        if (!manager || !Shader->getFragmentState())
            return nullptr;
        SFixedGLShaderVertexState inverted = *vs;
        inverted.setColorMaterialEnable(colorMaterial);
        // createShader returns a shader already known by the given name without looking at the
        // states. A fixed name could therefore bring back a shader with other states; the random
        // one leaves the choice to the states.
        ShaderVariant = manager->createShader(core::randomString(14).c_str(), inverted, *Shader->getFragmentState());
    }
    return ShaderVariant.get();
}

// Hands out the same material on each successful call, refilled from the given source, so the
// values of the previous source are overwritten.
boost::intrusive_ptr<CMaterial> CFixedGLLightBaker::getBatchMaterial(const boost::intrusive_ptr<const CMaterial>& material,
                                                                     u8 technique) const
{
    if (!material || !Shader)
        return nullptr;
    const SRenderPass* pass = firstPass(*material, technique);
    CMaterialRendererManager* manager = managerOf(*material);
    if (!pass || !manager)
        return nullptr;
    // 0xFFFF means that no renderer has been built yet.
    if (BatchRendererId == 0xFFFF) {
        IShader* without = getShaderVariant(false);
        IShader* with = getShaderVariant(true);
        if (!without || !with)
            return nullptr;
        // The order of this list sets the technique numbers, 0 without and 1 with colour material,
        // which initParameters relies on.
        BatchRendererId =
            buildBatchRenderer(*manager, {{"NoColorMaterial", without}, {"ColorMaterial", with}}, pass->RenderState,
                               material->getMaterialRenderer()->getBindedLightCount(technique, 0));
        BatchMaterial = manager->getMaterialInstance(BatchRendererId, false);
    } else if (BatchMaterial) {
        const SRenderPass* current = firstPass(*material, material->getTechnique());
        const SRenderPass* own = firstPass(*BatchMaterial, BatchMaterial->getTechnique());
        if (current && own && !(current->RenderState == own->RenderState)) {
            CMaterialRenderer* renderer = BatchMaterial->getMaterialRenderer().get();
            // Both techniques take the state, because initParameters may switch the batch from one
            // to the other.
            renderer->setRenderState(0, 0, pass->RenderState);
            renderer->setRenderState(1, 0, pass->RenderState);
        }
    }
    if (!BatchMaterial)
        return nullptr;
    initParameters(BatchMaterial, material, technique);
    // Read only now, since initParameters may have changed the technique.
    BatchTechnique = BatchMaterial->getTechnique();
    return BatchMaterial;
}

// Pairs parameters by their position in the two shaders' binding lists, not by name. A position
// without a material parameter yields 0xFFFF and is passed over.
void CFixedGLLightBaker::initParameters(const boost::intrusive_ptr<CMaterial>& batch,
                                        const boost::intrusive_ptr<const CMaterial>& source, u8 technique) const
{
    const CMaterialRenderer& sourceRenderer = *source->getMaterialRenderer();
    const SRenderPass* sourcePass = sourceRenderer.getPass(technique, 0);
    if (!sourcePass || !sourcePass->Shader)
        return;
    // The source pass decides here, not the baker's own shader, as a source may use either
    // variant.
    const bool colorMaterial = colorMaterialOf(sourcePass->Shader);
    const u8 batchTechnique = colorMaterial ? 1 : 0;
    if (batch->getTechnique() != batchTechnique)
        batch->setTechnique(batchTechnique);
    const CMaterialRenderer& batchRenderer = *batch->getMaterialRenderer();
    const SRenderPass* batchPass = batchRenderer.getPass(batchTechnique, 0);
    if (!batchPass)
        return;
    // The diffuse colour is at position 0 in both lists and is copied on its own, because the walk
    // below may start at different positions.
    const u16 b0 = materialBinding(batchRenderer, *batchPass, 0);
    const u16 s0 = materialBinding(sourceRenderer, *sourcePass, 0);
    if (b0 != 0xFFFF && s0 != 0xFFFF)
        core::copyParameter(batch, b0, source, s0);
    const u32 end = sourcePass->Shader->getParameterCount(ESS_VERTEX);
    for (u32 si = sourceStart(sourceRenderer, *sourcePass, colorMaterial), bi = 1; si < end; ++si, ++bi) {
        const u16 b = materialBinding(batchRenderer, *batchPass, bi);
        if (b == 0xFFFF)
            continue;
        // The batch keeps an identity matrix whatever the source holds. checkParameters skips
        // these entries in turn, so a different texture matrix does not keep a material out.
        if (batchRenderer.getParameterDefs()[b].Type == ESPT_TEXTURE_MATRIX)
            setIdentityMatrix(*batch, b);
        else if (const u16 s = materialBinding(sourceRenderer, *sourcePass, si); s != 0xFFFF)
            core::copyParameter(batch, b, source, s);
    }
}

bool CFixedGLLightBaker::checkParameters(const CMaterial& batch, const boost::intrusive_ptr<const CMaterial>& source,
                                         u8 technique, bool noColorMaterial) const
{
    const CMaterialRenderer& batchRenderer = *batch.getMaterialRenderer();
    const CMaterialRenderer& sourceRenderer = *source->getMaterialRenderer();
    const SRenderPass* batchPass = batchRenderer.getPass(batch.getTechnique(), 0);
    const SRenderPass* sourcePass = sourceRenderer.getPass(technique, 0);
    if (!batchPass || !sourcePass || !sourcePass->Shader)
        return false;
    // This adds a reference and drops it on return, so the batch must already be held by a counted
    // pointer.
    const boost::intrusive_ptr<const CMaterial> batchRef(&batch);
    // A position where only the source takes a material value cannot share the batch.
    const auto same = [&](u32 bi, u32 si, bool skipTextureMatrix) {
        const u16 b = materialBinding(batchRenderer, *batchPass, bi);
        const u16 s = materialBinding(sourceRenderer, *sourcePass, si);
        if (b == 0xFFFF)
            return s == 0xFFFF;
        if (skipTextureMatrix && batchRenderer.getParameterDefs()[b].Type == ESPT_TEXTURE_MATRIX)
            return true;
        return s != 0xFFFF && core::compareParameter(batchRef, b, source, s);
    };
    u32 si = 1, bi = 1;
    // Without colour material the batch has one diffuse and one ambient colour for all its draws,
    // so positions 0 and 1 must match. With it neither is compared, and materials may differ in
    // both.
    if (noColorMaterial) {
        if (!same(0, 0, false) || !same(1, 1, false))
            return false;
        si = bi = 2;
    } else {
        si = sourceStart(sourceRenderer, *sourcePass, true);
    }
    const u32 end = sourcePass->Shader->getParameterCount(ESS_VERTEX);
    for (; si < end; ++si, ++bi)
        if (!same(bi, si, true))
            return false;
    return true;
}

void CFixedGLLightBaker::configureAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& buffer) const
{
    // The colour argument follows the baker's own shader, not the technique the batch currently
    // uses.
    if (buffer && Shader)
        configureLayout(*Shader, true, colorMaterialOf(Shader) ? EEC_ALWAYS : EEC_NONE, *AttributeMap, *buffer);
}

bool CFixedGLLightBaker::isCompatible(const boost::intrusive_ptr<const CMaterial>& material, u8 technique) const
{
    if (!material || !BatchMaterial)
        return false;
    const SRenderPass* pass = firstPass(*material, technique);
    // The batch is judged by its current technique, so a material whose shader has the other
    // colour-material bit is refused even though the renderer has a technique for it.
    const SRenderPass* own = firstPass(*BatchMaterial, BatchMaterial->getTechnique());
    if (!pass || !own || pass->Shader != own->Shader || !(pass->RenderState == own->RenderState))
        return false;
    return checkParameters(*BatchMaterial, material, technique, !colorMaterialOf(own->Shader));
}

} // namespace video
} // namespace eng
