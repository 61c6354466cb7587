// The money side of the shop: the prices a goods cell shows, the buy button with its confirmation,
// the purchase request and its reply, and the purchase-success panel.
#include "Game/menu/DlgChestShop.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/ShopPrices.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

namespace {

constexpr int kChestShopBuyCarrierTab = 14;
constexpr int kChestShopBuyConfirm = 10;
constexpr int kChestShopBuyBoxLayout = 30;
constexpr size_t kChestShopBuyTextBytes = 1024;
constexpr int kChestShopBuyVipGoods = 441;
constexpr uint32_t kChestShopBuySpecialType = 9;
constexpr int kChestShopBuyNoCell = -1;
constexpr int kChestShopBuyOk = 0x6000;
constexpr int kChestShopBuyOkGift = 0x6018;
// The coupon dialog's goods row.
constexpr int kChestShopBuyCouponWait = 128;

bool ChestShopBuyVip()
{
    const Game* game = Game::getInstance();
    return game && game->IsPrivilegedUser();
}

// The player is below the goods' level and not VIP.
bool ChestShopBuyLocked(const Store& row)
{
    return IsStoreLocked(&row);
}

// The message box in the form every confirmation of the shop takes; false without a box.
bool ChestShopBuyAsk(const std::string& text, CallbackFuncBase* callback)
{
    return sessionui::ShowBoxForm(kChestShopBuyBoxLayout, text, callback);
}

// The purchase refusals by the server's result code.
int ChestShopBuyFailureText(int result)
{
    // Result 0x6016 gives text 1015. A code missing from the table gives 0, which makes
    // FinishBuyArticle choose a more general text.
    static const std::pair<int, int> kChestShopBuyFailures[] = {
        {0x5006, 1013}, {0x6001, 242}, {0x6016, 1015}, {0x601C, 1012}, {0x9001, 1014}};
    for (const auto& [code, text] : kChestShopBuyFailures)
        if (code == result)
            return text;
    return 0;
}

const ItemPrototype* ChestShopBuyProto(int id)
{
    CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
    return table ? table->GetEntry(id) : nullptr;
}

std::string ChestShopBuyDescription(const Store& row)
{
    std::string text;
    CDbStringMgr<String_Store>::GetUtf8String(int(row.descriptionId), text, MULTILANG(CStringManager::m_nLanguage),
                                              false);
    return text;
}

} // namespace

void DlgChestShop::ShowCellPrice(_st_article& a, const Store& row)
{
    const bool carrierTab = m_curTab == kChestShopBuyCarrierTab;
    a.SetPriceType(row.MoneyType(0) == 0 ? 2 : 3);
    if (m_isShopFace) {
        SetClipVisible(a.bgMoney01, !carrierTab);
        SetClipVisible(a.bgMoney02, !carrierTab);
    }
    const uint32_t discount = row.pricePercent;
    if (a.txtCostPrice) {
        // A VIP's own discount is no sale: the mark is for other discounts.
        const Game* vipGame = Game::getInstance();
        // At 80 percent a player whose VIP discount is also 80 sees no sale mark, while 70 would
        // show one; 100 means no discount.
        const bool vipOwn = vipGame && ChestShopBuyVip() && int64_t(discount) == vipGame->m_vipDiscountPercent;
        const bool mark = discount != 100 && !vipOwn;
        a.SetDiscount(mark);
        a.ShowThePrintTip(mark, false);
    }
    Game* game = Game::getInstance();
    const bool user = game && game->GetCurUser();
    // Price and percent are unsigned, so they are capped before the cast to int: a price above
    // INT_MAX could otherwise turn negative.
    const int p0 = GetPrice(int(std::min<uint32_t>(row.Price(0), INT_MAX)), int(std::min<uint32_t>(discount, 100000)));
    // Stays on show when there is no user, since both branches below need one.
    std::string price = "-1";
    if (user && ChestShopBuyVip()) {
        price = carrierTab ? "" : DlgBase::GetNumTxtWest(p0);
        SetClipVisible(a.bgV, true);
    } else if (user) {
        price = DlgBase::GetNumTxtWest(p0) + (carrierTab ? "点" : "");
        SetClipVisible(a.bgV, false);
    }
    Put(a.txtPrice, price.c_str());
    const bool limit = ShowsStoreLevelLimit(row);
    SetClipVisible(a.bgLvLimit, limit);
    if (limit)
        Put(a.txtLvLimit, DlgBase::GetNumTxtWest(int(std::min<uint32_t>(row.level, INT_MAX))).c_str());
    const std::string amount = StoreDiscountLabelAmount(row, CStringManager::m_nLanguage);
    if (!amount.empty()) {
        StopClipOnFrame(a.bgLabel, 0);
        SetClipVisible(a.bgLabel, true);
        Put(a.txtLabel, FillText(MenuText(258), {amount.c_str()}, kChestShopBuyTextBytes).c_str());
    } else {
        SetClipVisible(a.bgLabel, false);
    }
    // Text 209 is for carrier goods without a level limit; the other cases, carrier goods with a
    // limit included, get 816.
    if (a.txtPrepaidBuy)
        a.SetTxtBuyInfo(m_pMenu, MenuText(carrierTab && !limit ? 209 : 816));
}

