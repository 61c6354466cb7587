#pragma once
// The premium-currency recharge screen: the operator's reefgem products on eight slots, the
// picked product's panel, and the purchase through the store facade with its result in the
// message box. A ninth slot leads to the free-currency guide. Below the shelf the portal's
// top-up reward tiers: their titles in groups of four, the picked tier's rewards (large
// previews and a line of small ones), what is left to top up, and the claim of a reached tier.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"
#include "Game/storekit/StoreTypes.h"
#include "base/utils/kqvString.h"
#include "eng/core/vector3d.h"

#include <atomic>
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
    // One cell of the tier titles: four tiers.
    struct TitleGroupOfFour {
        struct Entry {
            fplayer::character* clip = nullptr;
            fplayer::character* button = nullptr;
            fplayer::character* text = nullptr;
            int frameBase = 0;
        };
        fplayer::character* cell = nullptr;
        Entry entries[4];
        void Init(fplayer::character* clip);
    };
    // One cell of the large rewards.
    struct ModelCell {
        fplayer::character* clip = nullptr;
        fplayer::character* picture = nullptr;
        fplayer::character* plus = nullptr;
        fplayer::character* text = nullptr;
        ModelInfo preview;
    };
    // One cell of the reward line: six small rewards.
    struct SmallGroupOfSix {
        struct Entry {
            fplayer::character* clip = nullptr;
            fplayer::character* picture = nullptr;
            fplayer::character* text = nullptr;
            ModelInfo preview;
        };
        fplayer::character* cell = nullptr;
        Entry entries[6];
        void Init(fplayer::character* clip);
    };
    static constexpr int kTitleCells = 2;
    static constexpr int kModelCells = 6;
    static constexpr int kSmallCells = 2;
    // Display ids of the large rewards (200-205) and the reward line (206-217).
    static constexpr int kModelCellId = 200;
    static constexpr int kSmallCellId = 206;
    static constexpr int kTierCellIds = 18;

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

    // The reward tiers.
    void SetRechargeInfo(const std::vector<RechargeInfo>& tiers);
    // The tier request's answer, on the portal's reply thread: the next update asks again for
    // the gift package; the tiers go to the hand-off.
    static void CallbackRefreshRechargeGift(const std::vector<RechargeInfo>& tiers, void* user);
    void InitTittleBook();
    void InitItemBook();
    void InitSmallItemBook();
    void GetRecentReward();
    int FillTittleSlot(int cell, int item, int perLine);
    int FillItemSlot(int cell, int item, int perLine);
    int FillSmallItemSlot(int cell, int item, int perLine);
    void ClearTittleSlot();
    void ClearItemSlot();
    void ClearSmallItemSlot();
    void SetTittleTxt();
    // The tiers asked on opening and after a reefgem purchase: one answer for the gift flag,
    // one for the rewards centre. Fresh: not from the cache.
    void RequestTiers(bool fresh);
    // A purchase succeeded: the tiers are asked again, twice more for reefgems on this screen.
    void RefreshTiersAfterPurchase(bool reefgem);

    const std::vector<RechargeInfo>& GetTiers() const { return m_rechargeInfo; }
    int GetSelectedTier() const { return m_selectedTier; }
    const std::vector<RechargeRewardItem>& GetModelRewards() const { return m_modelRewards; }
    const std::vector<RechargeRewardItem>& GetSmallRewards() const { return m_smallRewards; }
    const TitleGroupOfFour& TitleCell(int i) const { return m_titleCells[i]; }
    const ModelCell& GetModelCell(int i) const { return m_modelCells[i]; }
    const SmallGroupOfSix& SmallCell(int i) const { return m_smallCells[i]; }
    const Book<DlgRecharge>& TitleBook() const { return m_titleBook; }
    bool GiftRefreshPending() const { return m_bRefreshGift.load(); }

private:
    void BindTierPanel();
    void SetUpTierBook(Book<DlgRecharge>& book, fplayer::character* list, fplayer::character* scroll, int count,
                       int cells, int shown, fplayer::character* cell0, fplayer::character* cell1,
                       int (DlgRecharge::*fill)(int, int, int), void (DlgRecharge::*clear)());
    bool HasTier() const { return m_selectedTier >= 0 && m_selectedTier < int(m_rechargeInfo.size()); }
    void ShowGiftGroup();
    void UpdateTierPanel();
    void UpdateTierArrows();
    // A page button or a list's touch area of the tier panel took the touch.
    bool TierPanelPressed(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    bool TierPanelReleased(const fplayer::character* ch);
    bool TierPanelClicked(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor,
                          bool& handled);
    // The tier title under the cursor was clicked: false when it names no tier.
    bool PickTier(int tier);
    void ClaimTier(const RechargeInfo& tier);
    void DrawTierCell(int id, int x, int y, int w, int h, eng::video::SColor* colour);
    void RegisterTierCallbacks(SwfDisplayCallback callback);
    void PutTierText(fplayer::character* clip, const std::string& text, bool coloured);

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

    std::vector<RechargeInfo> m_rechargeInfo;
    int m_selectedTier = 0;
    std::atomic<bool> m_bRefreshGift{false};
    std::vector<RechargeRewardItem> m_modelRewards;
    std::vector<RechargeRewardItem> m_smallRewards;
    Book<DlgRecharge> m_titleBook;
    Book<DlgRecharge> m_itemBook;
    Book<DlgRecharge> m_smallBook;
    TitleGroupOfFour m_titleCells[kTitleCells];
    ModelCell m_modelCells[kModelCells];
    SmallGroupOfSix m_smallCells[kSmallCells];
    fplayer::character* m_titleList = nullptr;
    fplayer::character* m_itemList = nullptr;
    fplayer::character* m_smallList = nullptr;
    fplayer::character* m_titleScroll = nullptr;
    fplayer::character* m_itemScroll = nullptr;
    fplayer::character* m_smallScroll = nullptr;
    fplayer::character* m_txtTierTitle = nullptr;
    fplayer::character* m_btnModelBack = nullptr;
    fplayer::character* m_btnModelForward = nullptr;
    fplayer::character* m_btnTierBack = nullptr;
    fplayer::character* m_btnTierForward = nullptr;
    fplayer::character* m_giftGroup = nullptr;
    float m_modelX1 = 0;
    float m_modelGap = 0;
    eng::core::vector3d<float> m_turn{0, 0, 0};
};
