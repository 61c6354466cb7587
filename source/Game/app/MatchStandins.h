#pragma once
// Stand-ins for what the in-match manager and the hero use of a match that is not built yet:
// the HUD, the touch stick and the HUD target manager. Each keeps the
// contract its users rely on with the least behaviour; their own code replaces them.
#include "Game/app/DialogStandins.h"
#include "Game/menu/NewModeTips.h"
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"

#include <array>
#include <string>
#include <utility>
#include <cstdint>
#include <vector>
#include <map>

class GameUnit;

// Stands for the HUD (slot 0): its level-5 marker and where the manager put the markers.
class DlgHUD : public PlaceholderDlg {
public:
    using PlaceholderDlg::PlaceholderDlg;
    // The HUD is made as a match starts: its mode counts as played.
    bool Init() override
    {
        const bool ok = PlaceholderDlg::Init();
        SaveModePlayedConfig(true);
        return ok;
    }
    // The match timer, the rank, coins, combo score and dodge-ball round as last shown.
    static inline bool s_bShowMatchTimer = false;
    void ShowMatchTimer() { ++m_matchTimerShows; }
    void SetRankScore(int rank, int members, int value)
    {
        m_rank = rank;
        m_rankMembers = members;
        m_rankValue = value;
    }
    void SetHUDCoin(int coins) { m_coins = coins; }
    // An achievement a player reached in the match: shown and posted to chat.
    void DisplayAchieveInfo(const _UserId& user, const Achievement& row)
    {
        m_achieveShown.push_back({std::string(user.m_id), row.id});
    }
    std::vector<std::pair<std::string, uint32_t>> m_achieveShown;
    void SetComboScore(int score) { m_comboScore = score; }
    void SetDodgeBallModeRound(int round) { m_dodgeBallRound = round; }
    int m_matchTimerShows = 0;
    int m_rank = -1;
    int m_rankMembers = 0;
    int m_rankValue = 0;
    int m_coins = 0;
    int m_comboScore = 0;
    int m_dodgeBallRound = 0;
    bool IsLevel5MarkerActive() const { return m_level5Marker; }
    void ShowHeroLevel5Timer(bool show) { m_level5Marker = show; }
    void SetHeroLevel5TimerPos(const eng::core::vector3d<float>& pos) { m_level5TimerPos = pos; }
    void SetSpeedStatePos(const eng::core::vector3d<float>& pos) { m_speedStatePos = pos; }
    // The special item's cool-down animation, 0..1.
    void SetSpecialItemAnimFrame(float frame) { m_specialItemAnimFrame = frame; }
    void RefreshPveTarShow() { ++m_pveTargetRefreshes; }
    float m_specialItemAnimFrame = 0;
    int m_pveTargetRefreshes = 0;
    // The hero's controller asked for the special item; the hero's move count-down ended.
    void useSpecialItem() { ++m_specialItemUses; }
    void TimerCountDownFinish() { ++m_countDownFinishes; }
    // The match's begin animation (every frame of the count-down) and the overtime announcements.
    void StartGame() { ++m_startGameFrames; }
    void EnterIntervalBeforeOverTime(int interval) { m_overTimeInterval = interval; }
    void EnterOverTimeState() { m_inOverTime = true; }
    // A temper tip slot shown or cleared.
    void SetAnimTemper(int slot, bool shown)
    {
        if (slot >= 0 && slot < 3)
            m_temperTips[slot] = shown;
    }
    bool m_temperTips[3] = {false, false, false};
    int m_startGameFrames = 0;
    int m_overTimeInterval = -1;
    bool m_inOverTime = false;
    int m_specialItemUses = 0;
    int m_countDownFinishes = 0;
    // The hero's contacts and speed-up: what the HUD was last told.
    void ShowCanNotEatIcon() { ++m_canNotEatIcons; }
    void SetComboVisible(bool visible, int) { m_comboVisible = visible; }
    void ShowRecuseHint(bool show, GameUnit* unit, float progress)
    {
        m_rescueHintShown = show;
        m_rescueHintUnit = unit;
        m_rescueProgress = progress;
    }
    void ShowSpeedState(bool show, int state, int) { m_speedState = show ? state : 0; }
    void StartHUDSpeedUp(bool on) { m_hudSpeedUp = on; }
    // The stop and speed-up button follows the automatic-movement setting again.
    void RefreshSpeedStopMode() { ++m_speedStopRefreshes; }
    int m_speedStopRefreshes = 0;
    int m_canNotEatIcons = 0;
    bool m_comboVisible = true;
    bool m_rescueHintShown = false;
    GameUnit* m_rescueHintUnit = nullptr;
    float m_rescueProgress = 0;
    int m_speedState = 0;
    bool m_hudSpeedUp = false;

