#pragma once
// The home screen's notice banner: the area its picture is drawn in and the default picture it
// shows before the portal's notices have pictures.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddHomeScreenClips(ScreenMovieSpec& lobby);
// The clips the home screen binds only to keep out of sight.
void AddHomeKeptClips(ScreenMovieSpec& lobby);
void AddHomeScreenPictures(DataFiles& out);

} // namespace kit
