#pragma once
// The home screen's fold-out feature menu: its window timeline, toggle, ten buttons with their
// badges and ice, the effect's drawing clip and the task mark.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddFlexibleMenuClips(ScreenMovieSpec& lobby);
// The effect an unlocked button's ice plays.
void AddFlexibleMenuFiles(DataFiles& out);

} // namespace kit
