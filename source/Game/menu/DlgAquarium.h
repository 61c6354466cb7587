#pragma once
// The home screen over the fish tank: the lobby screen the player reaches after login and comes
// back to between matches. It shows its element set while the tank is in free swim and hides it
// for the line-up, opens the other screens from its buttons and its "more" menu, and is the road
// into the mode choice. Its badges and tips are in DlgAquariumBadges.cpp.
#include "Game/menu/AquariumTips.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/MenuServices.h"

class CFlexibleMenu;
class COnlineRewardSingle;
class GameUnit;
class MenuBar;

#include <cstdint>
#include <string>
#include <vector>

// Set for the whole run: "bg_main" shows wherever the element set shows.
extern bool s_is_show_main_menu;
// The level-protected button group of the menu bar.
extern bool g_bShowBtnGroup;

class DlgAquarium;

// The passport offer of one mode: a tap on a locked mode names it here, so the game's own mode
// is never replaced by a mode the player may not enter.
class BuyPassportOf : public CallbackFuncBase {
public:
    BuyPassportOf(DlgAquarium* home, int mode) : m_home(home), m_mode(mode) {}
    void Execute(void* result) override;
    void* GetCallbackClass() override { return m_home; }

private:
    DlgAquarium* m_home;
    int m_mode;
};

class DlgAquarium : public DlgBase {
public:
    static constexpr int kMoreEntries = 12;
    // A more-menu entry acts only when the finger moved less than this on both axes.
    static constexpr float kEntryDragLimit = 15;
    // The button column's arrows show only farther than this from a bound.
    static constexpr float kColumnArrowMargin = 2;
    // Server waits of the shared prompts.
    static constexpr int kCapacityWait = 97;
    static constexpr int kPassportWait = 140;
    // Action log codes.
    static constexpr uint32_t kLogModeChoice = 105;
    static constexpr uint32_t kLogHelp = 111;
    static constexpr uint32_t kLogGift = 200;

    // Lobby screens the home screen opens or reads, by slot.
    static constexpr unsigned kSettingSlot = 23;
    static constexpr unsigned kFeedSlot = 39;
    static constexpr unsigned kTaskSlot = 45;
    static constexpr unsigned kGallerySlot = 47;
    static constexpr unsigned kGuideSlot = 52;
    static constexpr unsigned kRankListSlot = 66;
    static constexpr unsigned kSubmenuSlot = 70;
    static constexpr unsigned kRankHomeSlot = 75;
    static constexpr unsigned kLevelCardSlot = 77;
    // Submenu categories.
    static constexpr int kSettingsCategory = 4;
    static constexpr int kGiftCategory = 8;
    // The shop tab the more-menu's backpack entry opens on.
    static constexpr int kBackpackTab = 2;

    DlgAquarium(BaseMenu* menu, const char* clip);
    ~DlgAquarium() override;

    bool Init() override;
    void Release() override {}
    void Show(bool show) override;
    void Update(int ms) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    bool OnClickCommonClose() override { return true; }
    bool OnClickCommonBack() override;
    bool BackToLastDlg() override;
    void CheckKeyEvent() override;
    void _InitText() override;
    void InitGamepadInfo() override {}

    // ---- for other screens ----
    // The road into a match: opens the mode choice screen over `caller` (the home screen when null).
    void EnterGameModePage(DlgBase* caller, bool log, bool tutorial, int tab);
    // The screen's own elements, for the free-swim view (true) or hidden (false).
    void SetMoreFishButtonVisible(bool visible);
    // The "more" menu list shown, or closed with its pull button back at rest.
    void SetMoreListVisible(bool visible);
    void ShowTipAndBtns(bool show);
    // true: the free-swim view (no back button, no page arrows); false: the line-up view.
    void CheckPageInfo(bool freeSwim);
    void SetAllElementsVisible(bool visible, bool keepUnlockTip, bool forceBar);
    // A tutorial step or a task shows or hides the flexible menu; shown, it moves to that stage
    // (a FlexibleMenuState).
    void SetFlexibleMenuVisible(bool visible, int state);
    // The flexible menu's window, ice and shake, for tutorials (false or nothing without the menu).
    bool IsMenuWindowAnimPlaying() const;
    bool IsMenuIceAnimPlaying() const;
    bool IsMenuIceAnimPlayed(fplayer::character* btn) const;
    void PlayMenuIceAnimForTuition(fplayer::character* btn);
    void SetMenuShake(fplayer::character* btn);
    void SetButtonGroupVisible(bool visible);
    bool IsPopUpWIndowsShow();
    void ShowMessageBoardHandler(bool show);
    void AutoShowDlgMsgBoard() {}

