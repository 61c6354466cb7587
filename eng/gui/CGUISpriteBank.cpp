/*
 * Keeps textures, source rectangles and sprites that refer to them by number, and draws one frame
 * of a sprite at a time. A draw picks the frame by elapsed time, follows its numbers to a texture
 * and a rectangle, and passes both to the painter. The lists are filled independently, so the
 * numbers are checked at each draw and one out of range draws nothing.
 */
#include "eng/gui/CGUISpriteBank.h"

#include "eng/gui/GUIDraw.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace gui {

CGUISpriteBank::CGUISpriteBank(IGUIEnvironment* environment)
    : Environment(environment), Driver(environment ? environment->getVideoDriver() : nullptr)
{
    if (Driver)
        Driver->grab();
}

CGUISpriteBank::~CGUISpriteBank()
{
    // Members are destroyed after this body has run, so without the explicit clear the textures
    // would be released after the driver reference is gone.
    Textures.clear();
    if (Driver)
        Driver->drop();
}

boost::intrusive_ptr<video::ITexture> CGUISpriteBank::getTexture(u32 index) const
{
    return index < Textures.size() ? Textures[index] : boost::intrusive_ptr<video::ITexture>();
}

void CGUISpriteBank::addTexture(const boost::intrusive_ptr<video::ITexture>& texture) { Textures.push_back(texture); }

void CGUISpriteBank::setTexture(u32 index, const boost::intrusive_ptr<video::ITexture>& texture)
{
    // A gap is filled with null textures: index 5 on an empty list makes six entries, the first
    // five null, which draw2DSprite skips.
    if (Textures.size() < (size_t)index + 1)
        Textures.resize((size_t)index + 1);
    Textures[index] = texture;
}

void CGUISpriteBank::draw2DSprite(u32 index, const core::position2d<s32>& pos, const core::rect<s32>* clip,
                                  video::SColor color, u32 startTime, u32 currentTime, bool loop, bool center)
{
    if (!Driver || index >= Sprites.size() || Sprites[index].Frames.empty())
        return;
    const SGUISprite& sprite = Sprites[index];
    const u32 frameCount = (u32)sprite.Frames.size();
    u32 frame = 0;
    if (sprite.frameTime) {
        // With frameTime 100 and 4 frames, 650 elapsed gives f = 6: a looping sprite shows frame
        // 2, a non-looping one stays on the last, 3.
        const u32 f = (currentTime - startTime) / sprite.frameTime;
        frame = loop ? f % frameCount : (f >= frameCount ? frameCount - 1 : f);
    }

    const SGUISpriteFrame& spriteFrame = sprite.Frames[frame];
    if (spriteFrame.textureNumber >= Textures.size() || spriteFrame.rectNumber >= Rectangles.size())
        return;
    // The local handle keeps the texture alive while it is drawn.
    const boost::intrusive_ptr<video::ITexture> texture = Textures[spriteFrame.textureNumber];
    if (!texture)
        return;
    const core::rect<s32>& source = Rectangles[spriteFrame.rectNumber];
    core::position2d<s32> destination = pos;
    if (center)
        destination -= core::position2d<s32>(source.getWidth() / 2, source.getHeight() / 2);
    IGUIPainter::get().image(Driver, texture, destination, source, clip, color, true);
}

} // namespace gui
} // namespace eng
