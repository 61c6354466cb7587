#pragma once
// Stand-ins for what the in-match manager and the hero use of a match that is not built yet:
// the HUD target manager. Each keeps the
// contract its users rely on with the least behaviour; their own code replaces them.
#include "Game/app/DialogStandins.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/TouchStick.h"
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
