#pragma once
// The premium-currency recharge screen: the operator's reefgem products on eight slots, the
// picked product's panel, and the purchase through the store facade with its result in the
// message box. A ninth slot leads to the free-currency guide.
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/DlgBase.h"
#include "Game/storekit/StoreTypes.h"
#include "base/utils/kqvString.h"

#include <memory>
#include <string>
#include <vector>

class MenuBar;
class DlgRecharge;

// Runs the screen's time-out callback for one of its two waits.
class RechargeOver : public CallbackFuncBase {
public:
    RechargeOver(DlgRecharge* screen, int kind) : m_screen(screen), m_kind(kind) {}
    void Execute(void* arg) override;
    void* GetCallbackClass() override { return m_screen; }

private:
    DlgRecharge* m_screen;
    int m_kind;
};

class DlgRecharge : public DlgBase {
public:
    enum _TABLE_TYPE { TABLE_REEFGEM = 0, TABLE_GOLD = 1 };
    static constexpr int kSlots = 8;
    static constexpr int kWaitMS = 120000;

    struct _st_rechargeItem {
        fplayer::character* clip = nullptr;
        fplayer::character* picture = nullptr;
        fplayer::character* light = nullptr;
        fplayer::character* price = nullptr;
        fplayer::character* state = nullptr;
        fplayer::character* card = nullptr;
        fplayer::character* amount = nullptr;
        fplayer::character* bonus = nullptr;
        fplayer::character* bonusBack = nullptr;
        int kind = 0;
    };
    struct BuyItemParam {
        std::string pid;
        unsigned long long value = 0;
        std::string text;
    };

    // The reefgem products last delivered by the store facade.
    static std::vector<CSTORE_ITEM> m_vecReefgem;

    DlgRecharge(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgRecharge() override;

    bool Init() override;
    void Release() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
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
    bool BackToLastDlg() override;
    void _InitText() override;

    void RequestArticleList(_TABLE_TYPE kind);
    void SetNeedRefresh(bool refresh);
    void SetSelectedItem(int index);
    void BuyGold(void* = nullptr);
    void BuyItem(const std::string& pid, unsigned long long value, const std::string& text);
    void NetCheckCallback(void* result, BuyItemParam* param);
    void ShowTabContent(_TABLE_TYPE kind);
    void DisplayGoods(std::vector<CSTORE_ITEM>& goods);
    void ShowSelectedItem(int index);

    static void CallBackInReefgemMap(const std::vector<CSTORE_ITEM>& items);
    static void CallBackInAppGoldMap(const std::vector<CSTORE_ITEM>&) {}
    static void CallBackInAppBuy(bool first, InAppPurchaseBuyError error, const PURCHASE_INFO& info,
                                 unsigned long long value, const std::string& text);
    // A wait ran out: kind 0 the product list's, 1 the purchase's.
    void CallbackOnOver(void*, int kind);
    void CallbackOnCancel(void*) { m_bBuying = false; }
    void CallbackOnTerminate(void*) { m_bBuying = false; }
    // The picture of the product whose base amount is nearest (ties to the larger).
    static void GetReefgemPicName(int amount, kqv::string_t<32>& out);

    // The wait ids: the product list's and the purchase's.
    int ListWaitId() const;
    int BuyWaitId() const { return ListWaitId() + 2; }
    int GetSelected() const { return m_selected; }
    bool IsBuying() const { return m_bBuying; }
    bool NeedsRefresh() const { return m_bNeedRefresh; }
    const _st_rechargeItem& Slot(int i) const { return m_items[size_t(i)]; }
    const _st_rechargeItem& FreeSlot() const { return m_freeSlot; }

    // Kept while the screen shows the last purchase message (tests read it).
    static std::string s_lastMessage;

private:
    _st_rechargeItem MakeSlot(int number);
    void SetSlotSelected(int index, bool selected);
    // The product index a display id draws, or -1.
    int DrawnProduct(int id) const;
    int SlotUnder(const fplayer::character* ch) const;
    static DlgRecharge* Screen();

    std::vector<_st_rechargeItem> m_items;
    _st_rechargeItem m_freeSlot;
    int m_selected = -1;
    bool m_bNeedRefresh = false;
    bool m_bBuying = false;
    bool m_bHasBonus = false;
    std::unique_ptr<MenuBar> m_menuBar;
    fplayer::character* m_txtNumber = nullptr;
    fplayer::character* m_single = nullptr;
    fplayer::character* m_double = nullptr;
    fplayer::character* m_doubleCard = nullptr;
    fplayer::character* m_btnSure = nullptr;
    fplayer::character* m_btnIntroduce = nullptr;
    fplayer::character* m_btnRecharge = nullptr;
    fplayer::character* m_btnBack = nullptr;
    fplayer::character* m_tabs[2] = {};
};
