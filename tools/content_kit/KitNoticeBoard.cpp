#include "KitNoticeBoard.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kBoard = "bggonggao";
constexpr int kNoticeRows = 9;
// A title row's box; the rows are copies of it, each a pitch lower than the one before.
constexpr ScreenBox kNoticeRow = {130, 150, 400, 196};
constexpr int kNoticeRowPitch = 52;

void AddTitleRows(ScreenMovieSpec& spec)
{
    AddClearClip(spec, kBoard + ".bgchoose", {120, 140, 410, 560});
    AddClearClip(spec, kBoard + ".bgchoose.bglinegroup", {120, 140, 410, 560});
    AddClearClip(spec, kBoard + ".bgchoose.bglinegroup.anim", {120, 140, 410, 560});
    const ScreenBox& r = kNoticeRow;
    for (int n = 1; n <= kNoticeRows; ++n) {
        char name[80];
        std::snprintf(name, sizeof name, "%s.bgchoose.bglinegroup.anim.bgnoticeitem%02d", kBoard.c_str(), n);
        const std::string row = name;
        // Frame 0 the plain row, frame 1 the chosen one.
        AddButton(spec, row, r);
        spec.offsets[row] = {0, (n - 1) * kNoticeRowPitch};
        AddClearClip(spec, row + ".bgannouncement", r);
        AddClearClip(spec, row + ".bgannouncement.btn", r);
        AddText(spec, row + ".bgannouncement.text", {r.x0 + 10, r.y0 + 12, r.x1 - 60, r.y1 - 10});
        AddClearClip(spec, row + ".mask", {r.x0 + 10, r.y0, r.x1 - 60, r.y1});
        AddSpot(spec, row + ".displayCallback", {r.x1 - 50, r.y0 + 4, r.x1 - 10, r.y1 - 4});
    }
    AddClearClip(spec, kBoard + ".bgchoose.btnscroll", {r.x0, r.y0, r.x1, r.y1 + 4 * kNoticeRowPitch});
}

} // namespace

void AddNoticeBoardClips(ScreenMovieSpec& spec)
{
    spec.boxes[kBoard] = {100, 70, 860, 590};
    AddText(spec, kBoard + ".txttitle", {380, 84, 580, 110});
    AddButton(spec, kBoard + ".btnWindowClose", {800, 80, 850, 130});
    AddTitleRows(spec);
    AddClip(spec, kBoard + ".bgxinxi", {430, 140, 840, 500});
    AddText(spec, kBoard + ".bgxinxi.text", {440, 150, 830, 280});
    AddSpot(spec, kBoard + ".displaycallbackimage", {470, 290, 800, 480});
    // The content's drag area lies over the text and the picture; its inner clip names the list's area.
    AddClearClip(spec, kBoard + ".btnscroll", {430, 140, 840, 500});
    AddClearClip(spec, kBoard + ".btnscroll.btnscroll", {430, 140, 840, 500});
    AddButton(spec, kBoard + ".btnxiangxixinxi", {660, 510, 840, 560});
    AddText(spec, kBoard + ".btnxiangxixinxi.text", {670, 522, 830, 550});
}

} // namespace kit
