#pragma once
// The recharge screen's clips and pictures, and the local platform store's catalogue, for the user directory's "platform.conf": the products
// the local server's purchase API lists, priced by the platform in US dollars.
#include "KitFiles.h"
#include "ScreenMovie.h"

#include <string>

namespace kit {

std::string StorePlatformSection();
// The recharge screen's clips and its product pictures.
void AddRechargeClips(ScreenMovieSpec& lobby);
void AddRechargePictures(DataFiles& out);

} // namespace kit
