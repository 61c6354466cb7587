#pragma once
// The contest screens: the contest page with its guild and personal panels (a carousel of three
// contests, the countdown, the enter button, the week board's reward bands), the contest list
// of six rows and the enrolment confirmation.
#include "ScreenMovie.h"

namespace kit {

void AddContestClips(ScreenMovieSpec& lobby);

} // namespace kit
