#pragma once
// The aquarium's message board (tips and messages over the tank, with the input bar of a
// visited board) and the own message system's list.
#include "ScreenMovie.h"

namespace kit {

void AddMessageBoardClips(ScreenMovieSpec& lobby);

} // namespace kit
