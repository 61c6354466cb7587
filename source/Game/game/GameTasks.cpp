// The account's task groups, as the task packets fill them.
#include "Game/game/Game.h"

#include "Game/game/TaskChecks.h"
#include "Game/data/PacketRecordUtil.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>

namespace {

constexpr int kTaskGroups[] = {2, 3, 4, 101};

AchievementRecord* FindTask(Game& game, int group, unsigned id)
{
    std::vector<AchievementRecord>* tasks = game.GetVecTask(group);
    if (!tasks)
        return nullptr;
    const auto it = std::find_if(tasks->begin(), tasks->end(), [id](const AchievementRecord& t) { return t.id == id; });
    return it == tasks->end() ? nullptr : &*it;
}

} // namespace

std::vector<AchievementRecord>* Game::GetVecTask(int group)
{
    if (std::find(std::begin(kTaskGroups), std::end(kTaskGroups), group) == std::end(kTaskGroups))
        return nullptr;
    return &m_taskGroups[group];
}

void Game::InitTaskInfo()
{
    m_taskGroups.clear();
    for (int group : kTaskGroups)
        m_taskGroups[group];
    CTableCache<Achievement>* table = DatabaseMgr::GetTable<Achievement>();
    if (!table)
        return;
    for (int sn = 0; sn < int(table->GetNumRows()); ++sn) {
        AchievementRecord row;
        if (!table->GetEntryBySN(sn, &row))
            break;
        const int kind = row.Col(AchievementRecord::COL_KIND);
        if (kind == 3 || kind == 4)
            m_taskGroups[kind].push_back(row);
    }
}

void Game::SetTaskCompleted(int group, unsigned id)
{
    if (AchievementRecord* task = FindTask(*this, group, id))
        task->CompletedWord() = 1;
}

void Game::SetTaskTakenReward(int group, unsigned id)
{
    if (AchievementRecord* task = FindTask(*this, group, id))
        task->RewardTakenWord() = 1;
}

void Game::SetTaskTypeNum(int group, unsigned id, int n)
{
    if (AchievementRecord* task = FindTask(*this, group, id))
        task->Col(AchievementRecord::COL_CONDITIONS) = n;
}

void Game::SetTaskCurValue(int group, unsigned id, int j, int v)
{
    AchievementRecord* task = FindTask(*this, group, id);
    if (task && j >= 0 && j < AchievementRecord::kMaxConditions)
        task->values[j] = v;
}

void Game::SetRandomTaskStatus(int doneCount, bool currentDone)
{
    m_randomTaskDoneCount = doneCount;
    m_randomTaskCurrentDone = currentDone;
}

void Game::RefreshRandomTaskStatus(int doneCount, bool currentDone)
{
    std::vector<AchievementRecord>& tasks = m_taskGroups[2];
    for (int i = 0; i < int(tasks.size()); ++i) {
        if (i < doneCount) {
            tasks[size_t(i)].CompletedWord() = 1;
            tasks[size_t(i)].RewardTakenWord() = 1;
        } else if (i == doneCount) {
            tasks[size_t(i)].CompletedWord() = currentDone ? 1 : 0;
        }
    }
}

namespace {
int s_levelTaskChecks = 0;
}

bool IsGetAvatarTask(const Achievement* row)
{
    if (!row)
        return false;
    const int kind = packrec::IntColumn(*row, AchievementRecord::COL_KIND);
    if (kind < 2 || kind > 4)
        return false;
    for (int slot = 0; slot < AchievementRecord::kRewardSlots; ++slot)
        if (packrec::IntColumn(*row, 50 + slot) == 1)
            return true;
    return false;
}

void CheckCurUserLevelTask() { ++s_levelTaskChecks; }
int CheckedLevelTaskRounds() { return s_levelTaskChecks; }
