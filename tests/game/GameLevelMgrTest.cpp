/*
 * Checks the level manager against tables kept in memory. The fixture empties the level, level
 * type and creature tables, a test adds its rows, and only then is a GameLevelMgr constructed from
 * them. Progress takes a separate path: a test writes stars by level id into the manager's star
 * map, and UpdateLevel carries them to the manager's own copies of the levels. Selecting a level
 * by story type and sequence number changes what several calls answer, including which levels
 * UpdateLevel touches.
 */
#include "Game/game/GameLevelMgr.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/CreatureRows.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Short form of a level row. The parent is a sequence number within the same story type, not a row
// id, and -1 puts the level on the main line: {3, 1, 2, 1} is row 3 at sequence 2, branching off
// sequence 1.
struct LevelRow {
    uint32_t id;
    int story;
    int seq;
    int parent = -1;
};

class GameLevelMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::instance();
        Fresh<GameLevel>();
        Fresh<GameLevel_Type>();
        Fresh<NPCPrototype>();
        // Five spawnable creature prototypes and two that cannot spawn items.
        uint32_t flags[] = {0, 0x0002, 0x10000, 0x2000, 0x0004, 0, 0x1};
        // Ids run from 1 in the order of the flags. The five spawnable prototypes fix the length
        // of the chance lists that the tests compare against.
        uint32_t id = 1;
        for (uint32_t f : flags) {
            NPCPrototype npc;
            npc.id = id++;
            npc.flags = f;
            DatabaseMgr::GetTable<NPCPrototype>(false)->AddEntry(&npc);
        }
        // The only level type row; the manager hands it out as the value 40 under key 4.
        GameLevel_Type type;
        type.id = 4;
        type.c3 = 40;
        DatabaseMgr::GetTable<GameLevel_Type>(false)->AddEntry(&type);
    }
    // Each test's manager is a local of the test body, so it is already destroyed when the tables
    // are dropped here.
    void TearDown() override
    {
        DatabaseMgr::GetTable<GameLevel>(false, true);
        DatabaseMgr::GetTable<GameLevel_Type>(false, true);
        DatabaseMgr::GetTable<NPCPrototype>(false, true);
    }
    template <class T>
    static void Fresh()
    {
        // The tables outlive a single test, so the first call drops what an earlier one left and
        // the second brings up an empty table.
        DatabaseMgr::GetTable<T>(false, true);
        DatabaseMgr::GetTable<T>(false);
    }
    // Sets the id and four columns only; the others keep the record defaults that
    // RowDefaultsAndPredicates pins down.
    static GameLevelRecord Row(const LevelRow& r)
    {
        GameLevelRecord row;
        row.id = r.id;
        row.Col(GameLevelRecord::COL_STORY_TYPE) = r.story;
        row.Col(GameLevelRecord::COL_SEQUENCE) = r.seq;
        row.Col(GameLevelRecord::COL_PARENT) = r.parent;
        return row;
    }
    static void Add(GameLevelRecord row) { DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row); }
    static void Add(std::initializer_list<LevelRow> rows)
    {
        for (const LevelRow& r : rows) Add(Row(r));
    }
    // Reduces a story type's list to its sequence numbers, so that one comparison checks both
    // membership and order.
    static std::vector<int> Order(GameLevelMgr& mgr, int story)
    {
        std::vector<int> seqs;
        for (GameLevelRecord* l : mgr.GetVecGameLevel(story)) seqs.push_back(l->SequenceIdx());
        return seqs;
    }
};

