#pragma once
// The surface the game draws on: 16 colour bits (RGB565) with a 16-bit depth buffer and no
// stencil, what the display asks the engine for. A window's depth and stencil come with it when
// it is made, before the engine's device hands its own request over, so the view is told first.
namespace platform {

class EngGLView;

// Headless, the colour buffer stays RGBA8: its frames are read back as the tests' pictures, at
// 8 bits a channel. The view adds its own depth buffer there, as the device asks.
void AskForTheGameSurface(EngGLView& view, bool headless);

} // namespace platform
