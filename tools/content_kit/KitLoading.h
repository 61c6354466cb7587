#pragma once
// The loading screen's clips in the loading movie: the mode's title, introduction and icon, the
// eight mode-information lines, the loading text and tip, and the player lines of the 1v1, 2v2
// and team layouts.
#include "ScreenMovie.h"

namespace kit {

void AddLoadingClips(ScreenMovieSpec& loading);

} // namespace kit
