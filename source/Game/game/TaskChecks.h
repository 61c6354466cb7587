#pragma once
// What the task screens answer about one achievement or the current user's tasks.
#include "Game/data/WorldRows.h"

// A task (kind 2, 3 or 4) one of whose rewards is goods of the shop: its pop-up is the avatar's.
bool IsGetAvatarTask(const Achievement* row);
// Re-checks the current user's level tasks (counted while no task screen keeps them).
void CheckCurUserLevelTask();
int CheckedLevelTaskRounds();
// Completes the renamed-user and social-binding newbie quests once their flags were raised.
void RefreshCompleteNewbieQuest();
