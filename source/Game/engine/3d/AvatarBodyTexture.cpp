/*
 * Builds one 128 x 128 body texture from a set of layer images and shares it under a name derived
 * from that set. FindOrComposeBodyTexture makes the name, asks the texture manager for it, then
 * looks for a file of that name, and draws the layers only when both fail. Layers are drawn in
 * array order, so a later one lands over an earlier one, and each is cut to the rectangle with its
 * own index.
 */
#include "Game/engine/3d/AvatarBodyTexture.h"

#include "eng/io/IFileSystem.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

// The index is both the layer number and the drawing order. Entries 1, 2 and 10 cover the same
// area, so reordering them changes which one ends up on top.
const SBodyLayerRect g_bodyLayerRects[BODY_LAYER_COUNT] = {
    {0, 0, 128, 128, 0},  {0, 87, 64, 128, 2},  {0, 87, 64, 128, 1}, {0, 0, 128, 128, 1},
    {64, 37, 128, 112, 1}, {0, 32, 64, 88, 2},   {0, 0, 128, 48, 2},  {64, 86, 128, 128, 2},
    {64, 37, 128, 112, 1}, {0, 0, 128, 112, 2},  {0, 87, 64, 128, 2}, {0, 32, 64, 88, 2}};

namespace {

const int kSide = 128;

// The file name without its folder and without its extension.
std::string Stem(const std::string& name)
{
    const size_t slash = name.rfind('/');
    std::string stem = slash == std::string::npos ? name : name.substr(slash + 1);
    // Searched after the folder is cut off, so a dot in a folder name does no harm: "a.b/skin.png"
    // gives "skin".
    const size_t dot = stem.rfind('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

boost::intrusive_ptr<eng::video::ITexture> Prepared(eng::video::CTextureManager& textures, const std::string& name)
{
    using namespace eng::video;
    boost::intrusive_ptr<ITexture> texture = textures.getTexture(name.c_str());
    if (texture) {
        texture->setWrapU(ETWM_CLAMP_TO_EDGE);
        texture->setWrapV(ETWM_CLAMP_TO_EDGE);
    }
    return texture;
}

// Draws one layer onto the canvas, cut to its rectangle.
void Draw(eng::video::CTextureManager& textures, const boost::intrusive_ptr<eng::video::CImage>& layer,
          const SBodyLayerRect& r, const boost::intrusive_ptr<eng::video::CImage>& canvas)
{
    using namespace eng;
    const core::dimension2d<s32>& size = layer->getDimension();
    // The part used is taken from the layer's top left corner. A 128 x 128 layer in the rectangle
    // {0, 87, 64, 128} gives a 64 x 41 source drawn at (0, 87).
    const core::rect<s32> source(0, 0, std::min(size.Width, r.x1 - r.x0), std::min(size.Height, r.y1 - r.y0));
    const core::rect<s32> clip(r.x0, r.y0, r.x1, r.y1);
    const core::position2d<s32> at(r.x0, r.y0);
    if (r.mode == 0 || !video::pixel_format::hasAlpha(layer->getColorFormat())) {
        layer->copyTo(canvas, at, source, &clip);
        return;
    }
    // Blending needs the canvas's own format.
    boost::intrusive_ptr<video::CImage> same = layer;
    if (layer->getColorFormat() != canvas->getColorFormat()) {
        same = textures.createImage(canvas->getColorFormat(), size);
        layer->copyTo(same, core::position2d<s32>(0, 0), core::rect<s32>(0, 0, size.Width, size.Height));
    }
    same->copyToWithAlpha(canvas, at, source, video::SColor(255, 255, 255, 255), &clip);
}

} // namespace

std::string BodyTextureName(const std::string (&layers)[BODY_LAYER_COUNT])
{
    std::string name = "texture/npc_texture/";
    for (int i = 0; i < BODY_LAYER_COUNT; ++i) {
        if (layers[i].empty())
            continue;
        // The test is on the index, not on what was written so far: with layer 0 empty and layer 1
        // "a/b.png" the name is "texture/npc_texture/_b.tga".
        if (i > 0)
            name += "_";
        name += Stem(layers[i]);
    }
    return name + ".tga";
}

SBodyTexture FindOrComposeBodyTexture(eng::video::IVideoDriver* driver, eng::io::IFileSystem* files,
                                      const std::string (&layers)[BODY_LAYER_COUNT],
                                      const SBodyLayerRect (&rects)[BODY_LAYER_COUNT])
{
    using namespace eng;
    SBodyTexture result;
    video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (!textures)
        return result;
    const std::string name = BodyTextureName(layers);
    if ((result.Texture = textures->findTexture(name.c_str())))
        return result;
    // A file that exists but does not load falls through to composing.
    if (files && files->existFile(name.c_str()) && (result.Texture = Prepared(*textures, name)))
        return result;
    boost::intrusive_ptr<video::CImage> canvas;
    for (int i = 0; i < BODY_LAYER_COUNT; ++i) {
        if (layers[i].empty())
            continue;
        const std::string path = "texture/avatar/" + layers[i];
        boost::intrusive_ptr<video::CImage> image =
            files && files->existFile(path.c_str()) ? textures->createImageFromFile(path.c_str()) : nullptr;
        if (!image)
            continue;
        // Created at the first readable layer, so a null canvas after the loop means that no layer
        // was read.
        if (!canvas)
            canvas = textures->createImage(video::EPF_R8G8B8A8, core::dimension2d<int>(kSide, kSide));
        Draw(*textures, image, rects[i], canvas);
    }
    if (!canvas)
        return result;
    // The option belongs to the driver, so its old value is put back once this texture is made.
    const bool mipmaps = driver->getOption(video::IVideoDriver::EO_MIPMAP_GENERATION);
    driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, false);
    result.Texture = textures->addTexture(name.c_str(), canvas, true);
    driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, mipmaps);
    result.Composed = result.Texture != nullptr;
    return result;
}
