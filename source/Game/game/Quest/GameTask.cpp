#include "Game/game/Quest/GameTask.h"

#include "Game/data/AchievementRecord.h"

#include <algorithm>

namespace {

// A condition of kind 22 naming its own task is met once its progress reaches the target.
constexpr int kSelfCountCondition = 22;

int32_t State(const AchievementRecord* t)
{
    return t->status[0];
}

bool Rewarded(const AchievementRecord* t)
{
    return t->status[0] == 1 && t->status[2] == 1;
}

} // namespace

void GameTask::clear()
{
    m_activeCount = 0;
    m_active.clear();
    m_finished.clear();
}

void GameTask::push_back(const AchievementRecord* task)
{
    m_active.push_back(task);
    m_activeCount = int(m_active.size());
}

const AchievementRecord* GameTask::GetFirstActiveTask() const
{
    for (int i = 0; i < m_activeCount && size_t(i) < m_active.size(); ++i)
        if (State(m_active[size_t(i)]) == 0)
            return m_active[size_t(i)];
    return nullptr;
}

const AchievementRecord* GameTask::GetFirstUnfinishedTask() const
{
    for (int i = 0; i < m_activeCount && size_t(i) < m_active.size(); ++i) {
        const AchievementRecord* t = m_active[size_t(i)];
        if (State(t) == 0 || (State(t) == 1 && t->status[2] == 0))
            return t;
    }
    return nullptr;
}

std::vector<const AchievementRecord*> GameTask::GetAllTask()
{
    m_all = m_finished;
    m_all.insert(m_all.end(), m_active.begin(), m_active.end());
    return m_all;
}

void GameTask::CheckTaskCondition()
{
    const auto moved = std::stable_partition(m_active.begin(), m_active.end(),
                                             [](const AchievementRecord* t) { return !Rewarded(t); });
    m_finished.insert(m_finished.end(), moved, m_active.end());
    m_active.erase(moved, m_active.end());
    m_activeCount = int(m_active.size());
}

const AchievementRecord* GameTask::FirstActive(unsigned id) const
{
    for (const AchievementRecord* t : m_active)
        if (t->id == id)
            return t;
    return nullptr;
}

bool GameTask::TaskFinished(unsigned id) const
{
    return std::any_of(m_finished.begin(), m_finished.end(), [id](const AchievementRecord* t) { return t->id == id; });
}

bool GameTask::TaskCompleted(unsigned id) const
{
    const AchievementRecord* t = FirstActive(id);
    return t && State(t) != 0;
}

bool GameTask::IsContainTask(unsigned id) const
{
    return FirstActive(id) || TaskFinished(id);
}

bool GameTask::TaskDone(unsigned id) const
{
    const AchievementRecord* t = FirstActive(id);
    if (t && State(t) != 0)
        return true;
    if (TaskFinished(id))
        return true;
    return t && t->Col(AchievementRecord::COL_CONDITIONS) >= 1 && t->Col(7) == kSelfCountCondition &&
           unsigned(t->Col(17)) == id && t->values[0] >= t->Col(27);
}