TEST_F(GameLevelMgrTest, RowDefaultsAndPredicates)
{
    GameLevelRecord l;
    for (int c : {3, 7, 8, 12, 13, 15, 26, 52, 59}) EXPECT_EQ(l.Col(c), -1) << c;
    for (int c : {17, 18, 58}) EXPECT_EQ(l.Col(c), 1) << c;
    for (int c : {2, 9, 10, 14, 25, 60}) EXPECT_EQ(l.Col(c), 0) << c;
    EXPECT_EQ(l.value1, -1);
    EXPECT_TRUE(l.IsCanStartNextLevel());
    EXPECT_FALSE(l.HasTuition());
    EXPECT_FALSE(l.IsBossLevel());
    EXPECT_FALSE(l.IsCompleted());

    GameLevelRecord other = Row({7, 1, 2});
    other.completed = 1;
    other.starsObtained = 3;
    // The ids differ, so the load is ignored and the sequence stays at its default of -1.
    l.LoadFromGameLevel(&other);  // other id
    EXPECT_EQ(l.SequenceIdx(), -1);
    l.id = 7;
    // The cast picks the overload for a plain table row, which copies the columns but not
    // completion or stars. Without the cast the record overload below would run.
    l.LoadFromGameLevel(static_cast<const GameLevel*>(&other));
    EXPECT_EQ(l.SequenceIdx(), 2);
    EXPECT_FALSE(l.IsCompleted());  // a row carries no progress
    l.LoadFromGameLevel(&other);
    EXPECT_TRUE(l.IsCompleted());
    EXPECT_EQ(l.starsObtained, 3u);
}

