/*
 * Binds the clips of six reward pages to the data shown on them, and turns clicks into a claim or
 * a move to the top-up screen. The Init methods look clips up by name, so they have to run before
 * the Show methods that write texts, frames and visibility into those clips. Login days are handed
 * in through SetCurrentDailyLoginReward and kept here, while level gifts stay in Game and are read
 * again each time a row is filled. Item previews are prepared during that filling, then turned a
 * step per draw by DrawLoginSlot and DrawRookieReward.
 */
#pragma once
// The rewards centre: one overlay screen with six tabs (the sign-in calendar, the daily login
// reward, the online-time rewards, the level gifts, the first top-up offer and the free reefgem
// list), each tab a page of the same clip. It keeps the counters other screens read for their
// hints that something can be claimed.
#include "Game/data/RewardRecords.h"
#include "Game/data/ShopRows.h"
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/ContentReward.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"

#include "eng/core/vector3d.h"

#include <string>
#include <vector>

class DlgSignIn;
class FreeReefgemList;

// The values from 0 up index m_tabs and m_pages, and REWARD_TYPE_NUM sizes both arrays, so a new
// tab goes before it and the numbering must stay without gaps.
enum REWARD_TYPE {
    REWARD_NONE = -1,
    REWARD_SIGNIN = 0,
    REWARD_DAILY_LOGIN = 1,
    REWARD_ONLINE = 2,
    REWARD_ROOKIE = 3,
    REWARD_FIRST_CONSUME = 4,
    REWARD_FREE_REEFGEM = 5,
    REWARD_TYPE_NUM = 6
};

class Model;

class DlgReward : public DlgBase {
public:
    // Login days past this count are stored but get no slot, and a today index outside it marks
    // nothing.
    static constexpr int kLoginSlots = 5;
    // Has to agree with the slot count InitRookieBook gives the book, because FillRookieSlot skips
    // any slot number from this value up.
    static constexpr int kRookieRows = 4;
    // A gift with more rewards than this shows only the first four; one with fewer has the
    // remaining places emptied.
    static constexpr int kRookieRewards = 4;
    static constexpr int kOnlineRows = 10;
    static constexpr int kLoginClickGapMs = 6000;
    // Display-callback ids.
    static constexpr int kSignInPreviewIds[2] = {250, 251};
    static constexpr int kRookieFirstId = 300;

    struct _st_reward_select_btn {
        fplayer::character* button = nullptr;
        fplayer::character* tab = nullptr;
        fplayer::character* label = nullptr;
        fplayer::character* label01 = nullptr;
        fplayer::character* background = nullptr;
        fplayer::character* badge = nullptr;
        bool selected = false;
        void init(DlgReward& centre, fplayer::character* group, int index);
    };
    // One day of the login tab. The model pointer is a plain owning pointer with no destructor
    // behind it, so call DropModel before overwriting a slot, and don't keep a second copy that
    // could delete the same model.
    struct _st_login_reward {
        fplayer::character* root = nullptr;
        fplayer::character* day = nullptr;
        fplayer::character* draw = nullptr;
        fplayer::character* light = nullptr;
        fplayer::character* selected = nullptr;
        fplayer::character* selected01 = nullptr;
        fplayer::character* number = nullptr;
        fplayer::character* number02 = nullptr;
        fplayer::character* stamp = nullptr;
        fplayer::character* receive = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* shadow = nullptr;
        std::string icon;
        // An item day's turning preview (owned), and the centre of its bounding box.
        Model* model = nullptr;
        // Measured once when the model is made and handed to every draw, so the preview turns
        // about its middle instead of its origin.
        eng::core::vector3d<float> modelCentre;
        void InitReward(DlgReward& centre, int day);
        void DropModel();
    };
    // One visible line of the level-gift list. The book reuses the four lines while scrolling, so
    // a line belongs to a slot and not to a particular gift.
    struct _st_reward_rookie {
        fplayer::character* root = nullptr;
        fplayer::character* level = nullptr;
        fplayer::character* status = nullptr;
        fplayer::character* background = nullptr;
        fplayer::character* draw[kRookieRewards] = {};
        fplayer::character* text[kRookieRewards] = {};
        ModelInfo preview[kRookieRewards];
        void init(DlgReward& centre, fplayer::character* page, int number);
    };

