#pragma once
// The lobby's top bar on the home screen (the portrait with its level, name and VIP mark, the
// money figures and the tank's count), the player's profile that its portrait opens, and the
// pictures they and the floating money changes use.
#include "KitFiles.h"
#include "ScreenMovie.h"

#include <string>

namespace kit {

void AddMenuBarClips(ScreenMovieSpec& lobby);
// The player's profile: its boxes, medals, portal buttons and its own bar's money figures.
void AddMyInformationClips(ScreenMovieSpec& lobby);
// A screen's own bar at `bar`, a strip in `box`: the portrait, level and name, then the gold and
// reefgem figures, and the hall button (left of the bar unless `hall` places it); the bar's other
// parts are there but draw nothing.
void AddScreenMenuBarClips(ScreenMovieSpec& spec, const std::string& bar, const ScreenBox& box,
                           const ScreenBox* hall = nullptr);
void AddMenuBarPictures(DataFiles& out);

} // namespace kit
