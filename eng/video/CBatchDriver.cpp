/*
 * Collects draws into one large append buffer instead of drawing them, and hands the filled buffer
 * to a callback on flush. A draw passes through thisAppendBatch, which may split it into clusters,
 * then appendDraws, which filters it and cuts oversized ones, then appendOne, which has the baker
 * copy it behind what is already there. initBuffer must have run, and a baker and batch material
 * must be set, before anything is collected. The buffer's used-byte counts are the shared state:
 * they place the next draw and decide when a flush is due.
 */
#include "eng/video/CBatchDriver.h"

#include "eng/os/Printer.h"
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CVertexAttributeMap.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace video {

CBatchDriver::CBatchDriver(u32 vertexCapacity, u32 indexCapacity, IVideoDriver* driver)
    : CNullDriver(driver), VertexCapacity(vertexCapacity), IndexCapacity(indexCapacity), EndOfBatchCallback(nullptr),
      SegmentCompileCallback(nullptr), SplitChoiceCallback(nullptr), GridCellSize(0.f, 0.f, 0.f), KdTreeByteLimit(0),
      UseKdTree(false)
{
    setDriverName("BatchDriver");
    setOption(EO_BATCHING, true);
    // The low 25 capability bits come from the wrapped driver; the upper seven stay this driver's
    // own.
    if (driver)
        CapabilityFlags = (CapabilityFlags & ~0x01FFFFFFu) | (driver->getCapabilities() & 0x01FFFFFFu);
}

CBatchDriver::~CBatchDriver()
{
    CompileInfo.release();
    releaseAppendBuffers();
}

void CBatchDriver::initBuffer()
{
    if (CurrentAppendBuffer)
        return;
    // The false makes intrusive_ptr take the new pointer without adding a reference.
    AppendBuffers.push_back(boost::intrusive_ptr<scene::CAppendMeshBuffer>(
        new scene::CAppendMeshBuffer(VertexCapacity, IndexCapacity, this, EBU_DYNAMIC, 0xFFFFFFFFu), false));
    AppendBufferIndex = 0;
    CurrentAppendBuffer = AppendBuffers.front();
}

// Afterwards draws are ignored until initBuffer runs again, and then dropped with a warning until
// a baker and batch material are set as well.
void CBatchDriver::releaseAppendBuffers()
{
    CurrentAppendBuffer.reset();
    AppendBuffers.clear();
    BatchBaker.reset();
    BatchMaterial.reset();
}

void CBatchDriver::draw(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                        CDriverBinding**, const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer)
{
    thisAppendBatch(streams, primitives, meshBuffer);
}

bool CBatchDriver::flush()
{
    scene::CAppendMeshBuffer* B = CurrentAppendBuffer.get();
    if (!B)
        return true;
    // Unmapped before the callback, so that it gets buffers that are ready for use.
    if (B->isMapped()) {
        if (B->MappedVertices && B->VertexBuffer)
            B->VertexBuffer->unmap();
        if (B->MappedIndices && B->IndexBuffer)
            B->IndexBuffer->unmap();
        B->MappedVertices = B->MappedIndices = nullptr;
    }
    // An empty batch is not reported.
    if (EndOfBatchCallback && B->VertexBytesUsed != 0)
        (*EndOfBatchCallback)(*B, BatchMaterial);
    // Cleared after the callback, which still needs the used counts and the content.
    B->clear();
    return true;
}

bool CBatchDriver::clusteringConfigured() const
{
    // A cell size that is not a number counts as set.
    const auto set = [](float v) { return v != 0.f || std::isnan(v); };
    // UseKdTree decides which setting counts: the byte limit with it, the cell size without it,
    // where one non-zero axis is enough.
    if (UseKdTree)
        return KdTreeByteLimit != 0;
    return set(GridCellSize.X) || set(GridCellSize.Y) || set(GridCellSize.Z);
}

u32 CBatchDriver::thisAppendBatch(const boost::intrusive_ptr<const CVertexStreams>& streams,
                                  const CPrimitiveStream& primitives,
                                  const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer)
{
    if (!streams || !CurrentAppendBuffer)
        return 0;
    bool split = clusteringConfigured();
    if (SplitChoiceCallback) {
        // Asked for every draw, whether or not clustering is configured.
        CompileInfo.set(streams, &primitives, meshBuffer);
        // The callback can forbid a split but not force one: an answer of 1 has no effect unless
        // clustering is configured.
        const bool allowed = (*SplitChoiceCallback)(nullptr, nullptr, CompileInfo) == 1;
        split = split && allowed;
    }
    TDrawList draws;
    TClusterMap clusters;
    // Fewer than two clusters would just rebuild the same draw, so it then goes in whole.
    if (split && cluster(streams, primitives, clusters) && clusters.size() >= 2) {
        rebuildClusters(streams, primitives, clusters, draws);
        // A rebuild that stopped part way would lose triangles.
        if (draws.size() != clusters.size())
            draws.clear();
    }
    // Covers draws that were not split as well as rebuilds given up above.
    if (draws.empty())
        draws.emplace_back(streams, primitives);
    appendDraws(draws, meshBuffer);
    // The primitive stream it points at lives no longer than this call.
    CompileInfo.PrimitiveStream = nullptr;
    return 0;
}

bool CBatchDriver::fitsEmptyBuffer(u32 vertices, u32 primitives) const
{
    const scene::CAppendMeshBuffer* B = CurrentAppendBuffer.get();
    // Capacities are in bytes. With 65536 vertex bytes at stride 32 and 12288 index bytes at size
    // 2, up to 2048 vertices and 6144 indices, that is 2048 triangles, fit. The zero tests come
    // first to protect the divisions, and 3ull keeps the product from wrapping.
    return B->VertexStride && B->IndexSize && vertices <= B->VertexCapacity / B->VertexStride &&
           3ull * primitives <= B->IndexCapacity / B->IndexSize && vertices < 0x10000;
}

void CBatchDriver::appendDraws(const TDrawList& draws, const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer)
{
    scene::CAppendMeshBuffer* B = CurrentAppendBuffer.get();
    // The mapping outlasts this call, so following draws reuse it until flush ends it.
    if (!B->isMapped()) {
        B->MappedVertices = B->VertexBuffer ? B->VertexBuffer->map(EBMA_LOCAL_WRITE) : nullptr;
        B->MappedIndices = B->IndexBuffer ? B->IndexBuffer->map(EBMA_LOCAL_WRITE) : nullptr;
    }
    for (const auto& d : draws) {
        const CPrimitiveStream& p = d.second;
        // Points, lines, quads and other index sizes do not go into a 16-bit triangle batch.
        if (p.PrimitiveType < EPT_TRIANGLE_STRIP || p.PrimitiveType > EPT_TRIANGLES || p.IndexType != EIT_16BIT)
            continue;
        if (!BatchBaker || !BatchMaterial) {
            os::Printer::log("batch driver: a draw without a batch material is dropped", ELL_WARNING);
            continue;
        }
        // An inverted vertex range counts as empty instead of wrapping to a huge number.
        const u32 n = p.VertexEnd > p.VertexStart ? p.VertexEnd - p.VertexStart : 0;
        const u32 q = p.getPrimitiveCount();
        if (n == 0 || q == 0)
            continue;
        if (!fitsEmptyBuffer(n, q)) {
            // Too big for any batch: cut into pieces that fit, or refused when it cannot be read.
            TDrawList pieces;
            splitOversized(d.first, p, pieces);
            for (const auto& piece : pieces)
                appendOne(piece.first, piece.second, meshBuffer);
            continue;
        }
        appendOne(d.first, p, meshBuffer);
    }
}

void CBatchDriver::appendOne(const boost::intrusive_ptr<const CVertexStreams>& s, const CPrimitiveStream& p,
                             const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer)
{
    scene::CAppendMeshBuffer* B = CurrentAppendBuffer.get();
    const u32 n = p.VertexEnd - p.VertexStart;
    const u32 q = p.getPrimitiveCount();
    const u32 stride = B->VertexStride, isz = B->IndexSize;
    // Also guarantees that stride and isz are not zero for the divisions below, and that the draw
    // fits once the buffer is flushed.
    if (!fitsEmptyBuffer(n, q))
        return;
    // Flushes when vertices, indices or 16-bit vertex numbers would run out. With 65536 bytes at
    // stride 32 and 64000 used, 48 vertices are left, so a draw of 50 starts a new batch.
    if ((B->VertexCapacity - B->VertexBytesUsed) / stride < n ||
        (B->IndexCapacity - B->IndexBytesUsed) / isz < 3ull * q || B->VertexBytesUsed / stride + n >= 0x10000)
        flush();
    const u8* sourceMap = sourceAttributeMap(*s);
    const boost::intrusive_ptr<CVertexAttributeMap>& targetMap = BatchBaker->getVertexAttributeMap();
    // The start positions are worked out from the used bytes after the flush, so a draw that
    // caused one begins at vertex 0 and triangle 0.
    BatchBaker->bake(s, p, MaterialSnapshot, LastTechnique, sourceMap, B->VertexStreams, B->PrimitiveStream,
                     BatchMaterial.get(), targetMap ? targetMap->getMap() : nullptr, this, p.VertexStart, p.VertexEnd, 0,
                     q, B->VertexBytesUsed / stride, (B->IndexBytesUsed / isz) / 3, 0xFFFFFFFFu);
    // Advances to the end of this draw: 100 vertices in use plus 50 new ones at stride 32 make
    // 4800 bytes.
    B->VertexBytesUsed = std::max(B->VertexBytesUsed, stride * (n + B->VertexBytesUsed / stride));
    B->IndexBytesUsed = std::max(B->IndexBytesUsed, isz * (3 * q + 3 * ((B->IndexBytesUsed / isz) / 3)));
    // Called once per appended draw, so a split or cut draw is reported piece by piece.
    if (SegmentCompileCallback) {
        CompileInfo.set(s, &p, meshBuffer);
        (*SegmentCompileCallback)(nullptr, nullptr, CompileInfo);
    }
}

void CBatchDriver::splitOversized(const boost::intrusive_ptr<const CVertexStreams>& streams,
                                  const CPrimitiveStream& primitives, TDrawList& pieces)
{
    const scene::CAppendMeshBuffer* B = CurrentAppendBuffer.get();
    const u32 q = primitives.getPrimitiveCount();
    u32 perPiece = 0;
    // A triangle may need three vertices of its own, so both limits are divided by 3. Room for
    // 2048 vertices and 6144 indices gives 2048 / 3 = 682 triangles per piece.
    if (B->VertexStride && B->IndexSize)
        perPiece = std::min({B->VertexCapacity / B->VertexStride, B->IndexCapacity / B->IndexSize, 0xFFFFu}) / 3;
    // Cutting needs a plain triangle list whose indices all lie inside the buffer, at 6 bytes per
    // triangle from IndexOffset. Strips are refused because their triangles share indices.
    if (primitives.PrimitiveType != EPT_TRIANGLES || !primitives.IndexBuffer || perPiece == 0 ||
        (u64)primitives.IndexOffset + 6ull * q > primitives.IndexBuffer->getSize()) {
        os::Printer::logf(ELL_ERROR, "batch driver: a draw of %u primitives fits no batch and is dropped", q);
        return;
    }
    // Consecutive triangles, each piece re-indexed on its own: at most three new vertices per triangle.
    TClusterMap chunks;
    // At 682 per piece, 2000 triangles become chunks 0, 1 and 2 with 682, 682 and 636 triangles.
    for (u32 t = 0; t < q; ++t)
        chunks[t / perPiece].push_back(t);
    rebuildClusters(streams, primitives, chunks, pieces);
    // All or nothing: with a piece missing the whole draw is dropped, so no part of it appears
    // alone.
    if (pieces.size() != chunks.size()) {
        os::Printer::logf(ELL_ERROR, "batch driver: a draw of %u primitives could not be cut and is dropped", q);
        pieces.clear();
    }
}

} // namespace video
} // namespace eng
