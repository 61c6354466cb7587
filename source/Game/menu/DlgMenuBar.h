#pragma once
// The strip of player figures that lobby screens embed at the top of their own clip: portrait
// with level, name and VIP mark, the money figures with their add buttons, the aquarium
// capacity, the rank and hall buttons and a fold-down panel of the seven timed bonuses. Not a
// dialog: its host creates it, forwards Init, Update, touches and display callbacks, and
// deletes it. It also owns the floating money-change text, shown without a bar.
#include "Game/menu/DlgBase.h"

#include <cstdint>
#include <vector>

class CallbackFuncBase;
class Game;

// Money kinds, also the index of the bar's money slots (5 is the aquarium capacity slot).
enum ChangeMoneyType { MONEY_GOLD = 0, MONEY_REEFGEM = 1, MONEY_KEYS = 2, MONEY_DEBRIS = 3, MONEY_PEARLS = 4 };

// Process-wide values of the bar.
// (The shop articles of the gold and key shortcuts, g_gold_store_id and g_key_store_id, are the
// purchase checks'.)
extern const int g_pearl_item_id;
// Set by the game session when the lottery information arrives.
extern bool g_show_menubar_key_tip;
// Time in seconds of the last floating money change (0: none yet).
extern long money_change_show_time;
extern const char* const _tip_change_name;

struct MoneySlot {
    BaseMenu* menu = nullptr;
    fplayer::character* group = nullptr;
    fplayer::character* addButton = nullptr;
    fplayer::character* addVisual = nullptr;
    fplayer::character* text = nullptr;
    fplayer::character* extra = nullptr;
};

struct BuffSlot {
    fplayer::character* bg = nullptr;
    fplayer::character* btn = nullptr;
    fplayer::character* btnadd = nullptr;
    fplayer::character* text = nullptr;
    fplayer::character* bgchoose = nullptr;
    fplayer::character* displaycallback = nullptr;
    bool selected = false;
    bool requested = false;
};

class MenuBar {
public:
    static constexpr int kMoneySlots = 6;
    static constexpr int kBuffs = 7;
    static constexpr int kVipArticle = 441;
    static constexpr int kDoubleExpBuff = 3;
    static constexpr int kVipBuff = 5;
    static const char* const s_auraIcon[kBuffs];
    static const int s_auraStoreId[kBuffs];
    static const char* const moneyChangeIcon[5];

