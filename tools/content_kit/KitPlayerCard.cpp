#include "KitPlayerCard.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kCard = "dlgPlayerLink";
const std::string kGroup = kCard + ".allgroup";
constexpr ScreenBox kCardBox = {210, 90, 750, 560};

void AddHolder(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.clears.insert(path);
}

std::string Numbered(const std::string& parent, const char* format, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return parent + "." + name;
}

// A player box: its portrait spot, VIP mark, gender marks and the touch area over it.
void AddPlayerBox(ScreenMovieSpec& spec, const std::string& box, const ScreenBox& r)
{
    AddClip(spec, box, r);
    AddSpot(spec, box + ".displaycallback", {r.x0 + 10, r.y0 + 10, r.x0 + 90, r.y0 + 90});
    AddClip(spec, box + ".bgvip", {r.x0 + 70, r.y0 + 8, r.x0 + 94, r.y0 + 28});
    AddHolder(spec, box + ".bggender", {r.x1 - 40, r.y0 + 10, r.x1 - 10, r.y0 + 40});
    AddClip(spec, box + ".bggender.bgman", {r.x1 - 40, r.y0 + 10, r.x1 - 10, r.y0 + 40});
    AddClip(spec, box + ".bggender.bgwomen", {r.x1 - 40, r.y0 + 10, r.x1 - 10, r.y0 + 40});
    AddHolder(spec, box + ".btnallplayerinfo", r);
}

void AddButtons(ScreenMovieSpec& spec)
{
    for (int n = 1; n <= 10; ++n) {
        const bool upper = n <= 6;
        const int column = upper ? n - 1 : n - 7;
        const int width = upper ? 82 : 124;
        const int x0 = 226 + column * (width + 4);
        const int y0 = upper ? 400 : 470;
        const std::string button = Numbered(kGroup, "btn%02d", n);
        AddButton(spec, button, {x0, y0, x0 + width, y0 + 60});
        AddSpot(spec, button + ".icon01", {x0 + 4, y0 + 4, x0 + 24, y0 + 24});
        AddText(spec, button + ".text", {x0 + 4, y0 + 28, x0 + width - 4, y0 + 56});
    }
}

void AddHelpPanel(ScreenMovieSpec& spec)
{
    const std::string help = kCard + ".bgclose";
    AddClip(spec, help, {260, 160, 700, 420});
    AddHolder(spec, help + ".background", {260, 160, 700, 420});
    AddHolder(spec, help + ".btn", {260, 160, 700, 420});
    AddText(spec, help + ".txttitle", {280, 170, 640, 200});
    AddText(spec, help + ".txtinfo", {280, 210, 680, 260});
    for (int n = 1; n <= 3; ++n)
        AddText(spec, Numbered(help, "txtinfo%02d", n), {280, 230 + n * 40, 680, 262 + n * 40});
    AddButton(spec, help + ".btnWindowClose", {650, 166, 694, 210});
    spec.hiddenAtStart.insert(help);
}

} // namespace

void AddPlayerCardClips(ScreenMovieSpec& spec)
{
    spec.boxes[kCard] = kCardBox;
    AddHolder(spec, kGroup, kCardBox);
    AddPlayerBox(spec, kGroup + ".bgplayer01", {226, 106, 466, 226});
    AddPlayerBox(spec, kGroup + ".bgplayer02", {494, 106, 734, 226});
    AddClip(spec, kGroup + ".bgheart", {466, 146, 494, 186});
    AddText(spec, kGroup + ".txtmarry", {494, 230, 734, 254});
    AddText(spec, kGroup + ".txtplayername", {330, 120, 466, 150});
    AddText(spec, kGroup + ".txtplayername01", {598, 120, 734, 150});
    AddHolder(spec, kGroup + ".bgguildInfo", {226, 258, 734, 288});
    AddText(spec, kGroup + ".bgguildInfo.txtfamily", {230, 260, 480, 286});
    AddText(spec, kGroup + ".bgguildInfo.txtfamily01", {480, 260, 730, 286});
    AddSpot(spec, kGroup + ".displaycallback_family", {230, 260, 256, 286});
    AddText(spec, kGroup + ".txtcharm", {230, 294, 360, 320});
    AddText(spec, kGroup + ".txtnumber", {360, 294, 470, 320});
    AddText(spec, kGroup + ".txthonor", {230, 326, 360, 352});
    AddText(spec, kGroup + ".txtmedal", {360, 326, 560, 352});
    AddSpot(spec, kGroup + ".honorcallback", {600, 296, 700, 390});
    AddText(spec, kGroup + ".txtheart", {230, 358, 360, 384});
    for (int k = 1; k <= 3; ++k) {
        const int x0 = 364 + (k - 1) * 34;
        // Frame 0 a half heart, 1 a full one, 2 an empty one.
        AddButton(spec, Numbered(kGroup, "bgclose%02d", k), {x0, 358, x0 + 28, 384});
    }
    AddButton(spec, kGroup + ".btnhelp01", {480, 356, 510, 386});
    AddButton(spec, kGroup + ".btnWindowClose", {700, 94, 746, 140});
    AddButtons(spec);
    AddHelpPanel(spec);
}

} // namespace kit
