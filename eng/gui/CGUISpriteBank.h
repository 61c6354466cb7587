/*
 * A sprite bank over three linked lists: sprites hold frames, and a frame names its texture and
 * rectangle by position in their lists. Removing or reordering entries therefore changes what
 * existing sprites show.
 */
#pragma once
#include "eng/gui/IGUISpriteBank.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace gui {

class IGUIEnvironment;

class CGUISpriteBank : public IGUISpriteBank {
public:
    // Draws through the environment's video driver (none without an environment).
    explicit CGUISpriteBank(IGUIEnvironment* environment);
    ~CGUISpriteBank() override;

    // The list itself is handed out, so a caller's edits take effect at the next draw.
    std::vector<core::rect<s32>>& getPositions() override { return Rectangles; }
    std::vector<SGUISprite>& getSprites() override { return Sprites; }
    u32 getTextureCount() const override { return (u32)Textures.size(); }
    boost::intrusive_ptr<video::ITexture> getTexture(u32 index) const override;
    void addTexture(const boost::intrusive_ptr<video::ITexture>& texture) override;
    void setTexture(u32 index, const boost::intrusive_ptr<video::ITexture>& texture) override;
    void draw2DSprite(u32 index, const core::position2d<s32>& pos, const core::rect<s32>* clip, video::SColor color,
                      u32 startTime, u32 currentTime, bool loop, bool center) override;

private:
    std::vector<SGUISprite> Sprites;
    std::vector<core::rect<s32>> Rectangles;
    std::vector<boost::intrusive_ptr<video::ITexture>> Textures;
    [[maybe_unused]] IGUIEnvironment* Environment;
    // May be null, which makes draw2DSprite do nothing; otherwise a reference is held from
    // constructor to destructor.
    video::IVideoDriver* Driver;
};

} // namespace gui
} // namespace eng
