#include "eng/scene/CBatchSceneNode.h"

#include "eng/core/ProcessBuffer.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/SViewFrustum.h"
#include "eng/scene/SceneMaterial.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

namespace eng {
namespace scene {

namespace {

// Wholly outside one plane: the corner furthest inside is still outside.
bool outside(const core::aabbox3d<f32>& box, const core::plane3d<f32>& p)
{
    const core::vector3d<f32> inner(p.Normal.X >= 0 ? box.MinEdge.X : box.MaxEdge.X,
                                    p.Normal.Y >= 0 ? box.MinEdge.Y : box.MaxEdge.Y,
                                    p.Normal.Z >= 0 ? box.MinEdge.Z : box.MaxEdge.Z);
    return p.Normal.dotProduct(inner) + p.D > 0;
}

bool outsideAny(const core::aabbox3d<f32>& box, const SViewFrustum& frustum, const int* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (outside(box, frustum.Planes[planes[i]]))
            return true;
    return false;
}

} // namespace

CBatchSceneNode::CBatchSceneNode(s32 id)
    : Mesh(new CBatchMesh(), false), MeshHandle(Mesh), SegmentCulling(CULLING_FRUSTUM_BOX), MaxSolidIndexCount(0),
      MaxTransparentIndexCount(0), SolidBatchCount(0xFFFFFFFFu), RegisterSolidBatchesOnce(true),
      HasVisibleIndexCache(true), CurrentTransparentBatch(0xFFFFFFFFu)
{
    ID = id;
    setAutomaticCulling(CULLING_FRUSTUM_BOX);
}

CBatchSceneNode::~CBatchSceneNode() = default;

const boost::intrusive_ptr<video::CMaterial>& CBatchSceneNode::getMaterial(u32 index) const
{
    MaterialHolder = Mesh->getMaterial(index);
    return MaterialHolder;
}

void CBatchSceneNode::setup(bool skipPostCompile, video::IVideoDriver* driver)
{
    SolidBatchCount = CurrentTransparentBatch = Mesh->sort(driver);
    Mesh->updateBoundingBox();
    Mesh->initStaticSegmentBoundingBoxes();
    Mesh->init();
    if (!skipPostCompile)
        postCompile();
}

void CBatchSceneNode::postCompile()
{
    const u32 batches = Mesh->getMeshBufferCount();
    if (SolidBatchCount == 0xFFFFFFFFu) {
        u32 b = 0;
        while (b < batches && !isTransparent(Mesh->getBatch(b).Material.get()))
            ++b;
        SolidBatchCount = CurrentTransparentBatch = b;
    }
    SolidBatchCount = std::min(SolidBatchCount, batches);
    Records.assign(batches, SBatchRecord());
    u32 offset = 0;
    MaxSolidIndexCount = MaxTransparentIndexCount = 0;
    for (u32 b = 0; b < batches; ++b) {
        Records[b].ListOffset = offset;
        offset += Mesh->getBatch(b).getSegmentCount();
        const CMeshBuffer* buffer = Mesh->getBatch(b).Buffer.get();
        const u32 indices = buffer ? buffer->PrimitiveStream.ElementCount : 0;
        u32& max = b < SolidBatchCount ? MaxSolidIndexCount : MaxTransparentIndexCount;
        max = std::max(max, indices);
    }
    Lists.assign(offset, nullptr);
    invalidateVisibleIndexCache(0xFFFFFFFFu);
}

void CBatchSceneNode::invalidateVisibleIndexCache(u32 batch)
{
    if (!HasVisibleIndexCache)
        return;
    if (batch != 0xFFFFFFFFu) {
        if (batch < Records.size())
            Records[batch].IndicesDirty = 1;
        return;
    }
    const u32 solid = std::min<u32>(SolidBatchCount, (u32)Records.size());
    CacheEntries.assign(solid, SCacheEntry());
    u32 offset = 0;
    for (u32 b = 0; b < solid; ++b) {
        const CMeshBuffer* buffer = Mesh->getBatch(b).Buffer.get();
        CacheEntries[b].Capacity = buffer ? buffer->PrimitiveStream.ElementCount : 0;
        CacheEntries[b].Offset = offset;
        offset += CacheEntries[b].Capacity;
        Records[b].IndicesDirty = 1;
    }
    VisibleIndexCache.assign(offset, 0);
}

void CBatchSceneNode::setHasVisibleIndexCache(bool on)
{
    HasVisibleIndexCache = on;
    if (!on) {
        CacheEntries.clear();
        VisibleIndexCache.clear();
        VisibleIndexCache.shrink_to_fit();
    } else if (Mesh->getMeshBufferCount() != 0) {
        invalidateVisibleIndexCache(0xFFFFFFFFu);
    }
}

// ---- registration

CBatchSceneNode::Intersector CBatchSceneNode::intersectorFor(E_CULLING_TYPE mode, const SViewFrustum* frustum) const
{
    static const int AllPlanes[] = {0, 1, 2, 3, 4, 5};
    static const int ThreePlanes[] = {SViewFrustum::VF_LEFT_PLANE, SViewFrustum::VF_RIGHT_PLANE,
                                      SViewFrustum::VF_FAR_PLANE};
    switch (mode) {
    case CULLING_OFF:
    case CULLING_FRUSTUM_SPHERE:
        return [](const core::aabbox3d<f32>&) { return true; };
    case CULLING_BOX:
        if (!frustum)
            return [](const core::aabbox3d<f32>&) { return true; };
        return [frustum](const core::aabbox3d<f32>& box) { return box.intersectsWithBox(frustum->getBoundingBox()); };
    case CULLING_FRUSTUM_BOX:
    case CULLING_FRUSTUM_BOX_3:
        if (!frustum)
            return [](const core::aabbox3d<f32>&) { return true; };
        return [frustum, mode](const core::aabbox3d<f32>& box) {
            return mode == CULLING_FRUSTUM_BOX ? !outsideAny(box, *frustum, AllPlanes, 6)
                                               : !outsideAny(box, *frustum, ThreePlanes, 3);
        };
    default:
        return nullptr;
    }
}

void CBatchSceneNode::addVisibleSegments(u32 batch, const Intersector& accepts)
{
    const CBatchMesh::SBatch& b = Mesh->getBatch(batch);
    SBatchRecord& record = Records[batch];
    const u32 now = os::Timer::TickCount;
    for (u32 i = b.FirstSegment; i < b.EndSegment; ++i) {
        SSegment& s = Mesh->getRecord(i);
        if (s.LastVisibleTime == now)
            continue;
        if (isSegmentVisible(s) != 1 || (s.Box && !accepts(*s.Box)))
            continue;
        if (s.LastVisibleTime != record.LastRegisteredTime)
            record.IndicesDirty = 1;
        s.LastVisibleTime = now;
        Lists[record.ListOffset + record.VisibleCount++] = &s;
    }
}

bool CBatchSceneNode::onRegisterSceneNode()
{
    if (!isVisible() || !SceneManager || Records.size() != Mesh->getMeshBufferCount())
        return true;
    preRegisterSceneNode();
    for (SBatchRecord& record : Records)
        record.VisibleCount = 0;
    if (SceneManager->isCulled(this))
        return true;
    const bool cullingWasOn = SceneManager->isCullingEnabled();
    E_CULLING_TYPE mode = CULLING_OFF;
    const SViewFrustum* frustum = nullptr;
    if (cullingWasOn) {
        mode = SegmentCulling;
        if (const ICameraSceneNode* camera = SceneManager->getActiveCamera())
            frustum = camera->getViewFrustum();
        SceneManager->setCullingEnabled(false);
    }
    if (const Intersector accepts = intersectorFor(mode, frustum))
        for (u32 b = 0; b < Records.size(); ++b)
            addVisibleSegments(b, accepts);
    registerSolidBatches();
    registerTransparentBatches();
    if (cullingWasOn)
        SceneManager->setCullingEnabled(true);
    return true;
}

void CBatchSceneNode::markRegistered(SBatchRecord& record, u32 now)
{
    record.LastRegisteredTime = now;
    if (record.VisibleCount != record.PreviousVisibleCount)
        record.IndicesDirty = 1;
}

void CBatchSceneNode::registerSolidBatches()
{
    const u32 now = os::Timer::TickCount;
    bool any = false;
    for (u32 b = 0; b < SolidBatchCount; ++b) {
        SBatchRecord& record = Records[b];
        if (RegisterSolidBatchesOnce && record.VisibleCount == 0)
            continue;
        markRegistered(record, now);
        if (record.VisibleCount == 0)
            continue;
        any = true;
        if (!RegisterSolidBatchesOnce)
            SceneManager->registerNodeForRendering(this, Mesh->getBatch(b).Material, solidBatchData(b),
                                                   RENDER_PASS_SOLID, nullptr, NODE_RENDERING_LAYER);
    }
    if (RegisterSolidBatchesOnce && any)
        SceneManager->registerNodeForRendering(this, nullptr, solidData(), RENDER_PASS_AUTOMATIC, nullptr,
                                               NODE_RENDERING_LAYER);
}

void CBatchSceneNode::registerTransparentBatches()
{
    const u32 now = os::Timer::TickCount;
    for (u32 b = SolidBatchCount; b < Records.size(); ++b) {
        SBatchRecord& record = Records[b];
        const CBatchMesh::SBatch& batch = Mesh->getBatch(b);
        for (u32 k = 0; k < record.VisibleCount; ++k) {
            const SSegment& s = *Lists[record.ListOffset + k];
            const u32 position = (u32)(&s - &Mesh->getRecord(batch.FirstSegment));
            const core::vector3d<f32> center = Mesh->getSegmentCenter(s.Index);
            SceneManager->registerNodeForRendering(this, batch.Material, transparentData(b, position),
                                                   RENDER_PASS_TRANSPARENT, &center, s.RenderingLayer);
        }
        record.LastRegisteredTime = now;
        record.VisibleCount = 0;
    }
}

// ---- drawing

void CBatchSceneNode::render(void* renderData)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || Records.size() != Mesh->getMeshBufferCount())
        return;
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    const bool batching = driver->getOption(video::IVideoDriver::EO_BATCHING);
    if (batching)
        driver->setOption(video::IVideoDriver::EO_BATCHING, false);
    const uintptr_t data = (uintptr_t)renderData;
    if (data == 0) {
        for (u32 b = 0; b < SolidBatchCount; ++b)
            renderSolidBatch(driver, b);
    } else if (data < 65536) {
        if (data - 1 < SolidBatchCount)
            renderSolidBatch(driver, (u32)data - 1);
    } else {
        renderTransparentSegment(driver, (u32)(data % 65536), (u32)(data / 65536) - 1);
    }
    if (batching)
        driver->setOption(video::IVideoDriver::EO_BATCHING, true);
}

