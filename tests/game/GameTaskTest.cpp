// One task group on its own: what leaves the tasks in play for the finished ones, which task is
// first, and when a task counts as completed, finished or done.
#include "Game/data/AchievementRecord.h"
#include "Game/game/Quest/GameTask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

AchievementRecord GroupTask(unsigned id, int state, int rewarded)
{
    AchievementRecord task;
    task.id = id;
    task.CompletedWord() = state;
    task.RewardTakenWord() = rewarded;
    return task;
}

std::vector<unsigned> GroupIds(const std::vector<const AchievementRecord*>& tasks)
{
    std::vector<unsigned> ids;
    for (const AchievementRecord* t : tasks)
        ids.push_back(t->id);
    return ids;
}

// Only a completed (state 1) and rewarded task leaves play; the others stay, and what each
// query says of them.
TEST(GameTaskTest, StateAndRewardDecideWhatLeavesPlay)
{
    const struct {
        int state, rewarded;
        bool leaves, completed, first, unfinished;
    } rows[] = {
        {0, 0, false, false, true, true},  {0, 1, false, false, true, true}, {1, 0, false, true, false, true},
        {1, 1, true, true, false, false}, {2, 1, false, true, false, false},
    };
    for (const auto& r : rows) {
        AchievementRecord task = GroupTask(7, r.state, r.rewarded);
        GameTask group;
        group.push_back(&task);
        const bool first = group.GetFirstActiveTask() == &task;
        const bool unfinished = group.GetFirstUnfinishedTask() == &task;
        group.CheckTaskCondition();
        EXPECT_EQ(r.leaves, group.TaskFinished(7)) << r.state << " " << r.rewarded;
        EXPECT_EQ(r.leaves ? 1 : 0, group.GetFinishedTaskNum()) << r.state << " " << r.rewarded;
        EXPECT_EQ(r.completed && !r.leaves, group.TaskCompleted(7)) << "finished tasks are not asked";
        EXPECT_EQ(r.completed, group.TaskDone(7)) << r.state << " " << r.rewarded;
        EXPECT_TRUE(group.IsContainTask(7));
        EXPECT_EQ(r.first, first) << r.state << " " << r.rewarded;
        EXPECT_EQ(r.unfinished, unfinished) << r.state << " " << r.rewarded;
    }
}

// One call moves every rewarded task, neighbours included, keeping both orders; the whole list
// is the finished tasks then those in play; a clear empties both.
TEST(GameTaskTest, OneCheckMovesNeighboursInOrderAndAClearEmptiesTheGroup)
{
    AchievementRecord a = GroupTask(1, 1, 1), b = GroupTask(2, 1, 1), c = GroupTask(3, 0, 0), d = GroupTask(4, 1, 1);
    GameTask group;
    for (const AchievementRecord* t : {&a, &b, &c, &d})
        group.push_back(t);
    group.CheckTaskCondition();
    EXPECT_EQ((std::vector<unsigned>{1, 2, 4}), GroupIds(group.Finished()));
    EXPECT_EQ((std::vector<unsigned>{1, 2, 4, 3}), GroupIds(group.GetAllTask()));
    EXPECT_EQ(&c, group.GetFirstActiveTask());

    group.clear();
    EXPECT_EQ(0, group.GetFinishedTaskNum());
    EXPECT_TRUE(group.GetAllTask().empty());
    EXPECT_EQ(nullptr, group.GetFirstActiveTask());
    EXPECT_EQ(nullptr, group.GetFirstUnfinishedTask());
    for (unsigned id : {1u, 3u})
        EXPECT_FALSE(group.TaskDone(id) || group.TaskFinished(id) || group.IsContainTask(id)) << id;
}

// A task that asks for itself (first condition of kind 22 naming its own id) is done once its
// progress reaches the target, uncompleted; only the first task in play of an id is asked.
TEST(GameTaskTest, ASelfCountingTaskIsDoneAtItsTargetAndOnlyTheFirstOfAnIdCounts)
{
    AchievementRecord self = GroupTask(9, 0, 0);
    self.Col(AchievementRecord::COL_CONDITIONS) = 1;
    self.Col(7) = 22;
    self.Col(17) = 9;
    self.Col(27) = 3;
    const struct {
        int kind, param, conditions, progress;
        bool done;
    } rows[] = {{22, 9, 1, 3, true}, {22, 9, 1, 2, false}, {22, 8, 1, 5, false}, {21, 9, 1, 5, false},
                {22, 9, 0, 5, false}};
    for (const auto& r : rows) {
        self.Col(7) = r.kind;
        self.Col(17) = r.param;
        self.Col(AchievementRecord::COL_CONDITIONS) = r.conditions;
        self.values[0] = r.progress;
        GameTask group;
        group.push_back(&self);
        EXPECT_EQ(r.done, group.TaskDone(9)) << r.kind << " " << r.param << " " << r.progress;
    }

    AchievementRecord open = GroupTask(5, 0, 0), completed = GroupTask(5, 1, 0);
    GameTask group;
    group.push_back(&open);
    group.push_back(&completed);
    EXPECT_FALSE(group.TaskCompleted(5));
    EXPECT_FALSE(group.TaskDone(5));
}

} // namespace
