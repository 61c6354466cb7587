#pragma once
// The lottery screen's parts: the prize list panel of "modellottery", and the chest's box model
// with its animations, pictures, effects and sounds.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddLotteryClips(ScreenMovieSpec& lobby);
void AddLotteryFiles(DataFiles& out);

} // namespace kit
