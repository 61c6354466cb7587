#pragma once
// The terrain's materials from the game's custom material table: 20 base layer, 21 blend layer,
// 23 shadow (OpenGL ES 1.1), 25 all layers in one pass (OpenGL ES 2.0) and 22 the water surface.
// Their effects give the texture parameters in the order the chunks look them up.
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

namespace eng::video {
class IVideoDriver;
}

namespace TerrainMaterials {
enum { BASE = 20, LAYER = 21, WATER = 22, SHADOW = 23, ALL_LAYERS = 25 };
// A new material of that custom type; null (logged) without a driver or the filled table.
boost::intrusive_ptr<eng::video::CMaterial> Create(eng::video::IVideoDriver* driver, int type);
} // namespace TerrainMaterials
