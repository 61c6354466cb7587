/*
 * Draws images and coloured rectangles in screen coordinates through three materials that are
 * created on first use and then shared by all callers. The member functions choose and fill a
 * material, make it current, then submit the rectangle, in that order. The static overloads look
 * up the 2D layer of the driver's device and do nothing when there is none. A textured material
 * holds on to the last texture set in it until another draw replaces it or freeTextures clears it.
 */
#include "eng/video/C2DDriver.h"

#include "eng/IDevice.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <cstdlib>

namespace eng {
namespace video {

namespace {
// Without a material or renderer the result is 0xFFFF, which setTextureParameter takes as nothing
// to set.
u16 textureParameterOf(const boost::intrusive_ptr<CMaterial>& material)
{
    return material && material->getMaterialRenderer()
               ? material->getMaterialRenderer()->getParameterID(ESPT_TEXTURE, 0)
               : (u16)0xFFFF;
}
} // namespace

C2DDriver::C2DDriver(IVideoDriver* driver)
    : Driver(driver), TextureAlphaParamID(0), TextureParamID(0), Initialized(false)
{
    // Driver is a raw pointer, so its reference is taken by hand here and given back in the
    // destructor.
    if (Driver)
        Driver->grab();
}

C2DDriver::~C2DDriver()
{
    // Released in the body, because the members would otherwise be destroyed after the drop below,
    // which may end the driver's life.
    TextureMaterial.reset();
    TextureAlphaMaterial.reset();
    ColorMaterial.reset();
    if (Driver)
        Driver->drop();
}

void C2DDriver::init()
{
    if (Initialized)
        return;
    CMaterialRendererManager* manager = Driver ? Driver->getMaterialRendererManager() : nullptr;
    if (manager) {
        ColorMaterial = manager->createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH);
        TextureAlphaMaterial = manager->createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH);
        // Parameter ids are looked up once here, so that draws need no search.
        TextureAlphaParamID = textureParameterOf(TextureAlphaMaterial);
        TextureMaterial = manager->createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
        TextureParamID = textureParameterOf(TextureMaterial);
    }
    // Also set when there was no manager: the materials then stay null and later calls do not try
    // again.
    Initialized = true;
}

void C2DDriver::setTextureParameter(const boost::intrusive_ptr<CMaterial>& material, u16 id,
                                    const boost::intrusive_ptr<ITexture>& texture)
{
    if (material && id != 0xFFFF)
        material->setParameter(id, 0, texture);
}

boost::intrusive_ptr<CMaterial> C2DDriver::get2DMaterial(const boost::intrusive_ptr<ITexture>& texture,
                                                         bool useTextureAlpha)
{
    if (!Initialized)
        init();
    // Without a texture useTextureAlpha has no effect.
    if (!texture)
        return ColorMaterial;
    if (useTextureAlpha) {
        // This overwrites the texture of the previous draw in the same mode, so a returned
        // material must not be expected to keep its texture past the next call.
        setTextureParameter(TextureAlphaMaterial, TextureAlphaParamID, texture);
        return TextureAlphaMaterial;
    }
    setTextureParameter(TextureMaterial, TextureParamID, texture);
    return TextureMaterial;
}

boost::intrusive_ptr<CMaterial> C2DDriver::set2DTexture(const boost::intrusive_ptr<ITexture>& texture,
                                                        bool useTextureAlpha)
{
    boost::intrusive_ptr<CMaterial> material = get2DMaterial(texture, useTextureAlpha);
    // With no material the driver is still told, with null and technique 255, so the previous
    // material does not stay current unnoticed.
    if (Driver)
        Driver->setMaterial(material, material ? material->getTechnique() : (u8)255, nullptr);
    return material;
}

void C2DDriver::freeTextures()
{
    // Comes first, since pending draws still need the textures that are let go below.
    if (Driver)
        Driver->flush();
    // Before init the materials are null and setTextureParameter passes over them.
    setTextureParameter(TextureAlphaMaterial, TextureAlphaParamID, nullptr);
    setTextureParameter(TextureMaterial, TextureParamID, nullptr);
}

