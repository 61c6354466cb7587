#pragma once
// Texture, light and driver handles of attributes. The texture and light
// attribute kinds exist when the video layer's headers are part of the build.

#if __has_include("eng/video/ITexture.h") && __has_include("eng/video/CLight.h") && \
    __has_include("eng/video/IVideoDriver.h")
#define ENG_ATTRIBUTES_VIDEO 1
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
