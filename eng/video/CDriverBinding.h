#pragma once
#include "eng/video/CVertexStreams.h"

#include <memory>

namespace eng {
namespace scene {
class CBatchMesh;
}
namespace video {

class IVideoDriver;

enum E_PROCESS_BUFFER_TYPE { EPBT_TEMPORARY = 0, EPBT_BINDING = 1 };

// Results of IVideoDriver::getProcessBuffer. Writers test the bit of value 4.
enum E_DRIVER_ALLOCATION_RESULT {
    EDAR_ALLOCATED = 4,
    EDAR_BATCH = 5,
    EDAR_FAILED = 8,
    EDAR_MISMATCH = 9,
    EDAR_NOTHING = 16
};

// Keeps one mesh buffer's process buffer between frames.
class CDriverBinding {
public:
    explicit CDriverBinding(IVideoDriver* driver);
    virtual ~CDriverBinding();

    // Type-1 process buffer of the binding (see IVideoDriver::getProcessBuffer).
    E_DRIVER_ALLOCATION_RESULT getProcessBuffer(IVideoDriver* driver, u32 vertexStart, u32 vertexEnd, u32 mask,
                                                const boost::intrusive_ptr<CVertexStreams>& streams, bool allocate);

    IVideoDriver* getDriver() const { return Driver; }

    boost::intrusive_ptr<IBuffer> ProcessBuffer;
    u32 VertexStart = 0;
    u32 VertexEnd = 0;
    u32 AttributeMask = 0;
    u16 Stride = 0;
    // Set by a batch mesh that holds this geometry, with a token that expires with the mesh: a
    // binding that outlives its batch mesh no longer reaches it.
    void setBatch(scene::CBatchMesh* batch, std::weak_ptr<const void> alive, u32 segment)
    {
        BatchReference = batch;
        BatchAlive = std::move(alive);
        SegmentIndex = segment;
    }
    scene::CBatchMesh* getBatch() const { return BatchAlive.expired() ? nullptr : BatchReference; }
    // The segment within the batch mesh.
    u32 SegmentIndex = 0;

    // How the driver reaches the vertex data of a batch segment: the streams of
    // the segment's mesh buffer and the segment's first vertex. Installed by the
    // scene graph, which owns the batch mesh layout; false for a bad segment.
    typedef bool (*BatchSegmentResolver)(const scene::CBatchMesh* batch, u32 segment,
                                         boost::intrusive_ptr<CVertexStreams>& streams, u32& firstVertex);
    static BatchSegmentResolver ResolveBatchSegment;

protected:
    virtual void onDelete() {}

private:
    CDriverBinding(const CDriverBinding&) = delete;
    CDriverBinding& operator=(const CDriverBinding&) = delete;

    IVideoDriver* Driver;
    scene::CBatchMesh* BatchReference = nullptr;
    std::weak_ptr<const void> BatchAlive;
};

namespace detail {

// Interleaved layout of the masked records: offsets set, vertex size returned.
u16 getStrides(u32 mask, const boost::intrusive_ptr<CVertexStreams>& streams);
void assignBuffer(const boost::intrusive_ptr<IBuffer>& buffer, u32 stride, int baseOffset, u32 mask,
                  const boost::intrusive_ptr<CVertexStreams>& streams);
boost::intrusive_ptr<IBuffer> clearBuffer(u32 vertexStart, u32 mask, const boost::intrusive_ptr<CVertexStreams>& streams);

// Largest process buffer handed out.
const u32 MaxProcessBufferBytes = 0x7FFFFFF0u;

// Memory from the process-buffer heap, not owned by the buffer.
struct SProcessBufferHeapBufferAllocator {
    boost::intrusive_ptr<IBuffer> Buffer;
    bool fill(u32 bytes);
    void release();
};

// Memory from new[], owned by the buffer.
template <class Driver>
struct SNewBufferAllocator {
    boost::intrusive_ptr<IBuffer> Buffer;
    bool fill(u32 bytes);
    void release();
};

// The buffer as it is.
struct SReuseBufferAllocator {
    boost::intrusive_ptr<IBuffer> Buffer;
    bool fill(u32) { return Buffer != nullptr; }
    void release() {}
};

template <class Allocator>
boost::intrusive_ptr<IBuffer> allocateProcessBuffer(u32 vertexStart, u32 vertexEnd, u32 mask,
                                                    const boost::intrusive_ptr<CVertexStreams>& streams,
                                                    Allocator& allocator, u16& stride);
template <class Allocator>
boost::intrusive_ptr<IBuffer> releaseProcessBuffer(u32 vertexStart, u32 mask,
                                                   const boost::intrusive_ptr<CVertexStreams>& streams,
                                                   Allocator& allocator);

} // namespace detail
} // namespace video
} // namespace eng
