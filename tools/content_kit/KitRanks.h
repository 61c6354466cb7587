#pragma once
// The rank screens: the rank list, the honour screen with their rank detail page (two layouts
// of eight rows, the own row, the reward panel) and the empty rank board; the medal pictures.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddRankClips(ScreenMovieSpec& lobby);
void AddRankPictures(DataFiles& out);

} // namespace kit
