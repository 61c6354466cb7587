#pragma once
#include "eng/core/aabbox3d.h"
#include "eng/os/EEndian.h"
#include "eng/scene/IMesh.h"

#include <memory>
#include <vector>

namespace eng {
namespace io {
class IFileSystem;
class IReadFile;
class IWriteFile;
} // namespace io
namespace video {
class IVideoDriver;
}
namespace collada {
class CColladaDatabase;
class CColladaFactory;
class CRootSceneNode;
} // namespace collada
namespace scene {

class CBatchMesh;
struct SBatchArchiveInput;
namespace batch_archive {
class SReader;
}

// Where a segment sits: its batch and its position within the batch.
struct SSegmentInfo {
    u32 Batch = 0;
    u32 SegmentInBatch = 0;
};

// The head of one segment record; a derived mesh may keep extra data after it.
struct SSegment {
    const std::vector<SSegmentInfo>* Infos;
    u32 Index;
    // Non-null makes the segment dynamic; not owned.
    CMeshBuffer* Source;
    // A pooled box (OwnsBox), an entry of the static boxes, or the source node's box.
    core::aabbox3d<f32>* Box;
    u32 IndexBegin;
    u32 IndexEnd;
    u32 IndexLimit;
    // Frame counter of the last listing; NeverListed before the first (frame 0 is a frame).
    u32 LastVisibleTime;
    u8 Visible;
    u8 OwnsBox;
    s16 RenderingLayer;
    u16 VertexBegin;
    u16 VertexEnd;
    u16 VertexLimit;

    static constexpr u32 NeverListed = 0xFFFFFFFFu;
    // Bytes of a record in the archive (extra data not counted).
    static constexpr u32 ArchiveSize = 49;
    // The record head's size on the 32-bit devices whose archives name it in their header.
    static constexpr u32 DeviceHeadSize = 44;

    bool isDynamic() const { return Source != nullptr; }
    // Gives back a pooled box the segment owned.
    void setBox(core::aabbox3d<f32>* box, bool owned);
    void save(io::IWriteFile* file, bool bigEndian) const;
    // False when the file ends early; the box comes fresh from the pool.
    bool load(io::IReadFile* file, bool bigEndian);
};

// The merged geometry of a compiled static scene: one mesh buffer per material (a batch),
// and a segment per merged draw, so that the batch node can cull and draw per segment.
class CBatchMesh : public IMesh {
public:
    struct SBatch {
        boost::intrusive_ptr<CMeshBuffer> Buffer;
        boost::intrusive_ptr<video::CMaterial> Material;
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
        u16 FirstSegment = 0;
        u16 EndSegment = 0;
        u16 StaticSegmentCount = 0;

        u32 getSegmentCount() const { return (u32)EndSegment - FirstSegment; }
    };

    CBatchMesh();
    ~CBatchMesh() override;

    boost::intrusive_ptr<IMesh> clone() const override { return nullptr; }
    u32 getMeshBufferCount() const override { return (u32)Batches.size(); }
    boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(u32 i) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 i) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 i) const override;
    void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<f32>& getBoundingBox() const override;
    void setBoundingBox(const core::aabbox3d<f32>& box) override;

    // Reads an archive into this empty mesh; false (logged, mesh left empty) for a bad one.
    // Materials come from the archive's "materials.bdae", built with the factory (the
    // database's default when null); a batch without one gets the driver's default material.
    virtual bool load(io::IReadFile* file, video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                      collada::CRootSceneNode* rootNode, collada::CColladaFactory* factory);
    // Writes the archive; false when it cannot be written. With a source database file and
    // one database material index per batch, the batch headers name them and the database
    // is stored as "materials.bdae".
    virtual bool save(io::IWriteFile* file, video::IVideoDriver* driver, os::E_ENDIAN byteOrder, bool flag,
                      bool writeStreamingInfo, io::IReadFile* materialsDatabase = nullptr,
                      const std::vector<u16>* materialIndices = nullptr) const;
    virtual void getIndexRange(u32& first, u32& end, u32 segment) const;
    virtual void init() {}
    virtual void saveSegmentExtraData(const u8* extra, io::IWriteFile* file, bool bigEndian) const {}
    virtual bool loadSegmentExtraData(u8* extra, io::IReadFile* file, bool bigEndian) { return true; }

