#pragma once
// Edge adjacency of one indexed triangle buffer, and the per-light silhouette
// a shadow volume extrudes. Both work on a snapshot of the 16-bit indices.
#include "eng/core/SAllocator.h"
#include "eng/core/vector3d.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/EVideoTypes.h"

#include <memory>
#include <utility>
#include <vector>

namespace eng {
namespace scene {

class CMeshConnectivity {
public:
    struct SEdge {
        u16 Vertex[2];
        s32 Face[2];
        u16 FaceCount;
    };

    explicit CMeshConnectivity(const boost::intrusive_ptr<const CMeshBuffer>& meshBuffer);
    virtual ~CMeshConnectivity();
    CMeshConnectivity(const CMeshConnectivity&) = delete;
    CMeshConnectivity& operator=(const CMeshConnectivity&) = delete;

    // Welding maps every vertex to the first one (in index order) at exactly
    // the same position. A buffer without readable 16-bit indices and float
    // positions, or with an index past its vertices, gets no triangles (logged).
    void creatEdgeList(bool weld);

    boost::intrusive_ptr<const CMeshBuffer> MeshBuffer;
    std::vector<SEdge, core::SAllocator<SEdge>> Edges;
    std::unique_ptr<u16[]> Indices;
    u32 TriangleCount;
};

struct SSilhouette : CMeshConnectivity {
    typedef std::pair<u16, u16> SEdgePair;

    explicit SSilhouette(const boost::intrusive_ptr<const CMeshBuffer>& meshBuffer)
        : CMeshConnectivity(meshBuffer)
    {
    }

    // light is a direction towards the light for directional lights, a
    // position otherwise, in the buffer's object space. The caller empties
    // SilhouetteEdges first.
    void createSilhouette(core::vector3df light, video::E_LIGHT_TYPE type,
                          const boost::intrusive_ptr<const CMeshBuffer>& meshBuffer);

    std::vector<SEdgePair, core::SAllocator<SEdgePair>> SilhouetteEdges;
    std::unique_ptr<bool[]> Lit;
};

} // namespace scene
} // namespace eng
