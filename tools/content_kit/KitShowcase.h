#pragma once
// The aquarium's trophy showcase: the own three-trophy group and the visitor's two-trophy group,
// each trophy with its title, model spot, name, caption, help and play buttons; the screen's
// title, line, play and close buttons and the trophy explanation panel over it.
#include "ScreenMovie.h"

namespace kit {

void AddShowcaseClips(ScreenMovieSpec& lobby);

} // namespace kit