u32 CBatchSceneNode::listedIndexCount(u32 batch) const
{
    const SBatchRecord& record = Records[batch];
    u32 count = 0;
    for (u32 k = 0; k < record.VisibleCount; ++k)
        count += Lists[record.ListOffset + k]->IndexEnd - Lists[record.ListOffset + k]->IndexBegin;
    return count;
}

void CBatchSceneNode::renderSolidBatch(video::IVideoDriver* driver, u32 b)
{
    SBatchRecord& record = Records[b];
    if (record.VisibleCount != 0) {
        const video::CPrimitiveStream& source = Mesh->getBatch(b).Buffer->PrimitiveStream;
        if (HasVisibleIndexCache && b < CacheEntries.size()) {
            SCacheEntry& entry = CacheEntries[b];
            if (entry.Capacity != 0) {
                boost::intrusive_ptr<video::IBuffer> indices = driver->createBuffer(
                    video::EBT_INDEX, video::EBU_MEMORY, entry.Capacity * 2, &VisibleIndexCache[entry.Offset], false);
                if (indices && record.IndicesDirty)
                    entry.Count = updateIndices(b, indices.get(), source);
                drawBatch(driver, b, indices, entry.Count);
            }
        } else {
            const u32 size = MaxSolidIndexCount ? MaxSolidIndexCount : listedIndexCount(b);
            core::SScopedProcessArray<u16> gathered(size);
            if (gathered) {
                boost::intrusive_ptr<video::IBuffer> indices =
                    driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, size * 2, gathered.get(), false);
                if (indices)
                    drawBatch(driver, b, indices, updateIndices(b, indices.get(), source));
            }
        }
    }
    record.PreviousVisibleCount = record.VisibleCount;
}