TEST_F(GameLevelMgrTest, ListsHoldSequencedLevelsInPlayOrder)
{
    // Story type 2 is entered out of order: sequences 5, 1, 3 must come back as 1, 3, 5, and the
    // row with sequence -1 must be left out.
    Add({{1, 2, 5}, {2, 2, 1}, {3, 2, 3}, {4, 2, -1}, {5, 0, 0}, {6, 9, 0}});
    GameLevelMgr mgr;
    EXPECT_EQ(Order(mgr, 2), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(mgr.GetGameLevel(2, 3)->id, 3u);
    EXPECT_EQ(mgr.GetGameLevel(2, -1), nullptr);  // the unsequenced row is not held
    EXPECT_EQ(mgr.GetGameLevel(3, 1), nullptr);
    EXPECT_TRUE(mgr.GetVecGameLevel(3).empty());
    EXPECT_EQ(mgr.GetVecGameLevel(0).size(), 1u);
    EXPECT_EQ(mgr.GetVecGameLevel(9).size(), 1u);  // released by the manager too (ASan)
    EXPECT_EQ(mgr.GetTypeValues().at(4), 40);
    EXPECT_EQ(mgr.GetItemSpawnPossibility().size(), 5u);
    EXPECT_TRUE(GameLevelMgr::IsStoryMode(1));
    EXPECT_FALSE(GameLevelMgr::IsStoryMode(0));
}

TEST_F(GameLevelMgrTest, EmptyTableGivesNoLevels)
{
    GameLevelMgr mgr;
    EXPECT_EQ(mgr.GetGameLevel(1, 0), nullptr);
    EXPECT_EQ(mgr.GetGameLevelTotalNum(1, true), 0);
    EXPECT_EQ(mgr.GetChapterEndLevel(1), nullptr);
    // A null level is a valid argument here and gives -1, as it gives null from GetNextGameLevel.
    EXPECT_EQ(mgr.GetGameLevelIndex(nullptr, -1), -1);
    EXPECT_EQ(mgr.GetNextGameLevel(nullptr), nullptr);
    mgr.SetGameLevelStoryTypeAndIdx(1, 0);
    EXPECT_EQ(mgr.GetCurGameLevel(), nullptr);
}

TEST_F(GameLevelMgrTest, CurrentLevelAndItemSpawnChances)
{
    // The text is read as pairs of position and chance. "3,50,7" puts 50 at position 3 and drops
    // the 7, which has no partner. Empty fields are skipped before pairing, so "0,5,,2,-9" gives 5
    // at position 0 and -9 at position 2. Spaces before a number and letters after it do no harm:
    // " 1 , 12abc" is 12 at position 1.
    struct Case {
        const char* text;
        std::vector<int32_t> chances;
    } cases[] = {
        {"3,50,7", {0, 0, 0, 50, 0}},
        {"3", {0, 0, 0, 0, 0}},
        {"0,5,,2,-9", {5, 0, -9, 0, 0}},
        {"99,1,-1,4,x,8", {8, 0, 0, 0, 0}},  // positions outside the list are ignored; "x" reads as 0
        {" 1 , 12abc", {0, 12, 0, 0, 0}},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        // One number serves as both row id and sequence, which is why the loop below selects i + 1
        // and expects the same id.
        GameLevelRecord row = Row({id, 1, int(id)});
        row.Text(GameLevelRecord::COL_SPAWN) = c.text;
        Add(row);
        ++id;
    }
    GameLevelMgr mgr;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        mgr.SetGameLevelStoryTypeAndIdx(1, int(i) + 1);
        ASSERT_NE(mgr.GetCurGameLevel(), nullptr);
        EXPECT_EQ(mgr.GetCurGameLevel()->id, i + 1);
        EXPECT_EQ(mgr.GetItemSpawnPossibility(), cases[i].chances);
    }
    // Story type -1 clears the selection. The last case left 12 at position 1, so the zeros show
    // that the chances are cleared too.
    mgr.SetGameLevelStoryTypeAndIdx(-1, 4);
    EXPECT_EQ(mgr.GetCurGameLevel(), nullptr);
    EXPECT_EQ(mgr.GetItemSpawnPossibility(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(mgr.IsCurGameLevelStoryMode());
}

TEST_F(GameLevelMgrTest, SurviveGoalCountsOnlyAnnouncedGoals)
{
    GameLevelRecord a = Row({1, 1, 0}), b = Row({2, 1, 1});
    // Column 41 is the number of goals and column 43 holds goal 1, where the value 1 means
    // surviving. With a count of 2 the goal is valid; with a count of 1 only goal 0 is looked at.
    a.Col(41) = 2;
    a.Col(43) = 1;
    b.Col(41) = 1;
    b.Col(43) = 1;  // goal 1 is beyond the count
    Add(a);
    Add(b);
    GameLevelMgr mgr;
    EXPECT_FALSE(mgr.IsCurGameLevelTargetSurviveTime());
    mgr.SetGameLevelStoryTypeAndIdx(1, 0);
    EXPECT_TRUE(mgr.IsCurGameLevelTargetSurviveTime());
    mgr.SetGameLevelStoryTypeAndIdx(1, 1);
    EXPECT_FALSE(mgr.IsCurGameLevelTargetSurviveTime());
}

TEST_F(GameLevelMgrTest, StarsAndCompletion)
{
    GameLevelRecord withAch = Row({3, 1, 2});
    withAch.Col(GameLevelRecord::COL_ACHIEVEMENT) = 77;
    Add({{1, 1, 0}, {2, 1, 1}, {4, 0, 0}});
    Add(withAch);
    GameLevelMgr mgr;
    AchievementRecord other, ach;
    other.id = 76;
    other.status[0] = 1;
    ach.id = 77;
    // The null entry must be skipped and the finished achievement 76 must not complete the level
    // that asks for 77, so the match has to go by id.
    std::vector<AchievementRecord*> list = {nullptr, &other, &ach};
    mgr.SetAchievementList(&list);

    // Stars are keyed by level id. The level keeps all 5, but it adds at most 3 to the total; the
    // 3 stars of level 4 would make it 6 if story type 0 counted.
    mgr.GetLevelStars()[1] = 5;
    mgr.GetLevelStars()[4] = 3;  // story type 0 never counts
    mgr.UpdateLevel();
    EXPECT_TRUE(mgr.GetGameLevel(1, 0)->IsCompleted());
    EXPECT_EQ(mgr.GetGameLevel(1, 0)->starsObtained, 5u);
    EXPECT_FALSE(mgr.GetGameLevel(1, 2)->IsCompleted());
    EXPECT_EQ(mgr.GetGameLevelTotalObtainedStar(), 3);

    // Stars without completion add nothing.
    mgr.GetGameLevel(1, 1)->starsObtained = 2;
    EXPECT_EQ(mgr.GetGameLevelTotalObtainedStar(), 3);

    // The next update completes the level through its achievement alone, as it has no entry in the
    // star map.
    ach.status[0] = 1;
    mgr.UpdateLevel();
    EXPECT_TRUE(mgr.GetGameLevel(1, 2)->IsCompleted());
    EXPECT_EQ(mgr.GetGameLevelAch(1, 2), &ach);
    EXPECT_EQ(mgr.GetGameLevelAch(1, 1), nullptr);

    // Completion stays after the entry goes, until the copies are rebuilt.
    mgr.GetLevelStars().clear();
    mgr.UpdateLevel();
    EXPECT_TRUE(mgr.GetGameLevel(1, 0)->IsCompleted());
    // Reset rebuilds the copies from the table, and with the star map empty nothing marks the
    // level as completed again.
    mgr.Reset();
    EXPECT_FALSE(mgr.GetGameLevel(1, 0)->IsCompleted());

    // Obtainable stars: chapters with an open limit entry.
    EXPECT_EQ(mgr.GetGameLevelTotalStar(), 0);
    // Three levels in chapter 1 at 3 stars each make 9. A missing entry counts like a locked one,
    // hence the 0 before.
    mgr.GetChapterLimits()[1].lock = 0;
    EXPECT_EQ(mgr.GetGameLevelTotalStar(), 9);
    mgr.GetChapterLimits()[1].lock = 1;
    EXPECT_EQ(mgr.GetGameLevelTotalStar(), 0);
}

TEST_F(GameLevelMgrTest, CurrentLevelOnlyIsUpdatedWhenSelected)
{
    Add({{1, 1, 0}, {2, 1, 1}});
    GameLevelMgr mgr;
    mgr.GetLevelStars()[1] = 1;
    mgr.GetLevelStars()[2] = 2;
    // With a level selected, UpdateLevel touches that one only: level 1 has a star entry as well,
    // yet stays open.
    mgr.SetGameLevelStoryTypeAndIdx(1, 1);
    mgr.UpdateLevel();
    EXPECT_TRUE(mgr.GetGameLevel(1, 1)->IsCompleted());
    EXPECT_FALSE(mgr.GetGameLevel(1, 0)->IsCompleted());
}

TEST_F(GameLevelMgrTest, ChapterLocks)
{
    // Chapter 1 has sequences 0 and 1 plus a branch at 2, chapter 3 has one level, and chapter 2
    // has none.
    Add({{1, 1, 0}, {2, 1, 1}, {3, 1, 2, 1}, {10, 3, 0}});
    GameLevelMgr mgr;
    auto& limits = mgr.GetChapterLimits();
    limits[1].lock = 1;
    limits[2].lock = 0;
    limits[3].lock = 0;
    limits[4].lock = 1;
    EXPECT_FALSE(mgr.IsChapterLocked(0));
    // Chapter 1 is open although its entry says lock 1; the same value does lock chapter 4.
    EXPECT_FALSE(mgr.IsChapterLocked(1));
    EXPECT_TRUE(mgr.IsChapterLocked(4));
    EXPECT_FALSE(mgr.IsChapterLocked(5));  // no entry
    // Chapter 1's end level is its last main-line level (sequence 1), not the branch.
    EXPECT_EQ(mgr.GetChapterEndLevel(1)->id, 2u);
    EXPECT_EQ(mgr.GetChapterEndLevel(0), nullptr);
    // An entry with lock 0 is not enough: chapter 2 also waits for the end level of chapter 1, row
    // 2, to be completed.
    EXPECT_TRUE(mgr.IsChapterLocked(2));
    mgr.GetLevelStars()[2] = 1;
    mgr.UpdateLevel();
    EXPECT_FALSE(mgr.IsChapterLocked(2));
    // Chapter 2 has no levels, so nothing locks chapter 3.
    EXPECT_FALSE(mgr.IsChapterLocked(3));
    // The smallest key has no chapter before it.
    limits.erase(1);
    EXPECT_FALSE(mgr.IsChapterLocked(2));
}

TEST_F(GameLevelMgrTest, NextPreviousPositionsAndCounts)
{
    // Story type 1: main line 0, 1, 2, 4; branch 3 hangs off 1; levels of mode 5 are 1 and 4.
    GameLevelRecord m1 = Row({2, 1, 1}), m4 = Row({5, 1, 4});
    m1.Col(GameLevelRecord::COL_GAME_MODE) = 5;
    m4.Col(GameLevelRecord::COL_GAME_MODE) = 5;
    Add({{1, 1, 0}, {3, 1, 2}, {4, 1, 3, 1}});
    Add(m1);
    Add(m4);
    GameLevelMgr mgr;
    // Looks up by sequence number. The manager returns the same object each time, so pointers can
    // be compared.
    auto L = [&](int seq) { return mgr.GetGameLevel(1, seq); };

    EXPECT_EQ(mgr.GetNextGameLevel(L(0)), L(1));
    EXPECT_EQ(mgr.GetNextGameLevel(L(1)), nullptr);  // it has a branch
    EXPECT_EQ(mgr.GetNextGameLevel(L(3)), nullptr);  // a branch itself
    EXPECT_EQ(mgr.GetNextGameLevel(L(2)), L(4));     // skips the branch
    EXPECT_EQ(mgr.GetNextGameLevel(L(4)), nullptr);

    EXPECT_EQ(mgr.GetLastGameLevel(L(3)), L(1));  // a branch's parent
    EXPECT_EQ(mgr.GetLastGameLevel(L(4)), L(2));
    EXPECT_EQ(mgr.GetLastGameLevel(L(0)), nullptr);
    EXPECT_EQ(mgr.GetLastMainlineGameLevel(L(3)), L(1));
    EXPECT_EQ(mgr.GetLastMainlineGameLevel(L(4)), L(2));

    // The index counts main-line levels before this one, with -1 for all modes. Level 4 is at 3
    // because the branch at 3 is passed over; counting mode 5 only, it is at 1.
    EXPECT_EQ(mgr.GetGameLevelIndex(L(2), -1), 2);
    EXPECT_EQ(mgr.GetGameLevelIndex(L(4), -1), 3);
    EXPECT_EQ(mgr.GetGameLevelIndex(L(3), -1), 2);  // parent at 1, plus 1
    EXPECT_EQ(mgr.GetGameLevelIndex(L(4), 5), 1);
    EXPECT_EQ(mgr.GetGameLevelIndex(L(2), 5), 2);  // not of that mode: the count of those considered

    // The second argument is a position, not a sequence number, and the flag chooses between
    // counting branches and counting main-line levels. Main-line position 3 is therefore sequence
    // 4.
    EXPECT_EQ(mgr.GetGameLevelBySequenceIdx(1, 0, true), L(3));
    EXPECT_EQ(mgr.GetGameLevelBySequenceIdx(1, 1, true), nullptr);
    EXPECT_EQ(mgr.GetGameLevelBySequenceIdx(1, 3, false), L(4));
    EXPECT_EQ(mgr.GetGameLevelBySequenceIdx(1, 4, false), nullptr);
    EXPECT_EQ(mgr.GetGameLevelBySequenceIdx(2, 0, false), nullptr);
    EXPECT_EQ(mgr.GetGameLevelTotalNum(1, false), 4);
    EXPECT_EQ(mgr.GetGameLevelTotalNum(1, true), 5);
    EXPECT_EQ(mgr.GetGameLevelTotalNum(2, true), 0);
}

TEST_F(GameLevelMgrTest, BranchPositionAndParentLoopsEnd)
{
    // A branch whose parent stands at position 2 is at 3; a missing parent gives 0.
    Add({{1, 1, 0}, {2, 1, 1}, {3, 1, 2}, {4, 1, 10, 2}, {5, 1, 11, 7}});
    // Two branches naming each other as parent.
    Add({{6, 2, 0, 1}, {7, 2, 1, 0}});
    GameLevelMgr mgr;
    EXPECT_EQ(mgr.GetGameLevelIndex(mgr.GetGameLevel(1, 10), -1), 3);
    EXPECT_EQ(mgr.GetGameLevelIndex(mgr.GetGameLevel(1, 11), -1), 0);
    EXPECT_EQ(mgr.GetLastGameLevel(mgr.GetGameLevel(1, 11)), nullptr);
    GameLevelRecord* looped = mgr.GetGameLevel(2, 0);
    ASSERT_NE(looped, nullptr);
    // Neither level leads back to the main line, so the search must give up with -1 or null
    // instead of following the parents forever.
    EXPECT_EQ(mgr.GetGameLevelIndex(looped, -1), -1);
    EXPECT_EQ(mgr.GetLastMainlineGameLevel(looped), nullptr);
}

TEST_F(GameLevelMgrTest, Rewards)
{
    GameLevelRecord row = Row({1, 1, 0});
    // The reward type is an offset into a run of columns: with true, types 0 to 6 start at column
    // 27; with false they start at column 34. Text that is no number reads as 0, and negative
    // values pass through.
    row.Text(27) = "25";
    row.Text(33) = "7";
    row.Text(34) = "abc";
    row.Text(40) = "-3";
    Add(row);
    GameLevelMgr mgr;
    GameLevelRecord* l = mgr.GetGameLevel(1, 0);
    EXPECT_EQ(mgr.GetGameLevelReward(l, true, GL_LEVEL_REWARD_TYPE_0), 25);
    EXPECT_EQ(mgr.GetGameLevelReward(l, true, GL_LEVEL_REWARD_TYPE_6), 7);
    EXPECT_EQ(mgr.GetGameLevelReward(l, false, GL_LEVEL_REWARD_TYPE_0), 0);
    EXPECT_EQ(mgr.GetGameLevelReward(l, false, GL_LEVEL_REWARD_TYPE_6), -3);
    EXPECT_EQ(mgr.GetGameLevelReward(l, true, GL_LEVEL_REWARD_TYPE(7)), 0);
    EXPECT_EQ(mgr.GetGameLevelReward(nullptr, true, GL_LEVEL_REWARD_TYPE_0), 0);
}

TEST_F(GameLevelMgrTest, ResetRestoresCarriedStateAndKeepsProgress)
{
    Add({{1, 1, 0}});
    GameLevelMgr mgr;
    EXPECT_EQ(mgr.m_arrays16[0][6], 0);
    EXPECT_EQ(mgr.m_arrays16[0][5], -1);
    EXPECT_EQ(mgr.m_arrays16[1][0], 0);
    EXPECT_EQ(mgr.m_arrays16[4][9], -1);
    // Each field gets a value other than its default, so that the checks after Reset can tell
    // restored state from state that was kept.
    mgr.m_value3 = 5;
    mgr.m_maps14[2][1] = 1;
    mgr.m_bytes13[0] = 1;
    mgr.m_bytes13[1] = 1;
    mgr.GetLevelStars()[1] = 2;
    mgr.GetChapterMarks()[1001].value = 9;
    mgr.GetChapterLimits()[2].lock = 1;
    mgr.SetGameLevelStoryTypeAndIdx(1, 0);
    mgr.Reset();
    EXPECT_EQ(mgr.m_value3, -1);
    EXPECT_TRUE(mgr.m_maps14[2].empty());
    // Of these two bytes the first survives Reset and the second is cleared.
    EXPECT_EQ(mgr.m_bytes13[0], 1);
    EXPECT_EQ(mgr.m_bytes13[1], 0);
    // Stars and chapter marks survive, while chapter limits and the selection do not, so both must
    // be set again after a Reset.
    EXPECT_EQ(mgr.GetLevelStars().size(), 1u);
    EXPECT_EQ(mgr.GetChapterMarks().at(1001).value, 9);
    EXPECT_TRUE(mgr.GetChapterLimits().empty());
    EXPECT_EQ(mgr.GetCurGameLevelStoryType(), -1);
    EXPECT_EQ(mgr.GetCurGameLevel(), nullptr);
}

}  // namespace
