#pragma once
// What the batch driver tells the scene's compile about each draw it appends,
// and the three callbacks through which the compile steers and collects it.
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class CMaterial;
}
namespace scene {

class CAppendMeshBuffer;
class CBatchMesh;
class CMeshBuffer;

// The draw being compiled. The primitive stream is not owned.
struct SCompileInfo {
    boost::intrusive_ptr<const video::CVertexStreams> VertexStreams;
    const video::CPrimitiveStream* PrimitiveStream = nullptr;
    boost::intrusive_ptr<const CMeshBuffer> MeshBuffer;

    void set(const boost::intrusive_ptr<const video::CVertexStreams>& streams, const video::CPrimitiveStream* primitives,
             const boost::intrusive_ptr<const CMeshBuffer>& meshBuffer)
    {
        VertexStreams = streams;
        PrimitiveStream = primitives;
        MeshBuffer = meshBuffer;
    }
    void release()
    {
        MeshBuffer.reset();
        VertexStreams.reset();
        PrimitiveStream = nullptr;
    }
};

// Takes a filled append buffer and the material it is drawn with.
class IEndOfBatchCallback {
public:
    virtual ~IEndOfBatchCallback() {}
    virtual void operator()(const CAppendMeshBuffer& buffer, const boost::intrusive_ptr<video::CMaterial>& material) = 0;
};

// Told about each piece of a draw once it is appended (arguments null, null, the draw).
class IBatchSegmentCallback {
public:
    virtual ~IBatchSegmentCallback() {}
    virtual void operator()(CBatchMesh* mesh, void* data, const SCompileInfo& info) = 0;
};

// Answers 1 when the draw may be cut into spatial clusters.
class ISplitSegmentChoiceCallback {
public:
    virtual ~ISplitSegmentChoiceCallback() {}
    virtual int operator()(CBatchMesh* mesh, void* data, const SCompileInfo& info) = 0;
};

} // namespace scene
} // namespace eng
