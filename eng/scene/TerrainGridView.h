/*
 * Gives typed access to vertices held in a mesh buffer. The view stores a raw pointer and no
 * reference to the buffer, so the buffer must outlive it. Setters skip attributes the buffer lacks
 * and normal() then answers straight up, but position() and height() need a position stream.
 */
#pragma once
// Direct access to the interleaved memory vertices of a terrain buffer, attribute by attribute.
#include "eng/core/SColor.h"
#include "eng/core/vector3d.h"
#include "eng/scene/CMeshBuffer.h"

namespace eng {
namespace scene {
namespace terrain {

class CGridView {
public:
    explicit CGridView(const boost::intrusive_ptr<CMeshBuffer>& buffer);

    bool valid() const { return Data != nullptr; }
    bool has(video::E_VERTEX_ATTRIBUTE attribute) const { return offsetOf(attribute) >= 0; }
    u8* data() const { return Data; }
    u32 bytes() const { return Bytes; }

    core::vector3d<f32> position(u32 v) const;
    // Passing the address of X with a count of 3 relies on X, Y and Z lying next to each other.
    void setPosition(u32 v, const core::vector3d<f32>& p) { write(v, video::EVA_POSITION, &p.X, 3); }
    f32& height(u32 v) const { return floatAt(v, video::EVA_POSITION)[1]; }
    void setNormal(u32 v, const core::vector3d<f32>& n) { write(v, video::EVA_NORMAL, &n.X, 3); }
    core::vector3d<f32> normal(u32 v) const;
    void setTexCoord(u32 v, video::E_VERTEX_ATTRIBUTE set, f32 s, f32 t);
    void setColor(u32 v, video::SColor c);

private:
    s32 offsetOf(video::E_VERTEX_ATTRIBUTE attribute) const;
    f32* floatAt(u32 v, video::E_VERTEX_ATTRIBUTE attribute) const;
    void write(u32 v, video::E_VERTEX_ATTRIBUTE attribute, const f32* values, u32 count);

    u8* Data = nullptr;
    u32 Bytes = 0;
    u32 Stride = 0;
    // Has no initialiser here; the constructor sets each slot to -1, meaning absent.
    s32 Offsets[video::EVA_COLOR0 + 1];
};

} // namespace terrain
} // namespace scene
} // namespace eng
