#pragma once
// The task screen's clips in the lobby movie: its tabs, the list of task rows, the newcomer
// panel, the stage preview, the reward panel, the camera and the close button that leads back.
#include "ScreenMovie.h"

namespace kit {

void AddTaskPanelClips(ScreenMovieSpec& lobby);

} // namespace kit
