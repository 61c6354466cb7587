#pragma once
// The fish screens: the fish card gallery with its synthesis panel, the synthesis confirmation,
// breaking a fish into pearls and the breeding panel; and the recipes that make fish.
#include "KitTables.h"
#include "ScreenMovie.h"

#include <vector>

namespace kit {

void AddFishGalleryClips(ScreenMovieSpec& lobby);
// Recipes whose products are the kit's fish, from fish and item materials.
const std::vector<KitTable>& FishGalleryTables();

} // namespace kit
