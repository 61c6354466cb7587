#pragma once
// An append-only mesh buffer: batched geometry is written into its vertex
// buffer and 16-bit index buffer up to their capacities.
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/IBuffer.h"

#include <vector>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace scene {

class CAppendMeshBuffer : public CMeshBuffer {
public:
    // Capacities in bytes; the streams cover the attributes of the mask.
    CAppendMeshBuffer(u32 vertexCapacity, u32 indexCapacity, video::IVideoDriver* driver, video::E_BUFFER_USAGE usage,
                      u32 attributeMask);
    ~CAppendMeshBuffer() override;

    // Points the attribute's record at the vertex buffer (stride 0 until adjustStride).
    // False (logged) for an attribute the streams do not have.
    bool configureStream(u8 attribute, int offset, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type, u16 count);
    void adjustStride(u16 stride);
    // Used counts to 0, buffers unmapped, configured streams removed.
    void reset();
    // Used counts to 0; nothing else changes.
    void clear();

    bool isMapped() const { return MappedVertices != nullptr || MappedIndices != nullptr; }
    // The mask of the attributes configured since the last reset.
    u32 getConfiguredAttributes() const;
    // A new stream set over the given vertex buffer with the configured streams.
    boost::intrusive_ptr<video::CVertexStreams> allocateConfiguredVertexStreams(
        const boost::intrusive_ptr<video::IBuffer>& vertexBuffer) const;
    // True when a buffer had to be given local memory at construction.
    bool hasLocalStorage() const { return LocalStorage; }

    u32 VertexCapacity;
    u32 VertexBytesUsed;
    u32 IndexCapacity;
    u32 IndexBytesUsed;
    u16 VertexStride;
    u16 IndexSize;
    void* MappedVertices;
    void* MappedIndices;
    boost::intrusive_ptr<video::IBuffer> VertexBuffer;
    boost::intrusive_ptr<video::IBuffer> IndexBuffer;
    // Filled by a batch baker: compared to tell whether a buffer needs configuring again.
    std::vector<u8> StreamConfiguration;

private:
    void unmapBuffers();

    bool LocalStorage;
    // The attributes given to configureStream since the last reset, in call order.
    std::vector<u8> ConfiguredAttributes;
};

} // namespace scene
} // namespace eng
