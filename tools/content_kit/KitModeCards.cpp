/*
 * Lays out one full-stage how-to-play card in the overlay's spec: shared parts first (touch area,
 * picture spot, panel, title, tip, button), then five design groups over the same rectangle,
 * differing in their text counts.
 */
#include "KitModeCards.h"

#include <string>

namespace kit {

namespace {

// A design's group in the card's middle with its numbered texts, one line each.
void AddModeCardGroup(ScreenMovieSpec& overlay, const std::string& group, int texts)
{
    AddClip(overlay, group, {200, 150, 760, 460});
    overlay.clears.insert(group);
    for (int i = 1; i <= texts; ++i) {
        // Rows are 50 high with a gap of 10: the fourth spans 340 to 390, and a sixth would start
        // at 460, the group's bottom edge.
        const int y = 160 + (i - 1) * 60;
        AddText(overlay, group + ".text0" + std::to_string(i), {220, y, 600, y + 50});
    }
}

} // namespace

void AddModeCardClips(ScreenMovieSpec& overlay)
{
    const std::string c = "modenewteach";
    overlay.boxes[c] = {0, 0, 960, 640};
    overlay.clears.insert(c);
    // Stage-wide touch area that draws nothing; it comes before the panel and btn01 so that the
    // button lies above it and takes its own taps.
    AddClip(overlay, c + ".btn", {0, 0, 960, 640});
    overlay.clears.insert(c + ".btn");
    // The dimming mask behind the card is drawn into this spot.
    AddSpot(overlay, c + ".displaycallback_bg", {0, 0, 960, 640});
    AddClip(overlay, c + ".background", {180, 80, 780, 570});
    AddText(overlay, c + ".txttitile", {220, 95, 740, 140});
    AddText(overlay, c + ".txttip", {220, 465, 740, 500});
    AddButton(overlay, c + ".btn01", {400, 510, 560, 556});
    AddTimeline(overlay, c + ".btn01.anim", {400, 510, 560, 556}, 2);
    overlay.blankFirstFrames.insert(c + ".btn01.anim");
    AddText(overlay, c + ".btn01.txt", {410, 518, 550, 548});
    AddModeCardGroup(overlay, c + ".modeghost", 4);
    AddModeCardGroup(overlay, c + ".modeegg", 2);
    // 100 + 60 * i gives the group's own row tops (160, 220), so each score sits level with its
    // text, right of that text's edge at 600.
    for (int i = 1; i <= 2; ++i)
        AddText(overlay, c + ".modeegg.txtscore0" + std::to_string(i), {620, 100 + 60 * i, 740, 150 + 60 * i});
    AddModeCardGroup(overlay, c + ".modeeatfish", 4);
    for (int i = 1; i <= 3; ++i)
        AddText(overlay, c + ".modeeatfish.txteat0" + std::to_string(i), {620, 100 + 60 * i, 740, 150 + 60 * i});
    AddModeCardGroup(overlay, c + ".modeteamgold", 2);
    AddModeCardGroup(overlay, c + ".modegold", 2);
}

} // namespace kit
