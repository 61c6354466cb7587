#pragma once
// The item shop's clips: its tab rows, the goods list of six rows of two cells over the touch area
// that scrolls it, the preview with its buttons, and the panels the shop keeps hidden until used.
#include "ScreenMovie.h"

namespace kit {

void AddShopClips(ScreenMovieSpec& lobby);

} // namespace kit
