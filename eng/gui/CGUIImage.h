/*
 * Declares the texture-showing element, whose inline setters just store values that draw() and
 * serializeAttributes() read later.
 */
#pragma once
#include "eng/gui/IGUIImage.h"

namespace eng {
namespace gui {

class CGUIImage : public IGUIImage {
public:
    CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIImage() override;

    // Shares ownership of the texture and releases the former one. Null is allowed and brings back
    // the placeholder rectangle.
    void setImage(const boost::intrusive_ptr<video::ITexture>& image) override { Texture = image; }
    void setColor(video::SColor color) override { Color = color; }
    void setScaleImage(bool scale) override { ScaleImage = scale; }
    void setUseAlphaChannel(bool use) override { UseAlphaChannel = use; }
    bool isImageScaled() const override { return ScaleImage; }
    bool isAlphaChannelUsed() const override { return UseAlphaChannel; }
    // Returns a reference to the member itself, so copy the pointer if the texture must outlive
    // the next setImage().
    const boost::intrusive_ptr<video::ITexture>& getImage() const { return Texture; }
    video::SColor getColor() const { return Color; }

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    video::SColor Color;
    boost::intrusive_ptr<video::ITexture> Texture;
    bool UseAlphaChannel;
    bool ScaleImage;
};

} // namespace gui
} // namespace eng
