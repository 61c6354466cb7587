#pragma once
// The goal of a chapter's level as the match screens name it: the achievement that opens the
// level being played.
#include <string>

class Game;
struct AchievementRecord;

// The level manager's current level's achievement, else the one tied to the next level to open
// in the chosen chapter for `mode`; null without either.
const AchievementRecord* ChapterLevelAchievement(Game& game, int mode);
// The achievement's name in the current language; empty without one.
std::string AchievementTitle(const AchievementRecord* ach);
