#pragma once
// The terrain's materials, built in code for the video driver until the game's custom
// material effects exist: 20 base layer, 21 blend layer, 23 shadow (fixed function, OpenGL
// ES 1.1) and 25 all layers in one pass (GLSL, OpenGL ES 2.0). Texture parameters come in
// the order the chunks look them up.
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

namespace eng::video {
class IVideoDriver;
}

namespace TerrainMaterials {
enum { BASE = 20, LAYER = 21, SHADOW = 23, ALL_LAYERS = 25 };
// A new material of that type; null (logged once per driver) when the driver cannot build it.
boost::intrusive_ptr<eng::video::CMaterial> Create(eng::video::IVideoDriver* driver, int type);
} // namespace TerrainMaterials