// Goods with exactly one way to pay go straight to the confirmation; otherwise the buy list opens
// at the selected cell and the player picks there. The carrier tab of the android_cm channel has
// its own confirmation and never reaches the list.
void DlgChestShop::OnClickedBuyStoreBtn()
{
    if (_app_sale_channel == "android_cm" && m_curTab == kChestShopBuyCarrierTab) {
        // Carrier billing is not run by this client: the goods cannot be bought here.
        LOG_I("=========android_cm=======clicked========================================");
        if (!m_selectedStorePtr)
            return;
        const Store& row = *m_selectedStorePtr;
        const long long price = row.Price(0);
        const std::string text = FillText(MenuText(1552), {StoreName(row).c_str(), price, price / 100},
                                          kChestShopBuyTextBytes);
        if (!ChestShopBuyAsk(text, new CallbackFuncMember<DlgChestShop>(&DlgChestShop::ChinaMobileStoreCallBack, this)))
            LOG_W("==cannot find DLG_MSG_BOX==================");
        return;
    }
    if (!m_selectedStorePtr)
        return;
    std::vector<unsigned> coupons;
    GetStoreCoupon(m_selectedStorePtr, coupons);
    // Counts the price options, capped at kMaxPrices, plus the coupons found for the goods: one
    // price and no coupon make 1, one price and one coupon make 2 and open the list.
    const size_t ways = std::min(m_selectedStorePtr->priceCount, Store::kMaxPrices) + coupons.size();
    if (ways == 1) {
        ShowBuyTip(0);
        return;
    }
    auto* lgm = dynamic_cast<LGM*>(m_pMenu);
    auto* list = lgm ? dynamic_cast<DlgShopBuyList*>(lgm->GetDlg(LGM::DLG_BUY_LIST)) : nullptr;
    if (!list || m_selectedCell < 0 || m_selectedCell >= kCells)
        return;
    _st_article& cell = m_cells[size_t(m_selectedCell / 2)].items[m_selectedCell % 2];
    list->SetBuyListPos(cell.bgShop, m_selectedCell);
    list->SetBuyMode(true);
    list->ShowBuyList(m_selectedStorePtr, ChestShopBuyLocked(*m_selectedStorePtr), true);
}

// Asks before buying. The option and the coupon are kept in members because the box's answer tells
// CallBackBuyNew only which button was pressed.
void DlgChestShop::ShowBuyTip(int option)
{
    if (!m_selectedStorePtr)
        return;
    const Store& row = *m_selectedStorePtr;
    m_couponProtoId = int(CouponProtoForOption(&row, option));
    m_buyTipOption = option;
    const int price = GetStorePrice(&row, option);
    int type = row.MoneyType(0);
    ChangedStoreMoneyTypeToARPVType(type);
    const kqv::string_t<256> amount = GetMoneyTextOrAvatarName(type, price);
    kqv::string_t<512> name;
    GetStoreAttriName(&row, name);
    // A level lock changes only the wording here; the player can still confirm.
    const int textId = ChestShopBuyLocked(row) ? 1348 : 1183;
    const std::string text =
        FillText(MenuText(textId), {amount.str().c_str(), name.str().c_str()}, kChestShopBuyTextBytes);
    ChestShopBuyAsk(text, new CallbackFuncMember<DlgChestShop>(&DlgChestShop::CallBackBuyNew, this));
}

