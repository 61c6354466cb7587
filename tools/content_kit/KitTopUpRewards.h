#pragma once
// The overlay's top-up reward screens: the first top-up gift panel and the reward ladder, and
// the home screen's first top-up button that opens them.
#include "ScreenMovie.h"

namespace kit {

void AddTopUpRewardClips(ScreenMovieSpec& overlay);
void AddFirstTopUpButton(ScreenMovieSpec& lobby);

} // namespace kit
