#pragma once
// The settlement most matches end on: it counts up the player's score, gold and experience once
// the server's money message is in, fills the experience bar level by level, shows the rank of
// the mode and the count-down to the automatic return, then the buttons that lead on (the main
// menu, the hall, the next game, or only the score table for the compact set). A contest's
// rewards, the item the match gave, the share button with its one-time tip and the trophy panel
// live in it too.
#include "Game/menu/TrophyHelp.h"
#include "Game/menu/AquariumTips.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

#include <cstdint>
#include <string>
#include <vector>

struct GameMatch;

class DlgGameResult : public DlgBase {
public:
    // The clips of the result group below "animeresult.bg".
    struct st_result_group {
        void init(BaseMenu* owner, fplayer::character* bg);
        void initText(BaseMenu& menu);
        void reset();
        void UpdateRankRecord(BaseMenu& menu);
        void UpdateRecordAnim();
        // The item the match gave, from the gold reveal on; hidden while the gold still rolls.
        void SetIncreaseItemVisible(bool visible);
        void ShowContestClips(bool shown);

        fplayer::character* txtscore = nullptr;
        fplayer::character* txtmode = nullptr;
        fplayer::character* txtscore01 = nullptr;
        fplayer::character* txtrank = nullptr;
        fplayer::character* txtrank01 = nullptr;
        fplayer::character* bgnewrecord[2] = {};
        fplayer::character* bgtime = nullptr;
        fplayer::character* txttime = nullptr;
        fplayer::character* animtwoexp = nullptr;
        fplayer::character* animtwogold = nullptr;
        fplayer::character* txttitle01 = nullptr;
        fplayer::character* txtinfo01 = nullptr;
        fplayer::character* txtinfo05 = nullptr;
        fplayer::character* animlvup = nullptr;
        fplayer::character* animlv = nullptr;
        fplayer::character* txtnowlv = nullptr;
        fplayer::character* bgexp = nullptr;
        fplayer::character* bghead = nullptr;
        fplayer::character* displaycallback_mode = nullptr;
        // The extra item: its picture, title and amount.
        fplayer::character* displaycallback02 = nullptr;
        fplayer::character* txttitle02 = nullptr;
        fplayer::character* txtinfo02 = nullptr;
        // The first two contest rewards: 03/04 the first, 01/03 the second.
        fplayer::character* displaycallback01 = nullptr;
        fplayer::character* displaycallback03 = nullptr;
        fplayer::character* txttitle03 = nullptr;
        fplayer::character* txttitle04 = nullptr;
        fplayer::character* txtinfo03 = nullptr;
        fplayer::character* txtinfo04 = nullptr;
        fplayer::character* btncamera = nullptr;
        fplayer::character* chatbubble = nullptr;
        BaseMenu* menu = nullptr;
        std::string modeName;
        std::string modeIcon;
        std::string itemIcon;
        _tip_pop shareTip;
        int leaderBoardId = 0;
        bool typeAboveTwo = false;
    };

    // One reward of a contest: kinds 1 to 3 are currency amounts, 4 a shop item.
    struct _st_contest_reward {
        _st_contest_reward() = default;
        ModelInfo preview;
        int32_t count = 0;
        std::string name;
        int32_t kind = 0;
    };
    enum { REWARD_REEFGEM = 1, REWARD_KEYS = 2, REWARD_MEDALS = 3, REWARD_ITEM = 4 };
    // Display-callback ids of the screen's pictures; the trophy panel's slots from 100.
    enum {
        CB_HEAD = 1,
        CB_GAME_RESULT = 2,
        CB_FIRST_REWARD = 3,
        CB_SECOND_REWARD = 4,
        CB_MODE_ICON = 5,
        CB_EXTRA_ITEM = 6,
        CB_TROPHY = 100
    };

