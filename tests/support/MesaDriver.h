#pragma once
// An engine video driver over a headless OpenGL ES context of the platform layer, for tests that
// draw on Mesa and read the pixels back.
#include "Game/platform/linux/GLContext.h"
#include "eng/video/IVideoDriver.h"

namespace testkit {

// The driver for `api` over a fresh width x height context; null when no such context can be made.
// The context outlives the driver: the caller drops the driver, then lets the context go.
eng::video::IVideoDriver* CreateMesaDriver(platform::GLContext& context, platform::GLApi api, int width,
                                           int height);

} // namespace testkit
