#pragma once
// Checked read access to a mesh buffer's float positions and 16-bit indices,
// mapped for the life of the reader.
#include "eng/core/vector3d.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/EVideoTypes.h"

namespace eng {
namespace scene {

typedef video::SMapBufferBase<video::E_BUFFER_READ_MAP_ACCESS, video::EBRMA_LOCAL> SMeshReadMap;

// Invalid without a float position stream that covers every vertex.
class SMeshPositionReader {
public:
    explicit SMeshPositionReader(const CMeshBuffer& meshBuffer);
    bool valid() const { return Map.get() != nullptr; }
    u32 getVertexCount() const { return VertexCount; }
    core::vector3df operator[](u32 n) const;

private:
    bool usable(const CMeshBuffer& meshBuffer) const;

    const video::SVertexStream* Stream;
    SMeshReadMap Map;
    u32 VertexCount;
};

// Invalid without 16-bit indices that lie inside their buffer.
class SMeshIndexReader {
public:
    explicit SMeshIndexReader(const video::CPrimitiveStream& primitives);
    bool valid() const { return Map.get() != nullptr; }
    u32 getCount() const { return Primitives.ElementCount; }
    u16 operator[](u32 i) const;
    // False when an index reaches vertexCount or beyond.
    bool inRange(u32 vertexCount) const;

private:
    bool usable() const;

    const video::CPrimitiveStream& Primitives;
    SMeshReadMap Map;
};

bool indicesInRange(const u16* indices, u32 count, u32 vertexCount);

// Whether the triangle faces the light: a direction towards it for
// directional lights, a position otherwise. Edge-on counts as facing; a
// product that is not a number does not.
inline bool facesLight(const core::vector3df& p0, const core::vector3df& p1, const core::vector3df& p2,
                       const core::vector3df& light, video::E_LIGHT_TYPE type)
{
    const core::vector3df n = (p1 - p0).crossProduct(p2 - p0);
    return n.dotProduct(type == video::ELT_DIRECTIONAL ? light : light - p0) >= 0;
}

} // namespace scene
} // namespace eng
