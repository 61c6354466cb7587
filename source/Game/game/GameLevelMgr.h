#pragma once
// Single-player levels: the "gamelevel" rows held in play order per story type (chapter), with
// the player's stars, completion and chapter locks.
#include "Game/data/WorldRows.h"
#include "Game/game/GameModes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct AchievementRecord;

// A level as the manager holds it: the row with the player's progress beside it.
struct GameLevelRecord : GameLevel {
    // Column numbers.
    static constexpr int COL_NAME = 1;
    static constexpr int COL_STORY_TYPE = 2;
    // The three star score thresholds (the card shows the second and third).
    static constexpr int COL_STAR_SCORE = 3;
    static constexpr int COL_SEQUENCE = 8;
    static constexpr int COL_GAME_MODE = 10;
    // A "String_GameLevel" text that stands for the goal lines (0: none).
    static constexpr int COL_SUCCESS_TEXT = 16;
    static constexpr int COL_NEXT_ALLOWED = 18;
    static constexpr int COL_ACHIEVEMENT = 25;
    static constexpr int COL_REWARD_FIRST = 27;
    static constexpr int COL_REWARD_SECOND = 34;
    static constexpr int COL_GOAL_COUNT = 41;
    static constexpr int COL_GOAL_KIND = 42;
    static constexpr int COL_GOAL_TEXT = 45;
    static constexpr int COL_TUITION = 52;
    static constexpr int COL_SPAWN = 53;
    static constexpr int COL_PICTURE = 57;
    static constexpr int COL_PARENT = 59;
    static constexpr int COL_BOSS = 60;

    // Beyond the columns, never filled by loading.
    uint32_t starsObtained = 0;
    int32_t value1 = -1;
    uint8_t completed = 0;
    uint8_t bytes[2] = {0, 0};
    int32_t value2 = 0;
    // What the server says of the level while it is played: its result and two values per slot.
    static constexpr int kResultSlots = 10;
    uint8_t result = 0;
    int32_t slotValue1[kResultSlots] = {};
    int32_t slotValue2[kResultSlots] = {};

    GameLevelRecord();

    int32_t& Col(int col);
    int32_t Col(int col) const;
    const std::string& Text(int col) const;
    std::string& Text(int col);

    int StoryType() const { return Col(COL_STORY_TYPE); }
    int SequenceIdx() const { return Col(COL_SEQUENCE); }
    int Parent() const { return Col(COL_PARENT); }
    bool IsMainline() const { return Parent() == -1; }

    // From a row with the same id: every column.
    void LoadFromGameLevel(const GameLevel* other);
    // From a held level with the same id: every column and the progress fields.
    void LoadFromGameLevel(const GameLevelRecord* other);

    bool IsCompleted() const { return completed != 0; }
    bool IsCanStartNextLevel() const { return Col(COL_NEXT_ALLOWED) == 1; }
    bool HasTuition() const { return Col(COL_TUITION) != -1; }
    bool IsBossLevel() const { return Col(COL_BOSS) != 0; }

    // Play order: ascending sequence index.
    bool operator()(const GameLevelRecord* a, const GameLevelRecord* b) const
    {
        return a->SequenceIdx() < b->SequenceIdx();
    }
};

struct _st_game_level_limit {
    int32_t value0 = 0;
    int32_t value1 = 0;
    uint8_t lock = 0;  // non-zero locks the chapter
    uint8_t extra = 0;
};

struct _st_game_level_mark {
    uint8_t flag = 0;
    int32_t value = 0;
};

enum GL_LEVEL_REWARD_TYPE {
    GL_LEVEL_REWARD_TYPE_0 = 0,
    GL_LEVEL_REWARD_TYPE_1,
    GL_LEVEL_REWARD_TYPE_2,
    GL_LEVEL_REWARD_TYPE_3,
    GL_LEVEL_REWARD_TYPE_4,
    GL_LEVEL_REWARD_TYPE_5,
    GL_LEVEL_REWARD_TYPE_6,
    GL_LEVEL_REWARD_TYPE_NUM,
};

class GameLevelMgr {
public:
    using LevelList = std::vector<GameLevelRecord*>;
    static constexpr int kStoryTypes = 8;

