// Game modes and maps: the current mode list, lookups, names, locks, the maps offered for room
// creation and the tower-defence wave display.
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/NewbieTasks.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Sets the four fields the tests depend on and leaves the rest at their defaults. searchValue
// plays no part in choosing a record, so the tests use it to tell apart two records with the same
// id and player count.
_st_game_mode_data Mode(uint32_t id, int maxUsers, uint32_t searchValue = 0, int requiredLevel = 1)
{
    _st_game_mode_data m;
    m.modeId = id;
    m.maxUsers = maxUsers;
    m.searchValue = searchValue;
    m.requiredLevel = requiredLevel;
    return m;
}

// A type of 1 marks the value as an integer. The type matters as much as the value: the text "7"
// names no mode where the integer 7 does.
RoomAttributeValue ModesIntAttr(int v)
{
    RoomAttributeValue a;
    a.m_type = 1;
    a.m_int = v;
    return a;
}

RoomAttributeValue ModesTextAttr(const char* t)
{
    RoomAttributeValue a;
    a.m_type = 0;
    a.m_text = t;
    return a;
}

// The mode-choice screen without its movie: shown when the test says so.
class ModeChoiceScreen : public DlgNewGameMode {
public:
    using DlgNewGameMode::DlgNewGameMode;
    // The lookups ask the dialog whether it is shown, so a plain flag lets a test switch their
    // source list without loading a movie.
    bool IsShow() override { return m_shown; }
    bool m_shown = false;
};

class GameModesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        user = new GameRoomUser();
        game->SetCurUser(user);
        // Asking for the table with true here and again in TearDown keeps the map rows of one test
        // from reaching the next.
        DatabaseMgr::GetTable<MapInfo>(false, true);
        DatabaseMgr::GetTable<MapInfo>(false);
    }
    void TearDown() override
    {
        // Only a test that made the lobby manager has one to remove. The instance pointer is
        // cleared before the delete, so that nothing run by the destructor can reach the dying
        // object through it.
        if (LGM* lgm = LGM::s_instance.get()) {
            LGM::s_instance = nullptr;
            delete lgm;
        }
        delete game;
        DatabaseMgr::GetTable<MapInfo>(false, true);
    }
    // The picture goes into the second text of c18_19, which GetMapInfo hands on as the picture of
    // the map entry. An id without such a row still gets an entry.
    static void AddMapRow(uint32_t id, const char* picture)
    {
        MapInfo row;
        row.id = id;
        row.c18_19[1] = picture;
        DatabaseMgr::GetTable<MapInfo>(false)->AddEntry(&row);
    }
    // Returns the ids in list order, repeats included, so that a comparison checks the order and
    // the padding as well as the choice.
    std::vector<int> MapIds() const
    {
        std::vector<int> ids;
        for (const _st_map_info& m : game->m_vecMapInfo)
            ids.push_back(m.mapId);
        return ids;
    }

    testkit::UiStrings strings;
    Game* game = nullptr;
    GameRoomUser* user = nullptr;
    // The game's task group stores the address of this record, so it is a fixture member: it is
    // still alive when TearDown deletes the game.
    AchievementRecord gateTask;
};

TEST_F(GameModesTest, LookupsReadThePageListOnlyWhileTheModeChoiceIsShown)
{
    // This call also fills the tutorial pages' list under key 1, which is why the next step can
    // take mode 5 out of that list alone.
    game->SetGameModeList({Mode(5, 2, 50), Mode(6, 4, 60)});
    // The tutorial pages' list lost mode 5: lookups see that only on those pages.
    game->m_mapGameModes[1].erase(game->m_mapGameModes[1].begin());
    LGM* lgm = LGM::newInstance();
    auto* choice = new ModeChoiceScreen(lgm, "modes");
    // The lookups find the mode choice under dialog number 38; under another number its flags
    // would have no effect.
    lgm->SetDlg(38, choice);
    const struct {
        // Both flags must be true before the pages' list is read. That list has no mode 5, so the
        // third row alone fails to find it.
        bool shown, tutorialPages, finds5;
    } rows[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& r : rows) {
        choice->m_shown = r.shown;
        choice->m_tutorial = r.tutorialPages;
        EXPECT_EQ(r.finds5, game->GetGameModeInfoWithMax(5, 2) != nullptr) << r.shown << r.tutorialPages;
        // Mode 6 is still in both lists, so it is found whichever one is read.
        EXPECT_NE(nullptr, game->GetGameModeInfoWithMax(6, 4));
    }
    // The id and the player count must both match: mode 6 exists for 4 players, not for 2.
    EXPECT_EQ(nullptr, game->GetGameModeInfoWithMax(6, 2));
}

