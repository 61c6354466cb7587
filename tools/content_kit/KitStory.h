#pragma once
// The story tab of the mode choice and the story level card: the two chapter pages with their
// stages and page dots, the card's texts, stars, rewards and buttons; the chapter table with its
// stage positions and names; the chapter and level pictures with their captions.
#include "KitFiles.h"
#include "KitTables.h"
#include "ScreenMovie.h"

#include <vector>

namespace kit {

void AddStoryClips(ScreenMovieSpec& lobby);
const std::vector<KitTable>& StoryTables();
void AddStoryPictures(DataFiles& out);

} // namespace kit
