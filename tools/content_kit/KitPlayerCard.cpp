/*
 * Fills a ScreenMovieSpec with the layout of the player card dialog. AddPlayerCardClips sets the
 * root box, then adds the group that holds the card's contents, and hands the spec on to the
 * helpers for player boxes, buttons and help panel. Elements are tied together by dotted paths, a
 * child's path being its parent's plus a name. Child boxes use the same coordinates as their
 * parents, not offsets from them, so moving a parent means moving its children too.
 */
#include "KitPlayerCard.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kCard = "dlgPlayerLink";
// Built from kCard, so it has to stay below it: constants in one file are initialised in the order
// they are written.
const std::string kCardGroup = kCard + ".allgroup";
constexpr ScreenBox kCardBox = {210, 90, 750, 560};

// Adds a clip and lists its path in `clears`, for elements that group others or take touches
// without a look of their own.
void CardHolder(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.clears.insert(path);
}

// `format` must take exactly one int. With "btn%02d" and 7 the result is the parent's path plus
// ".btn07"; a name over 31 characters would be cut off.
std::string CardNumbered(const std::string& parent, const char* format, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return parent + "." + name;
}

// A player box: its portrait spot, VIP mark, gender marks and the touch area over it.
void AddCardPlayerBox(ScreenMovieSpec& spec, const std::string& box, const ScreenBox& r)
{
    AddClip(spec, box, r);
    AddSpot(spec, box + ".displaycallback", {r.x0 + 10, r.y0 + 10, r.x0 + 90, r.y0 + 90});
    AddClip(spec, box + ".bgvip", {r.x0 + 70, r.y0 + 8, r.x0 + 94, r.y0 + 28});
    CardHolder(spec, box + ".bggender", {r.x1 - 40, r.y0 + 10, r.x1 - 10, r.y0 + 40});
    AddClip(spec, box + ".bggender.bgman", {r.x1 - 40, r.y0 + 10, r.x1 - 10, r.y0 + 40});
    AddClip(spec, box + ".bggender.bgwomen", {r.x1 - 40, r.y0 + 10, r.x1 - 10, r.y0 + 40});
    CardHolder(spec, box + ".btnallplayerinfo", r);
}

// Button 5 lands in column 1 of the second row: x0 = 226 + 172 = 398, y0 = 392 + 48 = 440. Button
// 10 is column 3 of the lower row, x0 = 226 + 3 * 128 = 610, and ends at 734, inside the card.
void AddCardButtons(ScreenMovieSpec& spec)
{
    // The upper six in two rows of three, the lower four in one row.
    for (int n = 1; n <= 10; ++n) {
        const bool upper = n <= 6;
        const int column = upper ? (n - 1) % 3 : n - 7;
        const int width = upper ? 168 : 124;
        const int x0 = 226 + column * (width + 4);
        const int y0 = upper ? 392 + (n - 1) / 3 * 48 : 492;
        const std::string button = CardNumbered(kCardGroup, "btn%02d", n);
        AddButton(spec, button, {x0, y0, x0 + width, y0 + (upper ? 44 : 60)});
        AddSpot(spec, button + ".icon01", {x0 + 4, y0 + 4, x0 + 24, y0 + 24});
        // Upper labels stand to the right of the icon, lower ones beneath it, since those buttons
        // are narrower but taller.
        AddText(spec, button + ".text", upper ? ScreenBox{x0 + 28, y0 + 8, x0 + width - 4, y0 + 36}
                                              : ScreenBox{x0 + 4, y0 + 28, x0 + width - 4, y0 + 56});
    }
}

void AddCardHelpPanel(ScreenMovieSpec& spec)
{
    const std::string help = kCard + ".bgclose";
    AddClip(spec, help, {260, 160, 700, 420});
    CardHolder(spec, help + ".background", {260, 160, 700, 420});
    CardHolder(spec, help + ".btn", {260, 160, 700, 420});
    AddText(spec, help + ".txttitle", {280, 170, 640, 200});
    AddText(spec, help + ".txtinfo", {280, 210, 680, 260});
    for (int n = 1; n <= 3; ++n)
        AddText(spec, CardNumbered(help, "txtinfo%02d", n), {280, 230 + n * 40, 680, 262 + n * 40});
    AddButton(spec, help + ".btnWindowClose", {650, 166, 694, 210});
    // The panel overlaps the card's contents, so it starts hidden.
    spec.hiddenAtStart.insert(help);
}

} // namespace

void AddPlayerCardClips(ScreenMovieSpec& spec)
{
    spec.boxes[kCard] = kCardBox;
    CardHolder(spec, kCardGroup, kCardBox);
    AddCardPlayerBox(spec, kCardGroup + ".bgplayer01", {226, 106, 466, 226});
    AddCardPlayerBox(spec, kCardGroup + ".bgplayer02", {494, 106, 734, 226});
    AddClip(spec, kCardGroup + ".bgheart", {466, 146, 494, 186});
    AddText(spec, kCardGroup + ".txtmarry", {494, 230, 734, 254});
    // The names are children of the group, not of the player boxes. Each starts 104 past its box's
    // left edge, clear of the portrait.
    AddText(spec, kCardGroup + ".txtplayername", {330, 120, 466, 150});
    AddText(spec, kCardGroup + ".txtplayername01", {598, 120, 734, 150});
    CardHolder(spec, kCardGroup + ".bgguildInfo", {226, 258, 734, 288});
    AddText(spec, kCardGroup + ".bgguildInfo.txtfamily", {230, 260, 480, 286});
    AddText(spec, kCardGroup + ".bgguildInfo.txtfamily01", {480, 260, 730, 286});
    AddSpot(spec, kCardGroup + ".displaycallback_family", {230, 260, 256, 286});
    AddText(spec, kCardGroup + ".txtcharm", {230, 294, 360, 320});
    AddText(spec, kCardGroup + ".txtnumber", {360, 294, 470, 320});
    AddText(spec, kCardGroup + ".txthonor", {230, 326, 360, 352});
    AddText(spec, kCardGroup + ".txtmedal", {360, 326, 560, 352});
    AddSpot(spec, kCardGroup + ".honorcallback", {600, 296, 700, 390});
    AddText(spec, kCardGroup + ".txtheart", {230, 358, 360, 384});
    for (int k = 1; k <= 3; ++k) {
        // Hearts are 28 wide with gaps of 6: they start at 364, 398 and 432.
        const int x0 = 364 + (k - 1) * 34;
        // Frame 0 a half heart, 1 a full one, 2 an empty one.
        AddButton(spec, CardNumbered(kCardGroup, "bgclose%02d", k), {x0, 358, x0 + 28, 384});
    }
    AddButton(spec, kCardGroup + ".btnhelp01", {480, 356, 510, 386});
    AddButton(spec, kCardGroup + ".btnWindowClose", {700, 94, 746, 140});
    AddCardButtons(spec);
    AddCardHelpPanel(spec);
}

} // namespace kit
