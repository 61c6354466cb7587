/*
 * Allocates or wraps one mesh buffer and keeps its vertex and index memory mapped, so that shape
 * code can read and write single vertices and indices by number. Both constructors lead to
 * locate(), which maps the buffers and records the stride and each attribute's offset; the
 * accessors then work on those raw pointers until the destructor unmaps them. VertexCount stays 0
 * until both mappings succeed, so vertex access on a failed buffer does nothing or returns zeros,
 * while setIndex() and getIndex() rely on the caller having checked valid().
 */
#include "eng/scene/CShapeBuffer.h"

#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>
#include <new>

namespace eng {
namespace scene {

namespace {

// The attributes a shape writes, with their record offsets.
const u32 ShapeAttributes[] = {video::EVA_POSITION, video::EVA_TEXCOORD0, video::EVA_NORMAL, video::EVA_COLOR0};

} // namespace

core::vector3d<f32> normalised(core::vector3d<f32> v)
{
    if (v.getLengthSQ() != 0)
        v.normalize();
    return v;
}

core::vector3d<f32> faceNormal(const core::vector3d<f32>& p0, const core::vector3d<f32>& p1,
                               const core::vector3d<f32>& p2)
{
    // Corner order sets the direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the
    // last two gives (0,0,-1). Corners on one line give a zero product, which normalised() passes
    // through.
    return normalised((p1 - p0).crossProduct(p2 - p0));
}

boost::intrusive_ptr<CMesh> makeShapeMesh(CShapeBuffer& shape,
                                          const boost::intrusive_ptr<video::CMaterial>& material,
                                          const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    boost::intrusive_ptr<CMesh> mesh(new CMesh(), false);
    mesh->addMeshBuffer(shape.buffer(), material, map);
    // The box is computed once, here, so the positions should be written before this call.
    mesh->recalculateBoundingBox();
    return mesh;
}

CShapeBuffer::CShapeBuffer(u32 attributeMask, video::IVideoDriver* driver, u32 vertexCount, u32 indexCount)
{
    if (!driver)
        return;
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(attributeMask);
    // The vertex buffer starts empty because its size depends on the stride, which is known only
    // after setupStreams() below.
    boost::intrusive_ptr<video::IBuffer> vertices = driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0,
                                                                         nullptr, true);
    // Two bytes number vertices 0 to 65,535, so 65,536 vertices still fit and 65,537 is the first
    // count that needs four bytes per index.
    WideIndices = vertexCount > 65536;
    const u32 indexSize = WideIndices ? 4 : 2;
    // The trailing parentheses zero the memory, so indices that are never written form degenerate
    // triangles on vertex 0.
    u8* indexMemory = new (std::nothrow) u8[(std::size_t)indexCount * indexSize]();
    boost::intrusive_ptr<video::IBuffer> indices =
        indexMemory ? driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, indexCount * indexSize, indexMemory,
                                           true)
                    : nullptr;
    // Once created, the index buffer owns the array; it is freed here only when no buffer took it.
    if (!indices)
        delete[] indexMemory;
    if (!streams || !vertices || !indices) {
        os::Printer::log("shape: no buffers for the mesh", ELL_ERROR);
        return;
    }
    const u16 stride = streams->setupStreams(vertices, 0xFFFFFFFFu);
    streams->setVertexCount(vertexCount);
    u8* vertexMemory = new (std::nothrow) u8[(std::size_t)stride * vertexCount]();
    if (!vertexMemory) {
        os::Printer::log("shape: no memory for the vertices", ELL_ERROR);
        return;
    }
    vertices->reset(stride * vertexCount, vertexMemory, true);
    Buffer = new CMeshBuffer();
    // The new object already carries one reference and the smart pointer added its own, so the
    // creation reference is given back.
    Buffer->drop();
    Buffer->VertexStreams = streams;
    video::CPrimitiveStream& p = Buffer->PrimitiveStream;
    p.IndexBuffer = indices;
    p.IndexOffset = 0;
    p.ElementCount = indexCount;
    p.VertexStart = 0;
    p.VertexEnd = vertexCount;
    p.IndexType = WideIndices ? video::EIT_32BIT : video::EIT_16BIT;
    p.PrimitiveType = video::EPT_TRIANGLES;
    // A failed mapping leaves Buffer set but Vertices null, so success is told by valid() and not
    // by buffer().
    locate();
}

CShapeBuffer::CShapeBuffer(const boost::intrusive_ptr<CMeshBuffer>& buffer) : Buffer(buffer)
{
    if (Buffer && Buffer->VertexStreams) {
        WideIndices = Buffer->PrimitiveStream.IndexType == video::EIT_32BIT;
        locate();
    }
}

