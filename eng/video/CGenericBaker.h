#pragma once
// The batch baker of a programmable shader: a batch takes only materials whose
// parameter values equal the batch material's, and bakes without texture matrices.
#include "eng/video/BatchBakerCommon.h"

namespace eng {
namespace video {

class CGenericBaker : public detail::baker::CBatchBakerBase {
public:
    explicit CGenericBaker(const IShader* shader);

    void bake(const boost::intrusive_ptr<const CVertexStreams>& sourceStreams, const CPrimitiveStream& sourcePrimitives,
              const CMaterial* sourceMaterial, u8 sourceTechnique, const u8* sourceAttributeMap,
              const boost::intrusive_ptr<CVertexStreams>& targetStreams, CPrimitiveStream& targetPrimitives,
              const CMaterial* batchMaterial, const u8* targetAttributeMap, const IVideoDriver* driver,
              u32 vertexStart, u32 vertexEnd, u32 firstPrimitive, u32 primitiveCount, u32 targetVertex,
              u32 targetTriangle, u32 attributeMask) const override;
    boost::intrusive_ptr<CMaterial> getBatchMaterial(const boost::intrusive_ptr<const CMaterial>& material,
                                                     u8 technique) const override;
    void configureAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& buffer) const override;
    bool isCompatible(const boost::intrusive_ptr<const CMaterial>& material, u8 technique) const override;

    // Copies, position by position over both stages, what both bindings take from their materials.
    void initParameters(const boost::intrusive_ptr<CMaterial>& batch, const boost::intrusive_ptr<const CMaterial>& source,
                        u8 technique) const override;

private:
    const IShader* Shader;
};

} // namespace video
} // namespace eng
