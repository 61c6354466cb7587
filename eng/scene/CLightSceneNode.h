#pragma once
#include "eng/scene/ISceneNode.h"
#include "eng/video/CLight.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace scene {

// Puts a dynamic light into the frame; the light follows the node's absolute matrix.
class CLightSceneNode : public ISceneNode {
public:
    explicit CLightSceneNode(bool unused = false);
    ~CLightSceneNode() override;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
    // Resized first when the light's type changed since the last sizing.
    const core::aabbox3d<f32>& getBoundingBox() const override;
    u32 getType() const override { return ESNT_LIGHT; }
    ISceneNode* clone() override;

    const boost::intrusive_ptr<video::CLight>& getLight() const { return Light; }
    // The box and culling for the light's type and radius.
    void doLightRecalc() const;
    void setDebugDraw(bool on) { DebugFlags = on ? (DebugFlags | 1u) : (DebugFlags & ~1u); }

private:
    explicit CLightSceneNode(const CLightSceneNode& other);
    void bindLight(const boost::intrusive_ptr<video::CLight>& light, video::CLight::STransformationSource* source);
    void drawDebug(video::IVideoDriver* driver);

    video::CLight::STransformationSource* TransformationSource;
    boost::intrusive_ptr<video::CLight> Light;
    mutable s32 LightType;
    mutable core::aabbox3d<f32> Box;
    u32 DebugFlags;
};

} // namespace scene
} // namespace eng
