#pragma once
// The account setup a guest goes through as the level rises: its four step panels (gender and
// nickname, portrait, user name and password, e-mail), the own card, and the portraits it offers.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddAccountSetupClips(ScreenMovieSpec& lobby);
void AddAccountSetupPictures(DataFiles& out);

} // namespace kit