TEST_F(GameModesTest, TheLargestVariantIsTheFirstWithTheMostPlayers)
{
    // The records 41 and 42 tie at 4 players and the earlier one wins, so a later record must be
    // strictly larger to replace it. Mode 8 has more players but another id.
    game->SetGameModeList({Mode(3, 2, 20), Mode(3, 4, 41), Mode(3, 4, 42), Mode(3, -1, 99), Mode(8, 8, 80)});
    ASSERT_NE(nullptr, game->GetGameModeInfoInMax(3));
    EXPECT_EQ(41u, game->GetGameModeInfoInMax(3)->searchValue);
    game->SetGameModeList({Mode(3, -1, 99)});
    EXPECT_EQ(nullptr, game->GetGameModeInfoInMax(3)); // a negative player count is never chosen
    EXPECT_EQ(nullptr, game->GetGameModeInfoInMax(4));
}

TEST_F(GameModesTest, LockRulesInTheirOrder)
{
    // Each row should trip at most one rule, so a wrong result points to the rule named in its
    // text. The gate rows use levels 14 and 15 because the gate stops holding a user at level 15.
    const struct {
        const char* what;
        int requiredLevel, userLevel;
        bool needsPassport, ownsPassport, gated, taskDone;
        int achievementState; // -1: no achievement for the mode
        bool locked;
    } rows[] = {
        {"open", 1, 1, false, false, false, false, -1, false},
        {"level above the user", 6, 5, false, false, false, false, -1, true},
        {"always locked", -1, 99, false, false, false, false, -1, true},
        {"passport missing", 1, 5, true, false, false, false, -1, true},
        {"passport owned", 1, 5, true, true, false, false, -1, false},
        {"gated newcomer", 1, 14, false, false, true, false, -1, true},
        {"gated, task done", 1, 14, false, false, true, true, -1, false},
        {"gated, experienced", 1, 15, false, false, true, false, -1, false},
        {"achievement open", 1, 5, false, false, false, false, 0, true},
        {"achievement done", 1, 5, false, false, false, false, 1, false},
    };
    for (const auto& r : rows) {
        // The list holds this one mode, so index 0 and id 9 mean the same record in the two checks
        // at the end of the loop.
        game->SetGameModeList({Mode(9, 4, 0, r.requiredLevel)});
        user->m_level = r.userLevel;
        game->m_mapPassport.clear();
        // The entry is written for every row; its flag, not its presence, asks for a passport. A
        // special item under the mode's own id counts as owning it.
        game->m_mapPassport[9].needsPassport = r.needsPassport;
        user->m_specialItems.clear();
        if (r.ownsPassport)
            user->m_specialItems[9] = true;
        game->m_vecGateModes.clear();
        if (r.gated)
            game->m_vecGateModes.push_back(9);
        // This must equal the id of gateTask below, as the game finds the task in its groups by
        // id.
        game->m_gateTaskId = 77;
        // The gate task, completed or not, in one of the game's task groups.
        game->m_conditionTaskGroup.clear();
        gateTask.id = 77;
        gateTask.CompletedWord() = r.taskDone ? 1 : 0;
        game->m_conditionTaskGroup.push_back(&gateTask);
        // With state -1 no entry is made and the rule does not apply. With an entry, status 0
        // locks the mode and 1 opens it.
        game->m_mapModeAchievement.clear();
        if (r.achievementState >= 0)
            game->m_mapModeAchievement[9].status[0] = r.achievementState;
        // IsModeLocked takes an index into the current list, while VoDereModeLocked takes a mode
        // id.
        EXPECT_EQ(r.locked, IsModeLocked(0)) << r.what;
        EXPECT_EQ(r.locked, VoDereModeLocked(9)) << r.what;
    }
    // Indexes outside the one-entry list count as not locked, the opposite of the answer for an
    // unknown id below.
    EXPECT_FALSE(IsModeLocked(1));
    EXPECT_FALSE(IsModeLocked(-1));
    EXPECT_TRUE(VoDereModeLocked(10)); // not in the list
    // Without a current user no user rule locks.
    game->SetGameModeList({Mode(9, 4, 0, -1)});
    game->SetCurUser(nullptr);
    // The required level of -1 locked the mode even for a user of level 99, yet without a user it
    // does not.
    EXPECT_FALSE(IsLevelLocked(0));
    EXPECT_FALSE(IsPassportLocked(9));
}

