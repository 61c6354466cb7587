#pragma once
// The tutorials: the first feature tutorial's script (three steps of "tuition"), its texts and the
// task tutorial table, and the teaching overlay's clips.
#include "KitTables.h"
#include "ScreenMovie.h"

#include <vector>

namespace kit {

const std::vector<KitTable>& TutorialTables();
void AddTutorialClips(ScreenMovieSpec& overlay);

} // namespace kit
