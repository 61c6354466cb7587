#pragma once
// The menu bar's submenu panel in the lobby movie: its title, close button, the window its icons
// are clipped to, and twelve entry buttons in six columns of two, each with its label, icon spot,
// lock, new mark and count badges; and the entries' icons.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddSubmenuClips(ScreenMovieSpec& lobby);
void AddSubmenuIcons(DataFiles& out);

} // namespace kit
