#pragma once
// What the three batch bakers share: the fields of a baker, the append-buffer
// layout taken from a shader's attribute list, the checked bake of one draw
// and the building of a baker's own material renderer.
#include "eng/video/CMaterial.h"
#include "eng/video/CVertexAttributeMap.h"
#include "eng/video/IBatchBaker.h"

#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace video {
class CMaterialRendererManager;
namespace detail {
namespace baker {

class CBatchBakerBase : public IBatchBaker {
public:
    CBatchBakerBase();
    ~CBatchBakerBase() override;
    const boost::intrusive_ptr<CVertexAttributeMap>& getVertexAttributeMap() const override { return AttributeMap; }

protected:
    // One technique ("ZeTechnique") with the shader and the material's render state, made on
    // first use; later calls take over a render state that differs. False without a batch material.
    bool prepareBatchMaterial(const IShader* shader, const CMaterial& material, u8 technique) const;
    // The prepared batch material with the source's parameters taken over; null when none is made.
    boost::intrusive_ptr<CMaterial> batchMaterialFor(const IShader* shader,
                                                     const boost::intrusive_ptr<const CMaterial>& material,
                                                     u8 technique) const;
    virtual void initParameters(const boost::intrusive_ptr<CMaterial>& batch,
                                const boost::intrusive_ptr<const CMaterial>& source, u8 technique) const = 0;

    boost::intrusive_ptr<CVertexAttributeMap> AttributeMap;
    mutable u16 BatchRendererId;
    mutable boost::intrusive_ptr<CMaterial> BatchMaterial;
};

// Which Color0 stream a fixed-function baker adds when the shader reads no colour.
enum E_EXTRA_COLOR { EEC_NONE, EEC_ALWAYS };

// Resets the buffer and lays it out after the shader's attributes, entering each in the map.
void configureLayout(const IShader& shader, bool fixedFunction, E_EXTRA_COLOR extraColor,
                     CVertexAttributeMap& map, scene::CAppendMeshBuffer& buffer);

// Indices then vertices of one draw into the target; refused (logged) when either would
// not fit its buffer, so that nothing is ever written past a target.
void bakeDraw(bool textureMatrices, const boost::intrusive_ptr<const CVertexStreams>& sourceStreams,
              const CPrimitiveStream& sourcePrimitives, const CMaterial* sourceMaterial, u8 sourceTechnique,
              const u8* sourceMap, const boost::intrusive_ptr<CVertexStreams>& targetStreams,
              CPrimitiveStream& targetPrimitives, const u8* targetMap, const IVideoDriver* driver, u32 vertexStart,
              u32 vertexEnd, u32 firstPrimitive, u32 primitiveCount, u32 targetVertex, u32 targetTriangle, u32 mask);

// Registers a renderer under a random 20-character name with one pass per technique
// (name, shader), every pass with the given state; 0xFFFF when it could not be built.
u16 buildBatchRenderer(CMaterialRendererManager& manager,
                       const std::vector<std::pair<const char*, const IShader*>>& techniques,
                       const detail::renderpass::SRenderState& state, u16 lightBase);

// The first pass of the technique, or null.
const SRenderPass* firstPass(const CMaterial& material, u8 technique);
// The renderer manager of the material's renderer's driver, or null.
CMaterialRendererManager* managerOf(const CMaterial& material);
// Binding k of a pass when it names a material parameter of the renderer; 0xFFFF otherwise.
u16 materialBinding(const CMaterialRenderer& renderer, const SRenderPass& pass, u32 k);
// Every element of a texture-matrix parameter becomes the identity.
void setIdentityMatrix(CMaterial& material, u16 id);

} // namespace baker
} // namespace detail
} // namespace video
} // namespace eng
