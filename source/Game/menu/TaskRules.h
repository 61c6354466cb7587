#pragma once
// What every feature touching tasks decides the same way: which list a task tab shows, the
// current newcomer task, whether a task counts as completed, and how the client detects that the
// player did what a newcomer task asks and tells the server so. Game thread only.
#include "Game/data/WorldRows.h"

struct AchievementRecord;
class BaseMenu;
namespace fplayer {
class character;
}

// The task screen's tabs.
enum MY_TASK_TYPE {
    MY_TASK_TUITION = 0,
    MY_TASK_NEWCOMER = 1,
    MY_TASK_RANDOM = 2,
    MY_TASK_DAILY_CHALLENGE = 3,
};

// The game modes whose unlocking is a newcomer task, and those tasks, index by index.
constexpr int kUnlockModeTaskCount = 21;
extern const int g_unlockMode[kUnlockModeTaskCount];
extern const int g_unlockModeTask[kUnlockModeTaskCount];

// The achievement list type of a tab: 1 -> 3, 2 -> 2, 3 -> 101, else -1.
int TaskTypeToAchType(int type);
// The index in the tab's list of its first unfinished task (on the newcomer tab one of the
// chain's), -1 when none or no list.
int GetFirstUnFinishedTaskIdx(MY_TASK_TYPE type);

// Over the four newcomer groups in order: the first active task (state 0) and the first
// unfinished one (active, or completed and not rewarded); ids are 0 when none.
const AchievementRecord* GetFirstUnCompletedNewComerTask();
const AchievementRecord* GetFirstUnFinishedNewcomerTask();
unsigned GetFirstUnCompletedNewComerTaskId();
unsigned GetFirstUnFinishedNewComerTaskId();
// The newcomer group (0-3) holding the task, -1 when none does.
int NewcomerGroupOf(unsigned id);
bool IsFirstTask(int id);
bool IsNewbieTask(int id);
bool IsAdvancedTask(int id);
bool VoDereTask(int id);

// Whether the id ends / starts one of the four newcomer stages.
bool IsStageTask(int id);
bool IsStageFirstTask(int id);
// Completed (state set) while in play, or finished, in one of the newcomer groups.
bool IsNewComerTaskCompleted(int id);
// The level tasks from level 6 on (954, the level-5 task, is not one).
bool IsLevelTask(int id);

// After a match: latches the newcomer tasks of the mode just played.
void CheckModeTask();
// Latches the first reached level task not yet completed, then sends what is latched.
void CheckCurUserLevelTask();
// Sends the completion of the current newcomer task once the client latched it.
void CheckCurrentNewComerTaskCompelted();
// Sends the renamed-user and social-binding quests once their flags were raised.
void RefreshCompleteNewbieQuest();
// A task (kind 2, 3 or 4) one of whose rewards is goods of the shop: its pop-up is the avatar's.
bool IsGetAvatarTask(const Achievement* row);
// The portal reported a share: latches the share task and sends what is latched.
void FinishPortalShareTask();

// The online friends' count into a badge's "txtnews" (hidden at 0).
void ShowOnlineFriendsNum(BaseMenu* menu, fplayer::character* badge);
