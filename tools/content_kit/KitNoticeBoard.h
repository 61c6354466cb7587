#pragma once
// The overlay's notice board: nine title rows in a scrolled list, the chosen notice's text and
// picture area, the details button and the close button.
#include "ScreenMovie.h"

namespace kit {

void AddNoticeBoardClips(ScreenMovieSpec& overlay);

} // namespace kit
