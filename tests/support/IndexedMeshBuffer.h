/*
 * Builds engine mesh buffers from plain position and index lists, and supplies a cube as such
 * lists. The cube function appends to the two vectors, which can then go to the buffer function
 * together with a driver.
 */
#pragma once
// A mesh buffer of float positions and 16-bit triangle indices in memory.
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>
#include <vector>

namespace testkit {

inline boost::intrusive_ptr<eng::scene::CMeshBuffer> makeIndexedMeshBuffer(
    eng::video::IVideoDriver* driver, const std::vector<eng::core::vector3d<eng::f32>>& positions,
    const std::vector<eng::u16>& indices)
{
    using namespace eng;
    const u32 mask = 1u << video::EVA_POSITION;
    const u32 n = (u32)positions.size();
    // Created empty because the vertex size is known only once setupStreams has returned the
    // stride; reset then supplies the storage.
    boost::intrusive_ptr<video::IBuffer> vertices =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
    // The false makes the pointer take over the reference the new object starts with instead of
    // adding another.
    boost::intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(), false);
    buffer->VertexStreams = video::CVertexStreams::allocate(mask);
    const u16 stride = buffer->VertexStreams->setupStreams(vertices, mask);
    buffer->VertexStreams->setVertexCount(n);
    // The extra byte keeps the allocation non-empty when there are no vertices.
    u8* memory = new u8[(size_t)stride * n + 1]();
    // Copies three 4-byte floats to the start of each vertex.
    for (u32 v = 0; v < n; ++v)
        std::memcpy(memory + v * stride, &positions[v].X, 12);
    vertices->reset(stride * n, memory, true);

    const u32 bytes = (u32)indices.size() * 2;
    u8* indexMemory = new u8[bytes + 1];
    std::memcpy(indexMemory, indices.data(), bytes);
    video::CPrimitiveStream& p = buffer->PrimitiveStream;
    p.IndexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, bytes, indexMemory, true);
    p.IndexType = video::EIT_16BIT;
    // Counts indices, not triangles: the cube gives 36.
    p.ElementCount = (u32)indices.size();
    p.VertexEnd = n;
    return buffer;
}

// A cube of side 2 around the origin with four vertices per face, wound
// counter-clockwise seen from outside.
inline void makeSeparateFaceCube(std::vector<eng::core::vector3d<eng::f32>>& positions, std::vector<eng::u16>& indices)
{
    typedef eng::core::vector3d<eng::f32> V;
    const V x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Each row is a face normal n and two edge directions u and v with u cross v = n, which gives
    // the outward winding. The first row yields (1,-1,-1), (1,1,-1), (1,1,1), (1,-1,1).
    const V faces[6][3] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
    for (const auto& f : faces) {
        // Offsets the indices by the vertices already present, so the second face of a cube begun
        // on empty vectors uses 4,5,6 and 4,6,7. Indices are 16-bit, so positions must not outgrow
        // 65536 entries.
        const eng::u16 first = (eng::u16)positions.size();
        positions.insert(positions.end(), {f[0] - f[1] - f[2], f[0] + f[1] - f[2], f[0] + f[1] + f[2],
                                           f[0] - f[1] + f[2]});
        indices.insert(indices.end(), {first, eng::u16(first + 1), eng::u16(first + 2), first, eng::u16(first + 2),
                                       eng::u16(first + 3)});
    }
}

} // namespace testkit