void DlgChestShop::CallBackBuyNew(void* answer)
{
    if (!answer || *static_cast<int*>(answer) != kChestShopBuyConfirm)
        return;
    // The price option the confirmation showed is the one bought; a coupon row buys option 0.
    const bool priceRow = m_couponProtoId == 0 && m_selectedStorePtr && m_buyTipOption >= 0 &&
                          size_t(m_buyTipOption) < std::min(m_selectedStorePtr->priceCount, Store::kMaxPrices);
    // With two prices and no coupon, option 1 is bought as 1. With a coupon the option becomes 0
    // and m_couponProtoId goes along with it.
    BuyArticles(priceRow ? m_buyTipOption : 0, m_selectedIndex, unsigned(m_couponProtoId));
}

// The index counts within the current tab's goods, not within the page. A negative index, or goods
// that FindGoods does not return, ends the purchase without a message.
void DlgChestShop::BuyArticles(int option, int index, unsigned int coupon)
{
    if (index < 0)
        return;
    if (const _shop_goods* goods = FindGoods(m_curTab, index)) {
        // The reply names this row: keep a copy the cache cannot move.
        m_boughtCopy = goods->store;
        BuyStore(&m_boughtCopy, option, index, coupon);
    }
}

// Checks the price option, then tank room, then money, and sends only when all pass. The row must
// stay alive after the call because RequestBuyArticle keeps the pointer, so the callers here pass
// m_boughtCopy.
void DlgChestShop::BuyStore(Store* row, int option, int index, unsigned int coupon)
{
    if (!row)
        return;
    const int price = GetBuyCheckPrice(*row, option, coupon);
    if (price < 0) {
        LOG_E("DlgChestShop::BuyStore: goods %u has no price option %d", row->id, option);
        return;
    }
    Game* game = Game::getInstance();
    // Goods whose first kind is 1 need room in the aquarium; without a game that cannot be checked
    // and the purchase stops.
    if (row->GoodsInUse() >= 1 && row->goodsKind[0] == 1 && (!game || !game->IsAquariumCapacityEnough(this)))
        return;
    if (!IsMoneyEnough(row->MoneyType(uint32_t(option)), price, true, this, nullptr)) {
        ResetAvatar();
        return;
    }
    // Turns the tab-wide index into a page cell for the animation: index 11 with first item 8 is
    // cell 3. A coupon purchase passes -1 and goods off the page have no cell, so m_buyAnimCell is
    // left alone.
    const int cell = index - std::max(0, m_book.m_firstItemIdx);
    if (index >= 0 && cell >= 0 && cell < kCells)
        m_buyAnimCell = cell;
    RequestBuyArticle(row, option, coupon);
}

