#pragma once
// The start road's clips in the lobby movie beyond the screens' own panels: the region list's
// rows with their highlight and texts, its touch area and titles, the server list's buttons and
// connecting text, and the login screen's texts and decorations.
#include "ScreenMovie.h"

namespace kit {

void AddStartRoadClips(ScreenMovieSpec& lobby);

} // namespace kit
