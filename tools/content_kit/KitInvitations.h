#pragma once
// The overlay's invitations box: the tip at the right edge and the list of invitations.
#include "ScreenMovie.h"

namespace kit {

void AddInvitationClips(ScreenMovieSpec& overlay);

} // namespace kit
