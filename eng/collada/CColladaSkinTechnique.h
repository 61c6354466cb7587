#pragma once
// A way of skinning one buffer of a skinned mesh for one render technique. All
// techniques draw through a proxy buffer that shares the source's vertex data and
// adds the SkinIndices and SkinWeights streams from the skin's one weight buffer.
#include "eng/collada/IMesh.h"
#include "eng/collada/SSkinBuffer.h"
#include "eng/core/aabbox3d.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/EVertexAttributes.h"

namespace eng {
namespace scene {
class ISceneNode;
}
namespace collada {
namespace detail {

class IColladaSkinTechnique {
public:
    IColladaSkinTechnique(SSkin& skin, SSkinCache& cache) : Skin(&skin), Cache(&cache) {}
    virtual ~IColladaSkinTechnique() = default;

    // In world space, from the bones' boxes or positions; clears the box's dirty bit.
    virtual core::aabbox3d<f32> computeBoundingBox();
    virtual bool needOutputBuffer() const = 0;
    virtual void prepareCache() = 0;
    // 1: the buffer's process buffer is held between draws.
    virtual int init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver, bool perDraw) = 0;
    virtual void skin(SSkinBuffer& buffer, scene::CMeshBuffer* source) = 0;
    virtual bool checkAvailability(const video::STechnique& technique) const = 0;
    virtual void attach(scene::ISceneNode* node) { Node = node; }
    virtual u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                            SSkinBuffer& buffer, scene::CMeshBuffer* source) = 0;

    // The skin's vertex data must cover every vertex of the source; null (logged) otherwise.
    scene::CMeshBuffer* initProxyBuffer(scene::CMeshBuffer* source, SSkinBuffer& buffer, SSkin& skin,
                                        video::IVideoDriver* driver);

protected:
    void preparePtrCache();
    // Bone i's absolute transformation; the identity for a bone not found.
    const core::CMatrix4<f32>& boneMatrix(u32 bone) const;
    // (bone × inverse bind) × bind shape.
    core::CMatrix4<f32> skinningMatrix(u32 bone) const;
    void prepareSkinningMatrices();

    SSkin* Skin;
    SSkinCache* Cache;
    scene::ISceneNode* Node = nullptr;
};

// The skin streams' bits in a vertex-attribute mask.
const u32 kSkinAttributes = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);

// The vertex-attribute masks of all passes of a render technique together.
u32 techniqueAttributes(const video::STechnique& technique);

} // namespace detail
} // namespace collada
} // namespace eng
