#pragma once
// The mode choice's clips in the lobby movie: the list of eight balls with their marks and
// texts, its touch area and mask, the page arrows, the scroll bar, the two tab bars and the
// energy panel; and the room creation screen the mode choice opens: its eight map slots, the
// carousel and its window, the confirm button and the map's name.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddModeChoiceClips(ScreenMovieSpec& lobby);
// The maps' pictures the room creation screen shows in its slots (the maps table names them).
void AddMapPictures(DataFiles& out);

} // namespace kit
