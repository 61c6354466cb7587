#pragma once
// The blend-mode effect of Flash drawing, "_1_-_Default-fx", built in code for the driver at hand
// (GLSL for OpenGL ES 2.0, texture combiners for ES 1.1) in place of the effects database.
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IVideoDriver.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace fplayer {

// Techniques "default", "multiply", "screen" and "overlay", each one pass with a texture sampler
// and a colour added to the sample, and each again without the texture (see solid_technique); null
// (logged) when the driver has no shader manager it knows.
boost::intrusive_ptr<eng::video::CMaterialRenderer> construct_default_effect(eng::video::IVideoDriver* driver);

// The technique drawing the vertex colour alone with the blending of this one: for draws whose texture
// is opaque white, where it gives the same pixels without sampling.
std::string solid_technique(const char* technique);

} // namespace fplayer
