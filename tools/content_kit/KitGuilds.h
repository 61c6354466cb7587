#pragma once
// The overlay's guild screens: the guild list with its search panel, two lists of ten rows and
// the application popup; guild creation with its entrance and founding form; the guild home page
// with its information page, tabs, members, applications, skills and logo panel.
#include "ScreenMovie.h"

namespace kit {

void AddGuildClips(ScreenMovieSpec& overlay);

} // namespace kit
