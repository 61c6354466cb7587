#pragma once
// The per-shader batch baker as the driver and the shader registry see it: a
// counted object that a concrete baker derives from. The neutral bodies batch
// nothing (no material is compatible, nothing is baked).
#include "eng/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace scene {
class CAppendMeshBuffer;
}
namespace video {

class CMaterial;
struct CPrimitiveStream;
class CVertexAttributeMap;
class CVertexStreams;
class IVideoDriver;

class IBatchBaker : public IReferenceCounted {
public:
    ~IBatchBaker() override {}

    // Writes primitives [firstPrimitive, firstPrimitive + primitiveCount) of the source into the
    // target at targetVertex / targetTriangle, in world space and the target's vertex format.
    virtual void bake(const boost::intrusive_ptr<const CVertexStreams>& sourceStreams,
                      const CPrimitiveStream& sourcePrimitives, const CMaterial* sourceMaterial, u8 sourceTechnique,
                      const u8* sourceAttributeMap, const boost::intrusive_ptr<CVertexStreams>& targetStreams,
                      CPrimitiveStream& targetPrimitives, const CMaterial* batchMaterial,
                      const u8* targetAttributeMap, const IVideoDriver* driver, u32 vertexStart, u32 vertexEnd,
                      u32 firstPrimitive, u32 primitiveCount, u32 targetVertex, u32 targetTriangle,
                      u32 attributeMask) const
    {
    }
    virtual boost::intrusive_ptr<CMaterial> getBatchMaterial(const boost::intrusive_ptr<const CMaterial>& material,
                                                             u8 technique) const;
    virtual const boost::intrusive_ptr<CVertexAttributeMap>& getVertexAttributeMap() const;
    virtual void configureAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& buffer) const {}
    virtual bool isCompatible(const boost::intrusive_ptr<const CMaterial>& material, u8 technique) const
    {
        return false;
    }
};

} // namespace video
} // namespace eng
