#pragma once
#include "eng/scene/CBatchMesh.h"
#include "eng/scene/CMeshSceneNode.h"

#include <functional>
#include <vector>

namespace eng {
namespace video {
class IBuffer;
class IVideoDriver;
} // namespace video
namespace scene {

struct SViewFrustum;

// Draws a batch mesh: culls it segment by segment, registers the solid batches once (or
// per batch) and every visible transparent segment on its own, and draws the visible
// segments of a batch with one call over their gathered indices.
class CBatchSceneNode : public IMeshSceneNode {
public:
    explicit CBatchSceneNode(s32 id = -1);
    ~CBatchSceneNode() override;

    // Once the mesh is filled: sorted, boxed, then the per-frame records unless skipped.
    virtual void setup(bool skipPostCompile, video::IVideoDriver* driver);
    virtual void postCompile();
    virtual void preRegisterSceneNode() {}
    virtual u8 isSegmentVisible(const SSegment& segment) const { return segment.Visible; }
    // Copies the listed segments' indices of the batch into target; the count copied.
    virtual u32 updateIndices(u32 batch, video::IBuffer* target, const video::CPrimitiveStream& source);
    // A batch's gathered indices are stale; 0xFFFFFFFF rebuilds the whole cache.
    void invalidateVisibleIndexCache(u32 batch);

    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return Mesh->getBoundingBox(); }
    const core::aabbox3d<f32>& getTransformedBoundingBox() const override { return Mesh->getBoundingBox(); }
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;
    u32 getMaterialCount() const override { return Mesh->getMeshBufferCount(); }
    u32 getType() const override { return ESNT_BATCH; }
    void setMesh(const boost::intrusive_ptr<IMesh>&) override {}
    const boost::intrusive_ptr<IMesh>& getMesh() const override { return MeshHandle; }
    CBatchMesh& getBatchMesh() const { return *Mesh; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    void setSegmentCulling(E_CULLING_TYPE culling) { SegmentCulling = culling; }
    E_CULLING_TYPE getSegmentCulling() const { return SegmentCulling; }
    void setRegisterSolidBatchesOnce(bool once) { RegisterSolidBatchesOnce = once; }
    void setHasVisibleIndexCache(bool on);
    u32 getSolidBatchCount() const { return SolidBatchCount; }
    // Segments listed for the batch this frame.
    u32 getVisibleCount(u32 batch) const { return batch < Records.size() ? Records[batch].VisibleCount : 0; }

    // Render data of all solid batches, of solid batch b, and of segment k of transparent batch b.
    static void* solidData() { return nullptr; }
    static void* solidBatchData(u32 b) { return (void*)(uintptr_t)(b + 1); }
    static void* transparentData(u32 b, u32 k) { return (void*)(uintptr_t)(b + 65536u * (k + 1)); }

private:
    struct SBatchRecord {
        u32 VisibleCount = 0;
        u32 PreviousVisibleCount = 0;
        u32 LastRegisteredTime = 0;
        u32 IndicesDirty = 1;
        // First slot of the batch's list in Lists.
        u32 ListOffset = 0;
    };
    // Gathered indices of one solid batch.
    struct SCacheEntry {
        u32 Count = 0;
        u32 Capacity = 0;
        u32 Offset = 0;
    };
    typedef std::function<bool(const core::aabbox3d<f32>&)> Intersector;

    Intersector intersectorFor(E_CULLING_TYPE mode, const SViewFrustum* frustum) const;
    void addVisibleSegments(u32 batch, const Intersector& accepts);
    void registerSolidBatches();
    void registerTransparentBatches();
    void renderSolidBatch(video::IVideoDriver* driver, u32 batch);
    void renderTransparentSegment(video::IVideoDriver* driver, u32 batch, u32 position);
    void flushTransparentBatch(video::IVideoDriver* driver);
    void drawBatch(video::IVideoDriver* driver, u32 batch, const boost::intrusive_ptr<video::IBuffer>& indices,
                   u32 count);
    u32 listedIndexCount(u32 batch) const;
    void markRegistered(SBatchRecord& record, u32 now);

    boost::intrusive_ptr<CBatchMesh> Mesh;
    boost::intrusive_ptr<IMesh> MeshHandle;
    E_CULLING_TYPE SegmentCulling;
    u32 MaxSolidIndexCount;
    u32 MaxTransparentIndexCount;
    u32 SolidBatchCount;
    bool RegisterSolidBatchesOnce;
    boost::intrusive_ptr<video::IBuffer> TransparentIndexBuffer;
    bool HasVisibleIndexCache;
    std::vector<SCacheEntry> CacheEntries;
    std::vector<u16> VisibleIndexCache;
    std::vector<SBatchRecord> Records;
    std::vector<SSegment*> Lists;
    u32 CurrentTransparentBatch;
    mutable boost::intrusive_ptr<video::CMaterial> MaterialHolder;
};

} // namespace scene
} // namespace eng
