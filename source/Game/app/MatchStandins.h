#pragma once
// Stand-ins for what the in-match manager and the hero use of a match that is not built yet:
// the touch stick and the HUD target manager. Each keeps the
// contract its users rely on with the least behaviour; their own code replaces them.
#include "Game/app/DialogStandins.h"
#include "Game/menu/DlgHUD.h"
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
    // The story level's target type (1: survive a time).
    int m_storyTargetType = 0;
    bool m_bTargetSet = false;
    std::array<int, 3> m_towerRound{};
};
