#pragma once
// The home screen's online-time reward pop-up: the next reward of the online-time task chain
// with its preview and a claim button. It also runs the countdown the home screen's corner
// shows, advancing the game's online time from the wall clock and asking the server to check
// once the task's time is reached.
#include "Game/menu/ContentReward.h"
#include "Game/menu/DlgBase.h"

#include <cstdint>

class COnlineRewardSingle : public DlgBase {
public:
    // The shortest online time between two checks.
    static constexpr int64_t kCheckGapMs = 10001;

    COnlineRewardSingle(BaseMenu* menu, const char* clipName, DlgBase* parent);

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // Picks the reward to show: the first claimable task of the chain, else the first active
    // one, else the last.
    void InitRewardInfo();
    void SetRewardInfo();
    bool IsRewardCanTaken() const { return m_reward.m_status == 1 || m_reward.m_status == 2; }
    void UpdateRewardTime(int);

    int m_nTaskIndex = 0;
    int m_nRemainSeconds = 0;
    bool m_bAllTaken = false;
    bool m_bTimeReached = false;
    int64_t m_nLastCheckTime = 0;
    bool m_bRequested = false;
    // The reward shown.
    ContentReward m_reward;

private:
    void FillReward(const struct AchievementRecord& task);

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pMoney = nullptr;
    fplayer::character* m_pBtnText = nullptr;
    fplayer::character* m_pBtn = nullptr;
    fplayer::character* m_pLight = nullptr;
    fplayer::character* m_pDraw = nullptr;
    fplayer::character* m_pClose = nullptr;
};
