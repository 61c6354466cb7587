#pragma once
// The hall: its three room tabs, the list switch, the refresh button, the quick-play, contest and
// room creation panels, and the list of six room rows with their numbers, names, counts, energy
// badges, mode icons and Join and Watch buttons.
#include "ScreenMovie.h"

namespace kit {

void AddHallClips(ScreenMovieSpec& lobby);

} // namespace kit
