#pragma once
// The controls teaching screen's clips on the overlay: title, control-type tabs, the twelve
// animations, page arrows, marks and swipe area, and the solo match's OK button.
#include "ScreenMovie.h"

namespace kit {

void AddTeachClips(ScreenMovieSpec& overlay);

} // namespace kit
