/*
 * Gives vertex streams memory to be written into and takes it back afterwards. A request lays the
 * masked records out as one interleaved vertex, points them at a buffer and shifts their offsets
 * so that vertexStart lands on the buffer's first byte. Temporary requests borrow a buffer from
 * the driver's ReusableProcessBuffers and must be released with the same range start and mask to
 * refill that pool. Binding requests keep their bytes in a CDriverBinding, where a later request
 * for the same range and mask finds them again. A binding attached to a live batch mesh gets no
 * memory of its own; its streams are pointed at the batch's vertices.
 */
#include "eng/video/CDriverBinding.h"

#include "eng/core/ProcessBuffer.h"
#include "eng/os/Printer.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/IVideoDriver.h"

#include <new>

namespace eng {
namespace video {

// Null until the scene graph installs it; until then a request on a binding with a batch ends in
// EDAR_FAILED.
CDriverBinding::BatchSegmentResolver CDriverBinding::ResolveBatchSegment = nullptr;

CDriverBinding::CDriverBinding(IVideoDriver* driver) : Driver(driver) {}

CDriverBinding::~CDriverBinding()
{
    // Emptied here, not through the driver: the mesh buffer holding this binding may outlive it.
    if (ProcessBuffer)
        ProcessBuffer->reset(0, nullptr, false);
    ProcessBuffer.reset();
}

namespace detail {

namespace {

// Bytes of one interleaved vertex of the masked records.
u64 vertexSizeOf(u32 mask, const CVertexStreams& streams)
{
    // Must count the same records as getStrides: allocateProcessBuffer sizes the memory by this
    // sum and lays the records out by that one.
    u64 total = 0;
    for (const SVertexStream& r : streams)
        if (mask & (1u << r.Attribute))
            total += r.getValueSize();
    return total;
}

} // namespace

// Each masked record starts where the previous one ended: values of 12, 12 and 8 bytes get offsets
// 0, 12 and 24, and 32 is returned. The result has to fit the u16 Stride of a record. Unmasked
// records are left alone.
u16 getStrides(u32 mask, const boost::intrusive_ptr<CVertexStreams>& streams)
{
    if (!streams)
        return 0;
    u32 total = 0;
    for (SVertexStream& r : *streams) {
        if (!(mask & (1u << r.Attribute)))
            continue;
        r.Offset = total;
        total += r.getValueSize();
    }
    if (total > 0xFFFF) {
        os::Printer::logf(ELL_ERROR, "process buffer: vertex of %u bytes is too large", (unsigned)total);
        return 0;
    }
    return (u16)total;
}

// baseOffset is normally negative, and the sum may wrap in the u32 offset. For vertexStart 100 and
// stride 32 it is -3200, so a record at 12 gets -3188, and vertex 100 is read at -3188 + 3200 =
// 12. Draws can thus keep their original vertex numbers.
void assignBuffer(const boost::intrusive_ptr<IBuffer>& buffer, u32 stride, int baseOffset, u32 mask,
                  const boost::intrusive_ptr<CVertexStreams>& streams)
{
    if (!streams)
        return;
    for (SVertexStream& r : *streams) {
        if (!(mask & (1u << r.Attribute)))
            continue;
        r.Buffer = buffer;
        r.Stride = (u16)stride;
        r.Offset = (u32)((s64)r.Offset + baseOffset);
    }
    streams->updateHomogeneityInternal(true);
}

// Detaches the masked records and returns the buffer of the first one, so the masked records are
// expected to share a single buffer, as assignBuffer leaves them.
boost::intrusive_ptr<IBuffer> clearBuffer(u32 vertexStart, u32 mask, const boost::intrusive_ptr<CVertexStreams>& streams)
{
    boost::intrusive_ptr<IBuffer> result;
    if (!streams)
        return result;
    u32 firstStride = 0;
    bool first = true;
    for (SVertexStream& r : *streams) {
        if (!(mask & (1u << r.Attribute)))
            continue;
        // Taken before the fields are wiped below, as the first record supplies the stride used
        // for all of them.
        if (first) {
            result = r.Buffer;
            firstStride = r.Stride;
            first = false;
        }
        r.Buffer.reset();
        r.Stride = 0;
        r.Offset = (u32)((s64)r.Offset - (s64)vertexStart * firstStride);
    }
    streams->updateHomogeneityInternal(true);
    return result;
}

bool SProcessBufferHeapBufferAllocator::fill(u32 bytes)
{
    // The limit also keeps the size within int, which the heap call takes.
    if (!Buffer || bytes > MaxProcessBufferBytes)
        return false;
    void* memory = core::allocProcessBuffer((int)bytes);
    if (!memory)
        return false;
    // The false marks the memory as not owned by the buffer, so release has to hand it back to the
    // heap.
    Buffer->reset(bytes, memory, false);
    return true;
}

void SProcessBufferHeapBufferAllocator::release()
{
    if (!Buffer)
        return;
    // Mapping recovers the pointer, which must happen before the reset drops it. The buffer lets
    // go of the memory before the heap gets it back, so it never refers to memory that was already
    // returned.
    void* memory = Buffer->map(EBMA_LOCAL_WRITE);
    // The mapping only names the memory; it ends here so the pooled buffer is not left mapped.
    if (memory)
        Buffer->unmap();
    Buffer->reset(0, nullptr, false);
    core::releaseProcessBuffer(memory);
}

template <class Driver>
bool SNewBufferAllocator<Driver>::fill(u32 bytes)
{
    if (!Buffer || bytes > MaxProcessBufferBytes)
        return false;
    // The nothrow form turns a shortage of memory into a false result instead of an exception.
    u8* memory = new (std::nothrow) u8[bytes];
    if (!memory)
        return false;
    Buffer->reset(bytes, memory, true);
    return true;
}

// No delete is needed: fill passed true for ownership, so the buffer disposes of the memory on
// reset.
template <class Driver>
void SNewBufferAllocator<Driver>::release()
{
    if (Buffer)
        Buffer->reset(0, nullptr, false);
}

// The template bodies are in this source file, so other sources can link only against the
// instantiations named here and below. A new allocator or driver type needs its own lines.
template struct SNewBufferAllocator<IVideoDriver>;

// The caller puts the target buffer into the allocator first. The result is null for an empty
// range, an empty mask or a refused size, and stride is then left unset.
template <class Allocator>
boost::intrusive_ptr<IBuffer> allocateProcessBuffer(u32 vertexStart, u32 vertexEnd, u32 mask,
                                                    const boost::intrusive_ptr<CVertexStreams>& streams,
                                                    Allocator& allocator, u16& stride)
{
    if (!streams || mask == 0 || vertexStart >= vertexEnd)
        return nullptr;
    // Sized before any record changes: a request that cannot be met leaves the streams as they were.
    const u64 vertexSize = vertexSizeOf(mask, *streams);
    // 1000 vertices of 32 bytes ask for 32000 bytes. The 64-bit product is checked against the
    // limit before it is narrowed for fill.
    const u64 bytes = vertexSize * (vertexEnd - vertexStart);
    if (vertexSize == 0 || vertexSize > 0xFFFF || bytes > MaxProcessBufferBytes) {
        os::Printer::logf(ELL_ERROR, "process buffer: %llu bytes refused", (unsigned long long)bytes);
        return nullptr;
    }
    if (!allocator.fill((u32)bytes))
        return nullptr;
    // Cannot return 0 here, because the same sum was found to lie between 1 and 0xFFFF above.
    stride = getStrides(mask, streams);
    assignBuffer(allocator.Buffer, stride, (int)(-(s64)vertexStart * stride), mask, streams);
    return allocator.Buffer;
}

// The buffer is found through the streams, not passed in. It comes back without memory, ready to
// be filled again, or null when no masked record had one.
template <class Allocator>
boost::intrusive_ptr<IBuffer> releaseProcessBuffer(u32 vertexStart, u32 mask,
                                                   const boost::intrusive_ptr<CVertexStreams>& streams,
                                                   Allocator& allocator)
{
    if (!streams || mask == 0)
        return nullptr;
    boost::intrusive_ptr<IBuffer> buffer = clearBuffer(vertexStart, mask, streams);
    allocator.Buffer = buffer;
    allocator.release();
    return buffer;
}

template boost::intrusive_ptr<IBuffer> allocateProcessBuffer<SProcessBufferHeapBufferAllocator>(
    u32, u32, u32, const boost::intrusive_ptr<CVertexStreams>&, SProcessBufferHeapBufferAllocator&, u16&);
template boost::intrusive_ptr<IBuffer> allocateProcessBuffer<SNewBufferAllocator<IVideoDriver>>(
    u32, u32, u32, const boost::intrusive_ptr<CVertexStreams>&, SNewBufferAllocator<IVideoDriver>&, u16&);
template boost::intrusive_ptr<IBuffer> allocateProcessBuffer<SReuseBufferAllocator>(
    u32, u32, u32, const boost::intrusive_ptr<CVertexStreams>&, SReuseBufferAllocator&, u16&);
template boost::intrusive_ptr<IBuffer> releaseProcessBuffer<SProcessBufferHeapBufferAllocator>(
    u32, u32, const boost::intrusive_ptr<CVertexStreams>&, SProcessBufferHeapBufferAllocator&);
template boost::intrusive_ptr<IBuffer> releaseProcessBuffer<SNewBufferAllocator<IVideoDriver>>(
    u32, u32, const boost::intrusive_ptr<CVertexStreams>&, SNewBufferAllocator<IVideoDriver>&);

} // namespace detail

// Serves a matching request from the bytes already held, and otherwise makes new memory only if
// allocate is set. EDAR_MISMATCH means that bytes are held for another range or mask, EDAR_NOTHING
// that none are held.
E_DRIVER_ALLOCATION_RESULT CDriverBinding::getProcessBuffer(IVideoDriver* driver, u32 vertexStart, u32 vertexEnd,
                                                            u32 mask, const boost::intrusive_ptr<CVertexStreams>& streams,
                                                            bool allocate)
{
    const bool filled = ProcessBuffer && ProcessBuffer->getData();
    const bool matches = VertexStart == vertexStart && VertexEnd == vertexEnd && AttributeMask == mask;
    if (filled && matches) {
        // Only the streams are set up again; the bytes stay as last written. The equal range and
        // mask stand in for a size check, as this allocator makes none.
        detail::SReuseBufferAllocator reuse;
        reuse.Buffer = ProcessBuffer;
        u16 stride = 0;
        if (detail::allocateProcessBuffer(vertexStart, vertexEnd, mask, streams, reuse, stride))
            return EDAR_ALLOCATED;
        return EDAR_FAILED;
    }
    if (allocate) {
        detail::SNewBufferAllocator<IVideoDriver> fresh;
        fresh.Buffer = ProcessBuffer;
        if (!fresh.Buffer && driver)
            fresh.Buffer = driver->createBuffer(EBT_VERTEX, EBU_MEMORY, 0, nullptr, true);
        if (!fresh.Buffer)
            return EDAR_FAILED;
        u16 stride = 0;
        // A failed request must not report the bytes of an earlier one as its own.
        const bool made = detail::allocateProcessBuffer(vertexStart, vertexEnd, mask, streams, fresh, stride) != nullptr;
        // Kept even on failure, so that a newly created empty buffer serves the next request. The
        // range fields below change only on success and so go on describing the bytes actually
        // held.
        ProcessBuffer = fresh.Buffer;
        if (!made)
            return EDAR_FAILED;
        VertexStart = vertexStart;
        VertexEnd = vertexEnd;
        AttributeMask = mask;
        Stride = stride;
        return ProcessBuffer->getData() ? EDAR_ALLOCATED : EDAR_FAILED;
    }
    return filled ? EDAR_MISMATCH : EDAR_NOTHING;
}

CDriverBinding* IVideoDriver::createBinding() { return new CDriverBinding(this); }

E_DRIVER_ALLOCATION_RESULT IVideoDriver::getProcessBuffer(E_PROCESS_BUFFER_TYPE type, u32 vertexStart, u32 vertexEnd,
                                                          u32 attributeMask,
                                                          const boost::intrusive_ptr<CVertexStreams>& streams,
                                                          CDriverBinding** binding, bool allocate)
{
    if (type == EPBT_BINDING) {
        if (!binding) {
            os::Printer::log("getProcessBuffer: no place for the driver binding", ELL_ERROR);
            return EDAR_FAILED;
        }
        if (!*binding)
            *binding = createBinding();
        CDriverBinding* b = *binding;
        scene::CBatchMesh* batch = b->getBatch();
        if (!batch)
            return b->getProcessBuffer(this, vertexStart, vertexEnd, attributeMask, streams, allocate);

        // The geometry lives in a compiled batch: point the streams at its segment.
        boost::intrusive_ptr<CVertexStreams> batchStreams;
        u32 firstVertex = 0;
        if (!streams || !CDriverBinding::ResolveBatchSegment ||
            !CDriverBinding::ResolveBatchSegment(batch, b->SegmentIndex, batchStreams, firstVertex) ||
            !batchStreams) {
            os::Printer::logf(ELL_ERROR, "getProcessBuffer: batch segment %u cannot be reached",
                              (unsigned)b->SegmentIndex);
            return EDAR_FAILED;
        }
        // The batch holds the geometry, so the binding's own copy is dropped and its range
        // cleared.
        b->ProcessBuffer.reset();
        b->VertexStart = b->VertexEnd = b->AttributeMask = 0;
        const u32 mask = attributeMask & streams->getAttributeMask() & batchStreams->getAttributeMask();
        // The search resumes at the last match, so both sets of streams must list their shared
        // attributes in the same order.
        const SVertexStream* from = batchStreams->begin();
        for (SVertexStream& r : *streams) {
            if (!(mask & (1u << r.Attribute)))
                continue;
            from = batchStreams->getStream((E_VERTEX_ATTRIBUTE)r.Attribute, from, batchStreams->end());
            if (from == batchStreams->end())
                break;
            r.Buffer = from->Buffer;
            r.Type = from->Type;
            r.Count = from->Count;
            r.Stride = from->Stride;
            // Rebases from the caller's vertex numbers to the batch's. With firstVertex 500,
            // vertexStart 100, stride 32 and a source offset of 0, the result is 12800, and vertex
            // 100 is read at 12800 + 3200 = 16000, which is 500 * 32.
            r.Offset = (u32)((s64)from->Offset + (s64)from->Stride * ((s64)firstVertex - (s64)vertexStart));
        }
        streams->updateHomogeneityInternal(true);
        // The value 5 includes the bit of value 4 that writers test, as EDAR_ALLOCATED does; the
        // failure results do not.
        return EDAR_BATCH;
    }
    if (type == EPBT_TEMPORARY) {
        // A binding that already has bytes or a live batch needs no temporary copy, and the
        // streams are left untouched.
        if (binding && *binding && (((*binding)->ProcessBuffer && (*binding)->ProcessBuffer->getData()) ||
                                    (*binding)->getBatch()))
            return EDAR_NOTHING;
        if (ReusableProcessBuffers.empty()) {
            boost::intrusive_ptr<IBuffer> b = createBuffer(EBT_VERTEX, EBU_MEMORY, 0, nullptr, true);
            if (!b)
                return EDAR_FAILED;
            ReusableProcessBuffers.push_back(b);
        }
        detail::SProcessBufferHeapBufferAllocator heap;
        heap.Buffer = ReusableProcessBuffers.back();
        u16 stride = 0;
        if (!detail::allocateProcessBuffer(vertexStart, vertexEnd, attributeMask, streams, heap, stride))
            return EDAR_FAILED;
        // Popped only after success, so a failed request leaves the buffer in the pool. From here
        // the streams hold it until releaseProcessBuffer puts it back.
        ReusableProcessBuffers.pop_back();
        return EDAR_ALLOCATED;
    }
    return EDAR_ALLOCATED;
}

void IVideoDriver::releaseProcessBuffer(E_PROCESS_BUFFER_TYPE type, const boost::intrusive_ptr<CVertexStreams>& streams,
                                        u32 vertexStart, u32 attributeMask, CDriverBinding* binding)
{
    if (type == EPBT_TEMPORARY) {
        detail::SProcessBufferHeapBufferAllocator heap;
        // The release empties the buffer before it is pooled again. With null streams or a zero
        // mask the result is null and nothing is pooled.
        boost::intrusive_ptr<IBuffer> buffer = detail::releaseProcessBuffer(vertexStart, attributeMask, streams, heap);
        if (buffer)
            ReusableProcessBuffers.push_back(buffer);
        return;
    }
    if (type == EPBT_BINDING) {
        if (streams) {
            detail::SNewBufferAllocator<IVideoDriver> fresh;
            // The binding still refers to this buffer but its memory is gone, so the next
            // getProcessBuffer finds it unfilled even if range and mask match.
            detail::releaseProcessBuffer(vertexStart, attributeMask, streams, fresh);
        } else if (binding && binding->ProcessBuffer) {
            binding->ProcessBuffer->reset(0, nullptr, false);
        }
    }
}

void IVideoDriver::drawMeshBuffer(const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer)
{
    if (!meshBuffer)
        return;
    // The cast is needed because draw takes the address of the binding pointer, where
    // getProcessBuffer may store a new binding. Keeping it in the mesh buffer lets later draws
    // find the same binding.
    scene::CMeshBuffer* m = const_cast<scene::CMeshBuffer*>(meshBuffer.get());
    draw(m->VertexStreams, m->PrimitiveStream, &m->DriverBinding, meshBuffer);
}

} // namespace video
} // namespace eng
