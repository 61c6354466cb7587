/*
 * Builds the "modesendflower" page in the movie spec it is handed, with all boxes in one shared
 * 960 by 640 space. AddFlowerClips sets the page's box, lays the touch covers, then adds the two
 * cards and their texts, the charm column, the givers, the offers and finally the popup. That
 * order matters, since a later clip lies over an earlier one. Cards and giver rows share
 * FlowerGender for their gender marks.
 */
#include "KitFlowers.h"

#include <string>

namespace kit {

namespace {

const std::string kPage = "modesendflower";
constexpr ScreenBox kPageBox = {80, 40, 880, 600};

// Both marks fill the holder's whole box, so either one appears in the same place.
void FlowerGender(ScreenMovieSpec& spec, const std::string& parent, const ScreenBox& r)
{
    AddClearClip(spec, parent + ".bggender", r);
    AddClip(spec, parent + ".bggender.bgman", r);
    AddClip(spec, parent + ".bggender.bgwomen", r);
}

// A card: portrait spot, VIP mark, gender marks and the touch area over it.
void AddFlowerCard(ScreenMovieSpec& spec, const std::string& card, const ScreenBox& r)
{
    AddClip(spec, card, r);
    // For the first card, at 100, 60, the portrait spans 110 to 190 across and 70 to 150 down, and
    // the VIP mark, 170 to 194, overlaps its upper right corner.
    AddSpot(spec, card + ".displaycallback", {r.x0 + 10, r.y0 + 10, r.x0 + 90, r.y0 + 90});
    AddClip(spec, card + ".bgvip", {r.x0 + 70, r.y0 + 8, r.x0 + 94, r.y0 + 28});
    FlowerGender(spec, card, {r.x1 - 36, r.y1 - 36, r.x1 - 8, r.y1 - 8});
    // Added last and as large as the card, so that it lies over the portrait and the marks.
    AddClearClip(spec, card + ".btnallplayerinfo", r);
}

void AddFlowerCharm(ScreenMovieSpec& spec)
{
    AddText(spec, kPage + ".txtcharm", {640, 100, 760, 126});
    AddText(spec, kPage + ".txtnumber", {760, 100, 860, 126});
    AddText(spec, kPage + ".txtcharm01", {640, 132, 760, 158});
    AddText(spec, kPage + ".txtnumber01", {760, 132, 860, 158});
    AddText(spec, kPage + ".txtrank", {640, 164, 860, 188});
    AddButton(spec, kPage + ".btn_rank", {660, 190, 860, 226});
    AddText(spec, kPage + ".btn_rank.text", {670, 196, 850, 220});
}

void AddFlowerGivers(ScreenMovieSpec& spec)
{
    AddText(spec, kPage + ".txtsendrname", {100, 236, 460, 260});
    for (int t = 1; t <= 2; ++t) {
        const std::string tab = NumberedChild(kPage, "tab", t);
        // The tabs start at 100 and 280, and the second ends at 450, within the rows' right edge
        // of 460.
        const int x0 = 100 + (t - 1) * 180;
        AddButton(spec, tab, {x0, 264, x0 + 170, 300});
        AddText(spec, tab + ".text", {x0 + 8, 270, x0 + 162, 294});
        // A second caption in the same box as the first, but clear; a change to one box needs the
        // same change to the other.
        AddClearText(spec, tab + ".text02", {x0 + 8, 270, x0 + 162, 294});
        AddClearClip(spec, tab + ".btn", {x0, 264, x0 + 170, 300});
    }
    for (int i = 1; i <= 4; ++i) {
        const std::string row = NumberedChild(kPage, "bgsend", i);
        // Rows start at 306, 376, 446 and 516, each 64 high with a gap of 6; the last ends at 580,
        // so a fifth would run past the page's bottom at 600.
        const int y0 = 306 + (i - 1) * 70;
        AddClip(spec, row, {100, y0, 460, y0 + 64});
        AddSpot(spec, row + ".displaycallback", {106, y0 + 6, 158, y0 + 58});
        AddClip(spec, row + ".bgvip", {146, y0 + 4, 164, y0 + 20});
        AddText(spec, row + ".txtrank", {168, y0 + 6, 200, y0 + 32});
        AddText(spec, row + ".txtsend", {204, y0 + 6, 380, y0 + 32});
        AddText(spec, row + ".txtnumber", {204, y0 + 34, 380, y0 + 60});
        FlowerGender(spec, row, {420, y0 + 18, 448, y0 + 46});
        AddClearClip(spec, row + ".btn", {100, y0, 460, y0 + 64});
    }
}

void AddFlowerOffers(ScreenMovieSpec& spec)
{
    AddText(spec, kPage + ".txtsendtitle", {500, 236, 860, 260});
    for (int k = 1; k <= 6; ++k) {
        const std::string button = NumberedChild(kPage, "btnsend", k);
        // Two columns, filled row by row. For k = 4, 3 % 2 gives column 1 and x0 = 685, and 3 / 2
        // gives row 1 and y0 = 368. The integer division must come before the multiplication, or
        // the second button of a row would drop by 50.
        const int x0 = 500 + (k - 1) % 2 * 185;
        const int y0 = 268 + (k - 1) / 2 * 100;
        AddButton(spec, button, {x0, y0, x0 + 175, y0 + 90});
        AddText(spec, button + ".txtnumber", {x0 + 10, y0 + 10, x0 + 165, y0 + 40});
        AddText(spec, button + ".txtreefgem", {x0 + 10, y0 + 50, x0 + 165, y0 + 80});
    }
}

void AddFlowerPopup(ScreenMovieSpec& spec)
{
    const std::string pop = kPage + ".bgpopbox";
    AddClip(spec, pop, {260, 200, 700, 440});
    spec.hiddenAtStart.insert(pop);
    AddText(spec, pop + ".txttitle", {280, 212, 680, 240});
    spec.multilineTexts.insert(pop + ".txtinfo");
    AddText(spec, pop + ".txtinfo", {280, 250, 680, 350});
    // The single button is centred on the popup at x 480, in the same strip, 370 to 420, as the
    // Yes and No pair below. The two arrangements overlap, so they suit being shown one at a time.
    AddButton(spec, pop + ".btnYes01", {400, 370, 560, 420});
    AddText(spec, pop + ".btnYes01.textbtn", {410, 380, 550, 410});
    AddClearClip(spec, pop + ".bggroup", {300, 370, 660, 420});
    for (const char* name : {"btnYes", "btnNo"}) {
        // The name is made a std::string so that its characters are compared, not two pointers.
        const bool yes = std::string(name) == "btnYes";
        const std::string button = pop + ".bggroup." + name;
        const int x0 = yes ? 300 : 500;
        AddButton(spec, button, {x0, 370, x0 + 160, 420});
        AddText(spec, button + ".textbtn", {x0 + 10, 380, x0 + 150, 410});
    }
}

} // namespace

void AddFlowerClips(ScreenMovieSpec& spec)
{
    spec.boxes[kPage] = kPageBox;
    // The cover under the page takes the touches that miss it.
    AddClearClip(spec, kPage + ".background", {0, 0, 960, 640});
    // Also the full screen, wider than the page's own box, and ahead of the buttons: added after
    // them it would lie over them.
    AddClearClip(spec, kPage + ".btn", {0, 0, 960, 640});
    AddButton(spec, kPage + ".btnWindowClose", {830, 48, 872, 90});
    AddFlowerCard(spec, kPage + ".bgplayer01", {100, 60, 340, 180});
    AddClip(spec, kPage + ".bgheart", {346, 100, 374, 140});
    AddFlowerCard(spec, kPage + ".bgplayer02", {380, 60, 620, 180});
    // The names belong to the page, not to the cards. Each starts 96 right of its card's left edge
    // (100 to 196, 380 to 476), just past the portrait, so moving a card means moving its name
    // too.
    AddText(spec, kPage + ".txtplayername", {196, 70, 336, 98});
    AddText(spec, kPage + ".txtplayername01", {476, 70, 616, 98});
    AddText(spec, kPage + ".txtmarry", {380, 186, 620, 212});
    AddClearClip(spec, kPage + ".bgguildInfo", {100, 186, 370, 212});
    AddText(spec, kPage + ".bgguildInfo.txtfamily", {104, 188, 230, 210});
    AddText(spec, kPage + ".bgguildInfo.txtfamily01", {230, 188, 366, 210});
    AddFlowerCharm(spec);
    AddFlowerGivers(spec);
    AddFlowerOffers(spec);
    // Last, so that the popup, once shown, lies over the givers and offers it overlaps.
    AddFlowerPopup(spec);
}

} // namespace kit
