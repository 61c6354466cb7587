/*
 * Supplies the task screen with its texts and with lookups and tests on task records. Names and
 * descriptions come from the achievement string table, rewards from the achievement reward
 * functions. The functions keep no state and mostly turn missing data into an empty string, null,
 * false or -1, so callers can chain them.
 */
#include "Game/menu/DlgTaskTexts.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/TaskRules.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/utils/StringUtils.h"

#include <string>
#include <vector>

namespace taskscreen {

namespace {

// A task text of the "String_Achievement" table in the current language.
std::string AchievementText(int id)
{
    std::string text;
    if (id > 0)
        CDbStringMgr<String_Achievement>::GetUtf8String(id, text, DatabaseMgr::m_curLang, false);
    return text;
}

} // namespace

Game* TheGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

std::string Str(int id)
{
    // A std::string must not be built from a null pointer, so a missing text becomes an empty one.
    const char* s = CStringManager::GetString(id);
    return s ? s : "";
}

std::string TaskName(const Achievement& task)
{
    // The name id is element 40 of the array. If it is 0 or less, the task's own id picks the
    // text.
    const int nameId = task.c7_49[47 - 7];
    return AchievementText(nameId > 0 ? nameId : int(task.id));
}

std::string TaskDescription(const Achievement& task, const std::string& reward)
{
    const std::string text = AchievementText(int(task.c50_59[59 - 50]));
    if (IsStageTask(int(task.id)))
        return FillText(text.c_str(), {reward}, 512);
    return text;
}

std::string FitName(const std::string& name)
{
    // A plain cut at byte 255 could split a multi-byte character.
    return name.substr(0, Utf8FitLength(name.c_str(), DlgTask::kNameBytes));
}

std::string RewardText(const Achievement& task)
{
    const int id = int(task.id);
    return GetMoneyTextOrAvatarName(GetAchieveRewardTypeOrAvatarId(id), GetAchieveRewardNum(id)).c_str();
}

bool IsItemReward(const Achievement& task)
{
    const int kind = GetAchieveRewardTypeOrAvatarId(int(task.id));
    // Kinds 2, 3 and 4 are not items; any other value is taken as an avatar id.
    return kind != 2 && kind != 3 && kind != 4;
}

const Store* FirstRewardStore(const Achievement& task)
{
    CTableCache<Store>* stores = DatabaseMgr::GetTable<Store>();
    return stores ? stores->GetEntry(task.c50_59[3]) : nullptr;
}

bool Claimable(const AchievementRecord& task)
{
    return task.Completed() && !task.RewardTaken();
}

// Searches the list of that type first, then, for newcomer tasks, the stage groups, whose entries
// may be null. Id 0 finds nothing. The result points into the game's own data.
const AchievementRecord* FindRecord(int listType, unsigned id)
{
    Game* game = TheGame();
    if (!game || id == 0)
        return nullptr;
    if (std::vector<AchievementRecord>* list = game->GetVecTask(listType))
        for (const AchievementRecord& task : *list)
            if (task.id == id)
                return &task;
    if (listType == TaskTypeToAchType(MY_TASK_NEWCOMER))
        for (GameTask& group : game->m_newbieTaskGroup)
            for (const AchievementRecord* task : group.GetAllTask())
                if (task && task->id == id)
                    return task;
    return nullptr;
}

bool EndTaskRewarded(unsigned id)
{
    const AchievementRecord* task = FindRecord(TaskTypeToAchType(MY_TASK_NEWCOMER), id);
    return task && task->Completed() && task->RewardTaken();
}

int StageOf(const AchievementRecord* task)
{
    // ShowDlgRewardSure reads -1 as no stage left.
    return task ? NewcomerGroupOf(task->id) : -1;
}

} // namespace taskscreen
