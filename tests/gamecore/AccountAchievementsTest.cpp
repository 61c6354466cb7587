// Achievements and tasks as the game server sends them: unlocks, the lists the game keeps
// (keys behind achievements, a mode's own, the story levels'), reward notices and the task
// reply in its full and short orders.
#include "Game/data/AchievementRecord.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/AccountAchievementsFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SentRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace accountachievements {

using testkit::BodyWriter;

class AccountAchievementsTest : public testkit::AccountAchievementsFixture {};

TEST_F(AccountAchievementsTest, ARewardTakenIsMarkedInEveryGroupThatHoldsIt)
{
    game->InitTaskInfo();
    AchievementRecord shared = AchievementRecord::FromTable(5);
    game->GetVecTask(2)->push_back(shared);
    game->GetVecTask(101)->push_back(shared);
    Receive(111, BodyWriter().u32(5).u8(1).str());
    EXPECT_EQ("01 00 ", States(3));
    EXPECT_EQ("01 ", States(2));
    EXPECT_EQ("01 ", States(101));
    EXPECT_EQ("00 ", States(4));
}

// Lock entries: an id of 0 is eight bytes; a state with the completed byte unlocks the key.
TEST_F(AccountAchievementsTest, TheLockListKeepsEachKeysAchievementWithItsState)
{
    Receive(247, BodyWriter().u32(4).u32(20).u32(0).u32(21).u32(5).u8(1).u8(1).u8(0).u32(22).u32(6).u8(1).u8(0)
                     .u32(23).u32(999).u8(0).str());
    EXPECT_EQ(0u, game->m_mapModeAchievement.count(20));
    EXPECT_FALSE(IsAchieveLocked(21));
    EXPECT_TRUE(IsAchieveLocked(22));
    ASSERT_EQ(1u, game->m_mapModeAchievement.count(23));
    EXPECT_EQ(0u, game->m_mapModeAchievement[23].id);  // not in the table, kept all the same
    EXPECT_EQ(3, game->m_mapModeAchievement[21].Col(AchievementRecord::COL_KIND));
    Receive(247, "");
    EXPECT_EQ(3u, game->m_mapModeAchievement.size());
}

TEST_F(AccountAchievementsTest, AModesListIsRebuiltAndProgressCountsOfTenCarryNoWords)
{
    const int index = game->GetStPveAchieveIdx(game->m_pveTargets[0].mode);
    ASSERT_EQ(0, index);
    game->m_pveTargets[0].achievements.resize(4);
    BodyWriter w;
    w.u32(uint32_t(game->m_pveTargets[0].mode)).u32(4);
    w.u32(5).raw(NoRewards()).u8(1).u8(1).u8(1);
    w.u32(6).raw(NoRewards()).u8(1).u8(0).u32(2).u32(70).u32(71);
    w.u32(7).raw(NoRewards()).u8(1).u8(0).u32(10);
    w.u32(8).raw(NoRewards()).u8(0);
    Receive(133, w.str());
    const auto& list = game->m_pveTargets[0].achievements;
    EXPECT_EQ((std::vector<uint32_t>{5, 6, 7, 8}), Ids(list));
    EXPECT_TRUE(list[0].Completed());
    EXPECT_TRUE(list[0].RewardTaken());
    EXPECT_FALSE(list[1].Completed());
    EXPECT_EQ(40, list[2].Col(56));  // the table's reward, not the block's
    // An id of 0 ends the reply; a mode without a list reads and drops.
    Receive(133, BodyWriter().u32(uint32_t(game->m_pveTargets[0].mode)).u32(3).u32(9).raw(NoRewards()).u8(0).u32(0)
                     .str());
    EXPECT_EQ(std::vector<uint32_t>{9}, Ids(game->m_pveTargets[0].achievements));
    Receive(133, BodyWriter().u32(999).u32(1).u32(9).raw(NoRewards()).u8(0).str());
    EXPECT_EQ(1u, game->m_pveTargets[0].achievements.size());
}