void CBatchSceneNode::renderTransparentSegment(video::IVideoDriver* driver, u32 b, u32 position)
{
    if (b < SolidBatchCount || b >= Records.size() || position >= Mesh->getBatch(b).getSegmentCount())
        return;
    SBatchRecord& record = Records[b];
    if (record.VisibleCount == 0) {
        flushTransparentBatch(driver);
        CurrentTransparentBatch = b;
    }
    SSegment& s = Mesh->getRecord(Mesh->getBatch(b).FirstSegment + position);
    if (record.LastRegisteredTime != s.LastVisibleTime)
        record.IndicesDirty = 1;
    s.LastVisibleTime = os::Timer::TickCount;
    if (record.VisibleCount < Mesh->getBatch(b).getSegmentCount())
        Lists[record.ListOffset + record.VisibleCount++] = &s;
    if (SceneManager->getNextRenderedNode() != this)
        flushTransparentBatch(driver);
}

void CBatchSceneNode::flushTransparentBatch(video::IVideoDriver* driver)
{
    const u32 b = CurrentTransparentBatch;
    if (b >= Records.size() || Records[b].VisibleCount == 0)
        return;
    const u32 size = MaxTransparentIndexCount ? MaxTransparentIndexCount : listedIndexCount(b);
    core::SScopedProcessArray<u16> gathered(size);
    if (gathered) {
        if (TransparentIndexBuffer)
            TransparentIndexBuffer->reset(size * 2, gathered.get(), false);
        else
            TransparentIndexBuffer =
                driver->createBuffer(video::EBT_INDEX, video::EBU_MEMORY, size * 2, gathered.get(), false);
        if (TransparentIndexBuffer)
            drawBatch(driver, b, TransparentIndexBuffer,
                      updateIndices(b, TransparentIndexBuffer.get(), Mesh->getBatch(b).Buffer->PrimitiveStream));
    }
    Records[b].VisibleCount = 0;
}

