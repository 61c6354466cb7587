#pragma once
#include "eng/core/matrix4.h"
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace io {
class IReadFile;
}
namespace video {
class IVideoDriver;
}
namespace scene {

class IMesh;

// A node that casts stencil shadows of its parent's mesh; all of them share one material.
class IShadowVolumeSceneNode : public ISceneNode {
public:
    explicit IShadowVolumeSceneNode(int id = -1) : ISceneNode(id), SinglePass(false) {}

    virtual void setShadowMesh(const boost::intrusive_ptr<const IMesh>& mesh) = 0;
    // Rebuilds the volumes for this frame's lights.
    virtual void updateShadowVolumes() = 0;
    virtual bool load(io::IReadFile* file) = 0;
    // Bytes written.
    virtual u32 save(const char* fileName, bool update, const core::CMatrix4<f32>& transformation) = 0;

    // Builds the shared material on first use (logged when it cannot) and counts the node.
    static void setupMaterials(video::IVideoDriver* driver);
    static void unSetupMaterials();

    // Only the first stencil pass is registered.
    bool SinglePass;

    static boost::intrusive_ptr<video::CMaterial> Material;
    static s32 MaterialCount;
    static u8 TechniqueZPass[2];
    static u8 TechniqueZFail[2];
    static u8 TechniqueDraw;
};

} // namespace scene
} // namespace eng