    // The first top-up offer's button shown (and reachable by the game controller) or hidden.
    void RefreshFirstRechargeState(bool show);
    // The road to the top-up screen, back to `from` (least form of the game's).
    static void GoToRecharge(DlgBase* from);
    // The shared purchase prompts (the argument points to the message box's result code).
    void CallbackExtendCapacity(void* result);
    void CallbackToRecharge(void* result);
    void CallbackToBuyCoins(void* result);
    void CallbackToBuyKeys(void* result);
    void CallbackBuyModePassport(void* result);
    // The same purchase for a named mode, the one a refused tap offered (see BuyPassportOf).
    void BuyModePassport(int mode, void* result);

    // ---- badges and tips ----
    static void CallBackGetNewsCount(int notices, int messages, void* owner);
    void RefreshOutSideNewsCount() { m_pullBadgeChanged = true; }
    // The mail badge follows the portal's cached unread count.
    void RefreshNewsCount();
    // Task and online-reward changes the markers follow (counted until the markers are drawn).
    void RefreshOnlineRewardInfo();
    void RefreshTaskState();
    int m_onlineRewardRefreshes = 0;
    void RefreshGuildNewsCount(int count);
    int GetGuildNewsCount() const { return m_guildNewsCount; }
    void SetNewVisitInfoCountSWFText(int count);
    void SetMsgBoardTipNum(const char* text);
    void ShowEmailCount();
    // The mail group's badge, its animation running while mail waits.
    void ShowMailGroupBadge();
    void UpdateNoticeAndOtherTips();
    // The gift group: its badge counts what the rewards centre has to claim.
    void UpdateGiftBadge();
    void ShowRewardAndRankBtn(bool show);
    // The gift, top-up and notice buttons the player's level unlocks, while the group shows.
    void ShowLevelLockedButtons();
    void RefreshUnlockedButtons();
    // The current reward button: its claim mark or the corner's countdown.
    void SetOnlineRewardInfo();
    // The trophy tip beside the tank's podium, while contests are listed: it turns every
    // kTrophyTipTurnMs through the next normal and special contest's count-downs, the player's
    // rank and the guild's rank, skipping what the player has not.
    enum TrophyTipKind { TROPHY_TIP_NORMAL = 0, TROPHY_TIP_SPECIAL = 1, TROPHY_TIP_RANK = 2, TROPHY_TIP_GUILD = 3 };
    static constexpr int kTrophyTipTurnMs = 10000;
    void UpdateTrophyTip(int ms);
    // The tip's text and turn, once the tip may show.
    void AdvanceTrophyTip(int ms);
    void SetTrophyTip(int kind);
    int GetTrophyTipKind() const { return m_trophyTipKind; }
    void ShowNewComerTaskProgress(bool show);
    void ShowFunctionTip(bool show, int id);
    // The local file of a notice picture: the data directory's "/notice/" and the URL's last
    // segment when that is a plain file name, else a hash of the whole URL.
    static void GetNoticeImage_NameFromURL(const std::string& url, std::string& name);
    // The banner's rotation and its picture downloads, one at a time (the last step of Update).
    void updateNewsImage(int ms);
    // The portal's picture reply (any thread): kept until the home screen's next update.
    static void CallBackGetNoticeImageInaqu(const char* url, const std::string& data, void* owner);
    // After a failed download the picture is asked for again this much later.
    static constexpr int kPictureRetryMs = 10000;
    enum PictureState { PICTURE_NONE = 0, PICTURE_LOADING = 1, PICTURE_STORED = 2 };
    int GetPictureState() const { return m_pictureState; }
    int GetCurNoticeIndex() const { return m_curNoticeIndex; }
    const std::string& GetCurNoticeUrl() const { return m_curNoticeUrl; }
    const std::vector<std::string>& GetStoredPictures() const { return m_storedPictures; }
    // A badge's clip: hidden below 1, else its "txtnews" shows the count, 99 at most.
    static void SetBadge(fplayer::character* badge, int count, bool capped = true);

