#pragma once
// The rewards centre's monthly sign-in calendar: up to 32 days in which the player signs once a
// day (kind 0 free and at once, kind 1 paid and asked first), makes up missed days for a price
// that grows with the distance from today, and takes the cumulative rewards of each kind. The
// server owns the state; the game session stores it here through the Save operations.
#include "Game/data/RewardRecords.h"
#include "Game/data/ShopRows.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

#include <cstdint>
#include <map>
#include <string>

class DlgSignIn : public DlgBase {
public:
    // The session's sheet arrays; only rows 0 and 1 and columns 0 to 4 are kept.
    static constexpr int kSheetSize = 16;
    static constexpr int kKinds = 2;
    static constexpr int kColumns = 5;
    static constexpr int kBoxes = 4;
    static constexpr int kCells = 32;
    static constexpr int kSignedFrame = 0;
    static constexpr int kUnsignedFrame = 1;
    static constexpr int kTargetFrame = 2;
    static constexpr int kEnabledFrame = 0;
    static constexpr int kDisabledFrame = 3;

    struct RewardCell {
        uint32_t count = 0;
        Store reward;
    };
    struct DateCell {
        fplayer::character* date = nullptr;
        fplayer::character* green = nullptr;
        fplayer::character* yellow = nullptr;
        fplayer::character* text = nullptr;
    };
    struct _st_item_list {
        fplayer::character* root = nullptr;
        DateCell cells[kCells];
        void init(DlgSignIn& page, fplayer::character* clip);
    };
    // The preview panel of a fish reward inside the window.
    struct _bg_show_item {
        fplayer::character* root = nullptr;
        fplayer::character* draw = nullptr;
        fplayer::character* drawOther = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* stars = nullptr;
        fplayer::character* hp = nullptr;
        fplayer::character* hp01 = nullptr;
        fplayer::character* close = nullptr;
        void init(DlgSignIn& page, fplayer::character* clip);
        // Type 1 an item, 0 a fish race.
        void setInfo(DlgSignIn& page, int type, int id);
    };
    struct Box {
        fplayer::character* text = nullptr;
        fplayer::character* money[kKinds] = {};
        fplayer::character* got[kKinds] = {};
    };
    struct FishReward {
        fplayer::character* text = nullptr;
        fplayer::character* draw = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* got = nullptr;
    };

    DlgSignIn(BaseMenu* menu, const char* clipName, DlgBase* parent, fplayer::character* window);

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

    void SaveSignIninfo(const std::map<int, CheckInData>& days, int today, int curMonth, int startMonth, int startDay,
                        int endMonth, int endDay);
    void SaveRewardInfo(const bool (&canTake)[kSheetSize][kSheetSize], const bool (&taken)[kSheetSize][kSheetSize]);
    void SaveRewardList(int row, int column, unsigned count, const Store& reward);
    void SaveCostInfo(const int (&base)[kSheetSize], const int (&step)[kSheetSize], const int (&limit)[kSheetSize]);
    void SaveSigned(const int (&used)[kSheetSize]);

    // Today's kind-0 sign-in; a day the server did not list reads as unsigned.
    bool IsTodayCheckIn() const;
    bool IsDlgShowShowing() const;
    void ShowFailed();
    void ShowRewardInfo();
    void ShowRewardList();
    void ShowSignIninfo();

    // The price of signing `day` with `kind`: base + step x days back.
    int Price(int kind, int day) const;
    // The cell's (month, day) for the confirm question.
    void DateOf(int day, int& month, int& dayOfMonth) const;
    // The centre draws the preview panel's model (its ids 250 and 251).
    void DrawPreview(int x, int y, int w, int h);

    int GetTarget(int kind) const { return kind == 0 ? m_target0 : m_target1; }
    bool IsKindEnabled(int kind) const { return kind == 0 ? m_enabled0 : m_enabled1; }
    int GetPendingKind() const { return m_pendingKind; }
    int GetNextRow() const { return m_nextRow; }
    int GetNextColumn() const { return m_nextColumn; }
    int GetToday() const { return m_today; }
    int GetCurMonth() const { return m_curMonth; }
    int GetStartMonth() const { return m_startMonth; }
    int GetStartDay() const { return m_startDay; }
    int GetEndMonth() const { return m_endMonth; }
    int GetEndDay() const { return m_endDay; }
    const std::map<int, CheckInData>& GetDays() const { return m_days; }
    const RewardCell& GetRewardCell(int row, int column) const { return m_grid[row][column]; }
    bool CanTake(int row, int column) const { return m_canTake[row][column]; }
    bool Taken(int row, int column) const { return m_taken[row][column]; }
    int BaseCost(int kind) const { return m_base[kind]; }
    int CostStep(int kind) const { return m_step[kind]; }
    int Limit(int kind) const { return m_limit[kind]; }
    int Used(int kind) const { return m_used[kind]; }
    fplayer::character* GetWindow() const { return m_pWindow; }

private:
    // A day's flags without creating an entry for a missing day.
    CheckInData DayOf(int day) const;
    static bool Signed(const CheckInData& d, int kind) { return d.checkInFlags[kind] != 0; }
    DateCell* CellOf(int day);
    void SetCellText(int day, int endMonthCell);
    std::string DayNumberText(int day, int endMonthCell) const;
    void CloseWindow();
    void StartWait(int id);
    void Confirm();
    void AskKind0();
    void AskKind1();
    void OpenPreview(int row);
    void SetupFishPreview(int row);
    std::string PriceText(int price) const;
    std::string DateText(int day) const;
    bool IsOneOf(const fplayer::character* ch) const;

    fplayer::character* m_pWindow = nullptr;
    fplayer::character* m_pConfirm = nullptr;
    fplayer::character* m_pBtn[3] = {};
    fplayer::character* m_pConfirmBtn[2] = {};
    fplayer::character* m_pBtnText[3] = {};
    fplayer::character* m_pConfirmText[2] = {};
    fplayer::character* m_pTxtReward01 = nullptr;
    fplayer::character* m_pTxtReward02 = nullptr;
    fplayer::character* m_pTxtMonth = nullptr;
    fplayer::character* m_pTxtCumulative = nullptr;
    fplayer::character* m_pTxtCumulative01 = nullptr;
    fplayer::character* m_pTxtNumber = nullptr;
    fplayer::character* m_pTxtNumber01 = nullptr;
    fplayer::character* m_pTxtReward = nullptr;
    fplayer::character* m_pQuestion = nullptr;
    fplayer::character* m_pTip = nullptr;
    _st_item_list m_list;
    Box m_boxes[kBoxes];
    FishReward m_fish[kKinds];
    RewardCell m_grid[kKinds][kColumns];
    ModelRendering m_fishPreview[kKinds];
    int m_pendingKind = 0;
    int m_target0 = 0, m_target1 = 0;
    int m_nextRow = -1, m_nextColumn = -1;
    int m_today = 0, m_curMonth = 0;
    int m_startMonth = 0, m_startDay = 0, m_endMonth = 0, m_endDay = 0;
    bool m_enabled0 = false, m_enabled1 = false;
    int m_base[kKinds] = {}, m_step[kKinds] = {}, m_limit[kKinds] = {}, m_used[kKinds] = {};
    std::map<int, CheckInData> m_days;
    bool m_canTake[kKinds][kColumns] = {};
    bool m_taken[kKinds][kColumns] = {};
    _bg_show_item m_show;
    ModelRendering m_showModel;
    float m_showYaw = 0;
};
