/*
 * Lays out a batch's vertex buffer after a shader's attribute list, copies single draws into it
 * and builds the material renderer for the batch. configureLayout has to run before bakeDraw,
 * which writes into the streams and reads the attribute map set up there. Many draws share one
 * target: the caller chooses where each one starts, and bakeDraw checks the room for indices and
 * vertices before it writes either. The base class keeps a single batch material, made on first
 * use and refilled from each source material. 0xFFFF stands for "no renderer" or "no parameter"
 * throughout.
 */
#include "eng/video/BatchBakerCommon.h"

#include "eng/core/engString.h"
#include "eng/os/Printer.h"
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/video/BakedVertexTransfer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace video {
namespace detail {
namespace baker {

namespace {

// Component type and count of one attribute; Bytes is the space one vertex spends on it, so three
// floats take 12.
struct SLayout {
    E_VERTEX_ATTRIBUTE_VALUE_TYPE Type;
    u16 Count;
    u16 Bytes;
};

// The batch format of one attribute; 0 bytes: not configured.
SLayout layoutOf(u32 a, bool fixedFunction)
{
    if (a == EVA_POSITION || a == EVA_NORMAL || (a >= EVA_TANGENT0 && a <= EVA_BINORMAL3))
        return {EVAVT_FLOAT, 3, 12};
    if (a == EVA_COLOR0 || a == EVA_COLOR1)
        return {EVAVT_UBYTE, 4, 4};
    // Fixed-function layouts get no room for skinning data: at 0 bytes configureLayout still
    // enters the attribute in the map but makes no stream for it.
    if (a == EVA_SKIN_WEIGHTS || a == EVA_SKIN_INDICES)
        return fixedFunction ? SLayout{EVAVT_FLOAT, 0, 0} : SLayout{EVAVT_FLOAT, 4, 16};
    if (a >= EVA_TEXCOORD0 && a <= EVA_TEXCOORD15)
        return {EVAVT_FLOAT, 2, 8};
    return {EVAVT_FLOAT, 0, 0};
}

// Bytes of a record's last vertex end past its buffer's start.
bool recordHolds(const SVertexStream& r, u32 vertexCount)
{
    // Answered first, because vertexCount - 1 would wrap round for zero.
    if (vertexCount == 0)
        return true;
    // The last vertex needs room for its value, not for a whole stride: offset 24, stride 32, an
    // 8-byte value and 100 vertices end at 24 + 32 * 99 + 8 = 3200. The sum is 64-bit so that
    // large counts cannot wrap.
    const u64 end = (u64)r.Offset + (u64)r.Stride * (vertexCount - 1) + r.getValueSize();
    return end <= r.Buffer->getSize();
}

// Indices of the triangles outside [low, high) (all of them when the range is empty) become
// low; false when some were replaced, or when the buffer cannot be mapped.
bool fillIndices(CPrimitiveStream& target, u32 firstTriangle, u32 triangles, u32 low, u32 high)
{
    // Mapped for reading as well, since the loop tests the indices already there.
    u8* bytes = static_cast<u8*>(target.IndexBuffer->map(EBMA_LOCAL_READ_WRITE));
    if (!bytes)
        return false;
    bool clean = true;
    u16* indices = reinterpret_cast<u16*>(bytes) + (std::size_t)firstTriangle * 3;
    for (u32 i = 0; i < 3 * triangles; ++i)
        if (indices[i] < low || indices[i] >= high) {
            // An empty range asks for a blanket fill, so its replacements do not count against the
            // result; with a real range a single one does.
            clean = clean && low == high;
            indices[i] = (u16)low;
        }
    target.IndexBuffer->unmap();
    return clean;
}

} // namespace

// The id 0xFFFF tells prepareBatchMaterial that no renderer is built yet.
CBatchBakerBase::CBatchBakerBase()
    : AttributeMap(new CVertexAttributeMap(boost::intrusive_ptr<const CVertexStreams>())), BatchRendererId(0xFFFF)
{
}

CBatchBakerBase::~CBatchBakerBase()
{
    BatchMaterial.reset();
    AttributeMap.reset();
}

// The shader matters on the call that builds the renderer. Later calls just test it for null, so
// passing a different one does not replace the first. The light count is likewise taken over once,
// at the build.
bool CBatchBakerBase::prepareBatchMaterial(const IShader* shader, const CMaterial& material, u8 technique) const
{
    const SRenderPass* pass = firstPass(material, technique);
    CMaterialRendererManager* manager = managerOf(material);
    if (!shader || !pass || !manager)
        return false;
    // A failed build leaves the id at 0xFFFF, so the next call tries again.
    if (BatchRendererId == 0xFFFF) {
        BatchRendererId = buildBatchRenderer(*manager, {{"ZeTechnique", shader}}, pass->RenderState,
                                             material.getMaterialRenderer()->getBindedLightCount(technique, 0));
        BatchMaterial = manager->getMaterialInstance(BatchRendererId, false);
    } else if (BatchMaterial) {
        CMaterialRenderer* own = BatchMaterial->getMaterialRenderer().get();
        // The batch renderer has one technique with one pass, hence 0, 0 whatever technique the
        // source uses.
        const SRenderPass* ownPass = own->getPass(0, 0);
        if (ownPass && !(ownPass->RenderState == pass->RenderState))
            own->setRenderState(0, 0, pass->RenderState);
    }
    return (bool)BatchMaterial;
}

boost::intrusive_ptr<CMaterial> CBatchBakerBase::batchMaterialFor(const IShader* shader,
                                                                  const boost::intrusive_ptr<const CMaterial>& material,
                                                                  u8 technique) const
{
    if (!material || !prepareBatchMaterial(shader, *material, technique))
        return nullptr;
    // There is one material per baker, so a pointer kept from an earlier call sees the newly
    // copied parameters too.
    initParameters(BatchMaterial, material, technique);
    return BatchMaterial;
}

void configureLayout(const IShader& shader, bool fixedFunction, E_EXTRA_COLOR extraColor, CVertexAttributeMap& map,
                     scene::CAppendMeshBuffer& buffer)
{
    buffer.reset();
    // Drops entries left by an earlier shader, so attributes this one does not read map to None.
    for (u32 a = 0; a < 32; ++a)
        map.setEntry(a, CVertexAttributeMap::None);
    std::vector<u8> configuration;
    u32 offset = 0;
    bool colour = false;
    for (u32 i = 0; i < shader.getVertexAttributeCount(); ++i) {
        const u32 a = shader.getVertexAttributes()[i].Attribute;
        if (a >= EVA_COUNT)
            continue;
        // Batch streams keep the attribute's own number, so each entry maps to itself.
        map.setEntry(a, (u8)a);
        const SLayout l = layoutOf(a, fixedFunction);
        if (l.Bytes == 0)
            continue;
        // Attributes are packed in the shader's order without padding: position, normal and the
        // first texture coordinate land at 0, 12 and 24, giving a stride of 32.
        buffer.configureStream((u8)a, (int)offset, l.Type, l.Count);
        configuration.insert(configuration.end(), {(u8)a, (u8)l.Type, (u8)l.Count});
        offset += l.Bytes;
        colour = colour || a == EVA_COLOR0 || a == EVA_COLOR1;
    }
    // Either colour counts, so a shader that reads just Color1 gets no added Color0. The addition
    // comes last and turns a stride of 32 into 36.
    if (extraColor == EEC_ALWAYS && !colour) {
        buffer.configureStream(EVA_COLOR0, (int)offset, EVAVT_UBYTE, 4);
        configuration.insert(configuration.end(), {(u8)EVA_COLOR0, (u8)EVAVT_UBYTE, 4});
        offset += 4;
    }
    buffer.adjustStride((u16)offset);
    buffer.StreamConfiguration = configuration;
}

void bakeDraw(bool textureMatrices, const boost::intrusive_ptr<const CVertexStreams>& sourceStreams,
              const CPrimitiveStream& sourcePrimitives, const CMaterial* sourceMaterial, u8 sourceTechnique,
              const u8* sourceMap, const boost::intrusive_ptr<CVertexStreams>& targetStreams,
              CPrimitiveStream& targetPrimitives, const u8* targetMap, const IVideoDriver* driver, u32 vertexStart,
              u32 vertexEnd, u32 firstPrimitive, u32 primitiveCount, u32 targetVertex, u32 targetTriangle, u32 mask)
{
    if (!sourceStreams || !targetStreams || !targetPrimitives.IndexBuffer || !sourceMap || !targetMap ||
        vertexEnd < vertexStart)
        return;
    const u32 n = vertexEnd - vertexStart;
    // Vertex numbers are 16-bit here and in the batch's index list.
    if (vertexEnd > 0xFFFF || (u64)targetVertex + n > 0x10000) {
        os::Printer::logf(ELL_ERROR, "baking: %u vertices at %u do not fit 16-bit indices", n, targetVertex);
        return;
    }
    // primitiveCount is the end of the range, not its length: from 10 to 25 there are 15
    // triangles.
    const u32 triangles = primitiveCount > firstPrimitive ? primitiveCount - firstPrimitive : 0;
    // Three 16-bit indices make 6 bytes per triangle.
    if (((u64)targetTriangle + triangles) * 6 > targetPrimitives.IndexBuffer->getSize()) {
        os::Printer::logf(ELL_ERROR, "baking: %u triangles at %u do not fit the batch index buffer", triangles,
                          targetTriangle);
        return;
    }
    // Every stream is checked before the first write, so a refused draw leaves the batch as it
    // was.
    for (const SVertexStream& r : *targetStreams)
        if (r.Buffer && !recordHolds(r, targetVertex + n)) {
            os::Printer::logf(ELL_ERROR, "baking: %u vertices at %u do not fit the batch vertex buffer", n,
                              targetVertex);
            return;
        }
    if (n == 0 || triangles == 0)
        return;
    // Until the draw's own indices are in, and wherever they leave the draw's vertex range, the
    // batch's indices name the draw's first vertex: a batch never points at vertices it lacks.
    if (!fillIndices(targetPrimitives, targetTriangle, triangles, targetVertex, targetVertex))
        return;
    // The shift turns source vertex numbers into batch ones: vertices 100 to 199 placed at 500 get
    // +400, and index 130 becomes 530. It can be negative, hence the signed casts.
    core::overridePrimitiveStream(sourcePrimitives, firstPrimitive, primitiveCount, targetPrimitives, targetTriangle,
                                  (int)targetVertex - (int)vertexStart);
    if (!fillIndices(targetPrimitives, targetTriangle, triangles, targetVertex, targetVertex + n))
        os::Printer::logf(ELL_ERROR, "baking: indices outside vertices %u to %u replaced", vertexStart, vertexEnd);
    // Texture-matrix handling is a template argument, so the run-time flag has to choose between
    // two instantiations.
    if (textureMatrices)
        core::overrideVertexStreams<true, true, true>(sourceMap, sourceStreams, (u16)vertexStart, (u16)vertexEnd,
                                                      targetMap, targetStreams, sourceMaterial, sourceTechnique,
                                                      driver, (u16)targetVertex, mask);
    else
        core::overrideVertexStreams<true, false, true>(sourceMap, sourceStreams, (u16)vertexStart, (u16)vertexEnd,
                                                       targetMap, targetStreams, sourceMaterial, sourceTechnique,
                                                       driver, (u16)targetVertex, mask);
}

u16 buildBatchRenderer(CMaterialRendererManager& manager,
                       const std::vector<std::pair<const char*, const IShader*>>& techniques,
                       const detail::renderpass::SRenderState& state, u16 lightBase)
{
    // The manager finds renderers by name, so a random one keeps those of several bakers apart.
    const std::string name = core::randomString(20);
    if (!manager.beginMaterialRenderer(name.c_str(), true))
        return 0xFFFF;
    for (const auto& t : techniques) {
        manager.beginTechnique(t.first, true);
        manager.addRenderPass(boost::intrusive_ptr<const IShader>(t.second), state);
        manager.endTechnique(true, lightBase);
    }
    manager.endMaterialRenderer();
    // Success is judged by finding the finished renderer under its name.
    const u16 id = manager.getId(name.c_str());
    if (id == 0xFFFF || !manager.get(id)) {
        os::Printer::logf(ELL_ERROR, "baking: batch renderer %s could not be built", name.c_str());
        return 0xFFFF;
    }
    // Done before prepareBatchMaterial takes a material instance from the renderer.
    manager.get(id)->initParametersToIdentity();
    return id;
}

const SRenderPass* firstPass(const CMaterial& material, u8 technique)
{
    const CMaterialRenderer* r = material.getMaterialRenderer().get();
    return r ? r->getPass(technique, 0) : nullptr;
}

CMaterialRendererManager* managerOf(const CMaterial& material)
{
    const CMaterialRenderer* r = material.getMaterialRenderer().get();
    return r && r->getDriver() ? r->getDriver()->getMaterialRendererManager() : nullptr;
}

u16 materialBinding(const CMaterialRenderer& renderer, const SRenderPass& pass, u32 k)
{
    if (k >= pass.getBindingCount())
        return 0xFFFF;
    // Bindings at or past the parameter count are not material parameters: with 6 parameters, 4 is
    // returned as it is and 9 becomes 0xFFFF.
    const u16 b = pass.Bindings[k];
    return b < renderer.getParameterCount() ? b : (u16)0xFFFF;
}

void setIdentityMatrix(CMaterial& material, u16 id)
{
    const SShaderParameterDef* def = material.getDef(id);
    // Without a definition the loop does not start, so an unknown id changes nothing.
    for (u32 i = 0; def && i < def->ArraySize; ++i)
        material.setParameter(id, i, core::CMatrix4<float>());
}

} // namespace baker
} // namespace detail
} // namespace video
} // namespace eng
