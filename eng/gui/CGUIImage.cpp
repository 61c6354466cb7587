/*
 * Draws one texture as a GUI element and stores its display settings as attributes. The setters in
 * the header change the state, and draw() reads it afresh on each call, so a change shows at the
 * next draw. Without a texture, a plain rectangle in a skin colour takes the picture's place.
 * Loading goes back through the same setters.
 */
#include "eng/gui/CGUIImage.h"

#include "eng/gui/GUIDraw.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUISkin.h"
#include "eng/io/IAttributes.h"
#include "eng/video/ITexture.h"

namespace eng {
namespace gui {

// Texture is not listed because an intrusive_ptr starts out null, so a new element shows the
// placeholder until setImage() is called.
CGUIImage::CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : IGUIImage(environment, parent, id, rectangle), Color(0xFFFFFFFFu), UseAlphaChannel(false), ScaleImage(false)
{
}

CGUIImage::~CGUIImage() = default;

void CGUIImage::draw()
{
    if (!IsVisible)
        return;
    const core::rect<s32>* clip = &AbsoluteClippingRect;
    if (!Texture) {
        if (IGUISkin* skin = Environment->getSkin())
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_DARK_SHADOW), AbsoluteRect, clip);
    } else {
        // The source is the whole texture. A 64x32 texture in a 100x50 element fills 100x50 when
        // ScaleImage is set; otherwise just its upper left corner is placed and the element's size
        // is not passed on.
        const core::dimension2d<u32> size = Texture->getSize();
        const core::rect<s32> source(0, 0, (s32)size.Width, (s32)size.Height);
        IGUIPainter& painter = IGUIPainter::get();
        if (ScaleImage)
            painter.scaledImage(Environment->getVideoDriver(), Texture, AbsoluteRect, source, clip, Color,
                                UseAlphaChannel);
        else
            painter.image(Environment->getVideoDriver(), Texture, AbsoluteRect.UpperLeftCorner, source, clip, Color,
                          UseAlphaChannel);
    }
    IGUIElement::draw();
}

void CGUIImage::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addTexture("Texture", Texture);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
    out->addColor("Color", Color);
    out->addBool("ScaleImage", ScaleImage);
}

void CGUIImage::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    setImage(in->getTexture("Texture"));
    setUseAlphaChannel(in->getBool("UseAlphaChannel"));
    setColor(in->getColor("Color"));
    setScaleImage(in->getBool("ScaleImage"));
}

} // namespace gui
} // namespace eng