// Sends the request and stores what FinishBuyArticle needs when the reply comes. The success panel
// is filled here already, but only a successful reply shows it.
void DlgChestShop::RequestBuyArticle(Store* row, int option, unsigned int coupon)
{
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    if (!row || !game || !game->GetCurUser() || !session)
        return;
    // 0 means a purchase is under way; FinishBuyArticle turns it into kBuyIdle.
    m_buyState = 0;
    session->SendBuyAccountItem(game->GetCurUser()->m_userId, row->id, option, row->pricePercent, coupon);
    if (m_purchaseSuccess)
        m_purchaseSuccess->SetGoodInfo(row, dynamic_cast<Player*>(ViewUnit()));
    m_boughtStore = row;
    CloseShopBuyList();
    m_couponUsed = coupon != 0;
    // What the newcomer tasks count of a purchase.
    const int kind = row->GoodsInUse() >= 1 ? row->goodsKind[0] : 2;
    if (kind == 0)
        g_mapTaskFinish[611] = true;
    if (kind == 1) {
        // Goods 55 finish two tasks, 322 and 613, so the second test stands apart and is not an
        // else.
        if (row->id == 46 || row->id == 55 || row->id == 739)
            g_mapTaskFinish[322] = true;
        if (row->id == 55)
            g_mapTaskFinish[613] = true;
    } else {
        if (m_curTab == 5 && row->MoneyType(0) == 1)
            g_mapTaskFinish[629] = true;
        if (row->id == 1544)
            g_mapTaskFinish[863] = true;
    }
    // Looks only at the first entry of the goods. Its id is kept if subKind is 0 and kind is 9;
    // otherwise -1 clears what an earlier purchase left.
    const ItemPrototype* first = row->GoodsInUse() >= 1 ? ChestShopBuyProto(row->goodsId[0]) : nullptr;
    g_lastSpecialItemProtoId = first && first->subKind == 0 && first->kind == kChestShopBuySpecialType
                                   ? row->goodsId[0]
                                   : -1;
}

// Closes the purchase that RequestBuyArticle opened: first the texts and states that depend on the
// result, then a refresh of amounts and cells that success and refusal share.
void DlgChestShop::FinishBuyArticle(int result)
{
    if (result == kChestShopBuyOk || result == kChestShopBuyOkGift) {
        if (!g_buy_for_friend && m_purchaseSuccess)
            m_purchaseSuccess->Show(true);
        // State 1 marks the cell for the animation loop further down. The cell number is dropped
        // at once, so the next reply cannot mark it again.
        if (m_buyAnimCell >= 0 && m_buyAnimCell < kCells) {
            m_buyAnimState[size_t(m_buyAnimCell)] = 1;
            m_buyAnimCell = kChestShopBuyNoCell;
        }
        // Idle again whichever cell was bought, unless an equip after the purchase is on its way.
        if (m_buyState == 0)
            m_buyState = kBuyIdle;
        if (m_couponUsed) {
            sessionui::ShowBoxForm(10, FillText(MenuText(768), {m_couponName.c_str()}, kChestShopBuyTextBytes),
                                   nullptr);
            m_couponUsed = false;
        }
    } else {
        g_lastSpecialItemProtoId = -1;
        m_buyAnimCell = kChestShopBuyNoCell;
        m_buyState = kBuyIdle;
        std::string text;
        // A known code's text comes first, then 769 when a coupon was used, then 881 for the rest:
        // 0x6016 shows 1015 even with a coupon.
        if (const int id = ChestShopBuyFailureText(result)) {
            text = MenuText(id);
        } else if (m_couponUsed) {
            text = FillText(MenuText(769), {m_couponName.c_str()}, kChestShopBuyTextBytes);
            m_couponUsed = false;
        } else {
            text = MenuText(881);
        }
        sessionui::ShowBoxForm(10, text, nullptr);
    }
    FillAmounts();
    if (m_menuBar)
        m_menuBar->ShowDoubleExpInfo();
    ResetAllCells();
    for (int k = 0; k < kCells; ++k) {
        _st_article& a = m_cells[size_t(k / 2)].items[k % 2];
        if (m_buyAnimState[size_t(k)] == 1 && a.animeBuy) {
            // Rewound first, so a cell bought from twice plays from the start again.
            a.animeBuy->goto_frame(0);
            a.animeBuy->set_play_state(fplayer::character::PLAY);
        }
    }
    if (g_bForceRefreshGoodList) {
        // The flag buys one reload. Cache, totals and ended flags are reset together, or a tab
        // could pass for fully loaded while its cache is empty; the page is refreshed last, from
        // the clean state.
        g_bForceRefreshGoodList = false;
        m_goodsCache.clear();
        for (int& total : m_goodsTotal)
            total = 0;
        for (bool& ended : m_pagingEnded)
            ended = false;
        RefreshCurPage();
    }
}

