#pragma once
// The shop's coupon dialog (the goods a coupon lowers, its two prices, the preview the player turns,
// the buy and cancel buttons) and the purchase-success panel's two preview areas.
#include "ScreenMovie.h"

namespace kit {

// After the shop's own clips: these sit inside its panels.
void AddShopCouponClips(ScreenMovieSpec& lobby);

} // namespace kit
