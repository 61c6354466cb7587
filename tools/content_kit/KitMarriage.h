#pragma once
// The friend screen's marriage group: the single page with the own proposal and the way to the
// proposals received, the married page with partner, level line, skill rows and flirts, the
// proposal list, the request form, the flirt popup and the ring shop.
#include "KitFiles.h"
#include "KitTables.h"
#include "ScreenMovie.h"

#include <vector>

namespace kit {

void AddMarriageClips(ScreenMovieSpec& overlay);
// The marriage skills of levels 0, 1 and 2, each stronger than the one before.
constexpr int kKitMarriageSkills[3] = {5201, 5202, 5203};

// The names of the proposal ring 731 (its item row is the item table's) and of the goods 1221
// that sell it; the marriage skills with their effects and names.
const std::vector<KitTable>& MarriageTables();
// The marriage skills' icon.
void AddMarriagePictures(DataFiles& out);

} // namespace kit
