#pragma once
// The clips of the match's HUD: its action buttons, menu bar, clock, start banner and count-down,
// goal tip, combo and small tips; the joystick's pads, the skill bar's three slots and the
// overtime group beside them.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddHudClips(ScreenMovieSpec& match);
// The clock's digit images: white, and red for the last seconds.
void AddHudPictures(DataFiles& out);

} // namespace kit
