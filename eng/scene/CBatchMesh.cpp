/*
 * Keeps merged geometry as batches of segments and answers lookups and bounding boxes over them.
 * SegmentData is a raw byte array of records, SegmentStride apart, in which each batch has a
 * consecutive run; SegmentInfos maps a segment's index to its batch and its place there.
 * addSegment appends only to the last batch, so a batch must get all its segments before the next
 * addBatch. The box code relies on a batch's first StaticSegmentCount records being the static
 * ones.
 */
#include "eng/scene/CBatchMesh.h"

#include "eng/core/engString.h"
#include "eng/os/Printer.h"
#include "eng/os/Timer.h"
#include "eng/video/Aabbox3dfPool.h"

#include <limits>

namespace eng {
namespace scene {

void SSegment::setBox(core::aabbox3d<f32>* box, bool owned)
{
    // The same pointer set again is kept and only its ownership changes; setBox(nullptr, false) is
    // how an owned box goes back to the pool.
    if (OwnsBox && Box != box)
        memory::Aabbox3dfPool::release(Box);
    Box = box;
    OwnsBox = owned ? 1 : 0;
}

CBatchMesh::CBatchMesh()
    : DynamicBatchCount(0), BoundingBoxTime(0xFFFFFFFFu), SegmentStride(sizeof(SSegment)), BoundingBoxDirty(true)
{
    video::CDriverBinding::ResolveBatchSegment = &CBatchMesh::resolveSegment;
}

CBatchMesh::~CBatchMesh() { clearAll(); }

void CBatchMesh::releaseBoxes()
{
    for (u32 i = 0; i < getSegmentCount(); ++i)
        getRecord(i).setBox(nullptr, false);
}

void CBatchMesh::clearAll()
{
    // The records are plain bytes without destructors, so owned boxes must return to the pool
    // before the bytes and the segment count are cleared.
    releaseBoxes();
    SegmentData.clear();
    SegmentInfos.clear();
    Batches.clear();
    StaticSegmentBoxes.clear();
    SourceHolds.clear();
    StaticBoundingBox = BoundingBox = core::aabbox3d<f32>();
    DynamicBatchCount = 0;
    BoundingBoxDirty = true;
}

boost::intrusive_ptr<CMeshBuffer> CBatchMesh::getMeshBuffer(u32 i) const
{
    return i < Batches.size() ? Batches[i].Buffer : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CBatchMesh::getMaterial(u32 i) const
{
    return i < Batches.size() ? Batches[i].Material : nullptr;
}

boost::intrusive_ptr<video::CMaterialVertexAttributeMap> CBatchMesh::getMaterialVertexAttributeMap(u32 i) const
{
    return i < Batches.size() ? Batches[i].AttributeMap : nullptr;
}

void CBatchMesh::setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                             const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (i >= Batches.size())
        return;
    Batches[i].Material = material;
    Batches[i].AttributeMap = map;
}

const core::aabbox3d<f32>& CBatchMesh::getBoundingBox() const
{
    // With dynamic batches the box is refreshed here at most once per tick, without them only when
    // dirty; the const_cast lets this const getter update the cached box.
    if (BoundingBoxDirty || (DynamicBatchCount != 0 && BoundingBoxTime != os::Timer::TickCount))
        const_cast<CBatchMesh*>(this)->updateBoundingBox();
    return BoundingBox;
}

// With dynamic batches the given box lasts only for the current tick, and while BoundingBoxDirty
// is set the next getBoundingBox replaces it.
void CBatchMesh::setBoundingBox(const core::aabbox3d<f32>& box)
{
    BoundingBox = box;
    BoundingBoxTime = os::Timer::TickCount;
}

void CBatchMesh::getIndexRange(u32& first, u32& end, u32 segment) const
{
    const SSegment& s = getSegment(segment);
    first = s.IndexBegin;
    end = s.IndexEnd;
}

// The index must be below getSegmentCount. A batch starting at record 3 and a place of 2 give
// record 5; records may move so long as SegmentInfos follows.
const SSegment& CBatchMesh::getSegment(u32 index) const
{
    const SSegmentInfo& info = SegmentInfos[index];
    return getRecord(Batches[info.Batch].FirstSegment + info.SegmentInBatch);
}

u32 CBatchMesh::addBatch()
{
    SBatch batch;
    batch.FirstSegment = batch.EndSegment = (u16)SegmentInfos.size();
    Batches.push_back(batch);
    return (u32)Batches.size() - 1;
}

u32 CBatchMesh::addSegment(u16 vertexCount, u32 indexCount, s16 renderingLayer)
{
    if (Batches.empty())
        addBatch();
    SBatch& batch = Batches.back();
    const u32 index = (u32)SegmentInfos.size();
    // Each batch has its own buffer, so vertex and index ranges restart at 0 with its first
    // segment.
    const bool first = batch.EndSegment == batch.FirstSegment;
    const SSegment* previous = first ? nullptr : &getRecord(batch.EndSegment - 1u);
    // The sum is done in 32 bits and cannot wrap: from 65000, 535 more vertices just fit and 536
    // are refused. The index limit keeps EndSegment within 16 bits. A refusal appends no segment,
    // though an empty first batch may have been added.
    if (index >= MaxSegments || (previous ? previous->VertexEnd : 0u) + vertexCount > 0xFFFFu) {
        os::Printer::logf(ELL_ERROR, "batch mesh: segment %u of %u vertices does not fit the mesh's 16-bit ranges",
                          index, (u32)vertexCount);
        return NoSegment;
    }
    SSegment s{};
    s.Infos = &SegmentInfos;
    s.Index = index;
    s.IndexBegin = previous ? previous->IndexEnd : 0;
    s.IndexEnd = s.IndexLimit = s.IndexBegin + indexCount;
    s.LastVisibleTime = SSegment::NeverListed;
    s.Visible = 1;
    s.RenderingLayer = renderingLayer;
    s.VertexBegin = previous ? previous->VertexEnd : 0;
    s.VertexEnd = s.VertexLimit = (u16)(s.VertexBegin + vertexCount);
    // This may move the records, so previous must not be used from here on. The new bytes are
    // zero, which also clears any extra data after the record head.
    SegmentData.resize(SegmentData.size() + SegmentStride);
    getRecord(index) = s;
    // Infos points at the table itself, which stays put while its entries grow.
    SegmentInfos.push_back({(u32)Batches.size() - 1, (u32)batch.EndSegment - batch.FirstSegment});
    ++batch.EndSegment;
    return index;
}

void CBatchMesh::setBuffer(u32 batch, const boost::intrusive_ptr<CMeshBuffer>& buffer,
                           const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (batch >= Batches.size())
        return;
    SBatch& b = Batches[batch];
    b.Buffer = buffer;
    // The batch gets its own clone under a random name, while the attribute map is built from the
    // given material and needs a buffer as well.
    b.Material = material ? material->clone(core::randomString(14).c_str()) : nullptr;
    b.AttributeMap = material && buffer ? video::CMaterialVertexAttributeMap::allocate(
                                              material->getMaterialRenderer(), buffer->VertexStreams)
                                        : nullptr;
}

core::vector3d<f32> CBatchMesh::getSegmentCenter(u32 segment) const
{
    const SSegment& s = getSegment(segment);
    if (s.Box)
        return s.Box->getCenter();
    core::aabbox3d<f32> box;
    const SBatch& batch = Batches[SegmentInfos[segment].Batch];
    if (batch.Buffer && batch.Buffer->VertexStreams)
        batch.Buffer->VertexStreams->computeBoundingBox(s.VertexBegin, s.VertexEnd, box);
    return box.getCenter();
}

// On false the outputs are untouched. On true, streams can still be null when the batch's buffer
// has none.
bool CBatchMesh::resolveSegment(const CBatchMesh* mesh, u32 segment,
                                boost::intrusive_ptr<video::CVertexStreams>& streams, u32& firstVertex)
{
    if (!mesh || segment >= mesh->getSegmentCount())
        return false;
    const SBatch& batch = mesh->Batches[mesh->SegmentInfos[segment].Batch];
    if (!batch.Buffer)
        return false;
    streams = batch.Buffer->VertexStreams;
    firstVertex = mesh->getSegment(segment).VertexBegin;
    return true;
}

void CBatchMesh::initStaticSegmentBoundingBoxes()
{
    for (const SBatch& batch : Batches)
        for (u32 k = 0; k < batch.StaticSegmentCount; ++k) {
            SSegment& s = getRecord(batch.FirstSegment + k);
            // A box that is already there, owned or not, is reused and overwritten.
            if (!s.Box)
                s.setBox(memory::Aabbox3dfPool::allocate(), true);
            if (batch.Buffer && batch.Buffer->VertexStreams)
                batch.Buffer->VertexStreams->computeBoundingBox(s.VertexBegin, s.VertexEnd, *s.Box);
        }
}

core::aabbox3d<f32> CBatchMesh::staticBoxOf(const SBatch& batch) const
{
    core::aabbox3d<f32> out;
    for (u32 k = 0; k < batch.StaticSegmentCount; ++k) {
        const SSegment& s = getRecord(batch.FirstSegment + k);
        core::aabbox3d<f32> box;
        if (batch.Buffer && batch.Buffer->VertexStreams)
            batch.Buffer->VertexStreams->computeBoundingBox(s.VertexBegin, s.VertexEnd, box);
        // The first box is copied, not added, so the default box's own extent stays out of the
        // union.
        if (k == 0)
            out = box;
        else
            out.addInternalBox(box);
    }
    return out;
}

// The box encloses the static geometry and the box of every dynamic segment of every batch.
void CBatchMesh::updateBoundingBox()
{
    if (BoundingBoxDirty) {
        if (!Batches.empty()) {
            StaticBoundingBox = staticBoxOf(Batches[0]);
            for (u32 b = 1; b < Batches.size(); ++b)
                StaticBoundingBox.addInternalBox(staticBoxOf(Batches[b]));
        }
        BoundingBoxDirty = false;
    }
    BoundingBox = StaticBoundingBox;
    BoundingBoxTime = os::Timer::TickCount;
    if (DynamicBatchCount == 0)
        return;
    bool anyStatic = false;
    for (const SBatch& batch : Batches)
        anyStatic = anyStatic || batch.StaticSegmentCount != 0;
    const f32 big = std::numeric_limits<f32>::max();
    // Starting inside out, the box takes on the edges of the first one added. If none is, the
    // minimum stays above the maximum and the check at the end leaves StaticBoundingBox as the
    // result.
    core::aabbox3d<f32> box(big, big, big, -big, -big, -big);
    if (anyStatic)
        box = StaticBoundingBox;
    for (const SBatch& batch : Batches)
        for (u32 i = batch.FirstSegment + batch.StaticSegmentCount; i < batch.EndSegment; ++i)
            if (const core::aabbox3d<f32>* dynamicBox = getRecord(i).Box)
                box.addInternalBox(*dynamicBox);
    if (box.MinEdge.X <= box.MaxEdge.X)
        BoundingBox = box;
}

} // namespace scene
} // namespace eng
