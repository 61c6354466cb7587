#pragma once
// The aquarium's message board (tips and messages over the tank, with the input bar of a
// visited board), the own message system's list and the overlay over a visited aquarium.
#include "ScreenMovie.h"

namespace kit {

void AddMessageBoardClips(ScreenMovieSpec& lobby);

} // namespace kit
