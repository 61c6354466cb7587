#pragma once
// The shop's buy-options popup: four price rows over their background with the back button and
// the bottom buttons, the gift form, and the receiver panel with its ten slots on a scrolled list.
#include "ScreenMovie.h"

namespace kit {

void AddShopBuyListClips(ScreenMovieSpec& lobby);

} // namespace kit
