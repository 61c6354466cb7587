#pragma once
// The photo mode: its title bar, the photo frame with the model and the logo over it, the
// background list with its arrows, the pose buttons (expression, freeze, save, share); the
// four background pictures and the logos of the other languages.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddPhotoModeClips(ScreenMovieSpec& lobby);
void AddPhotoModePictures(DataFiles& out);

} // namespace kit
