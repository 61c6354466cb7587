#pragma once
// The clips of what a match shows of its goal: the target panel's groups, the PvE targets at the
// start and the live score table with its free and team layouts.
#include "ScreenMovie.h"

namespace kit {

void AddMatchGoalClips(ScreenMovieSpec& match);

} // namespace kit