// Handles the answer to the carrier confirmation, then overwrites it in place with 104 whichever
// button it was, so whoever reads the int afterwards sees 104.
void DlgChestShop::ChinaMobileStoreCallBack(void* answer)
{
    if (!answer)
        return;
    int& result = *static_cast<int*>(answer);
    if (result == 20) {
        LOG_I("=====cmm=sendSms==cancel btn clicked======");
    } else if (result == kChestShopBuyConfirm && m_selectedStorePtr) {
        const std::string description = ChestShopBuyDescription(*m_selectedStorePtr);
        const size_t open = description.find('{');
        // The first opening and the last closing brace are taken, so nested braces keep the outer
        // pair. "x{abc}" gives 1 and 5; "}{" gives 1 and 0 and is logged.
        const size_t close = description.rfind('}');
        if (description.empty() || open == std::string::npos || close == std::string::npos || close < open)
            LOG_W("====consumeCode==not exist=check=StoreEditor=========================");
        // The order check belongs to the carrier's billing, which this client does not run.
    }
    result = 104;
}

// Sets the fixed texts and empties the goods texts, so nothing of an earlier purchase remains when
// SetGoodInfo stops at a null row.
void SubDlgPurchaseSuccess::_InitText()
{
    Put(FindUnder("txttitle"), MenuText(1187));
    Put(m_text, FillText(MenuText(261), {""}, kChestShopBuyTextBytes).c_str());
    Put(m_descriptionText, "");
    Put(m_nameText, "");
    Put(FindUnder("btnCancel.txtSure"), MenuText(20));
}

void SubDlgPurchaseSuccess::Put(fplayer::character* ch, const char* text)
{
    if (ch && m_pMenu)
        m_pMenu->SetSWFText(ch, text ? text : "", eng::video::SColor(0));
}

// Called when the request is sent, before the panel is shown. The old preview and picture are
// dropped first, so a null row leaves an empty panel.
void SubDlgPurchaseSuccess::SetGoodInfo(Store* row, Player* player)
{
    _InitText();
    m_preview = ModelInfo();
    m_picture.clear();
    if (!row)
        return;
    DlgChestShop::SetStoreModel(row, m_preview, player, false);
    // Read after SetStoreModel has filled m_preview. Types 0 to 2 get a turn, a scale and a view;
    // for others the render settings stay as they came.
    const int type = m_preview.m_render.m_key.type;
    const bool modelled = type >= 0 && type <= 2;
    if (modelled) {
        // Angles are in radians: type 1 turns 40 degrees at full size, type 2 turns -40 and type 0
        // turns -90, both at scale 0.8.
        float turn = 0.6981317f, scale = 1.0f;
        if (type == 2) {
            turn = -0.6981317f;
            scale = 0.8f;
        } else if (type == 0) {
            turn = -1.5707964f;
            scale = 0.8f;
        }
        m_preview.m_render.InitRenderInfo({0, turn, 0}, m_preview.m_render.m_centre, scale, {0, 2.4f, 4.0f},
                                          {0, 0, 0}, eng::video::SColor(0xFFFFFFFFu));
    }
    m_picture = m_preview.m_picture;
    if (row->id != uint32_t(kChestShopBuyVipGoods))
        Put(m_descriptionText, ChestShopBuyDescription(*row).c_str());
    Put(m_nameText, StoreName(*row).c_str());
}