TEST_F(GameModesTest, ModeNamesComeFromTheRecordOrTheLevel)
{
    CStringManager::m_stringId = new CStringID();
    // The record holds a key, the key gives a string id, and the strings fixture turns id 11 into
    // the text "ui11".
    CStringManager::m_stringId->m_pairs = {{11, "MODE_SEVEN"}, {12, "MODE_SEVEN_SHORT"}, {13, "MODE_SEVEN_FOUR"}};
    _st_game_mode_data two = Mode(7, 2), four = Mode(7, 4);
    two.nameKey = "MODE_SEVEN";
    two.shortNameKey = "MODE_SEVEN_SHORT";
    four.nameKey = "MODE_SEVEN_FOUR";
    game->SetGameModeList({two, four});
    RoomAttributes attrs;
    const struct {
        RoomAttributeValue mode;
        // With -1 any player count will do. The name then comes from the two-player record, which
        // is listed first, and not from the one with the most players.
        int maxUsers;
        bool second;
        const char* name;
    } rows[] = {{ModesIntAttr(7), -1, false, "ui11"}, {ModesIntAttr(7), -1, true, "ui12"}, {ModesIntAttr(7), 4, false, "ui13"},
                {ModesIntAttr(0), -1, false, ""},     {ModesIntAttr(42), -1, false, ""},    {ModesTextAttr("7"), -1, false, ""},
                // No record for that player count: no name (not the string table's error text).
                {ModesIntAttr(7), 8, false, ""}};
    for (const auto& r : rows) {
        // Attribute 2 holds the mode. It must be an integer value; zero, an unknown id or a text
        // gives an empty name.
        attrs[2] = r.mode;
        EXPECT_STREQ(r.name, game->GetGameModeName(attrs, r.maxUsers, r.second).c_str()) << r.mode.m_int;
    }
    delete CStringManager::m_stringId;
    CStringManager::m_stringId = nullptr;
}

TEST_F(GameModesTest, ALevelNameIsCutBeforeAWholeCharacter)
{
    DatabaseMgr::GetTable<GameLevel>(false, true);
    DatabaseMgr::GetTable<String_GameLevel>(false, true);
    GameLevelRecord row;
    row.id = 1;
    // Column 1 holds the id of the name's row in the string table, here 300.
    row.Col(1) = 300;
    row.Col(GameLevelRecord::COL_STORY_TYPE) = 2;
    row.Col(GameLevelRecord::COL_SEQUENCE) = 4;
    DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
    String_GameLevel name;
    name.id = 300;
    // 126 ASCII bytes, then a two-byte character that does not fit the 127 bytes left.
    name.text = std::string(126, 'a') + "\xC3\xA9" + "b";
    DatabaseMgr::GetTable<String_GameLevel>(false)->AddEntry(&name);
    GameLevelMgr levels;
    // The manager is a local object, gone before TearDown deletes the game, so the pointer must be
    // cleared before the test ends.
    game->m_pGameLevelMgr = &levels;
    RoomAttributes attrs;
    // Attributes 15 and 16 select the level by story type 2 and sequence 4, matching the row
    // above. The level's name is then used, although attribute 2 names a mode as well.
    attrs[15] = ModesIntAttr(2);
    attrs[16] = ModesIntAttr(4);
    attrs[2] = ModesIntAttr(7);
    EXPECT_EQ(std::string(126, 'a'), game->GetGameModeName(attrs, -1, false).c_str());
    // The story type alone does not identify a level.
    attrs.erase(16);
    EXPECT_EQ(nullptr, game->GetGameLevelByAttr(attrs));
    game->m_pGameLevelMgr = nullptr;
    DatabaseMgr::GetTable<GameLevel>(false, true);
    DatabaseMgr::GetTable<String_GameLevel>(false, true);
}

TEST_F(GameModesTest, MapListSkipsHiddenIdsKeepsEightAndRepeatsToFour)
{
    AddMapRow(7, "map7.png");
    // The ids come back in ascending order. Three are fewer than four, so the list starts over
    // from its first entry: 7, 15, 30, then 7 again.
    std::vector<int> ids = {15, 30, 7};
    game->GetMapInfo(ids);
    EXPECT_EQ((std::vector<int>{7, 15, 30, 7}), MapIds());
    EXPECT_EQ("map7.png", game->m_vecMapInfo[0].picture);
    EXPECT_EQ("", game->m_vecMapInfo[1].picture); // no row: empty texts

    ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    game->GetMapInfo(ids);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), MapIds());
    // 1000 and above are skipped like the listed ids; the limit counts the whole list.
    ids = {1000, 2, 44, 5};
    game->GetMapInfo(ids);
    EXPECT_EQ((std::vector<int>{2, 5, 1000, 2}), MapIds());
    // With nothing to repeat, the list stays empty instead of being filled up to four.
    ids.clear();
    game->GetMapInfo(ids);
    EXPECT_TRUE(game->m_vecMapInfo.empty());
}

