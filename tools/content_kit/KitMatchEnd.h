#pragma once
// The clips of the screens that end a match: the game-over banner with its result animation,
// its text and its three backgrounds (the end one with a frame per language); the settlement with
// its counted numbers, experience bar, marks, buttons and count-downs; the podium with its places; the observer's result.
#include "ScreenMovie.h"

namespace kit {

void AddMatchEndClips(ScreenMovieSpec& match);

} // namespace kit
