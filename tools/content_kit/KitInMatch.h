#pragma once
// The clips of the panels a match brings up while it plays: the pause between rounds with its
// stars and enemy slots, the rebirth count-down with its progress and button, the item-slot
// choice with its two options, and the frozen teammates' help bubbles.
#include "ScreenMovie.h"

namespace kit {

void AddInMatchClips(ScreenMovieSpec& match);

} // namespace kit
