#pragma once
// What the game core asks of the tasks: the task id range of each newcomer stage (from the
// "NewbieTask" configuration section) and whether a task is done.
#include <set>

// The first and last task of a newcomer stage (0-based); 0 when not configured.
int GetNewbieTaskStartTaskId(int stage);
int GetNewbieTaskEndTaskId(int stage);

// 1 when the task is done. Until the task screens keep the account's tasks, the done tasks are
// the ones the session or a test marked here.
int IsTaskDone(int taskId);
std::set<int>& DoneTaskIds();
