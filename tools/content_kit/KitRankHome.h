#pragma once
// The ranking home page: four carousels of leaderboard cards, each card with its title, name,
// icon and top three rows, the dots under each carousel; the cards' icons.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddRankHomeClips(ScreenMovieSpec& lobby);
void AddRankHomePictures(DataFiles& out);

} // namespace kit
