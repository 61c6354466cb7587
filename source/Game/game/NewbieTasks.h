#pragma once
// What the game core asks of the tasks: the task id range of each newcomer stage (from the
// "NewbieTask" configuration section) and whether a task is done.
#include <cstdint>
#include <map>

// The first and last task of a newcomer stage (0-based); 0 when not configured.
int GetNewbieTaskStartTaskId(int stage);
int GetNewbieTaskEndTaskId(int stage);

// 1 when one of the game's task groups counts the task done.
int IsTaskDone(int taskId);

// Normal tasks by id: whether the client reported the task finished.
extern std::map<int, bool> g_mapTaskFinish;

// The one mode tutorial the task screen offers: its tutorial type, the mode it teaches, its name
// and description texts, and whether that mode is locked (the task screen sets it when it opens).
struct TuitionEntry {
    int32_t type = 0;
    int32_t modeId = 0;
    int32_t nameText = 0;
    int32_t descText = 0;
    int32_t locked = 0;
};
extern TuitionEntry _tuition_Array[1];
