#pragma once
// The overlay's friend screen: its header with the view buttons and the online counter, the
// friend grid of two rows with its arrows, the add-player view with the recommended grid, its
// tabs and invitation buttons, the marriage group's holder and the name search.
#include "ScreenMovie.h"

namespace kit {

void AddFriendListClips(ScreenMovieSpec& overlay);

} // namespace kit
