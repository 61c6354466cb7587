#pragma once
// The buffer a procedural shape is written into: interleaved local-memory
// vertices and an index buffer, with writers for the four attributes a shape
// fills (an attribute the mask leaves out is silently skipped).
#include "eng/core/SColor.h"
#include "eng/core/vector2d.h"
#include "eng/scene/CMesh.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace scene {

class CShapeBuffer {
public:
    // Null buffer when the driver makes none; indices are 32-bit past 65,536 vertices.
    CShapeBuffer(u32 attributeMask, video::IVideoDriver* driver, u32 vertexCount, u32 indexCount);
    // Maps an existing buffer for reading and rewriting.
    explicit CShapeBuffer(const boost::intrusive_ptr<CMeshBuffer>& buffer);
    ~CShapeBuffer();
    CShapeBuffer(const CShapeBuffer&) = delete;
    CShapeBuffer& operator=(const CShapeBuffer&) = delete;

    bool valid() const { return Vertices != nullptr; }
    bool hasNormal() const { return NormalOffset >= 0; }
    const boost::intrusive_ptr<CMeshBuffer>& buffer() const { return Buffer; }
    u32 vertexCount() const { return VertexCount; }

    void setPosition(u32 v, const core::vector3d<f32>& p) { write(v, PositionOffset, &p.X, 3); }
    core::vector3d<f32> getPosition(u32 v) const;
    void setNormal(u32 v, const core::vector3d<f32>& n) { write(v, NormalOffset, &n.X, 3); }
    void setTexCoord(u32 v, f32 u, f32 t);
    f32 getTexCoordU(u32 v) const;
    void setColor(u32 v, video::SColor c);
    void setIndex(u32 i, u32 value);
    u32 getIndex(u32 i) const;
    // Copies every attribute of vertex `from` to vertex `to`.
    void copyVertex(u32 to, u32 from);
    // Each triangle's face normal into its three vertices, in index order.
    void writeFaceNormals(u32 indexCount);
    // A whole vertex at once.
    void setVertex(u32 v, const core::vector3d<f32>& p, const core::vector3d<f32>& n, video::SColor c)
    {
        setPosition(v, p);
        setNormal(v, n);
        setColor(v, c);
    }

private:
    void locate();
    void write(u32 v, s32 offset, const f32* values, u32 count);

    boost::intrusive_ptr<CMeshBuffer> Buffer;
    u8* Vertices = nullptr;
    void* Indices = nullptr;
    u32 VertexCount = 0;
    u16 Stride = 0;
    bool WideIndices = false;
    s32 PositionOffset = -1;
    s32 TexCoordOffset = -1;
    s32 NormalOffset = -1;
    s32 ColorOffset = -1;
};

// The face normal of (p0, p1, p2), normalised unless it is zero.
core::vector3d<f32> faceNormal(const core::vector3d<f32>& p0, const core::vector3d<f32>& p1,
                               const core::vector3d<f32>& p2);
// A mesh of the shape's one buffer with the material, its box recalculated.
boost::intrusive_ptr<CMesh> makeShapeMesh(
    CShapeBuffer& shape,
    const boost::intrusive_ptr<video::CMaterial>& material = boost::intrusive_ptr<video::CMaterial>(),
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map =
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap>());
// The vector normalised unless it is zero.
core::vector3d<f32> normalised(core::vector3d<f32> v);

} // namespace scene
} // namespace eng
