#pragma once
#include "eng/scene/ISceneNodeAnimator.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
class ITexture;
}
namespace scene {

// Cycles the first texture of its node's first material through a list.
class CSceneNodeAnimatorTexture : public ISceneNodeAnimator {
public:
    typedef std::vector<boost::intrusive_ptr<video::ITexture>> TextureList;

    // A time per frame of 0 is taken as 1 ms.
    CSceneNodeAnimatorTexture(const TextureList& textures, s32 timePerFrameMs, bool loop, u32 startTimeMs);
    ~CSceneNodeAnimatorTexture() override;
    void animateNode(ISceneNode* node, u32 timeMs) override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_TEXTURE; }
    ISceneNodeAnimator* createClone() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    const TextureList& getTextures() const { return Textures; }

private:
    TextureList Textures;
    s32 TimePerFrame;
    u32 StartTime;
    u32 EndTime;
    bool Loop;
};

} // namespace scene
} // namespace eng