    GameLevelMgr();
    ~GameLevelMgr();
    GameLevelMgr(const GameLevelMgr&) = delete;
    GameLevelMgr& operator=(const GameLevelMgr&) = delete;

    void Reset();
    void InitGameLevel();

    GameLevelRecord* GetGameLevel(int storyType, int sequenceIdx);
    const LevelList& GetVecGameLevel(int storyType);
    // The story types (chapters) held, ascending.
    std::vector<int> GetChapters() const;

    void SetGameLevelStoryTypeAndIdx(int storyType, int sequenceIdx);
    int GetCurGameLevelStoryType() const { return m_curStoryType; }
    int GetCurGameLevelIdx() const { return m_curIdx; }
    GameLevelRecord* GetCurGameLevel();
    void SetCurGameLevelItemSpawnPossibility();

    static bool IsStoryMode(int storyType) { return storyType > 0; }
    bool IsCurGameLevelStoryMode() const { return m_curStoryType > 0; }

    void UpdateLevelState(GameLevelRecord* level);
    void UpdateLevel();

    GameLevelRecord* GetNextGameLevel(GameLevelRecord* level);
    GameLevelRecord* GetLastGameLevel(GameLevelRecord* level);
    GameLevelRecord* GetLastMainlineGameLevel(GameLevelRecord* level);
    GameLevelRecord* GetGameLevelBySequenceIdx(int storyType, int n, bool branch);
    int GetGameLevelIndex(GameLevelRecord* level, int gameMode);
    int GetGameLevelTotalNum(int storyType, bool all);
    int GetGameLevelTotalObtainedStar();
    int GetGameLevelTotalStar();

    GameLevelRecord* GetChapterEndLevel(int chapter);
    bool IsChapterLocked(int chapter);

    int GetGameLevelReward(GameLevelRecord* level, bool firstSet, GL_LEVEL_REWARD_TYPE type);
    bool IsCurGameLevelTargetSurviveTime();
    AchievementRecord* GetGameLevelAch(int storyType, int sequenceIdx);

    // Filled by the game and the game session.
    void SetAchievementList(std::vector<AchievementRecord*>* list) { m_achievements = list; }
    std::map<uint32_t, uint32_t>& GetLevelStars() { return m_levelStars; }
    std::map<int32_t, _st_game_level_limit>& GetChapterLimits() { return m_chapterLimits; }
    std::map<int32_t, _st_game_level_mark>& GetChapterMarks() { return m_chapterMarks; }
    const std::vector<int32_t>& GetItemSpawnPossibility() const { return m_itemSpawn; }
    const std::map<uint32_t, int32_t>& GetTypeValues() const { return m_typeValues; }
    // Power a level costs, by story type x 1000 + level number; a level missing here cannot be played.
    std::map<int32_t, _st_gamemode_cost_power>& GetLevelPowerCosts() { return m_levelPowerCosts; }
    // The last level played was won (set by the level-result packet).
    bool m_bLastLevelWon = false;

    // Carried for the screens and the game; created and reset here.
    int32_t m_value3 = -1;
    int32_t m_value6 = 0;
    int16_t m_value6b = 0;
    std::map<uint32_t, uint32_t> m_map7;
    uint8_t m_bytes13[2] = {0, 0};
    std::map<int32_t, int32_t> m_maps14[4];
    int32_t m_values15[3] = {0, -1, -1};
    int32_t m_arrays16[5][10];
    std::vector<int32_t> m_list17;

private:
    void ReleaseLevels();
    LevelList* ListOf(int storyType);

    std::map<int32_t, LevelList> m_levels;
    int32_t m_curStoryType = -1;
    int32_t m_curIdx = -1;
    std::map<uint32_t, int32_t> m_typeValues;
    GameLevelRecord* m_curLevel = nullptr;
    std::vector<AchievementRecord*>* m_achievements = nullptr;
    std::map<uint32_t, uint32_t> m_levelStars;
    std::map<int32_t, _st_game_level_limit> m_chapterLimits;
    std::map<int32_t, _st_game_level_mark> m_chapterMarks;
    std::vector<int32_t> m_itemSpawn;
    std::map<int32_t, _st_gamemode_cost_power> m_levelPowerCosts;
};
