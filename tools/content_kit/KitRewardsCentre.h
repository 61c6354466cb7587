#pragma once
// The overlay's rewards centre: its six tabs and pages (the sign-in calendar with its window,
// the daily login slots, the online page, the level gift list, the top-up offer and the free
// reefgem list), and the home screen's online-time reward pop-up.
#include "ScreenMovie.h"

namespace kit {

void AddRewardsCentreClips(ScreenMovieSpec& overlay);
void AddOnlineRewardClips(ScreenMovieSpec& lobby);

} // namespace kit
