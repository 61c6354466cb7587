#pragma once
// The one body texture of an assembled fish, composed from up to twelve layer
// images. A texture made before for the same set of layers, or a prepared file
// for it, is used in place of composing again.
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace eng {
namespace io {
class IFileSystem;
}
namespace video {
class IVideoDriver;
}
} // namespace eng

static const int BODY_LAYER_COUNT = 12;

// Where a layer goes in the 128 x 128 picture (x1 and y1 exclusive). Mode 0 copies the
// layer; modes 1 and 2 blend it by its alpha when it has one.
struct SBodyLayerRect {
    int x0, y0, x1, y1;
    int mode;
};

// The twelve layers' rectangles: skin, face, hair, body item, lower leg, outer arm (variants
// below 20), lower arm and accessories, outer leg and tail, leg skirt, arm skirt, head
// accessories, outer arm (variants from 20).
extern const SBodyLayerRect g_bodyLayerRects[BODY_LAYER_COUNT];

// "texture/npc_texture/" and the layers' stems joined by "_", then ".tga".
std::string BodyTextureName(const std::string (&layers)[BODY_LAYER_COUNT]);

struct SBodyTexture {
    boost::intrusive_ptr<eng::video::ITexture> Texture;
    // Made here (not found or loaded): drop it again when nothing takes it.
    bool Composed = false;
};

// The texture of the layer set; none when no layer image could be read.
SBodyTexture FindOrComposeBodyTexture(eng::video::IVideoDriver* driver, eng::io::IFileSystem* files,
                                      const std::string (&layers)[BODY_LAYER_COUNT],
                                      const SBodyLayerRect (&rects)[BODY_LAYER_COUNT]);
