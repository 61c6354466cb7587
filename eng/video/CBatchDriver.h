#pragma once
// The driver a scene compile draws into: nothing reaches a device. Each draw is
// optionally cut into spatial clusters and baked, in world space, into one append
// buffer through the batch baker of the current material; flush hands the filled
// buffer and its material to the compile's end-of-batch callback.
#include "eng/core/SAllocator.h"
#include "eng/core/aabbox3d.h"
#include "eng/scene/SCompileInfo.h"
#include "eng/video/CNullDriver.h"

#include <map>
#include <utility>
#include <vector>

namespace eng {
namespace video {

class CBatchDriver : public CNullDriver {
public:
    typedef std::pair<unsigned int, core::aabbox3d<float>> STriangle;
    typedef std::vector<STriangle, core::SAllocator<STriangle>> TTriangleList;
    typedef std::map<unsigned long, std::vector<unsigned int>> TClusterMap;
    typedef std::vector<std::pair<boost::intrusive_ptr<const CVertexStreams>, CPrimitiveStream>> TDrawList;

    // Shares the driver's renderer, texture and global parameter managers and its capabilities.
    CBatchDriver(u32 vertexCapacity, u32 indexCapacity, IVideoDriver* driver);
    ~CBatchDriver() override;

    // Makes the append buffer unless one is current; the compile calls it before drawing.
    void initBuffer();
    // Drops the append buffers and the batch baker (end of a compile).
    void releaseAppendBuffers();

    void draw(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
              CDriverBinding** binding, const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer) override;
    bool flush() override;
    u32 thisAppendBatch(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                        const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer);

    void setEndOfBatchCallback(scene::IEndOfBatchCallback* c) { EndOfBatchCallback = c; }
    void setSegmentCompileCallback(scene::IBatchSegmentCallback* c) { SegmentCompileCallback = c; }
    void setSplitChoiceCallback(scene::ISplitSegmentChoiceCallback* c) { SplitChoiceCallback = c; }
    // Grid clustering with this cell size ((0, 0, 0): none).
    void setGridCellSize(const core::vector3d<float>& size)
    {
        GridCellSize = size;
        UseKdTree = false;
    }
    // Kd-tree clustering into pieces of about this many bytes of vertex data (0: none).
    void setKdTreeByteLimit(u32 bytes)
    {
        KdTreeByteLimit = bytes;
        UseKdTree = true;
    }
    const core::vector3d<float>& getGridCellSize() const { return GridCellSize; }
    u32 getKdTreeByteLimit() const { return KdTreeByteLimit; }
    bool getUseKdTree() const { return UseKdTree; }
    u32 getVertexCapacity() const { return VertexCapacity; }
    u32 getIndexCapacity() const { return IndexCapacity; }
    const scene::SCompileInfo& getCompileInfo() const { return CompileInfo; }

    static void spatialGridClustering(TClusterMap& clusters, const TTriangleList& triangles,
                                      const core::vector3d<float>& cellSize);
    static void kdTreeClustering(TClusterMap& clusters, const TTriangleList& triangles,
                                 u32 verticesPerCluster, const core::aabbox3d<float>& box);

private:
    bool clusteringConfigured() const;
    // Fills the cluster map; false (nothing clustered) for draws it cannot read.
    bool cluster(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                 TClusterMap& clusters) const;
    // One small indexed draw per cluster, its vertices in order of first use.
    void rebuildClusters(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                         const TClusterMap& clusters, TDrawList& draws);
    void appendDraws(const TDrawList& draws, const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer);
    // Bakes one draw that fits an empty append buffer; flushes first when the current one is too full.
    void appendOne(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                   const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer);
    bool fitsEmptyBuffer(u32 vertices, u32 primitives) const;
    // Cuts a triangle list that fits no append buffer into pieces that do; none when it cannot.
    void splitOversized(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                        TDrawList& pieces);

    u32 VertexCapacity;
    u32 IndexCapacity;
    scene::IEndOfBatchCallback* EndOfBatchCallback;
    scene::IBatchSegmentCallback* SegmentCompileCallback;
    scene::ISplitSegmentChoiceCallback* SplitChoiceCallback;
    scene::SCompileInfo CompileInfo;
    core::vector3d<float> GridCellSize;
    u32 KdTreeByteLimit;
    bool UseKdTree;
};

} // namespace video
} // namespace eng
