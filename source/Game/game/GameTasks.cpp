// The account's task groups, as the task packets fill them, and the newcomer chain and the
// groups the task screens and rules read.
#include "Game/game/Game.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/PacketRecordUtil.h"
#include "Game/game/NewbieTasks.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>

namespace {

// The group numbers GetVecTask accepts. InitTaskInfo fills 3 and 4 from the table and leaves 2 and
// 101 empty.
constexpr int kTaskGroups[] = {2, 3, 4, 101};
// The online-time tasks: normal tasks outside the newcomer chain with this first condition.
constexpr int kOnlineTimeCondition = 35;

// Returns a pointer into the group's own list, good only until that list grows or is rebuilt. An
// unknown group or id gives null, which makes the setters below do nothing.
AchievementRecord* FindTask(Game& game, int group, unsigned id)
{
    std::vector<AchievementRecord>* tasks = game.GetVecTask(group);
    if (!tasks)
        return nullptr;
    const auto it = std::find_if(tasks->begin(), tasks->end(), [id](const AchievementRecord& t) { return t.id == id; });
    return it == tasks->end() ? nullptr : &*it;
}

// Condition kinds lie in consecutive columns from 7 and their parameters from 17, so the second
// condition (k = 1) is columns 8 and 18.
int ConditionKind(const AchievementRecord& t, int k)
{
    return t.Col(7 + k);
}

int ConditionParam(const AchievementRecord& t, int k)
{
    return t.Col(17 + k);
}

// The newcomer chain through the normal tasks: it opens with the task whose first condition's
// parameter is the stage-1 start value, and each next task's second condition names the last
// task's first condition (kind and parameter). The earliest continuation wins.
std::vector<AchievementRecord*> NewbieChain(std::vector<AchievementRecord>& normal)
{
    // Holds pointers into normal, so the list must not change while the chain is in use.
    std::vector<AchievementRecord*> chain;
    const int start = GetNewbieTaskStartTaskId(0);
    const auto first = std::find_if(normal.begin(), normal.end(),
                                    [start](const AchievementRecord& t) { return ConditionParam(t, 0) == start; });
    if (first == normal.end())
        return chain;
    chain.push_back(&*first);
    // The pass limit ends the search even if the links run in a circle: with 3 tasks, at most 3
    // are added after the first.
    for (size_t pass = 0; pass < normal.size(); ++pass) {
        const AchievementRecord& last = *chain.back();
        const int kind = ConditionKind(last, 0);
        if (kind == 0)
            break;
        // If the last task's first condition has kind 12 and parameter 5, the next needs at least
        // two conditions, the second also with kind 12 and parameter 5. The search starts from the
        // front each time, so a continuation may stand earlier in the list than the last task.
        const auto next = std::find_if(normal.begin(), normal.end(), [&](const AchievementRecord& t) {
            return t.Col(AchievementRecord::COL_CONDITIONS) >= 2 && ConditionKind(t, 1) == kind &&
                   ConditionParam(t, 1) == ConditionParam(last, 0);
        });
        if (next == normal.end())
            break;
        chain.push_back(&*next);
    }
    return chain;
}

} // namespace

std::vector<AchievementRecord>* Game::GetVecTask(int group)
{
    // Without this check, the index below would create an empty group for any number asked for.
    if (std::find(std::begin(kTaskGroups), std::end(kTaskGroups), group) == std::end(kTaskGroups))
        return nullptr;
    return &m_taskGroups[group];
}

void Game::InitTaskInfo()
{
    // The groups point into the lists rebuilt here: they are emptied with them.
    for (GameTask& stage : m_newbieTaskGroup)
        stage.clear();
    m_conditionTaskGroup.clear();
    m_mapNormalTaskById.clear();
    m_taskGroups.clear();
    // The bare index creates each group empty, so all four exist even when the table is missing.
    for (int group : kTaskGroups)
        m_taskGroups[group];
    g_mapTaskFinish.clear();
    CTableCache<Achievement>* table = DatabaseMgr::GetTable<Achievement>();
    if (!table)
        return;
    std::vector<AchievementRecord> rows;
    for (int sn = 0; sn < int(table->GetNumRows()); ++sn) {
        AchievementRecord row;
        // The first row that can't be read ends the reading; the rows before it are kept.
        if (!table->GetEntryBySN(sn, &row))
            break;
        rows.push_back(row);
    }
    // Puts both groups in ascending id order, which decides which task NewbieChain meets first.
    // Rows with equal ids keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const AchievementRecord& a, const AchievementRecord& b) {
        return a.id < b.id;
    });
    for (const AchievementRecord& row : rows) {
        const int kind = row.Col(AchievementRecord::COL_KIND);
        // The kind is also the group number; rows of other kinds are dropped.
        if (kind == 3 || kind == 4)
            m_taskGroups[kind].push_back(row);
    }
    // Only after the group is complete, because the map stores addresses and a further push_back
    // could move the records.
    for (AchievementRecord& task : m_taskGroups[3]) {
        m_mapNormalTaskById[task.id] = &task;
        g_mapTaskFinish[int(task.id)] = false;
    }
}