    // Set when the web portal closed over the screen or its fish list changed: the next Update
    // shows it again.
    bool m_refresh = false;

    // Read by the tests and the tutorials.
    fplayer::character* GetMoreMenu() const { return m_pMoreMenu; }
    CFlexibleMenu* GetFlexibleMenu() const { return m_pFlexibleMenu; }
    MenuBar* GetMenuBar() const { return m_pMenuBar; }
    // The rename hint the portrait's tap retires.
    fplayer::character* GetChangeNameTip() const { return m_pChangeName; }
    // The menu bar's display-callback ids start here.
    static constexpr int kMenuBarCallbackBase = 100;
    // The screen's own display callbacks: the suit group (nothing drawn), the more-menu's mask,
    // the notice banner and the two top-up packs.
    static constexpr int kSuitCallback = 9;
    static constexpr int kMoreMaskCallback = 10;
    static constexpr int kNoticeCallback = 11;
    static constexpr int kPackCallback = 20;
    // The banner's picture: the current notice's once stored, else a stored one (the banner then
    // taps through to that one's notice), else the language's default picture.
    std::string BannerPicture();
    fplayer::character* GetPullButton() const { return m_pPullBtn; }
    fplayer::character* GetPageArrow(int i) const { return m_pPageBtn[i]; }
    fplayer::character* GetColumn() const { return m_pColumn; }
    int GetPressedEntry() const { return m_pressedEntry; }
    int GetMailCount() const { return m_mailCount; }
    fplayer::character* GetCurRewardBtn() const { return m_pCurRewardBtn; }
    fplayer::character* GetCurRankBtn() const { return m_pCurRankBtn; }
    COnlineRewardSingle* GetOnlineReward() const { return m_pOnlineReward; }

private:
    // Init steps.
    void BindButtons();
    void BindMoreMenu();
    void BindColumn();
    void HideUnusedClips();
    // Show steps.
    void ShowSteps();
    void HideSteps();
    // Touch steps.
    bool TouchRefused();
    bool ClickTable(const fplayer::character* ch, const RoradeVO::Cursor& cursor, bool& endsEarly);
    void PressMoreMenu(int controller, const RoradeVO::Cursor& cursor);
    void SetButtonGroupOnClicked(int controller, const RoradeVO::Cursor& cursor);
    void MoreMenuEntryActs(int index);
    void TogglePull();
    void CloseMoreMenu();
    void ScrollColumn(bool up);
    void UpdateColumnArrows();
    void ClearFunctionTip(int id);
    void ForceUnlockTip(bool visible);
    void HideTips();
    void RecheckUnlockTip();
    void OpenScreen(DlgBase* screen);
    // The menu-bar submenu panel on one category.
    void OpenSubmenu(int category);
    void OpenPortalPage(const char* page);
    bool MessageBoardUnlocked() const;
    // Prompts.
    DlgBase* BaseDialog();
    // Trophy tip steps.
    void ResetTrophyTip();
    void FindEarliestMatches();
    void PlaceTrophyTip(const GameUnit* podium);
    // Update steps.
    bool UpdateBeforeWaitGate(int ms);
    bool UpdateAfterWaitGate();
    void UpdateBoardTips();
    // The fold-out menu goes with the element set.
    void ShowFlexibleMenu(bool visible);
    void InitLanguageFrames();
    void OpenGuildEntry();

    // A clip under the screen's root.
    fplayer::character* Find(const char* path);
    // A clip under `parent`; none when the parent clip is missing, so that a movie without it
    // never has a same-named clip elsewhere on the screen written or moved instead.
    fplayer::character* Find(const char* path, fplayer::character* parent);

