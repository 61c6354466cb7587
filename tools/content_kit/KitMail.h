#pragma once
// The lobby's mail screen: its tabs, the list of mails, one mail's page, the composer and the
// contacts picker.
#include "ScreenMovie.h"

namespace kit {

void AddMailClips(ScreenMovieSpec& lobby);

} // namespace kit
