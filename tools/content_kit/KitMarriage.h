#pragma once
// The friend screen's marriage group: the single page with the own proposal and the way to the
// proposals received, the married page with partner, level line, skill rows and flirts, the
// proposal list, the request form, the flirt popup and the ring shop.
#include "KitTables.h"
#include "ScreenMovie.h"

#include <vector>

namespace kit {

void AddMarriageClips(ScreenMovieSpec& overlay);
// The names of the proposal ring 731 (its item row is the item table's) and of the goods 1221
// that sell it.
const std::vector<KitTable>& MarriageTables();

} // namespace kit
