/*
 * Locates a mesh buffer's vertex attributes in memory and reads or writes them by byte offset. The
 * constructor records base, size, stride and offsets; the accessors rely on these and do not check
 * the vertex index, so callers test valid() first and stay below the vertex count.
 */
#include "eng/scene/TerrainGridView.h"

#include <cstring>

namespace eng {
namespace scene {
namespace terrain {

CGridView::CGridView(const boost::intrusive_ptr<CMeshBuffer>& buffer)
{
    // Done before the early return, so has() answers false on a view without a buffer.
    for (s32& offset : Offsets)
        offset = -1;
    if (!buffer || !buffer->VertexStreams)
        return;
    for (const video::SVertexStream& s : *buffer->VertexStreams) {
        // Later attributes have no slot in Offsets.
        if (!s.Buffer || s.Attribute > video::EVA_COLOR0)
            continue;
        // Each accepted stream overwrites these three, so the attributes must share one buffer and
        // stride.
        Data = static_cast<u8*>(s.Buffer->getData());
        Bytes = s.Buffer->getSize();
        Stride = s.Stride;
        Offsets[s.Attribute] = (s32)s.Offset;
    }
    // Every vertex must lie inside the memory copy.
    if (Stride == 0 || (u64)Stride * buffer->VertexStreams->getVertexCount() > Bytes)
        Data = nullptr;
}

s32 CGridView::offsetOf(video::E_VERTEX_ATTRIBUTE attribute) const
{
    // The unsigned cast turns negative values into large ones, so one comparison covers both ends.
    return (u32)attribute <= video::EVA_COLOR0 ? Offsets[attribute] : -1;
}

f32* CGridView::floatAt(u32 v, video::E_VERTEX_ATTRIBUTE attribute) const
{
    // Vertex 3 at stride 32 and offset 12 starts at byte 108. The attribute must be present, as -1
    // would also be added.
    return reinterpret_cast<f32*>(Data + (std::size_t)v * Stride + Offsets[attribute]);
}

void CGridView::write(u32 v, video::E_VERTEX_ATTRIBUTE attribute, const f32* values, u32 count)
{
    if (offsetOf(attribute) >= 0)
        std::memcpy(floatAt(v, attribute), values, count * sizeof(f32));
}

core::vector3d<f32> CGridView::position(u32 v) const
{
    const f32* p = floatAt(v, video::EVA_POSITION);
    return core::vector3d<f32>(p[0], p[1], p[2]);
}

core::vector3d<f32> CGridView::normal(u32 v) const
{
    if (offsetOf(video::EVA_NORMAL) < 0)
        return core::vector3d<f32>(0, 1, 0);
    const f32* n = floatAt(v, video::EVA_NORMAL);
    return core::vector3d<f32>(n[0], n[1], n[2]);
}

void CGridView::setTexCoord(u32 v, video::E_VERTEX_ATTRIBUTE set, f32 s, f32 t)
{
    const f32 st[2] = {s, t};
    write(v, set, st, 2);
}

void CGridView::setColor(u32 v, video::SColor c)
{
    if (offsetOf(video::EVA_COLOR0) >= 0)
        std::memcpy(Data + (std::size_t)v * Stride + Offsets[video::EVA_COLOR0], &c.color, sizeof(u32));
}

} // namespace terrain
} // namespace scene
} // namespace eng
