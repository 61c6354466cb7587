#pragma once
// A database mesh whose vertices follow bones. Skinned vertices come out in
// world space, so while skinning is on the world transformation is the identity.
#include "eng/collada/IMesh.h"

namespace eng {
namespace collada {

class ISkinnedMesh : public IMesh {
public:
    // Chooses (and initialises when needed) the skinning technique of a buffer.
    virtual void updateTechnique(u32 buffer) = 0;
    virtual void skin(u32 buffer) = 0;
    // Whether any buffer is skinned on the CPU into buffers of its own.
    virtual bool needOutputBuffer() const = 0;
    virtual void setIsSkinningEnabled(bool enabled) { SkinningEnabled = enabled; }
    virtual core::CMatrix4<f32> getTransform(const core::CMatrix4<f32>& m) const;

    bool isSkinningEnabled() const { return SkinningEnabled; }
    // Skinned positions are already in world space.
    bool drawsInWorldSpace() const { return SkinningEnabled || (HeldProcessBuffers & 1u); }

    void setBoundingBox(const core::aabbox3d<f32>&) override {}
    void setTransform(video::IVideoDriver* driver, const core::CMatrix4<f32>& m) override;
    void releaseProcessBuffer(video::IVideoDriver* driver, u32 buffer) override;

protected:
    bool SkinningEnabled = true;
};

// Vertex attributes of the pass-0 shader of a material's current technique; 0 without one.
u32 passZeroAttributes(const video::CMaterial* material);

} // namespace collada
} // namespace eng
