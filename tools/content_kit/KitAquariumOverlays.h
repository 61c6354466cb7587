#pragma once
// The small overlays over the fish tank: the feeding bar, the local aquarium's status box and
// the fish dance curtain.
#include "ScreenMovie.h"

namespace kit {

void AddAquariumOverlayClips(ScreenMovieSpec& lobby);

} // namespace kit
