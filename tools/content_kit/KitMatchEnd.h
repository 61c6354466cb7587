#pragma once
// The clips of the screens that end a match: the game-over banner with its result animation,
// its text and its three backgrounds (the end one with a frame per language); the settlement with
// its counted numbers, experience bar, marks, buttons and count-downs; the podium with its places; the observer's result.
#include "ScreenMovie.h"

#include <string>

namespace kit {

void AddMatchEndClips(ScreenMovieSpec& match);

namespace match_end_kit {
// The trophy explanation panel's clips under `panel` (the showcase embeds it too).
void AddTrophyPanelClips(ScreenMovieSpec& spec, const std::string& panel);
} // namespace match_end_kit

} // namespace kit
