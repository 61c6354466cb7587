#pragma once
// The overlay's chat clips: the chat button, the chat bar and the chat panel with its list,
// tool bar, filter tabs, channel list, quick phrases, input line and horn banner.
#include "KitFiles.h"
#include "ScreenMovie.h"

namespace kit {

void AddChatClips(ScreenMovieSpec& overlay);
// The emoticons' icons the chat table names.
void AddChatPictures(DataFiles& out);

} // namespace kit
