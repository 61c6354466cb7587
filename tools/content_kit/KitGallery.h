#pragma once
// The collection gallery: its four tabs, the series rows, the fish and card list, the exchange
// rows and the attribute pop-up; and the collection's data rows.
#include "KitTables.h"
#include "ScreenMovie.h"

#include <vector>

namespace kit {

void AddGalleryClips(ScreenMovieSpec& lobby);
// Fish families with ratings, the cards of shop tabs 5, 7 and 8, the galleries' series and items,
// the recipes' names and the texts of all of them.
const std::vector<KitTable>& GalleryTables();

} // namespace kit
