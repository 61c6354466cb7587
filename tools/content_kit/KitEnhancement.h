#pragma once
// The fish enhancement screen's clips in the lobby movie: the fish carousel, the four attribute
// lines, the attribute slot list, gold and pearls, the break button and the roll window with its
// stars, ball, outcome texts, costs and buttons.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddEnhancementClips(ScreenMovieSpec& lobby);
// The screen's background behind the carousel and the slot list, and the limit stone's picture.
void AddEnhancementPictures(DataFiles& out);
// The dark sea-blue picture behind a screen's 3D preview (the enhancement carousel, the ring shop).
std::string PreviewBackground();
// The roll window's ball effects: a steady glow at rest, sparks flying out while a roll runs.
void AddEnhancementEffects(DataFiles& out);

} // namespace kit
