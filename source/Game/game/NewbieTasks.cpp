/*
 * Reads newcomer stage ranges from the configuration, asks the running game about finished tasks,
 * and holds the shared task data.
 */
#include "Game/game/NewbieTasks.h"

#include "Game/game/Game.h"
#include "base/config/Config.h"

#include <cstdio>

// Stage 0 with "start" reads Newbie_task_1_stage_start.
static int NewbieStageConfigValue(int stage, const char* what)
{
    char key[64];
    std::snprintf(key, sizeof(key), "Newbie_task_%d_stage_%s", stage + 1, what);
    return Config::instance()->GetInteger("NewbieTask", key, 0);
}

int GetNewbieTaskStartTaskId(int stage)
{
    return NewbieStageConfigValue(stage, "start");
}

int GetNewbieTaskEndTaskId(int stage)
{
    return NewbieStageConfigValue(stage, "end");
}

std::map<int, bool> g_mapTaskFinish;

TuitionEntry _tuition_Array[1] = {{7, 7, 342, 1364, 0}};

int IsTaskDone(int taskId)
{
    // The instance test comes first, so without a game the answer is 0.
    return Game::IsHaveInstance() && Game::getInstance()->IsTaskInGroupsDone(unsigned(taskId)) ? 1 : 0;
}
