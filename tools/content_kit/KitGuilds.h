#pragma once
// The overlay's guild screens: the guild list with its search panel, two lists of ten rows and
// the application popup; guild creation with its entrance and founding form; the guild home page
// with its information page, tabs, members, applications, skills and logo panel.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddGuildClips(ScreenMovieSpec& overlay);
// The guilds' honour marks, from diamond down to coral, and the icons of the guild's skills.
void AddGuildPictures(DataFiles& out);

} // namespace kit
