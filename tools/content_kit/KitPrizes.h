#pragma once
// The overlay's prize screens: the obtained-goods pop-up (title, item block with its preview,
// the counting number and the OK and camera buttons) and the newcomer package offer (its slot
// with the level line, the bonus and the claim button), with the pictures and the jingle they use.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddPrizeClips(ScreenMovieSpec& overlay);
void AddPrizeFiles(DataFiles& out);

} // namespace kit