// Sorts the normal tasks into the newcomer stages and the online-time group. It works on what
// InitTaskInfo left in group 3, and the groups keep pointers into that list, so it has to run
// again after each rebuild.
void Game::AdjustNormalTaskSequence()
{
    for (GameTask& stage : m_newbieTaskGroup)
        stage.clear();
    m_conditionTaskGroup.clear();
    std::vector<AchievementRecord>& normal = m_taskGroups[3];
    const std::vector<AchievementRecord*> chain = NewbieChain(normal);
    // Taken by reference, because the record's address is what gets compared with the chain and
    // stored.
    for (const AchievementRecord& task : normal)
        if (ConditionKind(task, 0) == kOnlineTimeCondition &&
            std::find(chain.begin(), chain.end(), &task) == chain.end())
            m_conditionTaskGroup.push_back(&task);
    m_newbieTaskCount = int(chain.size());
    // Stage n ends with the end task of stage n (1 to 3); the rest is stage 4.
    int stage = 0;
    // An end task still belongs to the stage it closes. If the chain is 10, 11, 12 and the first
    // stage ends with 11, then 10 and 11 go to index 0 and 12 to index 1. The index stops at 3, so
    // the last stage takes everything left.
    for (const AchievementRecord* task : chain) {
        m_newbieTaskGroup[stage].push_back(task);
        if (stage < 3 && int(task->id) == GetNewbieTaskEndTaskId(stage))
            ++stage;
    }
    ui::World().NewcomerTasksRebuilt();
}

void Game::RefreshCurTaskShow()
{
    ++m_taskShowRefreshes;
    ui::World().NewcomerTaskShowChanged();
}

// Erases nothing itself: each group checks its own tasks, and the screens are told once, after all
// groups are done.
void Game::RemoveFinishedNormalTask()
{
    for (GameTask& stage : m_newbieTaskGroup)
        stage.CheckTaskCondition();
    m_conditionTaskGroup.CheckTaskCondition();
    ui::World().TaskStateChanged();
}

// Goes through the stages in order, so an open task in an early stage comes before any in a later
// one; null means no stage has one.
const AchievementRecord* Game::GetFirstUnFinishedNewcomerTask() const
{
    for (const GameTask& stage : m_newbieTaskGroup)
        if (const AchievementRecord* task = stage.GetFirstUnfinishedTask())
            return task;
    return nullptr;
}

bool Game::IsTaskInGroupsDone(unsigned id) const
{
    return std::any_of(std::begin(m_newbieTaskGroup), std::end(m_newbieTaskGroup),
                       [id](const GameTask& g) { return g.TaskDone(id); }) ||
           m_conditionTaskGroup.TaskDone(id);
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

// Overwrites the condition count that NewbieChain tests, but a chain already built stays as it is
// until AdjustNormalTaskSequence runs again.
void Game::SetTaskTypeNum(int group, unsigned id, int n)
{
    if (AchievementRecord* task = FindTask(*this, group, id))
        task->Col(AchievementRecord::COL_CONDITIONS) = n;
}

void Game::SetTaskCurValue(int group, unsigned id, int j, int v)
{
    AchievementRecord* task = FindTask(*this, group, id);
    // The range check keeps a bad index from writing outside the record's values.
    if (task && j >= 0 && j < AchievementRecord::kMaxConditions)
        task->values[j] = v;
}

// Stores only the two status values; the records of group 2 are marked by RefreshRandomTaskStatus.
void Game::SetRandomTaskStatus(int doneCount, bool currentDone)
{
    m_randomTaskDoneCount = doneCount;
    m_randomTaskCurrentDone = currentDone;
}

// Treats list order as the order of play. With 4 tasks, doneCount 2 and currentDone true, tasks 0
// and 1 become completed and rewarded, task 2 only completed, and task 3 stays unchanged.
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
