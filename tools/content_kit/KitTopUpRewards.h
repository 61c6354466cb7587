#pragma once
// The overlay's top-up reward screens: the first top-up gift panel and the reward ladder, the
// home screen's first top-up button that opens them, and the recharge screen's reward tiers.
#include "ScreenMovie.h"

namespace kit {

void AddTopUpRewardClips(ScreenMovieSpec& overlay);
void AddFirstTopUpButton(ScreenMovieSpec& lobby);
// The recharge screen's reward tiers below its shelf, and its gift group.
void AddRechargeTierClips(ScreenMovieSpec& lobby);

} // namespace kit