TEST_F(AccountAchievementsTest, StoryLevelAchievementsFillTheLevelsAndTheGamesList)
{
    DatabaseMgr::GetTable<GameLevel>(false, true);
    for (int seq = 1; seq <= 3; ++seq) {
        GameLevelRecord row;
        row.id = uint32_t(seq);
        row.Col(GameLevelRecord::COL_STORY_TYPE) = 1;
        row.Col(GameLevelRecord::COL_SEQUENCE) = seq;
        DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
    }
    GameLevelMgr levels;
    game->m_pGameLevelMgr = &levels;
    BodyWriter w;
    w.u32(1).u32(4);
    w.u8(1).u32(5).u8(1).u8(1).u8(1).u8(1).u32(31).u32(32).u32(33).u32(1);
    w.u8(0);
    w.u8(1).u32(999).u8(1).u8(0).u32(41).u32(42).u32(43).u32(0);
    w.u8(1).u32(6).u8(0).u32(0).u32(51).u32(52).u32(53).u32(1);  // past the last level: read and dropped
    Receive(192, w.str());
    const GameLevelMgr::LevelList& list = levels.GetVecGameLevel(1);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(31, list[0]->value1);
    EXPECT_EQ(32, list[0]->Col(15));
    EXPECT_EQ(33, list[0]->Col(17));
    EXPECT_EQ(1, list[0]->Col(GameLevelRecord::COL_NEXT_ALLOWED));
    EXPECT_EQ(-1, list[1]->value1);  // its entry was one byte
    EXPECT_EQ(41, list[2]->value1);
    ASSERT_EQ(2u, game->m_vecGameLevelAch.size());
    ASSERT_NE(nullptr, game->m_vecGameLevelAch[0]);
    EXPECT_TRUE(game->m_vecGameLevelAch[0]->Completed());
    EXPECT_EQ(nullptr, game->m_vecGameLevelAch[1]);  // not in the table
    game->m_pGameLevelMgr = nullptr;
}

// A reply cut inside an entry's level values sets the values it carries and keeps the others.
TEST_F(AccountAchievementsTest, AStoryLevelReplyCutShortKeepsTheLevelsOtherValues)
{
    DatabaseMgr::GetTable<GameLevel>(false, true);
    GameLevelRecord row;
    row.id = 1;
    row.Col(GameLevelRecord::COL_STORY_TYPE) = 1;
    row.Col(GameLevelRecord::COL_SEQUENCE) = 1;
    row.Col(17) = 7;
    row.Col(GameLevelRecord::COL_NEXT_ALLOWED) = 1;
    DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
    GameLevelMgr levels;
    game->m_pGameLevelMgr = &levels;
    Receive(192, BodyWriter().u32(1).u32(1).u8(1).u32(5).u8(0).u32(0).u32(31).u32(32).str());
    const GameLevelMgr::LevelList& list = levels.GetVecGameLevel(1);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(31, list[0]->value1);
    EXPECT_EQ(32, list[0]->Col(15));
    EXPECT_EQ(7, list[0]->Col(17));
    EXPECT_TRUE(list[0]->IsCanStartNextLevel());
    game->m_pGameLevelMgr = nullptr;
}

// ---- tasks ----

