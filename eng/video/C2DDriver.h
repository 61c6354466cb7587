#pragma once
// Screen-space drawing in integer pixels: images, filled rectangles and four-colour
// rectangles, optionally clipped. Each draw puts the texture into one of three
// built-in 2D materials, makes it current and hands one rectangle to the driver.
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SColor.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {

class CMaterial;
class ITexture;
class IVideoDriver;

class C2DDriver : public IReferenceCounted {
public:
    explicit C2DDriver(IVideoDriver* driver);
    ~C2DDriver() override;

    // Makes the three materials once.
    void init();
    // The untextured material for a null texture; else the textured one (with or
    // without the texture's alpha) holding the texture.
    boost::intrusive_ptr<CMaterial> get2DMaterial(const boost::intrusive_ptr<ITexture>& texture, bool useTextureAlpha);
    // get2DMaterial made current on the driver.
    boost::intrusive_ptr<CMaterial> set2DTexture(const boost::intrusive_ptr<ITexture>& texture, bool useTextureAlpha);
    // Draws what is pending, then lets go of the textures the 2D materials hold.
    void freeTextures();

    void draw2DImage(const boost::intrusive_ptr<ITexture>& texture, const core::position2d<int>& position,
                     const core::rect<int>& source, const core::rect<int>* clip, SColor color, bool useTextureAlpha);
    void draw2DRectangle(SColor color, const core::rect<int>& destination, const core::rect<int>* clip);
    // Corners: first upper-left, second lower-left, third upper-right, fourth lower-right.
    void draw2DRectangle(const core::rect<int>& destination, SColor first, SColor second, SColor third,
                         SColor fourth, const core::rect<int>* clip);

    // The device's 2D layer, reached through the driver's device.
    static void draw2DImage(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture,
                            const core::position2d<int>& position);
    static void draw2DImage(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture,
                            const core::position2d<int>& position, const core::rect<int>& source,
                            const core::rect<int>* clip, SColor color, bool useTextureAlpha);
    // Stretched image; colors (upper-left, lower-left, lower-right, upper-right) may be null for white.
    static void draw2DImage(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture,
                            const core::rect<int>& destination, const core::rect<int>& source,
                            const core::rect<int>* clip, const SColor* colors, bool useTextureAlpha);
    static void draw2DRectangle(IVideoDriver* driver, SColor color, const core::rect<int>& destination,
                                const core::rect<int>* clip);
    static void draw2DRectangle(IVideoDriver* driver, const core::rect<int>& destination, SColor first,
                                SColor second, SColor third, SColor fourth, const core::rect<int>* clip);

    IVideoDriver* getVideoDriver() const { return Driver; }
    const boost::intrusive_ptr<CMaterial>& getColorMaterial() const { return ColorMaterial; }
    const boost::intrusive_ptr<CMaterial>& getTextureAlphaMaterial() const { return TextureAlphaMaterial; }
    const boost::intrusive_ptr<CMaterial>& getTextureMaterial() const { return TextureMaterial; }

private:
    static C2DDriver* of(IVideoDriver* driver);
    void setTextureParameter(const boost::intrusive_ptr<CMaterial>& material, u16 id,
                             const boost::intrusive_ptr<ITexture>& texture);

    IVideoDriver* Driver;
    boost::intrusive_ptr<CMaterial> ColorMaterial;
    boost::intrusive_ptr<CMaterial> TextureAlphaMaterial;
    u16 TextureAlphaParamID;
    boost::intrusive_ptr<CMaterial> TextureMaterial;
    u16 TextureParamID;
    bool Initialized;
};

} // namespace video
} // namespace eng
