#pragma once
// The home screen's fold-out feature menu: its window timeline, toggle, ten buttons with their
// badges and ice, the effect's drawing clip and the task mark.
#include "ScreenMovie.h"

namespace kit {

void AddFlexibleMenuClips(ScreenMovieSpec& lobby);

} // namespace kit