// Opening takes two steps: the coupon's item names the target goods here, and
// SetStoreInCouponDialog fills in the prices when that row arrives. The index is a bag index and
// is not used for closing.
void DlgChestShop::ShowUsingCouponDialog(bool show, int index)
{
    UsingCouponInfo& c = m_couponInfo;
    if (!c.panel)
        c.panel = Find("bgcoupongroup");
    SetClipVisible(c.panel, show);
    if (!show) {
        // With the target at 0, a row that arrives after closing is turned away by
        // SetStoreInCouponDialog.
        c.targetStoreId = 0;
        c.percentage = 0;
        c.picture.clear();
        m_couponItem = nullptr;
        Put(Find("bgcoupongroup.txtPriceOrigin01"), "");
        Put(Find("bgcoupongroup.txtPriceCurrent01"), "");
        return;
    }
    GameRoomUserItem* entry = BagEntry(index);
    const ItemPrototype* proto = entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
    m_couponItem = entry;
    if (!proto)
        return;
    SetNameInTxtCh(entry, Find("bgcoupongroup.txttitle"));
    // Kept when the dialog closes, because FinishBuyArticle puts the name into its coupon texts
    // later.
    m_couponName = m_itemName;
    // The item's row describes the coupon: c4_13[5] is the id of the goods it applies to, c4_13[4]
    // the percentage SetShopItemPrice uses.
    c.targetStoreId = int(proto->c4_13[5]);
    c.percentage = int(proto->c4_13[4]);
    if (CGameSession* session = CGameSession::s_instance.get()) {
        // Flag and wait are set before the request goes out; SetStoreInCouponDialog ends both.
        m_itemRequestPending = true;
        StartItemRequestWait(kChestShopBuyCouponWait);
        session->SendGetSpecificStore(unsigned(c.targetStoreId));
    }
}

void DlgChestShop::SetStoreInCouponDialog(int storeId, const Store& row)
{
    // Ended before any test, so a reply for a closed dialog or for other goods does not leave the
    // wait running.
    EndItemRequestWait(kChestShopBuyCouponWait);
    m_itemRequestPending = false;
    UsingCouponInfo& c = m_couponInfo;
    if (!c.panel || !c.panel->m_visible || storeId == 0 || storeId != c.targetStoreId)
        return;
    // Kept as a copy, since the sure button buys from it after this call has returned.
    c.target = row;
    Put(Find("bgcoupongroup.txtPriceOrigin"), MenuText(250));
    Put(Find("bgcoupongroup.txtPriceCurrent"), MenuText(251));
    SetShopItemPrice(&c.target, Find("bgcoupongroup.txtPriceOrigin01"), false);
    SetShopItemPrice(&c.target, Find("bgcoupongroup.txtPriceCurrent01"), true);
    SetStoreModelInCouponDialog(c);
}

void DlgChestShop::SetShopItemPrice(Store* row, fplayer::character* text, bool withCoupon)
{
    if (!row || !text)
        return;
    int code = 2;
    if (row->MoneyType(0) != 0)
        code = 3;
    else if (_app_sale_channel == "android_cm" && m_curTab == kChestShopBuyCarrierTab)
        code = 5;
    // The coupon's percentage works on the already discounted p0, not on the list price, so the
    // two reductions apply one after the other.
    const int p0 = GetPrice(int(std::min<uint32_t>(row->Price(0), INT_MAX)), int(std::min<uint32_t>(row->pricePercent, 100000)));
    const int amount = withCoupon ? GetPrice(p0, m_couponInfo.percentage) : p0;
    Put(text, GetMoneyTextOrAvatarName(code, amount).str().c_str());
    SetClipVisible(text, true);
}

bool DlgChestShop::CouponDialogClicked(const fplayer::character* ch)
{
    UsingCouponInfo& c = m_couponInfo;
    if (!ch || !c.panel || !c.panel->m_visible)
        return false;
    if (ch == Find("bgcoupongroup.btnSure")) {
        const ItemPrototype* proto =
            m_couponItem && m_couponItem->m_item ? m_couponItem->m_item->GetProto() : nullptr;
        // c.target may still hold an earlier coupon's goods while the new row is on its way.
        // Target id 500 against targetStoreId 620 is not ready, and the button then only closes
        // the dialog.
        const bool ready = proto && c.target.id != 0 && int(c.target.id) == c.targetStoreId;
        if (ready) {
            m_boughtCopy = c.target;
            // Index -1 says there is no goods cell, so BuyStore picks none to animate. Buying
            // comes before the closing call, which resets the target and m_couponItem.
            BuyStore(&m_boughtCopy, 0, -1, proto->id);
        }
        ShowUsingCouponDialog(false, -1);
        return true;
    }
    if (ch == Find("bgcoupongroup.btnCancel")) {
        ShowUsingCouponDialog(false, -1);
        return true;
    }
    return false;
}
