#pragma once
// One vertex stream mapped over a vertex range for the life of the object.
#include "eng/video/CVertexStreams.h"

namespace eng {
namespace collada {

class MappedStream {
public:
    // Needs at least `bytes` bytes per vertex inside the buffer for every vertex of [first, end).
    MappedStream(const video::SVertexStream* stream, u32 first, u32 end, u32 bytes, bool write);
    ~MappedStream();
    MappedStream(const MappedStream&) = delete;
    MappedStream& operator=(const MappedStream&) = delete;

    bool ok() const { return Base != nullptr; }
    u8* at(u32 vertex) const { return Base + Offset + u64(vertex) * Stride; }
    f32* floats(u32 vertex) const { return reinterpret_cast<f32*>(at(vertex)); }
    u32 stride() const { return Stride; }

private:
    const video::IBuffer* Buffer = nullptr;
    u8* Base = nullptr;
    u32 Offset = 0;
    u32 Stride = 0;
};

// The stream of an attribute, or null when the streams lack it.
const video::SVertexStream* findStream(const video::CVertexStreams* streams, video::E_VERTEX_ATTRIBUTE attribute);
video::SVertexStream* findStream(video::CVertexStreams* streams, video::E_VERTEX_ATTRIBUTE attribute);
// A float stream of at least `count` components.
bool isFloatStream(const video::SVertexStream* stream, u32 count);

} // namespace collada
} // namespace eng
