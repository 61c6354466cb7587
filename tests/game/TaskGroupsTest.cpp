// The newcomer chain through the normal tasks, its four stages by the "NewbieTask" keys, the
// online-time group, finished tasks leaving the groups, and what counts as a done task.
#include "Game/game/Game.h"
#include "Game/game/NewbieTasks.h"
#include "base/config/Config.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taskgroups {

struct TaskRow {
    uint32_t id;
    int kind;
    int conditions;
    int kind0, param0, target0;
    int kind1 = 0, param1 = 0;
};

std::vector<uint32_t> Ids(const std::vector<const AchievementRecord*>& tasks)
{
    std::vector<uint32_t> ids;
    for (const AchievementRecord* t : tasks)
        ids.push_back(t->id);
    return ids;
}

void SetKeys(int start, int end1, int end2, int end3)
{
    Config::instance()->UpdateConfig(("[NewbieTask]\nNewbie_task_1_stage_start = " + std::to_string(start) +
                                      "\nNewbie_task_1_stage_end = " + std::to_string(end1) +
                                      "\nNewbie_task_2_stage_end = " + std::to_string(end2) +
                                      "\nNewbie_task_3_stage_end = " + std::to_string(end3) + "\n")
                                         .c_str());
}

class TaskGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::GetTable<Achievement>(false, true);
        // 301 opens the chain (first parameter 100); 302 and 304 both continue it, 302 first;
        // 303 continues 302 and asks for itself twice; 305 is an online-time task; 401 is of
        // the fourth kind.
        const TaskRow rows[] = {{305, 3, 1, 35, 7, 1},          {304, 3, 2, 9, 50, 1, 6, 200},
                                {303, 3, 2, 22, 303, 2, 6, 200}, {302, 3, 2, 6, 200, 1, 5, 100},
                                {301, 3, 1, 5, 100, 1},          {401, 4, 1, 5, 100, 1}};
        for (const TaskRow& r : rows) {
            AchievementRecord row;
            row.id = r.id;
            row.Col(AchievementRecord::COL_KIND) = r.kind;
            row.Col(AchievementRecord::COL_CONDITIONS) = r.conditions;
            row.Col(7) = r.kind0;
            row.Col(17) = r.param0;
            row.Col(27) = r.target0;
            row.Col(8) = r.kind1;
            row.Col(18) = r.param1;
            DatabaseMgr::GetTable<Achievement>(false)->AddEntry(&row);
        }
        game = new Game(nullptr, nullptr);
    }
    void TearDown() override
    {
        delete game;
        SetKeys(0, 0, 0, 0);
        DatabaseMgr::GetTable<Achievement>(false, true);
    }
    std::vector<uint32_t> Stage(int i) { return Ids(game->m_newbieTaskGroup[i].GetAllTask()); }
    AchievementRecord& Normal(uint32_t id) { return *game->m_mapNormalTaskById.at(id); }

    Game* game = nullptr;
};

TEST_F(TaskGroupsTest, TheChainRunsThroughTheNormalTasksInFourStages)
{
    SetKeys(100, 301, 302, 999);
    game->InitTaskInfo();
    game->AdjustNormalTaskSequence();
    // Lists by kind in id order; the index and the finish flags cover the normal tasks.
    ASSERT_EQ(5u, game->GetVecTask(3)->size());
    EXPECT_EQ(301u, (*game->GetVecTask(3))[0].id);
    EXPECT_EQ(1u, game->GetVecTask(4)->size());
    EXPECT_EQ(nullptr, game->GetVecTask(5));
    EXPECT_EQ(&(*game->GetVecTask(3))[1], game->m_mapNormalTaskById.at(302));
    EXPECT_EQ(5u, g_mapTaskFinish.size());
    // The first stage ends with its opening task; the third end never comes, so it keeps the rest.
    EXPECT_EQ(3, game->m_newbieTaskCount);
    EXPECT_EQ(std::vector<uint32_t>{301}, Stage(0));
    EXPECT_EQ(std::vector<uint32_t>{302}, Stage(1));
    EXPECT_EQ(std::vector<uint32_t>{303}, Stage(2));
    EXPECT_TRUE(Stage(3).empty());
    EXPECT_EQ(std::vector<uint32_t>{305}, Ids(game->m_conditionTaskGroup.GetAllTask()));

    // Done: completed, finished, or a task asking for itself that reached its target.
    Normal(301).CompletedWord() = 1;
    Normal(301).RewardTakenWord() = 1;
    Normal(302).CompletedWord() = 1;
    Normal(303).values[0] = 2;
    game->RemoveFinishedNormalTask();
    EXPECT_EQ(1, game->m_newbieTaskGroup[0].GetFinishedTaskNum());
    EXPECT_EQ(0, game->m_newbieTaskGroup[1].GetFinishedTaskNum());
    EXPECT_EQ(&Normal(302), game->m_newbieTaskGroup[1].GetFirstUnfinishedTask());
    EXPECT_EQ(nullptr, game->m_newbieTaskGroup[1].GetFirstActiveTask());
    for (auto [id, done] : {std::pair<int, int>{301, 1}, {302, 1}, {303, 1}, {305, 0}, {304, 0}, {401, 0}})
        EXPECT_EQ(done, IsTaskDone(id)) << id;
    // A rebuild empties the groups that pointed into the lists.
    game->InitTaskInfo();
    EXPECT_EQ(0, IsTaskDone(301));
    EXPECT_TRUE(Stage(0).empty());
}

TEST_F(TaskGroupsTest, WithoutTheKeysOrAnOpeningTaskThereIsNoChain)
{
    game->InitTaskInfo();
    game->AdjustNormalTaskSequence();
    EXPECT_EQ(0, game->m_newbieTaskCount);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Stage(i).empty()) << i;
    EXPECT_EQ(std::vector<uint32_t>{305}, Ids(game->m_conditionTaskGroup.GetAllTask()));
}

} // namespace taskgroups
