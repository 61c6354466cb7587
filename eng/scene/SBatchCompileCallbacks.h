#pragma once
// The two records that turn a compile's recorded draws into a batch mesh: one segment per
// draw, one batch (buffer and material) per finished append buffer.
#include "eng/scene/SCompileInfo.h"
#include "eng/video/SRenderState.h"

#include <boost/intrusive_ptr.hpp>

#include <map>

namespace eng {
namespace video {
class CMaterial;
class IVideoDriver;
} // namespace video
namespace scene {

class CBatchSceneNode;
class CSceneManager;

// The caller's hook on each new segment.
class ISegmentCompileCallback {
public:
    virtual ~ISegmentCompileCallback() {}
    virtual void operator()(CBatchMesh* mesh, u32 segment, SCompileInfo info) = 0;
};

struct SDefaultSegmentCompileCallback : IBatchSegmentCallback {
    SDefaultSegmentCompileCallback(CBatchSceneNode* node, CSceneManager* manager, ISegmentCompileCallback* user)
        : Node(node), Manager(manager), User(user)
    {
    }
    void operator()(CBatchMesh* mesh, void* data, const SCompileInfo& info) override;

    CBatchSceneNode* Node;
    CSceneManager* Manager;
    ISegmentCompileCallback* User;
    // -1 while no batch is open.
    s32 CurrentBatch = -1;
};

struct SBatchConfig {
    boost::intrusive_ptr<video::CMaterial> Material;
    video::detail::renderpass::SRenderState PassRenderState;
    video::detail::material::SRenderState MaterialRenderState;
    boost::intrusive_ptr<CMeshBuffer> MeshBuffer;
};

struct SDefaultEndOfBatchCallback : IEndOfBatchCallback {
    SDefaultEndOfBatchCallback(CBatchSceneNode* node, SDefaultSegmentCompileCallback* segments,
                               video::IVideoDriver* driver)
        : Node(node), Segments(segments), Driver(driver)
    {
    }
    void operator()(const CAppendMeshBuffer& appended, const boost::intrusive_ptr<video::CMaterial>& material) override;
    // One "ZeTechnique" renderer and material per batch; the buffers go to the batch mesh.
    void finalize();

    CBatchSceneNode* Node;
    SDefaultSegmentCompileCallback* Segments;
    video::IVideoDriver* Driver;
    s32 BufferUsage = 4;
    std::map<u32, SBatchConfig> Batches;
};

} // namespace scene
} // namespace eng
