/*
 * Registers the loading screen's parts in the loading movie, all under one root. AddLoadingClips
 * places the shared parts itself and calls AddLayout once for each of three player layouts, which
 * cover the same box and differ in name and in lines per side.
 */
#include "KitLoading.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

// A string built at program start, so these functions must not be called while another source
// file's globals are still being set up.
const std::string kLoading = "DlgLoading";

// One layout: its title and the blue lines on the left against the red lines on the right.
void AddLayout(ScreenMovieSpec& spec, const char* name, int perSide)
{
    const std::string layout = kLoading + "." + name;
    AddClip(spec, layout, {40, 150, 920, 470});
    spec.clears.insert(layout);
    AddText(spec, layout + ".txtmodename", {340, 160, 620, 190});
    AddSpot(spec, layout + ".displaycallback", {450, 200, 510, 260});
    // Each entry is a format for snprintf and must hold exactly one int conversion. The left
    // column runs from 60 to 430, the right from 530 to 900.
    const struct {
        const char* line;
        int x;
    } sides[] = {{"bgblueline%02d", 60}, {"bgredline%02d", 530}};
    for (const auto& side : sides)
        for (int i = 1; i <= perSide; ++i) {
            char lineName[24];
            std::snprintf(lineName, sizeof lineName, side.line, i);
            const std::string line = layout + "." + lineName;
            // Four lines start at y 280, 325, 370 and 415 and end at 455. A fifth would end at
            // 500, past the layout's 470 and into the mode information below.
            const int x = side.x, y = 280 + (i - 1) * 45;
            AddClip(spec, line, {x, y, x + 370, y + 40});
            spec.clears.insert(line);
            AddSpot(spec, line + ".displaycallback", {x + 4, y + 4, x + 36, y + 36});
            AddSpot(spec, line + ".bgheadframe", {x + 2, y + 2, x + 38, y + 38});
            AddSpot(spec, line + ".leader", {x + 40, y + 4, x + 52, y + 16});
            AddText(spec, line + ".txtlv", {x + 56, y + 8, x + 110, y + 32});
            AddText(spec, line + ".txtname", {x + 120, y + 8, x + 360, y + 32});
        }
}

} // namespace

void AddLoadingClips(ScreenMovieSpec& loading)
{
    const std::string& d = kLoading;
    loading.boxes[d] = {0, 0, 960, 640};
    // The screen lets the loading picture show around its parts.
    loading.clears.insert(d);
    AddClip(loading, d + ".bgloading01", {300, 60, 660, 140});
    AddText(loading, d + ".bgloading01.txtmodename", {320, 80, 640, 110});
    AddSpot(loading, d + ".displaycallback", {440, 150, 520, 230});
    AddLayout(loading, "bg1v1", 1);
    AddLayout(loading, "bg2v2", 2);
    AddLayout(loading, "bgteam", 4);
    for (int n = 1; n <= 8; ++n) {
        char slot[40];
        std::snprintf(slot, sizeof slot, "%s.modeinfo%02d", d.c_str(), n);
        // Slots are 105 wide on a step of 110; the eighth runs from 810 to 915.
        const int x = 40 + (n - 1) * 110;
        AddClip(loading, slot, {x, 480, x + 105, 542});
        loading.clears.insert(slot);
        AddSpot(loading, std::string(slot) + ".displaycallback", {x, 480, x + 40, 520});
        AddText(loading, std::string(slot) + ".txtinfo", {x, 522, x + 105, 542});
    }
    AddText(loading, d + ".txtmodeintroduction01", {40, 550, 920, 575});
    AddClip(loading, d + ".bgduqu", {0, 590, 960, 640});
    loading.clears.insert(d + ".bgduqu");
    AddText(loading, d + ".bgduqu.txttip", {20, 600, 600, 625});
    AddText(loading, d + ".bgduqu.txtLoading", {700, 600, 940, 625});
}

} // namespace kit
