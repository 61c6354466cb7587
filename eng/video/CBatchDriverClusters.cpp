// Cutting one draw of a scene compile into spatial clusters, each rebuilt as a
// small indexed draw of its own.
#include "eng/core/CKdTree.h"
#include "eng/os/Printer.h"
#include "eng/video/CBatchDriver.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {
namespace video {

namespace {

typedef SMapBufferBase<E_BUFFER_READ_MAP_ACCESS, EBRMA_LOCAL> SReadMap;

// The quotient toward zero, saturated, so that a huge or undefined quotient names a cell too.
int toCell(float q)
{
    // A quotient of NaN arises from 0 / 0, a centre at 0 with a cell size of 0. It fails both
    // comparisons below, and converting it to int is undefined, so it is caught first.
    if (std::isnan(q))
        return 0;
    // The literal rounds up to 2^31 as a float; the largest float below it, 2147483520, still
    // converts to int.
    if (q >= 2147483647.f)
        return INT_MAX;
    if (q <= -2147483648.f)
        return INT_MIN;
    return (int)q;
}

// Turns each axis into a cell number, writes the three as decimal text and hashes that text. With
// cells of size 10, a centre of (25, -13, 4) gives 2, -1 and 0, so the text hashed is "2-10".
u32 cellKey(const core::vector3d<float>& centre, const core::vector3d<float>& cellSize)
{
    const std::string text = std::to_string(toCell(centre.X / cellSize.X)) +
                             std::to_string(toCell(centre.Y / cellSize.Y)) +
                             std::to_string(toCell(centre.Z / cellSize.Z));
    u32 h = 0;
    for (char ch : text)
        h ^= (h << 6) + (h >> 2) + (u32)(s32)(signed char)ch + 0x9E3779B9u;
    return h;
}

// Position of the highest set bit, counted from one: 10 gives 4, 1 gives 1 and 0 gives 0.
u32 bitCount(u32 v)
{
    u32 n = 0;
    for (; v; v >>= 1)
        ++n;
    return n;
}

// Copied bytewise because a draw's index offset need not be even, while a direct u16 read needs
// alignment.
u16 loadIndex(const u8* p)
{
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// Where the source vertices come from: one interleaved buffer, or one record after another.
struct SSourceLayout {
    bool Interleaved = false;
    u32 SmallestOffset = 0;
    u32 VertexSize = 0;
};

// Decides how a vertex is copied. Position at 0, normal at 12 and an 8-byte coordinate at 24 with
// stride 32 span 24 - 0 + 8 = 32 bytes, which fits the stride, so the vertex is one 32-byte block.
// Otherwise VertexSize is the sum of the value sizes. It stays 0 when no record has a buffer.
SSourceLayout layoutOf(const CVertexStreams& s)
{
    SSourceLayout l;
    const SVertexStream* first = nullptr;
    const SVertexStream* largest = nullptr;
    bool sameStride = true;
    for (const SVertexStream& r : s) {
        if (!r.Buffer)
            continue;
        l.VertexSize += r.getValueSize();
        if (!first) {
            first = &r;
            largest = &r;
            l.SmallestOffset = r.Offset;
            continue;
        }
        // Records in other buffers cannot be copied as one block even when the strides agree.
        sameStride = sameStride && r.Stride == first->Stride && r.Buffer == first->Buffer;
        // Offsets are compared as signed because assignBuffer can leave wrapped, negative ones in
        // a record.
        if ((s32)r.Offset > (s32)largest->Offset)
            largest = &r;
        if ((s32)r.Offset < (s32)l.SmallestOffset)
            l.SmallestOffset = r.Offset;
    }
    if (first && sameStride &&
        (s64)(s32)largest->Offset - (s32)l.SmallestOffset + largest->getValueSize() <= (s64)first->Stride) {
        l.Interleaved = true;
        l.VertexSize = first->Stride;
    } else {
        l.SmallestOffset = 0;
    }
    return l;
}

// Bytes of the vertex that lie inside the buffer; the rest stays zero.
void copyBounded(u8* out, const u8* base, u32 bufferSize, u64 at, u32 bytes)
{
    // Must come before the copy: past the end, bufferSize - at would wrap to a huge count. With
    // 100 bytes in the buffer, a 12-byte read at 96 copies 4.
    if (at >= bufferSize)
        return;
    std::memcpy(out, base + at, (std::size_t)std::min<u64>(bytes, bufferSize - at));
}

} // namespace

// A triangle is filed whole under the cell of its box centre, so one that straddles cells is never
// cut.
void CBatchDriver::spatialGridClustering(TClusterMap& clusters, const TTriangleList& triangles,
                                         const core::vector3d<float>& cellSize)
{
    for (const STriangle& t : triangles)
        clusters[cellKey(t.second.getCenter(), cellSize)].push_back(t.first);
}

void CBatchDriver::kdTreeClustering(TClusterMap& clusters, const TTriangleList& triangles, u32 verticesPerCluster,
                                    const core::aabbox3d<float>& box)
{
    // At least one vertex and one neighbour per cluster: smaller limits would divide by zero
    // or ask for no neighbours at all.
    verticesPerCluster = std::max<u32>(verticesPerCluster, 1);
    core::CKdTree<STriangle> tree(box, bitCount((u32)triangles.size() / verticesPerCluster));
    for (const STriangle& t : triangles)
        tree.addElem(t);
    // Three vertices per triangle, assuming none are shared. A limit of 2000 vertices gives k =
    // 666, and with the seed a cluster holds up to 667 triangles.
    const u32 k = std::max<u32>(verticesPerCluster / 3, 1);
    unsigned long key = 0;
    std::vector<STriangle> neighbours;
    while (!tree.empty()) {
        const STriangle* farthest = tree.findFarthestElem();
        if (!farthest)
            break;
        // Copied before removal, since the pointer refers to an element of the tree. Removing the
        // seed first keeps it out of its own neighbours and guarantees that each round shrinks the
        // tree.
        const STriangle seed = *farthest;
        tree.removeElem(seed);
        neighbours.clear();
        tree.findKNearest(k, seed, neighbours);
        // Keys run from 0 upwards, so the map must arrive empty or new triangles would join older
        // lists.
        std::vector<unsigned int>& list = clusters[key++];
        list.push_back(seed.first);
        for (const STriangle& n : neighbours) {
            list.push_back(n.first);
            tree.removeElem(n);
        }
    }
}

bool CBatchDriver::cluster(const boost::intrusive_ptr<const CVertexStreams>& streams,
                           const CPrimitiveStream& primitives, TClusterMap& clusters) const
{
    // Only float positions in the first record and 16-bit triangle lists can be read here;
    // other draws are appended whole.
    if (primitives.PrimitiveType != EPT_TRIANGLES || primitives.IndexType != EIT_16BIT || !primitives.IndexBuffer ||
        streams->getRecordCount() == 0)
        return false;
    const SVertexStream& position = (*streams)[0];
    if (!position.Buffer || position.Attribute != EVA_POSITION || position.Type != EVAVT_FLOAT || position.Count < 3)
        return false;
    const u32 n = primitives.getPrimitiveCount();
    // Three 16-bit indices make 6 bytes per triangle. The sum is taken in 64 bits so that a large
    // count cannot wrap and pass the test.
    if (n == 0 || (u64)primitives.IndexOffset + 6ull * n > primitives.IndexBuffer->getSize())
        return false;
    SReadMap indexMap(primitives.IndexBuffer), positionMap(position.Buffer);
    const u8* indices = static_cast<const u8*>(indexMap.get());
    const u8* positions = static_cast<const u8*>(positionMap.get());
    if (!indices || !positions)
        return false;
    indices += primitives.IndexOffset;

    TTriangleList triangles;
    triangles.reserve(n);
    core::aabbox3d<float> overall;
    // An inverted box: the first point added replaces both edges.
    overall.MinEdge = core::vector3d<float>(FLT_MAX);
    overall.MaxEdge = core::vector3d<float>(-FLT_MAX);
    const u32 size = position.Buffer->getSize();
    for (u32 t = 0; t < n; ++t) {
        core::aabbox3d<float> box;
        box.MinEdge = core::vector3d<float>(FLT_MAX);
        box.MaxEdge = core::vector3d<float>(-FLT_MAX);
        for (u32 k = 0; k < 3; ++k) {
            // Index 5 with offset 0 and stride 32 reads at byte 160, and its three floats need the
            // buffer to reach byte 172.
            const u64 at = position.Offset + (u64)loadIndex(indices + 2 * (3 * t + k)) * position.Stride;
            float xyz[3];
            if (at + 12 > size)
                return os::Printer::logf(ELL_ERROR, "batch driver: triangle %u reads past its vertices", t), false;
            std::memcpy(xyz, positions + at, 12);
            // A NaN or infinity would spoil the triangle's centre and the overall box. Like the
            // failure above, this returns before the cluster map has been touched.
            if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
                return os::Printer::logf(ELL_ERROR, "batch driver: triangle %u has no finite position", t), false;
            box.addInternalPoint(xyz[0], xyz[1], xyz[2]);
        }
        triangles.emplace_back(t, box);
        overall.addInternalBox(box);
    }

    if (!UseKdTree) {
        spatialGridClustering(clusters, triangles, GridCellSize);
        return true;
    }
    const u32 range = primitives.VertexEnd > primitives.VertexStart ? primitives.VertexEnd - primitives.VertexStart : 0;
    // KdTreeByteLimit must not be 0 here, as it divides. 6000 vertices of 32 bytes with a limit of
    // 64000 make 3 clusters of 2000 vertices. Below 2 clusters the map stays empty although the
    // result is true, so callers must handle an empty map.
    const u64 clusterCount = (u64)range * position.Stride / KdTreeByteLimit;
    if (clusterCount >= 2)
        kdTreeClustering(clusters, triangles, (u32)(range / clusterCount), overall);
    return true;
}

void CBatchDriver::rebuildClusters(const boost::intrusive_ptr<const CVertexStreams>& streams,
                                   const CPrimitiveStream& primitives, const TClusterMap& clusters, TDrawList& draws)
{
    const SSourceLayout layout = layoutOf(*streams);
    SReadMap indexMap(primitives.IndexBuffer);
    const u8* indices = static_cast<const u8*>(indexMap.get());
    // The vertex size becomes a u16 stride below, hence the upper limit. Nothing has been added to
    // draws at this point.
    if (!indices || layout.VertexSize == 0 || layout.VertexSize > 0xFFFF)
        return;
    indices += primitives.IndexOffset;
    // Every source buffer mapped once for the whole rebuild.
    std::vector<std::unique_ptr<SReadMap>> maps;
    // Holds one entry per record, null for those without a buffer, so that it shares its index
    // with the streams.
    std::vector<const u8*> bases;
    for (const SVertexStream& r : *streams) {
        maps.emplace_back(r.Buffer ? new SReadMap(r.Buffer) : nullptr);
        bases.push_back(maps.back() ? static_cast<const u8*>(maps.back()->get()) : nullptr);
    }
    const u32 recordCount = streams->getRecordCount();
    // Advances out by a full vertex even when nothing could be copied, so that later vertices stay
    // at their number times VertexSize. Separate records are packed in stream order, the same
    // order in which the offsets are handed out below.
    auto copyVertex = [&](u16 v, u8*& out) {
        if (layout.Interleaved) {
            const SVertexStream& first = *std::find_if(streams->begin(), streams->end(),
                                                       [](const SVertexStream& r) { return (bool)r.Buffer; });
            const u8* base = bases[&first - streams->begin()];
            if (base)
                copyBounded(out, base, first.Buffer->getSize(), layout.SmallestOffset + (u64)v * first.Stride,
                            layout.VertexSize);
            out += layout.VertexSize;
            return;
        }
        for (u32 i = 0; i < recordCount; ++i) {
            const SVertexStream& r = (*streams)[i];
            if (!r.Buffer)
                continue;
            if (bases[i])
                copyBounded(out, bases[i], r.Buffer->getSize(), r.Offset + (u64)v * r.Stride, r.getValueSize());
            out += r.getValueSize();
        }
    };

    for (const auto& entry : clusters) {
        const std::vector<unsigned int>& triangles = entry.second;
        const u32 m = (u32)triangles.size();
        // Sized for the worst case in which no vertex is shared. The trailing parentheses zero the
        // memory, which copyBounded relies on for bytes it skips.
        u8* vertexData = new u8[(std::size_t)layout.VertexSize * 3 * m]();
        u8* indexData = new u8[(std::size_t)6 * m];
        std::unordered_map<u16, u16> renumber;
        u32 next = 0;
        u8* out = vertexData;
        // Triangles (7, 9, 12) and (9, 12, 15) become (0, 1, 2) and (1, 2, 3), with four vertices
        // copied instead of six.
        for (u32 i = 0; i < 3 * m; ++i) {
            const u16 v = loadIndex(indices + 2 * (3 * (std::size_t)triangles[i / 3] + i % 3));
            auto found = renumber.find(v);
            if (found == renumber.end()) {
                // The new number cannot overflow: the map has at most 65536 distinct u16 keys, so
                // the highest number given is 65535.
                found = renumber.emplace(v, (u16)next++).first;
                copyVertex(v, out);
            }
            std::memcpy(indexData + 2 * i, &found->second, 2);
        }
        boost::intrusive_ptr<IBuffer> vb =
            createBuffer(EBT_VERTEX, EBU_MEMORY, layout.VertexSize * 3 * m, vertexData, true);
        boost::intrusive_ptr<IBuffer> ib = createBuffer(EBT_INDEX, EBU_MEMORY, 6 * m, indexData, true);
        // A buffer that was created owns its array; only the array whose buffer failed is freed by
        // hand.
        if (!vb || !ib) {
            if (!vb)
                delete[] vertexData;
            if (!ib)
                delete[] indexData;
            return;
        }
        // The clone keeps the attribute descriptions while the source streams stay as they are.
        boost::intrusive_ptr<CVertexStreams> s = streams->clone();
        u32 offset = 0;
        for (SVertexStream& r : *s) {
            if (!r.Buffer)
                continue;
            r.Buffer = vb;
            if (layout.Interleaved) {
                // The copied block began at the smallest offset, so that record moves to 0 and the
                // others keep their distance from it. The stride is unchanged.
                r.Offset -= layout.SmallestOffset;
            } else {
                r.Offset = offset;
                r.Stride = (u16)layout.VertexSize;
                offset += r.getValueSize();
            }
            s->updateHomogeneityInternal(false);
        }
        s->setVertexCount(next);
        CPrimitiveStream p;
        p.IndexBuffer = ib;
        p.IndexOffset = 0;
        p.ElementCount = 3 * m;
        p.VertexStart = 0;
        p.VertexEnd = next;
        p.IndexType = EIT_16BIT;
        p.PrimitiveType = EPT_TRIANGLES;
        draws.emplace_back(s, p);
    }
}

} // namespace video
} // namespace eng
