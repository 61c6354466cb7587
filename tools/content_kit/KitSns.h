#pragma once
// The overlay's microblog friend picker ("modelist"): the friend list with its ten rows and
// scroll bar, the compose panel with its text, picture and eight mentions, the network choice,
// and the ok and close buttons.
#include "ScreenMovie.h"

namespace kit {

void AddSnsFriendsClips(ScreenMovieSpec& overlay);

} // namespace kit
