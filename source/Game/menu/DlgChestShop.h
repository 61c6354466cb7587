#pragma once
// The item shop: one lobby screen with two faces on the clip "moduleshop". The shop face pages the
// game server's goods tab by tab, four at a time, into a scrolled list of twelve cells and tries
// selected goods on the previewed fish; the bag face lists what the player owns. Other screens open
// it through DisplayShop / DisplayChest, optionally at one goods or item. Game thread only.
#include "Game/data/ShopRows.h"
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/ShopArticle.h"
#include "eng/core/vector3d.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameRoomUserItem;
class GameUnit;
class Item;
class MenuBar;
class Model;
class Player;
struct ItemPrototype;

// The panel over the shop after a purchase, on "bgshow"; its close button hides it.
class SubDlgPurchaseSuccess : public DlgBase {
public:
    SubDlgPurchaseSuccess(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}
    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    void _InitText() override;
    // The goods just asked for: its preview by the model's kind, its name and description.
    void SetGoodInfo(Store* row, Player* player);
    // Area 0 ("displaycallback") draws the goods' picture, area 1 ("bgcallbackgroup.displaycallback")
    // its pooled model.
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;

    fplayer::character* m_btnClose = nullptr;
    fplayer::character* m_closeAnim = nullptr;
    fplayer::character* m_text = nullptr;
    fplayer::character* m_nameText = nullptr;
    fplayer::character* m_descriptionText = nullptr;
    ModelInfo m_preview;
    std::string m_picture;

private:
    void Put(fplayer::character* ch, const char* text);
};


class ExpressionStateManagerForDLG;

class DlgShopBuyList;

class DlgChestShop : public DlgBase {
public:
    using STORE_TAB_TYPE = Store::STORE_TAB_TYPE;
    static constexpr int kTabSlots = 17;
    static constexpr int kRows = 6;
    static constexpr int kCells = 2 * kRows;
    static constexpr int kPageGoods = 4;
    static constexpr int kChestTabs = 6;
    // Forces the next selection of the same tab to redraw.
    static constexpr STORE_TAB_TYPE kRedrawTab = 17;
    static constexpr int kBuyIdle = 2;
    // Beyond any shop's tab: a larger total is capped.
    static constexpr int kMaxTabGoods = 1000;

    // One received goods of a tab: its place in the tab's whole list and its row.
    struct _shop_goods {
        int index = 0;
        Store store;
    };
    struct _st_two_items {
        _st_article items[2];
    };
    // The coupon being applied and the goods it applies to.
    struct UsingCouponInfo {
        fplayer::character* panel = nullptr;
        int targetStoreId = 0;
        int percentage = 0;
        ModelRendering preview;
        std::string picture;
        float scale = 1.0f;
        // The rotation the model is drawn with, and the one a drag turns from.
        eng::core::vector3d<float> turn[2] = {{0, 0, 0}, {0, 0, 0}};
        Store target;
    };
    struct _st_intimacy_help {
        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* title = nullptr;
        fplayer::character* info[4] = {};
        fplayer::character* close = nullptr;
    };

    // Tab types by button position, and their label names.
    static const std::vector<STORE_TAB_TYPE> tabIndex;
    static const std::vector<STORE_TAB_TYPE> tabIndex_NoFish;
    static const std::vector<STORE_TAB_TYPE> tabChestIndex;
    static const std::vector<const char*> tabStr;
    static const std::vector<const char*> tabStr_NoFish;
    static const std::vector<const char*> tabChestStr;
    // Shop tabs when fish goods are on sale: 8 on the carrier-billing channel.
    static int SHOP_TABLE_NUM;

