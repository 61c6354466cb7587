#pragma once
// Announces, one at a time, what the player has just earned: achievements and tasks with their
// rewards, messages, a channel reward, item rewards (through the obtained-avatar pop-up) and
// newly unlocked game modes. It waits for the top tips, the open pop-up and, during a match, for
// the game-over screen.
#include "Game/data/AchievementRecord.h"
#include "Game/data/ShopRows.h"
#include "Game/menu/DlgBase.h"

#include <string>
#include <vector>

class CallbackFuncBase;

class DlgUnlockAchievement : public DlgBase {
public:
    struct _AchievementItem {
        AchievementRecord achievement;
        unsigned id = 0;
        std::vector<Store> rewards;
        bool flag = false;
        std::string message;
        bool channel = false;
        bool valid = true;
    };

    // The banner's hold: it fades from kFadeFromMs and plays on at kHoldMs.
    static constexpr int kHoldMs = 2500;
    static constexpr int kFadeFromMs = 2 * kHoldMs / 3;
    // During a match item rewards and mode tips wait this long on the game-over screen.
    static constexpr int kGameOverWaitMs = 1000;

    DlgUnlockAchievement(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    // The back key does not close a pop-up.
    bool OnClickCommonBack() override { return true; }
    void _InitText() override;

    void AchieveAchievement(unsigned id, Achievement* achievement, std::vector<Store>& rewards, bool flag,
                            bool channel);
    void AchieveMsgAchievement(const std::string& text);
    void PushUnlockMode(int mode);
    void ClearAchieve();
    // Item rewards in the obtained-avatar pop-up, which owns the callback from then on; false
    // (the callback deleted) when nothing could be shown.
    bool ShowGetAvatar(const Achievement* achievement, const std::vector<Store>* rewards, CallbackFuncBase* callback);
    // Ends what is shown and advances its queue.
    void PopupOldAchievement();
    void CallbackCloseChannelReward() { PopupOldAchievement(); }

    const std::vector<_AchievementItem>& GetQueue() const { return m_items; }
    const std::vector<int>& GetModeQueue() const { return m_modes; }
    bool IsShowingEntry() const { return m_showing; }
    bool IsShowingModeTip() const { return m_modeTipShowing; }
    int GetHoldMs() const { return m_holdMs; }

private:
    fplayer::character* BannerPart(const char* name) const;
    void SetBannerText(const char* name, const std::string& text);
    void AdvanceBanner(int ms);
    // True once the match wait is over (or there is no match).
    bool MatchWaitOver(int ms);
    void StartEntry(int ms);
    void StartTitle(const _AchievementItem& entry, int ms);
    void StartBanner(const _AchievementItem& entry);
    void ShowChannelReward(const _AchievementItem& entry, int count, int kind);
    void ShowUnlockModeTip(int mode);
    void DropFront();

    fplayer::character* m_banner = nullptr;
    fplayer::character* m_heading = nullptr;
    std::vector<_AchievementItem> m_items;
    std::vector<int> m_modes;
    bool m_showing = false;
    bool m_modeTipShowing = false;
    bool m_itemReward = false;
    bool m_halfReached = false;
    int m_holdMs = 0;
    int m_titleMs = 0;
    int m_matchMs = 0;
};
