#pragma once
// The settings screens' clips: the lobby's settings with its pages, sliders, switches and link
// rows, the language choice and the about screen; the match's options with its tabs.
#include "ScreenMovie.h"

namespace kit {

void AddSettingsClips(ScreenMovieSpec& lobby);
void AddMatchOptionClips(ScreenMovieSpec& match);

} // namespace kit
