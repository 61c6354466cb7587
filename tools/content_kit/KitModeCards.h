#pragma once
// The mode cards' clips: the overlay's how-to-play card and its five designs.
#include "ScreenMovie.h"

namespace kit {

void AddModeCardClips(ScreenMovieSpec& overlay);

} // namespace kit
