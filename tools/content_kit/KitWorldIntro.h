#pragma once
// The world introduction's clips: its three pages, the continue hint and the hidden animation
// groups of "ui/WGM.swf".
#include "ScreenMovie.h"

namespace kit {

void AddWorldIntroClips(ScreenMovieSpec& world);

} // namespace kit
