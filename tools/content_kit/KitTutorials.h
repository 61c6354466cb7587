#pragma once
// The tutorials: the first feature tutorial's script (three steps of "tuition"), its texts and the
// task tutorial table, the teaching overlay's clips and the home screen's tip and hand.
#include "KitTables.h"
#include "ScreenMovie.h"

#include <vector>

namespace kit {

const std::vector<KitTable>& TutorialTables();
void AddTutorialClips(ScreenMovieSpec& overlay);
// The home screen's tip bubble and pointing hand.
void AddHomeTutorialClips(ScreenMovieSpec& lobby);

} // namespace kit
