// After compilation: solid batches first, static segments first within each batch, with the
// batch's vertex and index data rearranged to match, and the segment boxes assigned.
#include "eng/scene/CBatchMesh.h"

#include "eng/core/ProcessBuffer.h"
#include "eng/os/Printer.h"
#include "eng/scene/SceneMaterial.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace scene {

namespace {

// One segment's place before and after the rearrangement.
struct SMove {
    SSegment Record;
    u32 OldVertex;
    u32 OldIndex;
};

// Copies the byte spans [from, from + length) to [to, to + length), both clipped to size.
void copyClipped(u8* target, const u8* source, u64 size, u64 to, u64 from, u64 length)
{
    if (from >= size || to >= size)
        return;
    const u64 n = std::min(length, std::min(size - from, size - to));
    std::memcpy(target + to, source + from, (size_t)n);
}

// Moves each segment's vertex records (one block of `stride` bytes per vertex from `base`).
void moveVertices(video::IBuffer& buffer, u32 base, u32 stride, const std::vector<SMove>& moves)
{
    u8* data = static_cast<u8*>(buffer.map(video::EBMA_LOCAL_READ_WRITE));
    if (!data) {
        os::Printer::log("batch mesh: the vertex buffer cannot be mapped", ELL_ERROR);
        return;
    }
    const u32 size = buffer.getSize();
    core::SScopedProcessArray<u8> copy(size);
    if (copy) {
        std::memcpy(copy.get(), data, size);
        for (const SMove& m : moves)
            copyClipped(data, copy.get(), size, base + (u64)m.Record.VertexBegin * stride,
                        base + (u64)m.OldVertex * stride, (u64)(m.Record.VertexEnd - m.Record.VertexBegin) * stride);
    }
    buffer.unmap();
}

// Moves each segment's 16-bit indices and shifts them by its vertex displacement.
void moveIndices(const video::CPrimitiveStream& primitives, const std::vector<SMove>& moves)
{
    if (!primitives.IndexBuffer || primitives.IndexType != video::EIT_16BIT)
        return;
    video::IBuffer& buffer = *primitives.IndexBuffer;
    u8* data = static_cast<u8*>(buffer.map(video::EBMA_LOCAL_READ_WRITE));
    if (!data) {
        os::Printer::log("batch mesh: the index buffer cannot be mapped", ELL_ERROR);
        return;
    }
    const u32 size = buffer.getSize();
    const u32 count = size > primitives.IndexOffset ? (size - primitives.IndexOffset) / 2 : 0;
    u16* indices = reinterpret_cast<u16*>(data + primitives.IndexOffset);
    core::SScopedProcessArray<u16> copy(count);
    if (copy) {
        std::memcpy(copy.get(), indices, (size_t)count * 2);
        for (const SMove& m : moves) {
            const int shift = (int)m.Record.VertexBegin - (int)m.OldVertex;
            for (u32 i = 0; i < m.Record.IndexEnd - m.Record.IndexBegin; ++i)
                if (m.Record.IndexBegin + i < count && m.OldIndex + i < count)
                    indices[m.Record.IndexBegin + i] = (u16)(copy[m.OldIndex + i] + shift);
        }
    }
    buffer.unmap();
}

// Vertex records of the streams' one interleaved buffer; false when they span several.
bool vertexLayout(const video::CVertexStreams& streams, video::IBuffer*& buffer, u32& base, u32& stride)
{
    buffer = nullptr;
    base = 0xFFFFFFFFu;
    stride = 0;
    for (const video::SVertexStream& s : streams) {
        if (!s.Buffer)
            continue;
        if ((buffer && buffer != s.Buffer.get()) || (stride && stride != s.Stride))
            return false;
        buffer = s.Buffer.get();
        stride = s.Stride;
        base = std::min(base, s.Offset);
    }
    if (buffer && stride)
        base %= stride;
    return buffer && stride;
}

} // namespace

