#pragma once
// The small overlays over the fish tank: the feeding bar, the local aquarium's status box, the
// fish dance curtain and the trophy tip.
#include "ScreenMovie.h"

namespace kit {

void AddAquariumOverlayClips(ScreenMovieSpec& lobby);

} // namespace kit
