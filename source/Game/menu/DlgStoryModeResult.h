#pragma once
// The result of a story level: the won or lost panel, the game score, the time bonus, the total
// and the level's stars revealed one after the other with their sounds (a loss skips them), the
// level's rewards, the player's fish, head, name and level, the experience bar with its level-ups,
// and at last the button that leaves the match.
#include "Game/menu/DlgBase.h"
#include "Game/menu/GameLevelRewards.h"

#include <vector>

// Set when a story level's result shows a loss.
extern bool b_story_mode_failed;

class DlgStoryModeResult : public DlgBase {
public:
    // Reward slot groups: group g (1 to 4) holds g slots.
    static constexpr int kGroups = 4;
    static constexpr int kStars = 3;
    // The score lines, the total and the stars come this far apart; a star every kStarMs.
    static constexpr int kLineMs = 1000;
    static constexpr int kStarMs = 400;
    // A shop item's preview is waited for this long before the steps run without it.
    static constexpr int kModelWaitMs = 3000;
    // Display callback ids: the head, the fish, then the slots of groups 1 to 4 in order.
    enum { CB_HEAD = 0, CB_FISH = 1, CB_FIRST_SLOT = 2 };

    struct RewardSlot {
        fplayer::character* slot = nullptr;
        fplayer::character* displaycallback = nullptr;
        fplayer::character* text = nullptr;
    };

    DlgStoryModeResult(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgStoryModeResult() override = default;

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
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void SetResultData();
    void UpdateLevelAnim(int ms);

    int GetStep() const { return m_step; }
    int GetRewardCount() const { return m_rewardCount; }
    const std::vector<_st_game_level_reward_data>& GetRewards() const { return m_rewards; }
    bool IsModelReady() const { return m_modelReady; }

private:
    void EnterStep(int step);
    void RunStep();
    void RevealNextStar();
    // Star i (from 0) of the level's three.
    fplayer::character* Star(int i);
    // True while the first shop item's preview is still being waited for.
    bool WaitForModel(int ms);
    void ShowRewardSlots();
    bool TouchFrame(const fplayer::character* ch, int frame);

    fplayer::character* m_pLostGroup = nullptr;
    fplayer::character* m_pWinGroup = nullptr;
    fplayer::character* m_pNext = nullptr;
    fplayer::character* m_pPlayerExpLine = nullptr;
    fplayer::character* m_pFish = nullptr;
    fplayer::character* m_pPlayerExp = nullptr;
    fplayer::character* m_pHead = nullptr;
    fplayer::character* m_pLevelText = nullptr;
    fplayer::character* m_pExpText = nullptr;
    fplayer::character* m_pFishExp = nullptr;
    fplayer::character* m_pName = nullptr;
    fplayer::character* m_pExpLine = nullptr;
    fplayer::character* m_pScore = nullptr;
    fplayer::character* m_pScore01 = nullptr;
    fplayer::character* m_pGame01 = nullptr;
    fplayer::character* m_pScore02 = nullptr;
    fplayer::character* m_pGame02 = nullptr;
    std::vector<RewardSlot> m_slots;
    fplayer::character* m_pGroups[kGroups] = {};
    int m_rewardCount = 0;
    fplayer::character* m_pRewardTitle = nullptr;
    std::vector<_st_game_level_reward_data> m_rewards;
    bool m_needModel = false;
    bool m_modelReady = false;
    int m_modelWaitMs = 0;
    int m_step = 0;
    int m_stepTimer = 0;
    bool m_stepEntered = false;
    bool m_levelAnimDone = false;
    int m_starCount = 0;
};
