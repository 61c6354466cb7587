#pragma once
// The task panel's clips in the lobby movie: its window and the close button that leads back.
#include "ScreenMovie.h"

namespace kit {

void AddTaskPanelClips(ScreenMovieSpec& lobby);

} // namespace kit
