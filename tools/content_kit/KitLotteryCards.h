#pragma once
// The lottery screen's card page (three cards with their locks, prices, luck bars and tips) and
// the card reveal window of "modellottery", with the card model, its pictures and glows.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddLotteryCardClips(ScreenMovieSpec& lobby);
void AddLotteryCardFiles(DataFiles& out);

} // namespace kit
