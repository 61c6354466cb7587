#pragma once
// The arena of one match: its bounds, the units and players in it, the per-seat tables, the match
// clock from count-down through play, pause and overtime to game over, the slow motion and the
// road back to the menus, the mode tests, the fish models shown per player and the HUD overlay
// that follows the units.
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/IndicatorMesh.h"
#include "base/proto/UserId.h"
#include "eng/core/vector3d.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameUnit;
class Model;
struct NPCPrototype;
struct SoundSolution;
namespace eng::video {
class IVideoDriver;
}

// Ms after game over before the match leaves for the menus.
extern int _default_result_wait_time;
// The game-over timer: running, and when it began (match clock ms).
extern uint32_t g_iGameOverSysTime;

// The play ground's record of one game-item type: kind (2 equipped while its effect lasts) and
// equipment item id, flight speed (hundredths of a unit a second, 0 instant), whether it flies
// along a direction (else to a point) and its size percent (0 unscaled).
struct GameItemRecord {
    int kind = 0;
    int equipItemId = 0;
    int flightSpeed = 0;
    int directional = 0;
    int sizePercent = 0;
};

// One player's line of the score board.
struct ScoreBoardMember {
    _UserId userId;
    int32_t value1 = 0;
    int32_t kills = 0;
    int32_t value3 = 0;
    int32_t score = 0;
    int32_t zero = 0;
    // The room member's team.
    int32_t side = 0;
    std::string name;
};

class PlayGround;
// The arena of the current match: the object server's (null without one).
PlayGround* MatchPlayGround();
// Ms on the match's clock (count-downs, time played, the results wait): the run's simulated time
// on simulated frames, the monotonic clock otherwise. Network time-outs keep the wall clock.
uint32_t MatchClockNow();

class PlayGround {
public:
    static constexpr int kSeats = 64;
    static constexpr int kRecordModes = 42;
    static constexpr int kIndicators = 66;
    static constexpr int kTemperSlots = 3;

    // The mode classes, one row each of the mode table.
    enum ModeTest { MODE_TEAM, MODE_GOLD, MODE_PAIR, MODE_TEACH, MODE_SOLO, MODE_BIG_FISH, MODE_TOWER, MODE_BOSS };
    static bool IsModeOf(ModeTest test, int mode);
    // The tests of the current game's mode (false without a game).
    static bool IsTeamMode();
    static bool IsGoldMode();
    static bool IsPairMode();
    static bool IsTeachMode();
    static bool IsSoloMode();

    struct TemperSlot {
        GameUnit* unit = nullptr;
        int shownMs = 0;
        int sinceLastMs = 0;
    };

    struct _st_enemyTip {
        bool visible = false;
        // The HUD has put up the boss bar for this tip.
        bool shown = false;
        int slot = 0;
        int value = 0;
        int value2 = 0;
        int prototypeId = 0;
        Model* model = nullptr;
        void setEnemyTipInfo(bool visible, int slot, int value, int prototypeId);
        ~_st_enemyTip();
    };

    PlayGround();
    ~PlayGround();
    PlayGround(const PlayGround&) = delete;
    PlayGround& operator=(const PlayGround&) = delete;

    void InitPlayGround();
    void Update(int dt);
    void Render();

    // Units whose arena this is (listed or not): cleared when the arena goes.
    void Attach(GameUnit* unit) { m_members.push_back(unit); }
    void Detach(GameUnit* unit);
    void AddUnit(GameUnit* unit);
    void RemoveUnit(GameUnit* unit);
    size_t GetPlayerNum() const { return m_playerList.size(); }
    GameUnit* SpawnNPC(const eng::core::vector3d<float>& position, unsigned creatureId);

    // Count-down and play have ended the wait: the match clock runs.
    bool Playing() const;
    // The count-down: running for ms from now, or over (end time now).
    void SetCountDown(bool running, int ms);
    void SetGameOver(bool over, bool result, int value, bool leave);
    void SetGamePauseState(bool paused, bool safeRing)
    {
        m_paused = paused;
        m_pauseWithSafeRing = safeRing;
    }
    void SetInOverTime(bool on) { m_inOverTime = on; }
    void SetOverTimeState(bool flag, int time, int interval, int value);
    void ModifyTDModeInfo(int a, int b, int c) { m_towerInfo = {a, b, c}; }
    void SetPlayGroundSize(float width, float height);
    void UpdatePlayGroundSize() { SetPlayGroundSize(_playground_width, _playground_height); }
    // The arena of the match configuration: its centre and size.
    void SetArena(const eng::core::vector3d<float>& center, float width, float height)
    {
        m_center = center;
        SetPlayGroundSize(width, height);
    }

    void OnItemAdded(int itemType);
    void OnItemRemoved(GameUnit* unit, int itemType);
    void OnGiftReceived(GameUnit* unit, unsigned goodsId);

    void AddFishModel(const _UserId& user, Model* model);
    void RemoveFishMode(const _UserId& user);
    Model* GetFishModel(const _UserId& user) const;
    void RemoveAllFishMode();