void CBatchSceneNode::drawBatch(video::IVideoDriver* driver, u32 b, const boost::intrusive_ptr<video::IBuffer>& indices,
                                u32 count)
{
    const CBatchMesh::SBatch& batch = Mesh->getBatch(b);
    if (count == 0 || !batch.Buffer)
        return;
    video::CPrimitiveStream primitives = batch.Buffer->PrimitiveStream;
    primitives.IndexBuffer = indices;
    primitives.IndexOffset = 0;
    primitives.ElementCount = count;
    const u8 technique = techniqueOf(batch.Material.get());
    driver->setMaterial(batch.Material, technique, batch.AttributeMap ? batch.AttributeMap->get(technique) : nullptr);
    driver->draw(batch.Buffer->VertexStreams, primitives, &batch.Buffer->DriverBinding, batch.Buffer);
}

u32 CBatchSceneNode::updateIndices(u32 b, video::IBuffer* target, const video::CPrimitiveStream& source)
{
    SBatchRecord& record = Records[b];
    u32 copied = 0;
    u16* out = target ? static_cast<u16*>(target->map(video::EBMA_LOCAL_WRITE)) : nullptr;
    const u8* in = source.IndexBuffer ? static_cast<const u8*>(source.IndexBuffer->map(video::EBRMA_LOCAL)) : nullptr;
    if (out && in) {
        const u32 capacity = target->getSize() / 2;
        const u32 size = source.IndexBuffer->getSize();
        const u32 available = size > source.IndexOffset ? (size - source.IndexOffset) / 2 : 0;
        const u16* indices = reinterpret_cast<const u16*>(in + source.IndexOffset);
        for (u32 k = 0; k < record.VisibleCount; ++k) {
            const SSegment& s = *Lists[record.ListOffset + k];
            const u32 end = std::min(s.IndexEnd, available);
            for (u32 i = s.IndexBegin; i < end && copied < capacity; ++i)
                out[copied++] = indices[i];
        }
    }
    if (out)
        target->unmap();
    if (in)
        source.IndexBuffer->unmap();
    record.IndicesDirty = 0;
    return copied;
}

// ---- attributes

void CBatchSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    const char* culling = cullingTypeName(SegmentCulling);
    out->addEnum("SegmentAutomaticCulling", culling ? culling : "", AutomaticCullingNames);
    out->addBool("RegisterSolidBatchesOnce", RegisterSolidBatchesOnce);
    out->addBool("HasVisibleIndexCache", HasVisibleIndexCache);
    out->addInt("Max index count (solid)", (s32)MaxSolidIndexCount, true);
    out->addInt("Max index count (transparent)", (s32)MaxTransparentIndexCount, true);
    out->addInt("Solid batch count", (s32)SolidBatchCount, true);
}

void CBatchSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    SegmentCulling = cullingTypeFromName(in->getEnum("SegmentAutomaticCulling"));
    RegisterSolidBatchesOnce = in->getBool("RegisterSolidBatchesOnce");
    const bool cache = in->getBool("HasVisibleIndexCache");
    if (cache != HasVisibleIndexCache)
        setHasVisibleIndexCache(cache);
}

} // namespace scene
} // namespace eng
