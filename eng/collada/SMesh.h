#pragma once
// The typed records of a scene-database mesh as the mesh buffers read them:
// the mesh, its vertex sources (interleaved or split), its parts and the
// buffer configurations. Buffers made from a record are cached in it, so
// every mesh buffer built from the same record shares them.
#include "eng/core/engTypes.h"
#include "eng/video/IBuffer.h"

#include <vector>

namespace eng {
namespace collada {

// How a mesh's buffers are uploaded.
struct SBufferConfig {
    u32 Usage = video::EBU_STATIC;
    u8 BindNow = 0;
    u8 DiscardLocalCopy = 0;
};

// A stored value v stands for v * Scale + Offset.
struct SDequantization {
    f32 Scale[3] = {1, 1, 1};
    f32 Offset[3] = {0, 0, 0};
};

// One source inside the interleaved vertex data.
struct SInterleavedSource {
    u32 Offset = 0;
    u32 Type = 6;
    u16 Count = 0;
    const SDequantization* Dequantization = nullptr;
};

// All sources of a mesh in one block of vertices with a common stride.
struct SInterleavedLayout {
    u32 Stride = 0;
    std::vector<SInterleavedSource> Sources;
    const void* Data = nullptr;
    u32 DataSize = 0;
    boost::intrusive_ptr<video::IBuffer> Buffer;
};

// One source of a split mesh: ValueCount scalars of Count components each vertex.
struct SSource {
    u32 Type = 6;
    u16 Count = 0;
    u32 ValueCount = 0;
    const void* Data = nullptr;
    boost::intrusive_ptr<video::IBuffer> Buffer;
};

// Primitive codes of a part.
enum E_PRIMITIVE { EP_TRIANGLES = 0, EP_TRIANGLE_STRIP, EP_LINES, EP_LINE_STRIP, EP_LINE_LOOP, EP_COUNT };

// One part of a mesh: which sources feed which attribute (negative: absent), and its indices.
struct SMeshBuffer {
    u32 Primitive = EP_TRIANGLES;
    s8 Position = 0;
    s8 Normal = -1;
    s8 Color0 = -1;
    s8 Color1 = -1;
    s8 TexCoord[4] = {-1, -1, -1, -1};
    s8 Binormal[4] = {-1, -1, -1, -1};
    s8 Tangent[4] = {-1, -1, -1, -1};
    s8 SkinWeights = -1;
    s8 SkinIndices = -1;
    u32 FirstVertex = 0;
    u32 MaxVertexIndex = 0;
    u32 IndexCount = 0;
    // 16-bit indices while MaxVertexIndex is below 65,536, else 32-bit.
    const void* Indices = nullptr;
    u32 IndexDataSize = 0;
    boost::intrusive_ptr<video::IBuffer> IndexBuffer;
    // The mesh buffer made for this part when meshes share their buffers.
    boost::intrusive_ptr<IReferenceCounted> SharedBuffer;
};

struct SMesh {
    bool Interleaved = false;
    // The vertex count of interleaved meshes.
    u32 VertexCount = 0;
    SInterleavedLayout* Layout = nullptr;
    std::vector<SSource> Sources;
    std::vector<SMeshBuffer> Parts;
    // Minimum corner, then maximum corner.
    f32 BoundingBox[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace collada
} // namespace eng
