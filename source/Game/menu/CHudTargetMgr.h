#pragma once
// The router between the match's packet handlers, the HUD and the target panel: it keeps the
// figures that arrive before the panel needs them (key units, dodge-ball rates, the story
// level's target), shows and hides the panel with the match, and passes rank and score on to
// the displays of the current mode.
#include "base/thread/Singleton.h"

#include <cstdint>
#include <vector>

class DlgHudTarget;

struct st_dodgeball_rate {
    uint64_t guid = 0;
    int32_t rate = 0;
};

class CHudTargetMgr : public Singleton<CHudTargetMgr> {
public:
    CHudTargetMgr() = default;
    virtual ~CHudTargetMgr() = default;

    // Takes the panel and the current mode and sets the panel up for it.
    void InitShow();
    void Update(int ms);
    void UpdateShowInfo();
    void SetRankScore(int rank, int count, int score);
    void SetTowerRound(int a, int b, int level);
    // After the dodge-ball list was refilled: the focus hero's rate goes to the panel.
    void RefreshDodgeBallInfo(int count);
    // The story level's target from the level data: the value it names and its type.
    void SetTarget(int value, int type);

    DlgHudTarget* GetPanel() const { return m_pPanel; }
    int GetMode() const { return m_mode; }

    std::vector<st_dodgeball_rate> m_dodgeBallRates;
    int32_t m_levelTargetValue = -1;
    int32_t m_levelTargetType = -1;
    bool m_levelTargetChanged = false;
    std::vector<uint32_t> m_keyUnits;
    int32_t m_lastRank = 0, m_lastCount = 0, m_lastScore = 0;
    int32_t m_lastDodgeBallRate = 1;

private:
    // The focus hero's entry of the dodge-ball list; null without one.
    const st_dodgeball_rate* FocusRate() const;

    DlgHudTarget* m_pPanel = nullptr;
    int32_t m_mode = 0;
};
