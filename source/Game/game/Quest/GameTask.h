#pragma once
// One group of tasks: the tasks still in play and those completed and rewarded. The tasks are
// `Game`'s records; a group only points to them and stays valid until their list is rebuilt.
#include <vector>

struct AchievementRecord;

class GameTask {
public:
    void clear();
    void push_back(const AchievementRecord* task);
    int GetFinishedTaskNum() const { return int(m_finished.size()); }
    // The first task in play that is not completed, or null.
    const AchievementRecord* GetFirstActiveTask() const;
    // The first task in play that is not completed, or completed without its reward taken.
    const AchievementRecord* GetFirstUnfinishedTask() const;
    // The finished tasks, then those in play.
    std::vector<const AchievementRecord*> GetAllTask();
    // Moves the completed and rewarded tasks in play to the finished ones, keeping both orders.
    void CheckTaskCondition();
    bool TaskFinished(unsigned id) const;
    bool TaskCompleted(unsigned id) const;
    bool IsContainTask(unsigned id) const;
    bool TaskDone(unsigned id) const;

    const std::vector<const AchievementRecord*>& Active() const { return m_active; }
    const std::vector<const AchievementRecord*>& Finished() const { return m_finished; }

private:
    const AchievementRecord* FirstActive(unsigned id) const;

    std::vector<const AchievementRecord*> m_active;
    std::vector<const AchievementRecord*> m_finished;
    std::vector<const AchievementRecord*> m_all;
    int m_activeCount = 0;
};
