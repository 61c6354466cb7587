/*
 * Describes a see-through strip whose text field is far wider than the strip itself.
 */
#include "KitWorldHorn.h"

#include <string>

namespace kit {

void AddWorldHornClips(ScreenMovieSpec& overlay)
{
    const std::string p = "dlghorn";
    // Needs no AddClip: the builder makes this parent from its children's dotted paths.
    overlay.boxes[p] = {0, 0, 960, 34};
    overlay.clears.insert(p);
    AddClip(overlay, p + ".bghorn", {0, 0, 960, 34});
    overlay.clears.insert(p + ".bghorn");
    AddClip(overlay, p + ".bghorn.bg", {0, 0, 960, 34});
    AddSpot(overlay, p + ".bghorn.mask_horn", {40, 0, 955, 34});
    AddText(overlay, p + ".bghorn.textAD", {0, 0, 2400, 30});
    // Starts the text at x 40, the mask's left edge.
    overlay.offsets[p + ".bghorn.textAD"] = {40, 4};
}

} // namespace kit