    MenuBar(DlgBase* parent, fplayer::character* clip, BaseMenu* menu, fplayer::character* host, int);
    // A VIP tip still queued in the common message box goes with the bar: its answer calls the bar.
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    void Init();
    void InitForAquarium();
    void InitText();
    void RegisterDisplayCallback(SwfDisplayCallback fn, std::vector<DlgBase::DisplayCallbackParams*>& list,
                                 int baseId);
    bool isCallbackInThis(int id) const;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*);
    void InitMoneyBtnOnParentDlg(int kind, BaseMenu* menu, fplayer::character* group, fplayer::character* text,
                                 fplayer::character* addButton, fplayer::character* addVisual,
                                 fplayer::character* extra);
    void ResetMoneyInfo();

    void Update(int);
    bool onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&);
    bool onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&);
    bool onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&, DlgBase*);

    void RefreshMenuBarInfo();
    void ShowDoubleExpInfo();
    static void ShowDoubleExp(Game* game, BaseMenu* menu, fplayer::character* mark, fplayer::character* dayText,
                              bool active);
    void ShowVIP(void* = nullptr);
    void ShowVipTip(bool vipArticleKnown, bool dropQueued);
    void CallbackVip(void* result);
    void CloseVipBuffer();
    static void ShowMoneyChange(int kind, int delta, int delayMs);
    void RefreshPearlCount(bool animate);
    void ShowMoneyRes(bool gold, bool reefgem, bool keys, bool pearls);
    void SetVisible(bool visible);
    bool IsVisible() const;
    void ShowKeyTip();

    // The VIP tip's text: the VIP's level, the buying text or the portal's condition, then the
    // game's VIP benefits.
    static std::string VipTipText(bool vipArticleKnown);
    // Queues the VIP tip in the common message box, both buttons when the article can be bought;
    // the callback is the box's (deleted without a box).
    static void ShowVipBox(const std::string& text, CallbackFuncBase* callback, bool vipArticleKnown,
                           bool dropQueued);
    // The shop opens over the home screen, located at the VIP article.
    static void LocateVipInShop();
    // The stack count of the first bag item of that prototype (0 when none).
    static int BagCount(int protoId);
    // A figure as the bar writes it: grouped, capped at limit - 1 with "+" from limit up.
    static std::string CappedFigure(long long value, long long limit);
    // The screen rectangle of a buff icon clipped to the panel mask; false when nothing shows.
    bool BuffIconRect(int x, int y, int w, int h, eng::core::rect<int>& dest, eng::core::rect<int>& clip,
                      bool& clipped) const;
    // The seconds clock (since the epoch) the bar reads; tests put their own in place.
    static void SetSecondsClockForTesting(long (*clock)());
    static long Now();

    // Read by the hosts and the tests.
    bool IsPanelOpen() const { return m_panelOpen; }
    bool IsVipTipPending() const { return m_vipTipPending; }
    const BuffSlot& GetBuffSlot(int i) const { return m_buffSlots[i]; }
    const MoneySlot& GetMoneySlot(int i) const { return m_moneySlots[i]; }
    fplayer::character* GetClip() const { return m_clip; }
    fplayer::character* GetPlayerButton() const { return m_btnPlayer; }
    fplayer::character* GetHeadVipButton() const { return m_btnHeadVip; }
    fplayer::character* GetPanelButton() const { return m_btnPanelVip; }
    fplayer::character* GetGoldButton() const { return m_btnGold; }
    fplayer::character* GetKeyButton() const { return m_btnKey; }
    fplayer::character* GetReefgemButton() const { return m_btnReefgem; }
    fplayer::character* GetCapacityButton() const { return m_btnCap; }
    fplayer::character* GetNewsBadge() const { return m_newsBadge; }
    fplayer::character* GetGoldText() const { return m_goldText; }
    fplayer::character* GetReefgemText() const { return m_reefgemText; }
    fplayer::character* GetKeyText() const { return m_keyText; }
    fplayer::character* GetPearlText() const { return m_pearlText; }
    int GetCallbackBaseId() const { return m_callbackBaseId; }
    int GetLastPearlCount() const { return m_lastPearlCount; }

private:
    fplayer::character* Under(const char* path) const;
    void SetText(fplayer::character* field, const char* text) const;
    void SetText(const char* path, const char* text) const { SetText(Under(path), text); }
    DlgBase* Host(unsigned slot) const;
    bool HostIs(unsigned slot) const;
    void BindBuffSlots();
    void SetHostVisibility();
    void RefreshMoneyFigures();
    void RefreshBuffTexts();
    bool ClickBuffSlot(const fplayer::character* ch);
    void SelectBuffSlot(int i);
    void BuyBuff(int i);
    void ShopShortcut(int article);
    void TogglePanel();
    void OpenInformation();
    void ClickPearls();
    void ClickHall();
    void ClickVip();
    void ClickCapacity();
    fplayer::character* PressTarget(const fplayer::character* ch) const;

    MoneySlot m_moneySlots[kMoneySlots];
    DlgBase* m_parent = nullptr;
    fplayer::character* m_clip = nullptr;
    BaseMenu* m_menu = nullptr;
    fplayer::character* m_hostClip = nullptr;
    fplayer::character* m_headIcon = nullptr;
    int m_callbackBaseId = -1;
    bool m_keyTipArmed = false;
    fplayer::character* m_btnHeadVip = nullptr;
    fplayer::character* m_btnPlayer = nullptr;
    fplayer::character* m_btnCap = nullptr;
    fplayer::character* m_btnGold = nullptr;
    fplayer::character* m_btnReefgem = nullptr;
    fplayer::character* m_btnKey = nullptr;
    fplayer::character* m_btnPanelVip = nullptr;
    fplayer::character* m_newsBadge = nullptr;
    fplayer::character* m_newsText = nullptr;
    fplayer::character* m_panelMask = nullptr;
    fplayer::character* m_panelGroup = nullptr;
    BuffSlot m_buffSlots[kBuffs];
    bool m_panelOpen = false;
    fplayer::character* m_goldText = nullptr;
    fplayer::character* m_reefgemText = nullptr;
    fplayer::character* m_keyText = nullptr;
    fplayer::character* m_pearlText = nullptr;
    fplayer::character* m_fishClip = nullptr;
    bool m_vipTipPending = false;
    int32_t m_lastPearlCount = 0;
};