    DlgChestShop(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgChestShop() override;

    bool Init() override;
    void Release() override {}
    // Drops the textures nothing uses any more.
    void FreeTexture() override;
    void _InitText() override;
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
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool BackToLastDlg() override;

    // Faces.
    void DisplayShop();
    void DisplayShop(STORE_TAB_TYPE tab);
    void DisplayChest();
    void DisplayChest(STORE_TAB_TYPE tab);
    void SetTarLocateStore(int storeId, STORE_TAB_TYPE tab)
    {
        m_locateStoreId = storeId;
        m_locateStoreTab = tab;
    }
    void SetTarLocateItem(int protoId, STORE_TAB_TYPE tab)
    {
        m_locateItemId = protoId;
        m_locateItemTab = tab;
    }
    void SetLocateInfo(bool store, int id, STORE_TAB_TYPE tab, bool byStoreId, int key);
    void ShowIntimacyHelp(bool show);

    // Tabs.
    void SetTabRes();
    void SetTabTextAndFrame(int button);
    void SelectTab(STORE_TAB_TYPE tab);
    void RefreshCurPage();
    // The tab types of the current face by button position.
    const std::vector<STORE_TAB_TYPE>& CurTabOrder() const;

    // The goods list.
    void InitListBook();
    int GetCurListNum() const;
    void SendGetStoreGoods(STORE_TAB_TYPE tab);
    void ReceiverGoodsList(STORE_TAB_TYPE tab, const std::vector<Store>& goods, int total);
    void FillGoodListWithNewData();
    int SetGoodListItem(int row, int firstIndex, int columns);
    void ClearItemList();
    void ClearAGood(int row, int column);
    // A goods cell's attribute line (a fish's speed and endurance, an item's raised attributes) and a
    // fish's health in its blood group.
    void ShowGoodsAttributes(_st_article& cell, const Store& goods);
    void ResetAllCells();
    void CloseShopBuyList();
    int ClickArticles(int cell);
    void OnClickedBtnScroll(int controller, const RoradeVO::Cursor& cursor);
    // The received goods of a tab with that list index; null when not received.
    const _shop_goods* FindGoods(STORE_TAB_TYPE tab, int index) const;
    // The book's first index for a found entry at position found of count entries.
    static int LocateFirstIndex(int found, int count);
    void LocateSpecialItem();

    // Trying on.
    void SetAvatar(Store* store);
    void AddPreviewAvatar(unsigned int prototype);
    void ResetAvatar();
    void RecoverFishModel();
    // Redraws the goods when suits are on screen: they are dressed on the viewed fish.
    void RefreshSuitGoods();
    void SetViewFish(uint64_t guid);
    // Rebuilds the preview of that fish, its race name and the snapshot of its values.
    void RefreshViewFishModel(uint64_t guid);
    GameUnit* ViewUnit() const;

    // A cell's count text for the goods of that store id ("x" and the quantity from 2 up).
    void ShowShopItemName(int row, uint32_t storeId);
    // Blanks the cell of list index `index` on screen row `row`.
    void ShowAnEmptyItemSlot(int row, int index);
    // The fish preview and its buttons; the fish switches only with more than one fish.
    void SetFishModelElementsVisible(bool visible);

    // Texts and days.
    void ClearGoodsTexts();
    // The day of the month of t minus today's, both local: calendar days between them.
    static int GetToCurrentDayInterval(long t);
    static int GetToCurrentDayInterval(long t, long now);

    // Previews other screens draw through the shop.
    static void SetStoreIcon(int couponKind, std::string& picture);
    // The coupon's goods preview from the session's goods; asks the server for them when told to.
    static void SetCouponModelorIcon(ModelInfo& preview, bool request, bool unused);
    static eng::core::rect<int> GetDestForCoupon(fplayer::character* clip);
    static void ResizeDestToSquare(eng::core::rect<int>& dest, bool fitHeight);
    // Below 1 the rectangle shrinks about its centre by that scale; 1 or more leaves it.
    static void ScaleDest(eng::core::rect<int>& dest, float scale);
    // Attribute lines in two columns, left first and then by turns, each ended by "\n"; the right
    // column gets one "\n" more when the left holds a line more. An item's nine attributes (the
    // separator between label and value when given), and the sums over a row's goods.
    static void GetItemAttributeString(int protoId, std::string& left, std::string& right, const char* separator);
    static void GetAvatarAttributeString(const Store* row, std::string& left, std::string& right);
    // A fish race's health, speed, endurance and anger, each when not 0.
    static void GetFishAttributeString(int raceId, std::string& left, std::string& right, const char* separator);
    static bool IsGuildStoneOwned();
    // The highest ultimate-lottery step whose entry item the account owns (0 for none).
    static int GetUltimateLottoMaxPermitStep();
    // An owned item's name with its count from 2 up and, on the bag face, the guild it is held for.
    void SetNameInTxtCh(GameRoomUserItem* entry, fplayer::character* text);
    // The name and count of bag entry `index` of the current tab in its cell on screen row `row`.
    void ShowEquipItemName(int row, int index);
    // The shop tab that sells an item of this prototype (0 for none).
    static STORE_TAB_TYPE GetStoreTabByItemProtoType(const ItemPrototype* proto);
    // A goods' preview: its model (a suit on the target race, the player's or the home's first fish),
    // its picture, or a coupon with the goods it applies to.
    static void SetStoreModel(const Store* store, ModelInfo& preview, Player* player, bool dressTargetRace);
    // An owned item's (kind 1) or race's (kind 0) preview.
    static void SetBagGoodsModel(int id, ModelInfo& preview, int kind);
    // Draws a picture from the icons (else "ui/icons/item/"); with fade it follows the clip's frames.
    static void render2Dimage(fplayer::character* clip, bool fade, const std::string& name,
                              const eng::core::rect<int>& dest, const eng::core::rect<int>* clipRect,
                              const eng::video::SColor* colour);
    static void RenderModel(ModelInfo& preview, int x, int y, int w, int h, eng::video::SColor* colour,
                            fplayer::character* couponClip, float modelScale, float pictureScale,
                            fplayer::character* clip, bool followClip, float couponScale, bool opaque);

    // Buying. A cell's price texts and labels for the current player.
    void ShowCellPrice(_st_article& cell, const Store& row);
    // The buy button of the selected goods: one way to pay asks at once, several open the buy list.
    void OnClickedBuyStoreBtn();
    void ShowBuyTip(int option);
    // The way to pay the confirmation shows.
    int m_buyTipOption = 0;
    void CallBackBuyNew(void* answer);
    void BuyArticles(int option, int index, unsigned int coupon);
    // Checks room and money, then asks the server.
    void BuyStore(Store* row, int option, int index, unsigned int coupon);
    void RequestBuyArticle(Store* row, int option, unsigned int coupon);
    // The server's answer: the success panel or the refusal's text; the shop is idle again after
    // every answer unless an equip after the purchase is on its way.
    void FinishBuyArticle(int result);
    void ChinaMobileStoreCallBack(void* answer);
    Store m_boughtCopy;

    // Equipping on the viewed fish. Every request that waits for the server holds m_itemRequestPending
    // until its answer or, when the answer is lost, until its 30 s wait ends.
    void EquipAvatarAfterBuy(Item* item, bool equip, bool fromPurchase);
    void RequestEquipEquipment(Item* item, bool equip);
    void SetItemEquipFailed(bool failed);
    void FinishEquip(unsigned long long guid);
    void StartItemRequestWait(int code);
    void EndItemRequestWait(int code);
    void OnItemRequestOverTime(void*);
    std::vector<int> m_itemRequestWaits;
    GameRoomUserItem* m_pendingItem = nullptr;
    bool m_equipAfterUnload = false;
    bool m_deleteAfterUnload = false;

    // The bag face: the account's items by tab with what each is to the viewed fish (0 not worn,
    // 1 worn by it, 2 worn by another fish), and the fish tab's aquarium fish.
    void ReceiveChestEquips();
    // The account's list went away: nothing of it may stay here.
    void ClearTabItems();
    int SetEquipListItem(int row, int index, int unused);
    void SetEquipItemState(int row, int index);
    // An owned item's expiry: permanent, or the local time (the Chinese packs 8 and 9 year first).
    static std::string ExpiryText(const GameRoomUserItem& entry, int language);
    void RefreshBagGoodsResItemShow();
    void ClickEquipments(int cell);
    void ShowEquipBtnOnBagPage(bool show, int index);
    void ClickBagArticlesIfEquipOrUse(int cell);
    void EquipEquipments(int cell);
    void CallbackUnloadOtherEquipment(void* answer);
    void CallbackEquipItem(void* answer);
    void DeleteItem();
    void CallbackDeleteItem(void* answer);
    void RequestDeleteItem(Item* item);
    void UpdateEquipItemName();
    GameRoomUserItem* BagEntry(int index) const;
    int BagEquipState(int index) const;
    std::map<STORE_TAB_TYPE, std::vector<int>> m_equipStates;
    std::vector<std::unique_ptr<GameRoomUserItem>> m_fishPlaceholders;
    // The fish tab's cells show each fish in its own look, one model per cell.
    std::array<std::unique_ptr<Model>, kCells> m_bagFishModels;
    GameRoomUserItem* m_selectedBagItem = nullptr;
    int m_selectedFishIndex = -1;

    // The coupon dialog: a bag coupon applied to the goods it lowers.
    void ShowUsingCouponDialog(bool show, int index);
    void SetStoreInCouponDialog(int storeId, const Store& row);
    void SetShopItemPrice(Store* row, fplayer::character* text, bool withCoupon);
    bool CouponDialogClicked(const fplayer::character* ch);
    // The target goods' preview: its model turned by its kind, and its picture.
    void SetStoreModelInCouponDialog(UsingCouponInfo& coupon);
    // The dialog's "displaycallback": the picture and the model beside it, or either alone.
    void DrawCouponDialog(int x, int y, int w, int h);
    // Button frames, and the drag on the dialog's "btnscroll" that turns the model.
    bool CouponDialogPressed(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
    bool CouponDialogReleased(const fplayer::character* ch);
    bool CouponDialogDragged(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
    static constexpr int kCouponDisplayId = 100;
    GameRoomUserItem* m_couponItem = nullptr;
    RoradeVO::Cursor m_couponPressCursor;

    // Breaking fish for pearls and locking fish, on the bag's fish tab. A cell's check box marks
    // an unlocked fish for breaking; false when the click is not the check box's to take.
    bool ClickFishCheck(int cell);
    // The check boxes under the cursor go down (or come back up).
    void PressFishChecks(const RoradeVO::Cursor& cursor, bool down);
    // Asks what the checked fish would give; refused when they are every fish of the aquarium.
    void AskBreakFish();
    // The server's offer: the window with the number of fish and their pearls.
    void ShowNormalInfo();
    void ConfirmBreakFish();
    void ShowResultInfo();
    void ShowResultFailed();
    // The lock switch (or the give button on the fish tab): locks or unlocks the selected fish.
    void ClickLockSwitch();
    void RefreshLockState();
    void RefreshPearlCount(bool animate);
    // The breaking window's and the batch button's touches; false for other controls.
    bool BreakControlClicked(const fplayer::character* ch);
    bool BreakControlFrame(const fplayer::character* ch, int frame);
    uint8_t m_noAutoEquip = 0;
    int m_entryCount = 0;
    int m_deletedCount = 0;

    // The input gate: presses, releases and clicks are refused while it holds.
    bool InputBlocked() const;

    uint64_t m_viewFishGuid = 0;
    // The previewed fish, apart from the aquarium's own model.
    std::unique_ptr<Model> m_viewModel;
    // The eyes of the preview model.
    std::unique_ptr<ExpressionStateManagerForDLG> m_expressionMgr;
    std::string m_viewRaceName;
    int m_previewRect[4] = {0, 0, 64, 64};
    fplayer::character* m_chPreview = nullptr;
    fplayer::character* m_chViewModelBtn = nullptr;
    eng::core::vector3d<float> m_pressRotation{0, 0, 0};
    eng::core::vector3d<float> m_previewRotation{0, 0, 0};
    RoradeVO::Cursor m_pressCursor;
    bool m_previewReady = false;
    fplayer::character* m_chRecharge01 = nullptr;
    fplayer::character* m_chInfo = nullptr;
    fplayer::character* m_chInfoDate = nullptr;
    fplayer::character* m_chIntroduce = nullptr;
    fplayer::character* m_chVip = nullptr;
    fplayer::character* m_chVipInfo = nullptr;
    fplayer::character* m_chLevel = nullptr;
    fplayer::character* m_chPlayerName = nullptr;
    fplayer::character* m_chReefgem = nullptr;
    fplayer::character* m_chGold = nullptr;
    fplayer::character* m_chOpenRoom = nullptr;
    fplayer::character* m_chShop = nullptr;
    fplayer::character* m_chShopBtn = nullptr;
    fplayer::character* m_chShopChest = nullptr;
    fplayer::character* m_chClear = nullptr;
    fplayer::character* m_chShopTabs = nullptr;
    fplayer::character* m_chChestTabs = nullptr;
    std::vector<_st_table> m_tabs;
    fplayer::character* m_chPrevFish = nullptr;
    fplayer::character* m_chNextFish = nullptr;
    fplayer::character* m_chPageResp[2] = {};
    fplayer::character* m_chFishAttrHp = nullptr;
    fplayer::character* m_chFishAttrSpeed = nullptr;
    fplayer::character* m_chRechargeBtn = nullptr;
    std::vector<uint32_t> m_selectedFish;
    std::array<_st_two_items, kRows> m_cells;
    bool m_isShopFace = true;
    bool m_hasFishTab = false;
    STORE_TAB_TYPE m_curTab = 0;
    STORE_TAB_TYPE m_prevTab = 0;
    STORE_TAB_TYPE m_openTab = 1;
    std::map<STORE_TAB_TYPE, std::vector<_shop_goods>> m_goodsCache;
    std::map<STORE_TAB_TYPE, std::vector<GameRoomUserItem*>> m_bagItems;
    int m_goodsTotal[kTabSlots] = {};
    // Tabs whose paging ended this opening: a page added nothing new.
    bool m_pagingEnded[kTabSlots] = {};
    bool m_busy = false;
    bool m_itemRequestPending = false;
    int m_buyState = kBuyIdle;
    Store* m_boughtStore = nullptr;
    Store* m_triedOnStore = nullptr;
    int m_viewFishIndex = 0;
    std::map<unsigned, uint32_t> m_unitValues;
    std::vector<uint32_t> m_triedOnProtos;
    bool m_previewIsShopFish = false;
    std::vector<int> m_buyAnimState = std::vector<int>(kCells, 0);
    int m_buyAnimCell = -1;
    int m_goodsRequestTail = 0;
    std::unique_ptr<MenuBar> m_menuBar;
    fplayer::character* m_chScroll = nullptr;
    int m_pressX = 0, m_pressY = 0;
    bool m_dragged = false;
    int m_pressedCell = -1;
    fplayer::character* m_chScrollBar = nullptr;
    Book<DlgChestShop> m_book;
    // Raised whenever the list's rows were drawn: the next frame asks for the next page.
    bool m_needMoreGoods = false;
    bool m_refreshGoods = false;
    bool m_pageReceived = false;
    int m_selectedBagIndex = -1;
    bool m_deleteMode = false;
    fplayer::character* m_chBuyBtn = nullptr;
    fplayer::character* m_chGiftBtn = nullptr;
    fplayer::character* m_chRating = nullptr;
    int m_locateStoreId = 0;
    STORE_TAB_TYPE m_locateStoreTab = 1;
    int m_locateItemId = 0;
    STORE_TAB_TYPE m_locateItemTab = 2;
    std::map<uint32_t, fplayer::character*> m_iconChars;
    UsingCouponInfo m_couponInfo;
    bool m_couponUsed = false;
    std::string m_itemName, m_couponName;
    const void* m_previewSource = nullptr;
    int m_previewSourceIsGoods = -1;
    SubDlgPurchaseSuccess* m_purchaseSuccess = nullptr; // a sub-dialog: the base owns it
    _st_intimacy_help m_intimacyHelp;
    bool m_locateStore = false;
    bool m_locateItem = false;
    int m_locateId = 0;
    STORE_TAB_TYPE m_locateTab = 0;
    bool m_locateByStoreId = false;
    int m_locateKey = 0;
    fplayer::character* m_chVipPreview = nullptr;
    fplayer::character* m_ch2DPreview = nullptr;
    ModelInfo m_detailPreview;
    bool m_detailPreview3D = false;
    Store m_selectedStore;
    Store* m_selectedStorePtr = nullptr;
    int m_selectedCell = -1;
    int m_selectedIndex = -1;
    int m_couponProtoId = 0;
    fplayer::character* m_chPaper[2] = {};
    fplayer::character* m_chLine = nullptr;
    fplayer::character* m_chPropBall = nullptr;
    fplayer::character* m_chModelBg = nullptr;
    _st_article* m_selectedArticle = nullptr;
    int m_selectedFishCell = -1;

private:
    void BindCells();
    void BindIntimacyHelp();
    void OpenFace(bool shopFace);
    void SwitchFace(bool shopFace);
    void ShowDefaultPanels();
    void SetupDisplayInfo();
    void PickViewFish();
    void FillAmounts();
    void ClickControl(const fplayer::character* ch);
    bool TabClicked(const fplayer::character* ch);
    // The press frame (1) or the released frame (0) of the shop's own buttons; false for others.
    bool SetControlFrame(const fplayer::character* ch, int frame);
    void ClearSelection();
    // No bag entry chosen: the next touch on any entry selects it.
    void ClearBagSelection();
    void ClickBagUseButton();
    void ShowBagCellAction(_st_article& cell, const ItemPrototype& proto, int state);
    void SetEquipFishCell(int cell, int index);
    uint64_t BagFishGuid(int index) const;
    void ClickBagFish(_st_article& cell, int index);
    void ShowBagFishAttributes(uint32_t fishId);
    void DrawBagFishCell(int cell, int x, int y, int w, int h);
    // The gift form and buy list, when the lobby made it.
    DlgShopBuyList* BuyList() const;
    void OnClickedGiftBtn();
    void ShowPreviewFishView();
    void HideBagActions();
    void TakeOffOtherFish(GameRoomUserItem& entry);
    void StepViewFish(bool next);
    // After a breaking reply: the viewed fish again, no checks, the fish list read anew.
    void AfterBreakFish();
    fplayer::character* Find(const char* path);
    void Put(fplayer::character* ch, const char* text);
};