// Draws at the source's own size: at position (10, 20), a source from (64, 0) to (0, 32) fills
// (10, 20) to (74, 52).
void C2DDriver::draw2DImage(const boost::intrusive_ptr<ITexture>& texture, const core::position2d<int>& position,
                            const core::rect<int>& source, const core::rect<int>* clip, SColor color,
                            bool useTextureAlpha)
{
    set2DTexture(texture, useTextureAlpha);
    // The destination is always well ordered; a reversed source mirrors the image.
    const core::rect<int> destination(
        position.X, position.Y, position.X + std::abs(source.LowerRightCorner.X - source.UpperLeftCorner.X),
        position.Y + std::abs(source.LowerRightCorner.Y - source.UpperLeftCorner.Y));
    const SColor colors[4] = {color, color, color, color};
    if (Driver)
        Driver->draw2DRectangle(destination, source, colors, clip);
}

void C2DDriver::draw2DRectangle(SColor color, const core::rect<int>& destination, const core::rect<int>* clip)
{
    draw2DRectangle(destination, color, color, color, color, clip);
}

void C2DDriver::draw2DRectangle(const core::rect<int>& destination, SColor first, SColor second, SColor third,
                                SColor fourth, const core::rect<int>* clip)
{
    // A null texture selects the untextured material, which is why the source rectangle below can
    // be empty.
    set2DTexture(nullptr, false);
    // The driver takes the corners in turn round the rectangle, upper-left, lower-left,
    // lower-right, upper-right. The parameters name upper-right third, so the last two change
    // places.
    const SColor colors[4] = {first, second, fourth, third};
    if (Driver)
        Driver->draw2DRectangle(destination, core::rect<int>(0, 0, 0, 0), colors, clip);
}

C2DDriver* C2DDriver::of(IVideoDriver* driver)
{
    // The null tests here let the static overloads be called without a driver or a device.
    IDevice* device = driver ? driver->getDevice() : nullptr;
    return device ? device->get2DDriver() : nullptr;
}

void C2DDriver::draw2DImage(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture,
                            const core::position2d<int>& position)
{
    C2DDriver* d = of(driver);
    // The texture is required here because its size gives the source rectangle; the overloads that
    // are given a source accept null and use the untextured material.
    if (!d || !texture)
        return;
    const core::rect<int> source(0, 0, (int)texture->getWidth(), (int)texture->getHeight());
    d->draw2DImage(texture, position, source, nullptr, SColor(0xFFFFFFFFu), false);
}

void C2DDriver::draw2DImage(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture,
                            const core::position2d<int>& position, const core::rect<int>& source,
                            const core::rect<int>* clip, SColor color, bool useTextureAlpha)
{
    if (C2DDriver* d = of(driver))
        d->draw2DImage(texture, position, source, clip, color, useTextureAlpha);
}

void C2DDriver::draw2DImage(IVideoDriver* driver, const boost::intrusive_ptr<ITexture>& texture,
                            const core::rect<int>& destination, const core::rect<int>& source,
                            const core::rect<int>* clip, const SColor* colors, bool useTextureAlpha)
{
    C2DDriver* d = of(driver);
    if (!d)
        return;
    // The driver argument serves to find the layer; material and rectangle both go to the layer's
    // own driver.
    d->set2DTexture(texture, useTextureAlpha);
    static const SColor White[4] = {SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu),
                                    SColor(0xFFFFFFFFu)};
    if (d->Driver)
        d->Driver->draw2DRectangle(destination, source, colors ? colors : White, clip);
}

void C2DDriver::draw2DRectangle(IVideoDriver* driver, SColor color, const core::rect<int>& destination,
                                const core::rect<int>* clip)
{
    if (C2DDriver* d = of(driver))
        d->draw2DRectangle(color, destination, clip);
}

void C2DDriver::draw2DRectangle(IVideoDriver* driver, const core::rect<int>& destination, SColor first,
                                SColor second, SColor third, SColor fourth, const core::rect<int>* clip)
{
    if (C2DDriver* d = of(driver))
        d->draw2DRectangle(destination, first, second, third, fourth, clip);
}

} // namespace video
} // namespace eng