void CShapeBuffer::locate()
{
    video::CVertexStreams& streams = *Buffer->VertexStreams;
    const video::SVertexStream* position = streams.getStream(video::EVA_POSITION);
    if (position == streams.end() || !position->Buffer)
        return;
    Vertices = static_cast<u8*>(position->Buffer->map(video::EBMA_READ_WRITE));
    if (Buffer->PrimitiveStream.IndexBuffer)
        Indices = Buffer->PrimitiveStream.IndexBuffer->map(video::EBMA_READ_WRITE);
    if (!Vertices || !Indices) {
        os::Printer::log("shape: buffers cannot be mapped", ELL_ERROR);
        Vertices = nullptr;
        return;
    }
    Stride = position->Stride;
    VertexCount = streams.getVertexCount();
    // The accessors apply these offsets to the position's mapping and stride, so the attributes
    // must be interleaved in the position's buffer. An attribute without a stream keeps offset -1.
    s32* offsets[] = {&PositionOffset, &TexCoordOffset, &NormalOffset, &ColorOffset};
    for (u32 i = 0; i < 4; ++i) {
        const video::SVertexStream* s = streams.getStream((video::E_VERTEX_ATTRIBUTE)ShapeAttributes[i]);
        if (s != streams.end() && s->Buffer)
            *offsets[i] = (s32)s->Offset;
    }
}

CShapeBuffer::~CShapeBuffer()
{
    if (!Buffer)
        return;
    if (Vertices)
        Buffer->VertexStreams->getStream(video::EVA_POSITION)->Buffer->unmap();
    if (Indices)
        Buffer->PrimitiveStream.IndexBuffer->unmap();
}

void CShapeBuffer::write(u32 v, s32 offset, const f32* values, u32 count)
{
    // Offset -1 marks a missing attribute. The range check also covers an unmapped buffer, whose
    // VertexCount is 0.
    if (offset >= 0 && v < VertexCount)
        std::memcpy(Vertices + (std::size_t)v * Stride + offset, values, count * sizeof(f32));
}

core::vector3d<f32> CShapeBuffer::getPosition(u32 v) const
{
    core::vector3d<f32> p(0, 0, 0);
    if (v < VertexCount)
        std::memcpy(&p.X, Vertices + (std::size_t)v * Stride + PositionOffset, 3 * sizeof(f32));
    return p;
}

void CShapeBuffer::setTexCoord(u32 v, f32 u, f32 t)
{
    const f32 values[2] = {u, t};
    write(v, TexCoordOffset, values, 2);
}

f32 CShapeBuffer::getTexCoordU(u32 v) const
{
    f32 u = 0;
    if (TexCoordOffset >= 0 && v < VertexCount)
        std::memcpy(&u, Vertices + (std::size_t)v * Stride + TexCoordOffset, sizeof(f32));
    return u;
}

void CShapeBuffer::setColor(u32 v, video::SColor c)
{
    if (ColorOffset >= 0 && v < VertexCount)
        std::memcpy(Vertices + (std::size_t)v * Stride + ColorOffset, &c.color, sizeof(u32));
}

void CShapeBuffer::setIndex(u32 i, u32 value)
{
    // The position i is not checked against the index count. Narrow buffers keep only the low 16
    // bits of value.
    if (WideIndices)
        static_cast<u32*>(Indices)[i] = value;
    else
        static_cast<u16*>(Indices)[i] = (u16)value;
}

u32 CShapeBuffer::getIndex(u32 i) const
{
    return WideIndices ? static_cast<const u32*>(Indices)[i] : static_cast<const u16*>(Indices)[i];
}

void CShapeBuffer::copyVertex(u32 to, u32 from)
{
    if (to < VertexCount && from < VertexCount)
        std::memcpy(Vertices + (std::size_t)to * Stride, Vertices + (std::size_t)from * Stride, Stride);
}

void CShapeBuffer::writeFaceNormals(u32 indexCount)
{
    if (!hasNormal())
        return;
    // Reads the indices as a triangle list and ignores an incomplete last triangle: with 7 indices
    // only those at 0 to 5 are used. A vertex shared by several triangles ends up with the normal
    // of the last one, so flat shading needs separate vertices per face.
    for (u32 i = 0; i + 2 < indexCount; i += 3) {
        const u32 a = getIndex(i), b = getIndex(i + 1), c = getIndex(i + 2);
        const core::vector3d<f32> n = faceNormal(getPosition(a), getPosition(b), getPosition(c));
        setNormal(a, n);
        setNormal(b, n);
        setNormal(c, n);
    }
}

} // namespace scene
} // namespace eng
