#pragma once
// The overlay's player card: the player's box and his mate's, the name, guild, flower and trophy
// lines, three intimacy hearts, ten action buttons with their icons, and the intimacy help.
#include "ScreenMovie.h"

namespace kit {

void AddPlayerCardClips(ScreenMovieSpec& overlay);

} // namespace kit