    u32 addBatch();
    // Appends a segment to the last batch; its index, or NoSegment (logged) when the mesh's
    // 16-bit segment bounds or the batch's 16-bit vertex range would overflow.
    u32 addSegment(u16 vertexCount, u32 indexCount, s16 renderingLayer);
    static constexpr u32 NoSegment = 0xFFFFFFFFu;
    // Held as long as the mesh: what a dynamic segment's record points at (the node whose box
    // it reads, its source buffer), which the compile's caller usually lets go of.
    void keepSource(const boost::intrusive_ptr<const IReferenceCounted>& source) { SourceHolds.push_back(source); }
    void setBuffer(u32 batch, const boost::intrusive_ptr<CMeshBuffer>& buffer,
                   const boost::intrusive_ptr<video::CMaterial>& material);
    core::vector3d<f32> getSegmentCenter(u32 segment) const;
    // Solid batches first, static segments first within each batch; the solid batch count.
    u32 sort(video::IVideoDriver* driver);
    void initStaticSegmentBoundingBoxes();
    void updateBoundingBox();

    u32 getSegmentCount() const { return (u32)SegmentInfos.size(); }
    u32 getSegmentStride() const { return SegmentStride; }
    const std::vector<SSegmentInfo>& getSegmentInfos() const { return SegmentInfos; }
    const SBatch& getBatch(u32 i) const { return Batches[i]; }
    u32 getDynamicBatchCount() const { return DynamicBatchCount; }
    const core::aabbox3d<f32>& getStaticBoundingBox() const { return StaticBoundingBox; }
    // The record stored at position i (records of a batch are consecutive).
    SSegment& getRecord(u32 i) { return *reinterpret_cast<SSegment*>(SegmentData.data() + (size_t)i * SegmentStride); }
    const SSegment& getRecord(u32 i) const
    {
        return *reinterpret_cast<const SSegment*>(SegmentData.data() + (size_t)i * SegmentStride);
    }
    // The record of the segment with that index.
    const SSegment& getSegment(u32 index) const;
    // How the video driver reaches the vertex data of a dynamic segment's source.
    static bool resolveSegment(const CBatchMesh* mesh, u32 segment,
                               boost::intrusive_ptr<video::CVertexStreams>& streams, u32& firstVertex);

    // Most segments and batches accepted from an archive.
    static constexpr u32 MaxSegments = 0xFFFF;
    static constexpr u32 MaxBatches = 0xFFFF;
    static const char* const ArchiveEntries[];

protected:
    std::vector<u8> SegmentData;
    std::vector<SSegmentInfo> SegmentInfos;
    std::vector<SBatch> Batches;
    std::vector<core::aabbox3d<f32>> StaticSegmentBoxes;
    std::vector<boost::intrusive_ptr<const IReferenceCounted>> SourceHolds;
    core::aabbox3d<f32> StaticBoundingBox;
    core::aabbox3d<f32> BoundingBox;
    u32 DynamicBatchCount;
    u32 BoundingBoxTime;
    u32 SegmentStride;
    bool BoundingBoxDirty;
    // Expires with the mesh: the driver bindings of dynamic sources hold it weakly.
    std::shared_ptr<const int> Alive = std::make_shared<const int>(0);

private:
    bool loadBatches(SBatchArchiveInput& in, video::IVideoDriver* driver, collada::CColladaDatabase* database,
                     collada::CRootSceneNode* rootNode);
    bool loadBatchHeader(batch_archive::SReader& in, SBatch& batch, std::vector<u8>& passMaps,
                         video::IVideoDriver* driver, collada::CColladaDatabase* database,
                         collada::CRootSceneNode* rootNode);
    void buildAttributeMap(SBatch& batch, const std::vector<u8>& passMaps);
    bool loadBatchSegments(io::IReadFile* records, bool bigEndian, SBatch& batch, std::vector<bool>& placed);
    bool checkBatchRanges(const SBatch& batch) const;
    bool checkSegmentTable(const std::vector<bool>& placed) const;
    void clearAll();
    void releaseBoxes();
    // Static segments moved before dynamic ones, with the batch's vertices and indices.
    void reorderMixedBatch(SBatch& batch);
    void linkSegments(u32 batchIndex, video::IVideoDriver* driver);
    void assignStaticBoxes();
    core::aabbox3d<f32> staticBoxOf(const SBatch& batch) const;
};

} // namespace scene
} // namespace eng
