#pragma once
// The overlay's announcements: the achievement banner (a timeline at the top of the screen with
// its heading, name and reward lines) and the obtained-avatar pop-up with its texts and buttons.
#include "ScreenMovie.h"

namespace kit {

void AddAchievementPopUpClips(ScreenMovieSpec& overlay);

} // namespace kit