    bool m_level5Marker = false;
    eng::core::vector3d<float> m_level5TimerPos;
    eng::core::vector3d<float> m_speedStatePos;
};

// Stands for the touch stick (slot 2): the touch that holds it (-1 none), its value, the
// automatic game-item button and where its pad was put.
class TouchStick : public PlaceholderDlg {
public:
    using PlaceholderDlg::PlaceholderDlg;
    int GetTouchIndex() const { return m_touchIndex; }
    float GetCurValue() const { return m_curValue; }
    bool IsPressOnAutoUseGameItem(float x, float y) const { return m_autoItemRect.isPointInside({x, y}); }
    void SetTouchPadPos(float x, float y, int cursor)
    {
        m_padX = x;
        m_padY = y;
        m_padCursor = cursor;
    }
    void ShowTouchStick(bool show, bool) { ShowNotEffect(show); }
    // Kept on screen whatever the finger does; on screen now; where it rests.
    bool m_bAlwaysShow = false;
    bool m_bShown = false;
    float m_restX = 0;
    float m_restY = 0;
    void ResetTouchStick() { m_touchIndex = -1; ++m_resets; }
    // The pull scheme's pad: shown where the finger holds, hidden otherwise; flag 0x100.
    void SetPullStick(bool on) { m_flags = on ? (m_flags | 0x100u) : (m_flags & ~0x100u); }
    void SetPullPadPos(float x, float y)
    {
        m_pullPadShown = true;
        m_pullPadX = x;
        m_pullPadY = y;
    }
    void HidePullPad() { m_pullPadShown = false; }
    unsigned m_flags = 0;
    bool m_pullPadShown = false;
    float m_pullPadX = 0;
    float m_pullPadY = 0;
    int m_resets = 0;

    // Where the stick was last centred under a finger.
    static float s_touchStickCenterX;
    static float s_touchStickCenterY;

    int m_touchIndex = -1;
    float m_curValue = 0;
    eng::core::rect<float> m_autoItemRect;
    float m_padX = 0;
    float m_padY = 0;
    int m_padCursor = -1;
};

// Stands for the HUD target manager of a match.
class CHudTargetMgr : public Singleton<CHudTargetMgr> {
public:
    void Update() { ++m_updates; }
    int m_updates = 0;
    // The dodge-ball rates and the key units the server named, and the tower round shown.
    struct DodgeBallRate {
        uint64_t guid = 0;
        int32_t rate = 0;
    };
    std::vector<DodgeBallRate> m_dodgeBallRates;
    std::vector<uint32_t> m_keyUnits;
    void RefreshDodgeBallInfo(int count) { m_dodgeBallShown = count; }
    void InitShow() { ++m_keyUnitShows; }
    void SetTowerRound(int a, int b, int level) { m_towerRound = {a, b, level}; }
    int m_dodgeBallShown = 0;
    int m_keyUnitShows = 0;
    // The level's goal the server named: its value and slot.
    void SetTarget(int value, int slot)
    {
        m_targetValue = value;
        m_targetSlot = slot;
        m_bTargetSet = true;
    }
    int m_targetValue = 0;
    int m_targetSlot = -1;
    bool m_bTargetSet = false;
    std::array<int, 3> m_towerRound{};
};