u32 CBatchMesh::sort(video::IVideoDriver* driver)
{
    DynamicBatchCount = 0;
    BoundingBoxDirty = true;
    u32 i = 0;
    u32 end = (u32)Batches.size();
    while (i < end) {
        if (isTransparent(Batches[i].Material.get()))
            std::swap(Batches[i], Batches[--end]);
        else
            ++i;
    }
    // Batches keep their records where they are; the table follows the new batch order.
    for (u32 b = 0; b < Batches.size(); ++b) {
        SBatch& batch = Batches[b];
        u32 statics = 0;
        for (u32 k = batch.FirstSegment; k < batch.EndSegment; ++k)
            statics += getRecord(k).isDynamic() ? 0 : 1;
        batch.StaticSegmentCount = (u16)statics;
        if (statics != batch.getSegmentCount()) {
            ++DynamicBatchCount;
            if (batch.Buffer)
                batch.Buffer->IsAppendBuffer = true;
            if (statics != 0)
                reorderMixedBatch(batch);
        }
        linkSegments(b, driver);
    }
    assignStaticBoxes();
    return end;
}

void CBatchMesh::reorderMixedBatch(SBatch& batch)
{
    std::vector<SMove> moves;
    for (int pass = 0; pass < 2; ++pass)
        for (u32 k = batch.FirstSegment; k < batch.EndSegment; ++k)
            if (getRecord(k).isDynamic() == (pass == 1))
                moves.push_back({getRecord(k), getRecord(k).VertexBegin, getRecord(k).IndexBegin});
    u32 vertex = 0;
    u32 index = 0;
    for (SMove& m : moves) {
        SSegment& r = m.Record;
        const u16 vertexShift = (u16)(vertex - r.VertexBegin);
        r.VertexBegin = (u16)(r.VertexBegin + vertexShift);
        r.VertexEnd = (u16)(r.VertexEnd + vertexShift);
        r.VertexLimit = (u16)(r.VertexLimit + vertexShift);
        const u32 indexShift = index - r.IndexBegin;
        r.IndexBegin += indexShift;
        r.IndexEnd += indexShift;
        r.IndexLimit += indexShift;
        vertex = r.VertexEnd;
        index = r.IndexEnd;
    }
    if (batch.Buffer) {
        video::IBuffer* vertexBuffer = nullptr;
        u32 base = 0;
        u32 stride = 0;
        if (batch.Buffer->VertexStreams && vertexLayout(*batch.Buffer->VertexStreams, vertexBuffer, base, stride))
            moveVertices(*vertexBuffer, base, stride, moves);
        else
            os::Printer::log("batch mesh: vertex data not interleaved in one buffer; left in place", ELL_ERROR);
        moveIndices(batch.Buffer->PrimitiveStream, moves);
    }
    for (u32 k = 0; k < moves.size(); ++k)
        getRecord(batch.FirstSegment + k) = moves[k].Record;
}

void CBatchMesh::linkSegments(u32 batchIndex, video::IVideoDriver* driver)
{
    const SBatch& batch = Batches[batchIndex];
    for (u32 k = 0; k < batch.getSegmentCount(); ++k) {
        SSegment& s = getRecord(batch.FirstSegment + k);
        SegmentInfos[s.Index] = {batchIndex, k};
        if (!s.Source)
            continue;
        if (!s.Source->DriverBinding && driver)
            s.Source->DriverBinding = driver->createBinding();
        if (s.Source->DriverBinding) {
            s.Source->DriverBinding->setBatch(this, Alive, s.Index);
        }
    }
}

void CBatchMesh::assignStaticBoxes()
{
    u32 statics = 0;
    for (const SBatch& batch : Batches)
        statics += batch.StaticSegmentCount;
    StaticSegmentBoxes.assign(statics, core::aabbox3d<f32>());
    u32 next = 0;
    for (u32 i = 0; i < getSegmentCount(); ++i) {
        SSegment& s = getRecord(i);
        if (!s.isDynamic() && next < statics)
            s.setBox(&StaticSegmentBoxes[next++], false);
    }
}

} // namespace scene
} // namespace eng
