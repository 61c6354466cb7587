#pragma once
// Texture, light and driver handles of attributes. The texture and light
// attribute kinds are built when eng/io/TextureReference.h (the texture
// reference text over the driver's texture manager) is present; without it
// the attribute list keeps the driver pointer only.

#if __has_include("eng/io/TextureReference.h")
#define ENG_ATTRIBUTES_VIDEO 1
#include "eng/io/TextureReference.h"
#include "eng/video/CLight.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#else
#define ENG_ATTRIBUTES_VIDEO 0
#endif

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class ITexture;
class CLight;
class IVideoDriver;
} // namespace video
} // namespace eng
