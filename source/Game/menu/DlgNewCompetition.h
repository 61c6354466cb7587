#pragma once
// The lobby's contest page: a guild panel and a personal panel, each with this week's running
// (or else coming) contests in a scrolled list, the current contest's countdown and enter
// button, the week board's reward bands and the way to that board; and the week's countdown.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/Contest.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class One_Competition_Type;

// One filled reward row of a panel.
struct newRewardInfo {
    int32_t type = 0;
    ModelInfo model;
    int32_t quantity = 0;
    std::string icon;
    std::string name;
};

class DlgNewCompetition : public DlgBase {
public:
    static constexpr int kPanels = 2;
    enum { PANEL_GUILD = 0, PANEL_PERSONAL = 1 };

    DlgNewCompetition(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgNewCompetition() override;

    bool Init() override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void _InitText() override;

    // A match list arrived: both panels rebuild their lists.
    void SetData();
    // The week's end and both panels' reward sections from the rank manager's rewards.
    void SetWeekData();
    // A current week board has ended: fresh rewards are asked for (at most once a minute after a
    // failed or unchanged reply). True when asked.
    bool IsRankReachedEndTime();

    One_Competition_Type* GetPanel(int i) const { return i >= 0 && i < kPanels ? m_panels[i] : nullptr; }
    int32_t GetWeekEndTime() const { return m_weekEndTime; }

private:
    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pTxt01 = nullptr;
    fplayer::character* m_pTxt02 = nullptr;
    fplayer::character* m_pTxt03 = nullptr;
    One_Competition_Type* m_panels[kPanels] = {};
    int32_t m_weekEndTime = 0;
};

class One_Competition_Type : public DlgBase {
public:
    static constexpr int kSlots = 3;
    static constexpr int kDots = 4;
    static constexpr int kRewardRows = 5;
    // Picture areas: reward rows 0 to 4, list slots 10 to 12.
    static constexpr int kSlotAreaIds = 10;

    struct RewardRow {
        fplayer::character* row = nullptr;
        fplayer::character* callback = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* band = nullptr;
    };
    struct ListSlot {
        fplayer::character* slot = nullptr;
        fplayer::character* callback = nullptr;
        fplayer::character* txt01 = nullptr;
        fplayer::character* txt02 = nullptr;
        fplayer::character* txt03 = nullptr;
        std::string icon;
        int32_t item = -1;
    };

    One_Competition_Type(BaseMenu* menu, const char* clip, DlgBase* parent);

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    bool IsPersonal() const { return m_kind == DlgNewCompetition::PANEL_PERSONAL; }

    void SetCMPData();
    void SetContests();
    void InitContestTypeBook();
    int FillContestTypeSlot(int slot, int item, int perRow);
    void ClearContestTypeSlot() {}
    int GetCurrentChoose();
    void UpdateList(int ms);
    void SetCMPWeekData();

    // What the panel shows now.
    const std::vector<newContest>& GetRunning() const { return m_running; }
    const std::vector<newContest>& GetUpcoming() const { return m_upcoming; }
    const std::vector<newRewardInfo>& GetRewards() const { return m_rewards; }
    int GetCurrentIndex() const { return m_current; }
    bool CanEnter() const { return m_bCanEnter; }
    bool HasRunning() const { return m_bHasRunning; }
    int GetFilledRewardRows() const { return m_filledRewardRows; }
    const ListSlot& GetSlot(int i) const { return m_slots[i]; }
    Book<One_Competition_Type>& GetBook() { return m_book; }

    // The "%02d:%02d:%02d" of a count of seconds, hours not capped at a day.
    static std::string TimeText(int64_t seconds);
    // How much of the window [x0, x1) a slot [s0, s1) covers: 0 apart, 1 when either contains
    // the other, else the overlap over the window's width.
    static float Coverage(int x0, int x1, int s0, int s1);

private:
    const std::vector<newContest>& Shown() const { return m_bHasRunning ? m_running : m_upcoming; }
    const newContest* CurrentContest() const;
    std::string NoContestText() const;
    void ShowDots(int count);
    void SetEnterLook(int frame);
    // Consumes the click: the refusals of the guild checks, the level check, a pass, or the
    // waiting room.
    void EnterCurrentContest();
    bool GuildRefusal(std::string& message) const;
    void OpenWeekBoard();
    void DrawReward(int x, int y, int w, int h, int row, eng::video::SColor* colour);

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pTime = nullptr;
    fplayer::character* m_pRewardHeading = nullptr;
    fplayer::character* m_pOwnRank = nullptr;
    RewardRow m_rewardRows[kRewardRows];
    fplayer::character* m_pBtnEnter = nullptr;
    fplayer::character* m_pEnterLook = nullptr;
    fplayer::character* m_pEnterLabel = nullptr;
    ListSlot m_slots[kSlots];
    fplayer::character* m_pDots[kDots] = {};
    Book<One_Competition_Type> m_book;
    fplayer::character* m_pListArea = nullptr;
    fplayer::character* m_pBtnLeft = nullptr;
    fplayer::character* m_pBtnRight = nullptr;
    fplayer::character* m_pBtnBoard = nullptr;
    int m_kind = 0;
    int m_filledRewardRows = 0;
    bool m_bCanEnter = false;
    bool m_bHasRunning = false;
    std::vector<newContest> m_upcoming;
    std::vector<newContest> m_running;
    std::vector<newRewardInfo> m_rewards;
    int m_current = -1;
    bool m_bBookRegistered = false;
};
