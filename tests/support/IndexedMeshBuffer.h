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
    boost::intrusive_ptr<video::IBuffer> vertices =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
    boost::intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(), false);
    buffer->VertexStreams = video::CVertexStreams::allocate(mask);
    const u16 stride = buffer->VertexStreams->setupStreams(vertices, mask);
    buffer->VertexStreams->setVertexCount(n);
    u8* memory = new u8[(size_t)stride * n + 1]();
    for (u32 v = 0; v < n; ++v)
        std::memcpy(memory + v * stride, &positions[v].X, 12);
    vertices->reset(stride * n, memory, true);

    const u32 bytes = (u32)indices.size() * 2;
    u8* indexMemory = new u8[bytes + 1];
    std::memcpy(indexMemory, indices.data(), bytes);
    video::CPrimitiveStream& p = buffer->PrimitiveStream;
    p.IndexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, bytes, indexMemory, true);
    p.IndexType = video::EIT_16BIT;
    p.ElementCount = (u32)indices.size();
    p.VertexEnd = n;
    return buffer;
}

} // namespace testkit