    // The three counted numbers: score, gold gain, experience gain.
    enum { COUNT_SCORE, COUNT_GOLD, COUNT_EXP, COUNT_NUM };
    // Ms of the step timer at which each number stops rolling.
    static constexpr int kScoreAt = 800;
    static constexpr int kGoldAt = 1600;
    static constexpr int kExpAt = 2400;

    DlgGameResult(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override
    {
        return onPressed(path, ch, controller, cursor);
    }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void _InitText() override;

    void SetResultType(int type) { m_resultType = type; }
    int GetModeLeardBoardId() const { return m_group.leaderBoardId; }
    static int GetNextGameStrIdForPve();
    // The player has the energy and the challenges for the current mode again, and is not in the
    // tutorial match of a mode that has its own tutorial.
    static bool CanPlayModeAgain();
    void UpdateCalculate();
    void UpdateResultSound();
    void UpdateScore(int ms);
    void UpdateLevelAnim(int ms);
    void ShowResultButton(bool show);
    void SetResultButtonState();
    void SetContestReward(unsigned storeId, unsigned count);
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    // The number of decimal digits of a value (1 for -9 to 9).
    static int DigitCount(int value);

    // The current user's record's saved values at the game over, by their place.
    enum { SAVED_EXP, SAVED_EXP_NEXT, SAVED_LEVEL, SAVED_GOLD };

    int m_levelShown = 0;
    int m_savedExp = 0;
    int m_savedExpNext = 0;
    bool m_levelAnimBegun = false;
    bool m_levelAnimDone = false;
    int m_stepTimer = 0;
    enum { BTN_SCORE_TABLE, BTN_HALL, BTN_MAIN_MENU, BTN_NEXT_GAME, BTN_NUM };
    fplayer::character* m_buttons[BTN_NUM] = {};
    fplayer::character* m_buttonFrames[BTN_NUM] = {};
    fplayer::character* m_buttonTexts[BTN_NUM] = {};
    fplayer::character* m_txttime = nullptr;
    bool m_resultDecided = false;
    int m_score = 0;
    int m_digits[COUNT_NUM] = {};
    int m_rollLow[COUNT_NUM] = {};
    int m_rollHigh[COUNT_NUM] = {};
    bool m_scoreShown = false;
    bool m_goldShown = false;
    bool m_expShown = false;
    bool m_countingDone = false;
    bool m_countingPrepared = false;
    bool m_begun = false;
    fplayer::character* m_animResult = nullptr;
    fplayer::character* m_bgResult = nullptr;
    // The two stars that light up with the experience.
    fplayer::character* m_stars[2] = {};
    bool m_won = false;
    int m_rank = 0;
    bool m_buttonsShown = false;
    bool m_rearm = false;
    bool m_canPlayAgain = false;
    st_result_group m_group;
    fplayer::character* m_bgtime = nullptr;
    int m_resultType = 2;
    int m_lastGold = -1;
    // The contest record that pays the match (null outside a contest), the gold it adds and
    // its rewards in the order they were added.
    const GameMatch* m_contest = nullptr;
    int m_contestGold = 0;
    bool m_contestShown = false;
    std::vector<_st_contest_reward> m_contestRewards;
    st_trophy_help m_trophyHelp;

private:
    // The clips tutorial 9 points at: the score for step 11, the main-menu button for step 12.
    void RegisterTutorialClips();
    int ButtonOf(const fplayer::character* ch) const;
    bool ButtonEnabled(int button) const;
    // Writes the rolled or final gold (the boss deduction off in the boss modes).
    void WriteGold(int gold);
    void WriteExp(int exp);
    void WriteFinalTexts();
    void ShowScoreLabels(bool shown);
    void SetExpBar(int exp, int expNext);
    void EndCounting();
    void ClickNextGame();
    void FindButtons(fplayer::character* result);
    // Builds the rewards of the won or lost set of the room's contest and writes the first two.
    void BuildContestRewards();
    void ShowContestRewardTexts();
    void ClickShare();
    void UpdateShareTip();
    int RollValue(int which) const;
};
