/*
 * Declares a scene node whose visible frame is a function of the clock, the frame range and the
 * speed. Changing the mesh or the range sets the playback time anew through setCurrentFrame,
 * whereas setAnimationSpeed and setLoopMode only store a value, which the next onAnimate applies
 * to the whole time since BeginTime.
 */
#pragma once
#include "eng/scene/IAnimatedMeshSceneNode.h"

namespace eng {
namespace scene {

// A frame-animated mesh: the frame follows the time since the range began, once
// or looping, forwards or backwards.
class CAnimatedMeshSceneNode : public IAnimatedMeshSceneNode {
public:
    CAnimatedMeshSceneNode(const boost::intrusive_ptr<IAnimatedMesh>& mesh, s32 id = -1,
                           const core::vector3d<f32>& position = core::vector3d<f32>(0, 0, 0),
                           const core::quaternion& rotation = core::quaternion(),
                           const core::vector3d<f32>& scale = core::vector3d<f32>(1, 1, 1));
    ~CAnimatedMeshSceneNode() override;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    bool onRegisterSceneNode() override;
    void onAnimate(u32 timeMs) override;
    void render(void* renderData) override;
    const core::aabbox3d<f32>& getBoundingBox() const override;
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;
    u32 getMaterialCount() const override { return Mesh ? Mesh->getMeshBufferCount() : 0; }
    bool removeChild(ISceneNode* child) override;
    void removeAll() override;
    u32 getType() const override { return ESNT_ANIMATED_MESH; }
    ISceneNode* clone() override;

    void setCurrentFrame(f32 frame) override;
    bool setFrameLoop(s32 begin, s32 end) override;
    // 25 frames per second become 0.025; a negative speed plays from EndFrame down to BeginFrame.
    void setAnimationSpeed(f32 framesPerSecond) override { FramesPerMillisecond = framesPerSecond * 0.001f; }
    IShadowVolumeSceneNode* addShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>& shadowMesh, int id,
                                                     bool zfailMethod, float infinity) override;
    f32 getFrameNr() const override { return CurrentFrame; }
    s32 getStartFrame() const override { return BeginFrame; }
    s32 getEndFrame() const override { return EndFrame; }
    void setLoopMode(bool playAnimationLooped) override { Looping = playAnimationLooped; }
    void setAnimationEndCallback(IAnimationEndCallBack* callback) override;
    void setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) override;
    const boost::intrusive_ptr<IAnimatedMesh>& getMesh() const override { return Mesh; }
    void setRenderFromIdentity(bool on) override { RenderFromIdentity = on; }

    IShadowVolumeSceneNode* getShadow() const { return Shadow; }
    u32 getRenderCount() const { return RenderCount; }

private:
    f32 buildFrameNr(u32 timeMs);

    boost::intrusive_ptr<IAnimatedMesh> Mesh;
    // Timer value in milliseconds from which elapsed time is counted; setCurrentFrame shifts it
    // back to start inside the range.
    u32 BeginTime;
    s32 BeginFrame;
    // Inclusive and at least BeginFrame; setFrameLoop keeps both within the mesh's frames.
    s32 EndFrame;
    f32 FramesPerMillisecond;
    f32 CurrentFrame;
    bool Looping;
    // Holds a reference to the callback until another one or null is set.
    boost::intrusive_ptr<IAnimationEndCallBack> AnimationEndCallback;
    // Counts the render calls that got past their checks since the last onRegisterSceneNode.
    u32 RenderCount;
    // Not owned: the child list keeps the shadow alive.
    IShadowVolumeSceneNode* Shadow;
    bool RenderFromIdentity;
    // Backs the reference returned by getMaterial, so the next call replaces it; null for an index
    // out of range.
    mutable boost::intrusive_ptr<video::CMaterial> MaterialHolder;
};

} // namespace scene
} // namespace eng
