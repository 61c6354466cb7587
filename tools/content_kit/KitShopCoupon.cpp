/*
 * Lays out the clips a coupon purchase uses inside two of the shop's panels. AddShopCouponClips
 * fills the dialog first, then the preview areas of the success panel, and both steps write only
 * into the ScreenMovieSpec passed in. The paths start from kShopCouponShop; the panels
 * bgcoupongroup and bgshow themselves are only named here as parents, not added.
 */
#include "KitShopCoupon.h"

#include <string>
#include <utility>

namespace kit {

namespace {

const std::string kShopCouponShop = "moduleshop";

void AddShopCouponDialog(ScreenMovieSpec& lobby)
{
    const std::string g = kShopCouponShop + ".bgcoupongroup";
    AddText(lobby, g + ".txttitle", {316, 206, 644, 230});
    // The preview: the goods' picture in the whole area, its model in the right part beside one.
    AddSpot(lobby, g + ".displaycallback", {312, 236, 452, 376});
    AddSpot(lobby, g + ".displaycallback_model", {372, 276, 452, 356});
    // Has the same box as the picture spot displaycallback, so moving or resizing one means
    // changing the other.
    AddClip(lobby, g + ".btnscroll", {312, 236, 452, 376});
    lobby.clears.insert(g + ".btnscroll");
    AddText(lobby, g + ".txtPriceOrigin", {462, 244, 560, 266});
    AddText(lobby, g + ".txtPriceOrigin01", {562, 244, 652, 266});
    AddText(lobby, g + ".txtPriceCurrent", {462, 280, 560, 302});
    AddText(lobby, g + ".txtPriceCurrent01", {562, 280, 652, 302});
    // Each button is 110 wide: btnSure spans 420 to 530 and btnCancel 540 to 650, which leaves 10
    // between them.
    for (const auto& [name, x] : {std::pair<const char*, int>{"btnSure", 420}, {"btnCancel", 540}}) {
        const std::string b = g + "." + name;
        AddButton(lobby, b, {x, 384, x + 110, 432});
        AddSpot(lobby, b + ".animSure", {x + 2, 386, x + 10, 394});
        AddText(lobby, b + ".txtSure", {x + 10, 396, x + 100, 420});
    }
}

void AddShopCouponSuccessAreas(ScreenMovieSpec& lobby)
{
    const std::string p = kShopCouponShop + ".bgshow";
    AddSpot(lobby, p + ".displaycallback", {340, 300, 420, 380});
    AddClip(lobby, p + ".bgcallbackgroup", {460, 290, 630, 420});
    lobby.clears.insert(p + ".bgcallbackgroup");
    AddSpot(lobby, p + ".bgcallbackgroup.displaycallback", {460, 290, 630, 420});
}

} // namespace

void AddShopCouponClips(ScreenMovieSpec& lobby)
{
    AddShopCouponDialog(lobby);
    AddShopCouponSuccessAreas(lobby);
}

} // namespace kit