TEST_F(GameModesTest, SmallRoomAndUserTests)
{
    EXPECT_TRUE(IsEasyRoom(ModesTextAttr("2")));
    // The integer 2 is the one value here that makes a room not easy; zero and negative numbers
    // count as easy.
    for (int v : {0, 1, 3, -2})
        EXPECT_TRUE(IsEasyRoom(ModesIntAttr(v))) << v;
    EXPECT_FALSE(IsEasyRoom(ModesIntAttr(2)));
    EXPECT_FALSE(IsUserMatchFFAMode(24));
    EXPECT_TRUE(IsUserMatchFFAMode(23));
    user->m_level = 10;
    EXPECT_TRUE(IsUserLevelProtected());
    user->m_level = -1; // compared unsigned: the largest level
    EXPECT_FALSE(IsUserLevelProtected());

    // Without any boss mode in the list the answer is level 1.
    EXPECT_EQ(1, GetBossModeUnlockedLevel());
    // Mode 5 is no boss mode, so its level 2 is passed over. The candidate goes from 20 to -1 and
    // then to 30.
    game->SetGameModeList({Mode(38, 1, 0, 20), Mode(5, 1, 0, 2), Mode(40, 1, 0, -1), Mode(41, 1, 0, 30)});
    // The -1 record makes the next boss record the candidate again.
    EXPECT_EQ(30, GetBossModeUnlockedLevel());
    // Without a -1 record the lowest level wins, so 12 replaces 20.
    game->SetGameModeList({Mode(38, 1, 0, 20), Mode(39, 1, 0, 12)});
    EXPECT_EQ(12, GetBossModeUnlockedLevel());
}

// The computation reads its settings from globals and leaves its result in the global mapProtoId.
// They are reset before and after each test, so that no test depends on the one before it.
class TowerDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        _i_ai_max_waves = _i_td_boss_proto = _i_elite_wave_delta = _i_elite_type_num = _i_ai_max_num = 0;
        _i_ai_tolerance = 1;
        std::fill(std::begin(_i_elite_list), std::end(_i_elite_list), 0);
        std::fill(std::begin(_i_elite_num), std::end(_i_elite_num), 0);
        std::fill(std::begin(_i_ai_tower_proto_id), std::end(_i_ai_tower_proto_id), 0);
        mapProtoId.clear();
    }
};

TEST_F(TowerDisplayTest, NormalBatchesAndTheBoss)
{
    // With batches of 4, the number 6 is one full batch and 2 more. Four creatures are shown: the
    // 2 of the second batch, and 2 of the first to fill up.
    _i_ai_max_waves = 10;
    _i_ai_max_num = 4;
    _i_ai_tower_proto_id[0] = 101;
    _i_ai_tower_proto_id[1] = 102;
    ComputeTowerAIDisplayInfo(6, 0); // 6 creatures: a last batch of 2 of 102 and 2 of 101
    EXPECT_EQ((std::map<int, int>{{101, 2}, {102, 2}}), mapProtoId);
    _i_td_boss_proto = 900;
    // 37 / 4 gives f = 9 with 1 left over. That one is the boss, and the other 3 places go to an
    // ordinary type.
    ComputeTowerAIDisplayInfo(37, 0); // f + 1 == 10: the last batch is the boss
    EXPECT_EQ((std::map<int, int>{{900, 1}, {101, 3}}), mapProtoId);
    // Nothing happens without an arena.
    GetTowerAIDisplayInfo(1, 0);
    EXPECT_EQ((std::map<int, int>{{900, 1}, {101, 3}}), mapProtoId);
}

TEST_F(TowerDisplayTest, BatchZeroAddsNoNormalsAndElitesStayInTheirLists)
{
    _i_ai_max_waves = 100;
    // An elite wave comes every 2 waves, and its list index is wave / 2 - 1: wave 4 gives index 1,
    // which is type 501.
    _i_elite_wave_delta = 2;
    _i_elite_type_num = 40; // more types than the lists hold
    for (int i = 0; i < 32; ++i) {
        _i_elite_list[i] = 500 + i;
        _i_elite_num[i] = 3;
    }
    // A batch size of zero or less cannot divide the wave number, so no normal creatures are added
    // and the elites stand alone.
    for (int batch : {0, -5}) {
        _i_ai_max_num = batch;
        ComputeTowerAIDisplayInfo(4, 0);
        EXPECT_EQ((std::map<int, int>{{501, 3}}), mapProtoId) << batch;
        // Index 34 is below the 40 types set above but beyond the 32 list entries, so the list
        // size has to stop it. The empty map also shows that each call drops the previous result.
        ComputeTowerAIDisplayInfo(70, 0); // elite index 34: past the lists
        EXPECT_TRUE(mapProtoId.empty()) << batch;
    }
}

} // namespace