    DlgReward(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgReward() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // Letting go outside a button is handled exactly like letting go on it, so the release
    // handling also runs when the cursor has slid off.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override { return BackToLastDlg(); }
    void _InitText() override;

    void ShowDlgReward(bool show, int tab);
    void ShowRewardStatus();
    void ShowBtnReceiveStatus();
    // Recomputes the counters other screens read; always true.
    bool CheckRewardStatus();
    bool IsTodayCheckIn() const;
    DlgSignIn* GetSignInDlg() { return m_pSignIn; }

    // Daily login.
    void InitDailyReward();
    // The today argument counts from 0, so 0 is the first slot. The items hold one entry per item
    // day, in day order, not one entry per day.
    void SetCurrentDailyLoginReward(const std::vector<LoginRewardDay>& days, int today, const std::vector<Store>& items,
                                    bool taken);
    void ShowCurrentDailyLoginReward();
    bool onClickedDailyReward(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);

    // Online time: the page is set up but no data reaches it.
    void InitRewardOnline();
    void InitContentRewardSlot();
    void ShowRewardOnline() {}
    void UpdateRewardOnline() {}

    // Level gifts and first top-up.
    void InitRookieReward();
    void ShowRookieReward();
    void InitRookieBook();
    // Book callback: fills one line with the gift at the index and returns the index for the next
    // line.
    int FillRookieSlot(int slot, int index, int perColumn);
    // Handed to the book as its clearing callback. It can stay empty because FillRookieSlot itself
    // hides a line that has no gift.
    void ClearRookieSlot() {}
    void InitFirstConsume() {}
    void ShowFirstConsume() {}
    void _InitTextFirstConsume() {}
    // Replaces the stored tiers with a copy and repaints nothing.
    void SetRechargeInfo(const std::vector<RechargeInfo>& tiers) { m_rechargeTiers = tiers; }
    bool onClickedFirstConsume(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor);

    int m_curRewardType = REWARD_NONE;
    bool m_bLoginRewardTaken = false;
    int m_nRechargeRewardCount = 0;
    int m_nRewardCount = 0;
    bool m_bRewardCountChanged = false;
    // Compared with kLoginClickGapMs by the claim button, which needs a strictly greater value. It
    // starts equal to the gap, so it has to advance before the first claim goes out, and sending a
    // claim sets it back to 0.
    int m_nLoginClickTime = kLoginClickGapMs;

    // The reference shows the member itself, so its contents change with the next
    // SetCurrentDailyLoginReward; copy the days to keep them.
    const std::vector<LoginRewardDay>& GetLoginDays() const { return m_loginDays; }
    int GetLoginToday() const { return m_loginToday; }
    const std::vector<Store>& GetLoginItems() const { return m_loginItems; }
    const std::vector<RechargeInfo>& GetRechargeTiers() const { return m_rechargeTiers; }
    // The index is not checked; pass 0 to kLoginSlots - 1.
    const _st_login_reward& GetLoginSlot(int i) const { return m_loginSlots[i]; }
    const _st_reward_rookie& GetRookieRow(int i) const { return m_rookieRows[i]; }
    const Book<DlgReward>& GetRookieBook() const { return m_rookieBook; }
    // REWARD_NONE and other values outside the tabs give null, as does a page whose clip has not
    // been set.
    fplayer::character* GetPage(int tab) const { return tab >= 0 && tab < REWARD_TYPE_NUM ? m_pages[tab] : nullptr; }
    const _st_reward_select_btn& GetTab(int tab) const { return m_tabs[tab]; }
    FreeReefgemList* GetFreeList() const { return m_pFreeList; }

private:
    void SetTabLabels(int tab, const eng::video::SColor& colour);
    void DeselectTab(int tab);
    bool SignInWindowOpen() const;
    void ShowTodayLoginSlot();
    void DrawLoginSlot(int slot, int x, int y, int w, int h, eng::video::SColor* colour);
    void DrawRookieReward(ModelInfo& preview, fplayer::character* clip, int x, int y, int w, int h,
                          eng::video::SColor* colour);

    _st_reward_select_btn m_tabs[REWARD_TYPE_NUM];
    // Entries start as null, and the page set-up methods test them before searching for clips
    // below.
    fplayer::character* m_pages[REWARD_TYPE_NUM] = {};
    fplayer::character* m_pClose = nullptr;
    fplayer::character* m_pSure = nullptr;
    fplayer::character* m_pSureAnim = nullptr;
    fplayer::character* m_pSureText = nullptr;
    fplayer::character* m_pWindow = nullptr;
    fplayer::character* m_pRookieDrag = nullptr;
    fplayer::character* m_pRookieBar = nullptr;
    std::vector<RechargeInfo> m_rechargeTiers;
    DlgSignIn* m_pSignIn = nullptr;
    FreeReefgemList* m_pFreeList = nullptr;
    Book<DlgReward> m_onlineBook;
    Book<DlgReward> m_rookieBook;
    Book<DlgReward> m_rechargeBook;

    _st_login_reward m_loginSlots[kLoginSlots];
    std::vector<LoginRewardDay> m_loginDays;
    // Zero-based position in m_loginDays, with -1 until data has been set.
    int m_loginToday = -1;
    // Matched to days by counting item days: with item days at positions 0 and 2, entry 1 belongs
    // to day 2.
    std::vector<Store> m_loginItems;

    ContentRewardSlot m_onlineRows[kOnlineRows];
    std::vector<ContentReward> m_onlineRewards;

    // The book measures its row spacing from the first two entries, so InitRookieReward has to
    // find their clips before InitRookieBook runs.
    _st_reward_rookie m_rookieRows[kRookieRows];
};
