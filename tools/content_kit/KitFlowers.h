#pragma once
// The flower page of the overlay: the target's and his mate's cards, his charm, the givers' two
// tabs of four rows, six offers and the confirmation popup.
#include "ScreenMovie.h"

namespace kit {

void AddFlowerClips(ScreenMovieSpec& overlay);

} // namespace kit
