#pragma once
// The waiting room's clips in the lobby movie: the ready button, the hint line, the mode name,
// the room number, the ready reminder, the back button, the matching panel and the eight seats
// with their name plates, marks, side colours and buttons.
#include "ScreenMovie.h"

namespace kit {

void AddWaitingRoomClips(ScreenMovieSpec& lobby);
// The special item picker: five item slots with icon, name, count and choose button, and the
// close button that confirms.
void AddSpecialItemClips(ScreenMovieSpec& lobby);

} // namespace kit
