#pragma once
// The fish panel's clips in the lobby movie: the race name, stars, the five attribute lines with
// their bars and labels, the choose button and its mark, the page arrows, the way back to the
// tank, the feature buttons, the fold and the attribute explanation.
#include "ScreenMovie.h"

namespace kit {

void AddFishPanelClips(ScreenMovieSpec& lobby);

} // namespace kit