// The full order: random tasks marked by the day's count, progress of groups 4 and 3, reward
// blocks, the challenges and their progress, and a trailing reward list whose id 0 is four bytes.
TEST_F(AccountAchievementsTest, TheFullTaskReplyRebuildsEveryGroup)
{
    BodyWriter w;
    w.u8(1).u32(2).u8(1);
    w.u32(4).u32(8).raw(NoRewards()).u32(9).raw(NoRewards()).u32(10).raw(NoRewards()).u32(0);  // random tasks
    w.u32(1).u32(6).u8(1).u8(0);                                                                 // group 4
    w.u32(2).u32(5).u8(0).u32(12).raw(std::string(48, '\x01')).u32(11).u8(1).u8(1);             // group 3
    w.u32(1).u32(5).u32(0).u32(2).u32(3).u32(99).raw(std::string(32, '\0'));                     // rewards of 3
    w.u32(1).u32(77).raw(NoRewards());                                                           // rewards of 4: none such
    w.u32(2).u32(12).raw(NoRewards()).u32(12).raw(NoRewards());                                  // challenges
    w.u32(1).u32(12).u8(1).u8(1);                                                                // their progress
    w.u32(2).u32(0).u32(11).u32(0).u32(2).u32(4).u32(44).raw(std::string(32, '\0'));              // rewards of 3 again
    Receive(105, w.str());

    EXPECT_EQ((std::vector<uint32_t>{8, 9, 10}), Ids(*game->GetVecTask(2)));
    EXPECT_EQ("11 11 10 ", States(2));
    EXPECT_EQ("10 ", States(4));
    EXPECT_EQ("00 11 ", States(3));
    // Twelve progress values, more than a task keeps: its progress is refused whole, and the
    // entries after it are read in place.
    const AchievementRecord& five = (*game->GetVecTask(3))[0];
    EXPECT_EQ(1, five.Col(AchievementRecord::COL_CONDITIONS));
    EXPECT_EQ(0, five.values[0]);
    EXPECT_EQ(0, five.values[9]);
    EXPECT_EQ(99, five.Col(56));
    EXPECT_EQ(44, (*game->GetVecTask(3))[1].Col(56));
    EXPECT_EQ((std::vector<uint32_t>{12, 12}), Ids(*game->GetVecTask(101)));
    EXPECT_EQ("11 00 ", States(101));
    EXPECT_EQ(1, game->m_taskShowRefreshes);
    EXPECT_EQ(2, game->m_randomTaskDoneCount);
    EXPECT_TRUE(game->m_randomTaskCurrentDone);
}

TEST_F(AccountAchievementsTest, TheShortTaskReplyUpdatesListedTasksOnly)
{
    game->InitTaskInfo();
    for (uint32_t id : {8u, 9u, 10u})
        game->GetVecTask(2)->push_back(AchievementRecord::FromTable(id));
    Receive(105, BodyWriter().u8(0).u32(1).u8(0).u32(0).u32(0).u32(0).str());
    EXPECT_EQ("11 00 00 ", States(2));
    EXPECT_EQ(1, game->m_taskShowRefreshes);
    // The current task's completion leaves its taken reward; progress of a task the group lacks
    // changes nothing; a done task whose reward is not taken is only completed.
    Receive(105, BodyWriter().u8(0).u32(0).u8(1).u32(1).u32(77).u8(1).u8(1).u32(1).u32(5).u8(1).u8(0).u32(0).str());
    EXPECT_EQ("11 00 00 ", States(2));
    EXPECT_EQ("10 00 ", States(3));
    EXPECT_EQ("00 ", States(4));
}

TEST_F(AccountAchievementsTest, TaskRequestsCarryTheirFields)
{
    const std::vector<testkit::SentRequest> rows = {
        {[&] { session->SendCompleteDailyQuest(); }, 104, BodyWriter().u8(0).u8(1).str()},
        {[&] { session->SendGetNormalQuestReward(5); }, 107, BodyWriter().u32(5).str()},
        {[&] { session->SendGetDailyChallengeReward(12); }, 129, BodyWriter().u32(12).str()},
        {[&] { session->SendAccountForceAcceptRequest(3); }, 221, BodyWriter().u32(3).str()},
        {[&] { session->SendGetModeAchievementLockList(); }, 246, ""},
        {[&] { session->SendGetModeSpecificAchievements(16); }, 132, BodyWriter().i32(16).str()},
        {[&] { session->SendGetGameLevelAchievements(2); }, 191, BodyWriter().i32(2).str()},
    };
    ASSERT_NO_FATAL_FAILURE(testkit::ExpectEachSendsItsPacket(rows, sent));
}

} // namespace accountachievements
