#pragma once
// The settlement most matches end on: it counts up the player's score, gold and experience once
// the server's money message is in, fills the experience bar level by level, shows the rank of
// the mode and the count-down to the automatic return, then the buttons that lead on (the main
// menu, the hall, the next game, or only the score table for the compact set).
#include "Game/menu/DlgBase.h"

#include <string>

class DlgGameResult : public DlgBase {
public:
    // The clips of the result group below "animeresult.bg".
    struct st_result_group {
        void init(fplayer::character* bg);
        void initText(BaseMenu& menu);
        void reset();
        void UpdateRankRecord(BaseMenu& menu);
        void UpdateRecordAnim();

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
        std::string modeName;
        int leaderBoardId = 0;
        bool typeAboveTwo = false;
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
    void UpdateCalculate();
    void UpdateResultSound();
    void UpdateScore(int ms);
    void UpdateLevelAnim(int ms);
    void ShowResultButton(bool show);
    void SetResultButtonState();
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
    int RollValue(int which) const;
};
