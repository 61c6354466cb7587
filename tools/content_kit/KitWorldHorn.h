#pragma once
// The overlay's world horn banner: a strip across the top with its rolling text.
#include "ScreenMovie.h"

namespace kit {

void AddWorldHornClips(ScreenMovieSpec& overlay);

} // namespace kit
