#pragma once
// The pair-mode settlement: the outcome revealed on an 800 ms beat - the rank line, the two
// partners' heads and scores (or the player's own score outside pair modes), the pair's score, the
// gold and experience with their bonus marks, the level bar with its level-ups - and at last the
// buttons to leave, to go to the hall, to play on and to share a photo, beside the seconds left.
#include "Game/menu/DlgBase.h"

class DlgPairmodeResult : public DlgBase {
public:
    static constexpr int kBeatMs = 800;
    static constexpr int kPartners = 2;
    static constexpr int kStars = 6;
    static constexpr int kLastStep = 9;
    // Display callback ids: the partners' icons, then the player's own.
    enum { CB_PARTNER1 = 1, CB_PARTNER2 = 2, CB_OWN = 3 };
    enum { BTN_LEAVE, BTN_HALL, BTN_PLAY_ON, BTN_NUM };

    struct Partner {
        fplayer::character* head = nullptr;
        fplayer::character* icon = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* score = nullptr;
        fplayer::character* vip = nullptr;
        int rect[4] = {};
        bool shown = false;
        bool isVip = false;
    };

    DlgPairmodeResult(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgPairmodeResult() override = default;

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
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override { return true; }
    void _InitText() override;

    void ChangeState();
    void PlayAnimStar(int first);
    void UpdateAnimStar();
    void UpdateGoldAndExp();
    // 1 when its part of the sequence is done.
    int UpdateLevelUpgrade(int ms);
    int UpdateNewestLevelExpIncrease(int ms);
    void SetHeroGoldAndExp();

    int GetStep() const { return m_step; }
    int GetLevelShown() const { return m_levelShown; }
    bool IsNextGameAllowed() const { return m_nextGameAllowed; }
    bool IsLevelCompleted() const { return m_levelCompleted; }
    const Partner& GetPartner(int i) const { return m_partners[i]; }
    int GetShareScore() const { return m_shareScore; }

private:
    void FirstShowing();
    void ShowScores();
    void ShowNextGameState();
    void ShowStepAction();
    void ShowPartner(int slot);
    void PlayGuildMarks();
    int ButtonOf(const fplayer::character* ch) const;
    // The button ignores touches: disabled, or the teaching mode's hall and play-on.
    bool ButtonReacts(int button) const;
    bool Disabled(int button) const;
    void LeaveForMainMenu();
    void PlayOn();
    void Share();

    int m_step = 0;
    int m_stepTimer = 0;
    int m_levelShown = 0;
    int m_expShown = 0;
    bool m_levelCompleted = false;
    bool m_nextGameAllowed = false;
    bool m_barRunning = false;
    bool m_fillStarted = false;
    Partner m_partners[kPartners];
    int m_shareScore = 0;
    fplayer::character* m_stars[kStars] = {};
    fplayer::character* m_buttons[BTN_NUM] = {};
    fplayer::character* m_buttonBgs[BTN_NUM] = {};
    fplayer::character* m_pCamera = nullptr;
    fplayer::character* m_pLevelBar = nullptr;
    fplayer::character* m_pLevelUp = nullptr;
    fplayer::character* m_pOwnHead = nullptr;
    fplayer::character* m_pOwnIcon = nullptr;
    fplayer::character* m_pTime = nullptr;
};
