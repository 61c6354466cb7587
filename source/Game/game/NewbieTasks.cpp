#include "Game/game/NewbieTasks.h"

#include "base/config/Config.h"

#include <cstdio>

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

std::set<int>& DoneTaskIds()
{
    static std::set<int> done;
    return done;
}

int IsTaskDone(int taskId)
{
    return DoneTaskIds().count(taskId) ? 1 : 0;
}