    // The top bar on "bghallbar": owned, deleted with the screen.
    MenuBar* m_pMenuBar = nullptr;
    // The fold-out feature menu: a sub-dialog, freed with the screen's sub-dialogs.
    CFlexibleMenu* m_pFlexibleMenu = nullptr;
    // The online-time reward corner on "bgrewardgroup": a sub-dialog too.
    COnlineRewardSingle* m_pOnlineReward = nullptr;
    fplayer::character* m_pGiftBtn = nullptr;
    fplayer::character* m_pPageBtn[2] = {};
    fplayer::character* m_pTaskBtn = nullptr;
    fplayer::character* m_pFoodBtn = nullptr;
    fplayer::character* m_pTopUpBtn = nullptr;
    fplayer::character* m_pFirstTopUp = nullptr;
    fplayer::character* m_pFirstTopUpBtn = nullptr;
    fplayer::character* m_pPacks = nullptr;
    fplayer::character* m_pPackBtn = nullptr;
    fplayer::character* m_pPackChoice[2] = {};
    fplayer::character* m_pNotice = nullptr;
    fplayer::character* m_pNoticeBtn = nullptr;
    fplayer::character* m_pChangeName = nullptr;
    fplayer::character* m_pNoticePanel = nullptr;
    fplayer::character* m_pFunctionGroup = nullptr;
    fplayer::character* m_pPullBtn = nullptr;
    fplayer::character* m_pColumn = nullptr;
    fplayer::character* m_pColumnUp = nullptr;
    fplayer::character* m_pColumnDown = nullptr;
    fplayer::character* m_pMoreMenu = nullptr;
    fplayer::character* m_pMoreScroll = nullptr;
    fplayer::character* m_pMoreClose = nullptr;
    fplayer::character* m_pEntries[kMoreEntries] = {};
    fplayer::character* m_pMain = nullptr;
    fplayer::character* m_pMainSet = nullptr;
    fplayer::character* m_pSignal = nullptr;
    fplayer::character* m_pEnter = nullptr;
    fplayer::character* m_pMessage = nullptr;
    fplayer::character* m_pMessageBtn = nullptr;
    fplayer::character* m_pMessageBadge = nullptr;
    fplayer::character* m_pProgress = nullptr;
    fplayer::character* m_pProgressBtn = nullptr;
    fplayer::character* m_pXiaomiGroup = nullptr;
    fplayer::character* m_pXiaomiBtn = nullptr;
    fplayer::character* m_pTaskAnim = nullptr;
    fplayer::character* m_pGiftGroup = nullptr;
    fplayer::character* m_pGiftBox = nullptr;
    fplayer::character* m_pGiftLight = nullptr;
    fplayer::character* m_pRewardBtn[2] = {};
    fplayer::character* m_pRankBtn[2] = {};
    fplayer::character* m_pCurRewardBtn = nullptr;
    fplayer::character* m_pCurRankBtn = nullptr;

    // The button column's bounds (Init).
    float m_columnTop = 0;
    float m_columnBottom = 0;
    float m_columnPage = 0;

    int m_pressedEntry = -1;
    float m_pressX = 0, m_pressY = 0;
    float m_dragDistance = 0;
    bool m_guildListPending = false;
    bool m_keyEvent = false;
    bool m_boardTipsStale = false;

    // Badges and tips.
    int m_noticeCount = 0;
    int m_newsTotal = 0;
    int m_mailCount = 0;
    bool m_newsChanged = false;
    bool m_pullBadgeChanged = false;
    bool m_mailChanged = false;
    bool m_hasMail = false;
    int m_guildNewsCount = 0;
    bool m_onlineRewardSuppressed = false;
    // The last visibility asked of the button group and of the reward and rank buttons.
    bool m_buttonGroupShown = false;
    bool m_rewardRankShown = false;

    // The trophy tip ("dialogue").
    fplayer::character* m_pTrophyTip = nullptr;
    fplayer::character* m_pTrophyTipText = nullptr;
    int m_trophyTipKind = TROPHY_TIP_NORMAL;
    int m_trophyTipTimer = 0;
    uint64_t m_earliestNormalMatch = 0;
    uint64_t m_earliestSpecialMatch = 0;
    bool m_trophyTipPending = true;

    // The notice banner.
    int m_rotationIndex = 0;
    int m_rotationTimer = 0;
    int m_curNoticeIndex = 0;
    std::string m_curNoticeUrl;
    std::vector<std::string> m_storedPictures;
    int m_pictureState = PICTURE_NONE;
    int m_pictureRetryWait = 0;
    void TakePictureReply();

    _tip_pop m_tipPop;
    st_green_tip m_greenTip;
    _st_tip_bubble m_tipBubble;
    _st_tip_hand m_tipHand;
};
