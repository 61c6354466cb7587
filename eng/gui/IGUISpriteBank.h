#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SColor.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

// One frame of a sprite: a rectangle of one of the bank's textures.
struct SGUISpriteFrame {
    u32 textureNumber;
    u32 rectNumber;
};

// A sequence of frames shown one after another; a frame time of 0 shows frame 0 only.
struct SGUISprite {
    std::vector<SGUISpriteFrame> Frames;
    u32 frameTime = 0;
};

// Textures, source rectangles on them and sprites made of those rectangles.
class IGUISpriteBank : public IReferenceCounted {
public:
    virtual std::vector<core::rect<s32>>& getPositions() = 0;
    virtual std::vector<SGUISprite>& getSprites() = 0;
    virtual u32 getTextureCount() const = 0;
    virtual boost::intrusive_ptr<video::ITexture> getTexture(u32 index) const = 0;
    virtual void addTexture(const boost::intrusive_ptr<video::ITexture>& texture) = 0;
    virtual void setTexture(u32 index, const boost::intrusive_ptr<video::ITexture>& texture) = 0;
    virtual void draw2DSprite(u32 index, const core::position2d<s32>& pos, const core::rect<s32>* clip,
                              video::SColor color, u32 startTime, u32 currentTime, bool loop, bool center) = 0;
};

} // namespace gui
} // namespace eng
