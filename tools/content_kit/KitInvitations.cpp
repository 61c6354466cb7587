/*
 * Registers the invitation tip and the invitation list in the overlay's spec, both under one clear
 * root that spans the screen. The list has six row slots cut from a fixed pitch, with a mask, a
 * scroll area and a scroll bar around them. The title, the close button and the scroll bar lie
 * over the list but hang from the root, so their paths do not contain the list's name.
 */
#include "KitInvitations.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {
// The tip's timeline: the first half opens it, the second closes it.
constexpr int kTipFrames = 10;
} // namespace

void AddInvitationClips(ScreenMovieSpec& overlay)
{
    const std::string p = "moudelinvite";
    overlay.boxes[p] = {0, 0, 960, 640};
    overlay.clears.insert(p);
    const std::string tip = p + ".animinvitetip";
    AddTimeline(overlay, tip, {800, 270, 956, 370}, kTipFrames);
    AddSpot(overlay, tip + ".btntip", {800, 270, 956, 370});
    AddSpot(overlay, tip + ".displaycallback", {840, 276, 900, 336});
    AddText(overlay, tip + ".txtnumber", {904, 276, 950, 300});
    AddText(overlay, tip + ".txtfriend", {804, 340, 952, 366});
    const std::string list = p + ".bginvitemsg";
    AddClip(overlay, list, {200, 70, 760, 580});
    // Reaches over the whole screen although its parent is smaller. It is added ahead of the close
    // button and the rows, so that these lie above it.
    AddSpot(overlay, list + ".btn", {0, 0, 960, 640});
    AddText(overlay, p + ".txtfriend", {220, 80, 600, 110});
    AddButton(overlay, p + ".btnWindowClose", {700, 76, 750, 116});
    AddSpot(overlay, list + ".mask", {210, 120, 750, 570});
    AddClip(overlay, list + ".bginvitegroup", {210, 120, 750, 570});
    overlay.clears.insert(list + ".bginvitegroup");
    for (int n = 1; n <= 6; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, ".bgline%02d", n);
        const std::string row = list + ".bginvitegroup" + name;
        // Rows are 70 high on a step of 74. The sixth runs from 490 to 560, inside the mask's edge
        // at 570; a seventh would start at 564 and be cut.
        const int y = 120 + (n - 1) * 74;
        AddClip(overlay, row, {210, y, 750, y + 70});
        AddSpot(overlay, row + ".displaycallback", {216, y + 6, 274, y + 64});
        AddSpot(overlay, row + ".btnicon", {216, y + 6, 274, y + 64});
        AddTimeline(overlay, row + ".btnline", {210, y, 660, y + 70}, 2);
        AddTimeline(overlay, row + ".btnrefuse", {664, y + 12, 744, y + 58}, 2);
        AddText(overlay, row + ".txtfriendname", {284, y + 6, 560, y + 32});
        AddText(overlay, row + ".txtmode", {284, y + 38, 450, y + 64});
        AddText(overlay, row + ".txtgame", {456, y + 38, 656, y + 64});
    }
    AddSpot(overlay, list + ".btnscroll", {210, 120, 750, 570});
    // The scroll bar shows once the list holds more than a page.
    const std::string bars = p + ".bgScrollbargroup";
    AddScrollBar(overlay, bars, {752, 120, 758, 570}, 50);
    overlay.hiddenAtStart.insert(bars);
}

} // namespace kit
