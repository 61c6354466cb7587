/*
 * Passes the view three buffer sizes as requests; headless changes the colour size alone, 32 bits
 * in place of 16.
 */
#include "Game/platform/linux/GameSurface.h"

#include "Game/platform/linux/EngGLView.h"

namespace platform {

namespace {
constexpr int kScreenBits = 16, kDepthBits = 16, kStencilBits = 0, kReadBackBits = 32;
} // namespace

void AskForTheGameSurface(EngGLView& view, bool headless)
{
    view.setRequestedScreenBits(headless ? kReadBackBits : kScreenBits);
    view.setRequestedDepthBits(kDepthBits);
    view.setRequestedStencilBits(kStencilBits);
}

} // namespace platform