    void SendFinishGameCmdToServer();
    bool IsHaveSameRank() const;
    bool BreakRecord();
    void CheckTask();
    // The story level whose completion is newcomer task 971.
    void CheckStoryLevelTask();
    void DrawTargetTip();
    // Screen position of the last enemy mark off screen (players, computer creatures with a
    // level); false when there is none.
    bool GetFirstEnemyMark(eng::core::vector2d<float>& out) const;
    // Screen position of the last egg creature of the focus hero's team (`ownTeam`) or of
    // another; false when there is none.
    bool GetEggScreenPos(eng::core::vector2d<float>& out, bool ownTeam) const;
    void DrawUnitSafeRing();
    void SetAnimTemper(int dt);
    void InitItemList();
    void InitItemSoundList();
    void CreateIndicatorMeshPart(int count);

    // The record of an item type; null for a type without one.
    const GameItemRecord* GetItemRecord(int type) const
    {
        const auto it = m_itemRecords.find(type);
        return it != m_itemRecords.end() ? &it->second : nullptr;
    }

    // ---- arena ----
    std::array<TemperSlot, kTemperSlots> m_temperSlots{};
    eng::core::vector3d<float> m_center{96, 0, 96};
    float m_sizeX = 144;
    float m_sizeZ = 144;
    float m_minX = 24, m_minZ = 24, m_maxX = 168, m_maxZ = 168;
    std::vector<const NPCPrototype*> m_itemList;
    std::vector<const SoundSolution*> m_itemSoundList;
    std::map<int, GameItemRecord> m_itemRecords;
    // Per-seat tables; the second holds the seats' ranks.
    std::array<int32_t, kSeats> m_seatValues{};
    std::array<int32_t, kSeats> m_seatRanks{};
    std::array<int32_t, kSeats> m_seatScores{};
    std::array<int32_t, kSeats> m_seatKills{};
    int32_t m_maxPlayers = 8;
    // The score board as the server last sent it, and its second value.
    std::vector<ScoreBoardMember> m_scoreBoard;
    int32_t m_scoreValue = 0;

    // ---- flags ----
    bool m_matchBegun = false;
    bool m_paused = false;
    bool m_pauseWithSafeRing = false;
    bool m_gameOver = false;
    bool m_resultFlag = false;
    bool m_waitingCountDown = true;
    // The boss of a boss mode was beaten.
    bool m_bossWon = false;
    // Rebirth and overtime rules of the match configuration.
    bool m_bNeedOverTime = false;
    bool m_bOverTimeCanReborn = false;
    bool m_bCanReborn = false;

    int32_t m_npcCounter = 0;
    std::vector<GameUnit*> m_unitList;
    std::vector<GameUnit*> m_playerList;

    // ---- clock (real-time ms) ----
    uint64_t m_countDownEnd = 0;
    int64_t m_timeLeft = 0;
    int32_t m_beginCounter = 0;
    int32_t m_beginLimit = 3000;
    int32_t m_playTime = 0;
    int64_t m_timeBegun = 0;
    int32_t m_sinceGameOver = 0;
    int32_t m_countDown = 0;
    int32_t m_timeLimit = 0;
    int32_t m_stateValue = 0;

    std::map<_UserId, Model*> m_fishModels;
    std::array<int32_t, kRecordModes> m_records{};

    bool m_resultShown = false;
    // The finish command was sent or the match is abandoned.
    bool m_leaving = false;
    int32_t m_slowMotionTime = 0;
    int32_t m_gameOverValue = 0;

    bool m_inOverTime = false;
    bool m_overTimeFlag = false;
    int32_t m_overTimeTime = 0;
    int32_t m_overTimeInterval = 0;
    int32_t m_overTimeValue = 0;
    std::array<int32_t, 3> m_towerInfo{};
    std::vector<uint8_t> m_pendingSend;
    std::array<_st_enemyTip, 3> m_enemyTips{};

    // The overlay's quads: edge arrows of off-screen units and the hero's own indicator.
    IndicatorMesh m_indicators;

private:
    std::vector<GameUnit*> m_members;
    // Overlay steps (PlayGroundOverlay.cpp).
    // First-row health bars over the units on screen that the match's settings give one.
    void PlaceHealthBars(const GameUnit& focusHero, int mode);
    // The tower's health in the tower modes and the boss bars of the target panel.
    void PlaceCreatureDisplays(const GameUnit& focusHero, int mode);
    void PlaceEggMarks();
    bool WantsHealthBar(const GameUnit& unit, const GameUnit& focusHero, int mode) const;
    void PlaceEdgeArrows(const GameUnit& focusHero, int mode);
    bool WantsEdgeArrow(const GameUnit& unit, const GameUnit& focusHero, int mode) const;
    void PlaceOwnIndicator(const GameUnit& focusHero);
    void DrawIndicators(int mode);
    void UpdateSlowMotion(int dt);
    void UpdateGameOverWait();
    void ReturnFromMatch();
    void BeginMatch();
    // The unit the rings are drawn for: the focus unit, or the focus hero for a missing or AI focus.
    static GameUnit* RingFocus();
    // A unit that never shows a ring to the focus (itself, the hero, invisible, team mates, ...).
    static bool RingExempt(const GameUnit* unit, const GameUnit* focus, const GameUnit* hero);
};
