// The shop's goods list: pages of a tab fetched four at a time, the cells filled from them, goods
// selection with trying on, and scrolling to a goods or item another screen asked for.
#include "Game/menu/DlgChestShop.h"

#include "Game/menu/DlgShopBuyList.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ItemRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/gallery/DlgGalleryList.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kChestShopListFishTab = 3;
constexpr int kChestShopListVisibleRows = 2;
constexpr float kChestShopListSnapLimit = 1000.0f;
constexpr float kChestShopListSnapSpeed = 0.6f;
constexpr int kChestShopListVipGoods = 441;
constexpr int kChestShopListGuildStone = 1123;
constexpr int kChestShopListGuildStoneByCoin = 1381;
constexpr float kChestShopListPreviewScale = 3.3f;
// A goods cell sounds apart from the buttons.
constexpr int kChestShopListCellSound = 61;

std::string ChestShopListDescription(const Store& row)
{
    std::string text;
    CDbStringMgr<String_Store>::GetUtf8String(int(row.descriptionId), text, MULTILANG(CStringManager::m_nLanguage),
                                              false);
    return text;
}

// A fish's creation values against the base they are shown from: speed 800, endurance 100, and
// the health shown in the cell's blood group.
constexpr int kChestShopListSpeedColumn = 12;
constexpr int kChestShopListEnduranceColumn = 13;
constexpr int kChestShopListBloodColumn = 16;
constexpr int kChestShopListBaseSpeed = 800;
constexpr int kChestShopListBaseEndurance = 100;

// "label +n" or "label -n" through the language's texts 1545 and 1546.
std::string ChestShopListAttributeLine(int label, long long delta)
{
    // The sign is part of the text, so the number goes in without it: speed 750 gives a delta of
    // -50, text 1546 and the number 50.
    const int format = delta >= 0 ? 1545 : 1546;
    return std::string(CStringManager::GetString(label)) + " " +
           FillText(CStringManager::GetString(format), {delta >= 0 ? delta : -delta}, 255);
}

// Tab 0 and tabs from kTabSlots up are refused; callers test this before they index m_goodsTotal.
bool ChestShopListTabValid(int tab)
{
    return tab >= 1 && tab < DlgChestShop::kTabSlots;
}

} // namespace

// The unit is looked up by guid at each call instead of being kept, so a fish that can no longer
// be found gives null and callers must check.
GameUnit* DlgChestShop::ViewUnit() const
{
    return m_viewFishGuid ? dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(m_viewFishGuid)) : nullptr;
}

// Switches the preview to the unit of this guid. The guid is stored first because the refresh
// takes its snapshot through ViewUnit; a guid that finds no unit empties the whole preview.
void DlgChestShop::SetViewFish(uint64_t guid)
{
    m_viewFishGuid = guid;
    if (ViewUnit()) {
        RefreshViewFishModel(guid);
        return;
    }
    m_previewSource = nullptr;
    // 0 means the preview comes from a unit, 1 from goods, -1 from nothing.
    m_previewSourceIsGoods = -1;
    m_unitValues.clear();
    m_viewModel.reset();
    m_viewRaceName.clear();
}

void DlgChestShop::RefreshViewFishModel(uint64_t guid)
{
    GameUnit* unit = guid ? dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(guid)) : nullptr;
    if (!unit)
        return;
    m_viewModel.reset(CreateUnitFishModel(unit));
    m_previewSource = unit;
    m_previewSourceIsGoods = 0;
    kqv::string_t<512> race;
    if (const Player* fish = dynamic_cast<const Player*>(unit))
        GetCharacterName(int(fish->m_race), race);
    m_viewRaceName = race.str();
    // The expression manager is given the raw pointer, so it has to be set up again for the new
    // model.
    if (m_expressionMgr)
        m_expressionMgr->InitForDLG(m_viewModel.get(), nullptr, m_pMenu);
    // The snapshot trying on restores.
    m_unitValues.clear();
    if (GameUnit* viewed = ViewUnit())
        for (unsigned k = 0; k < viewed->GetValuesCount(); ++k)
            m_unitValues[k] = viewed->GetUInt32Value(k);
}

// The shop counts what the server announced, which can exceed what is cached: a tab with 10 goods
// and 4 fetched counts 10. The bag's fish tab counts the aquarium's fish instead of items.
int DlgChestShop::GetCurListNum() const
{
    if (m_isShopFace)
        return ChestShopListTabValid(m_curTab) ? m_goodsTotal[m_curTab] : 0;
    if (m_curTab == kChestShopListFishTab) {
        Aquarium* tank = Aquarium::s_instance.get();
        return tank ? tank->GetFishNum(false) : 0;
    }
    const auto it = m_bagItems.find(m_curTab);
    return it == m_bagItems.end() ? 0 : int(it->second.size());
}

// Sets the list up again for the current face and tab. The book is reset first, then told its
// callbacks, count and clips; the scroll geometry follows because it is measured from those clips,
// and the goods request comes after them because it reads the book's item count.
void DlgChestShop::InitListBook()
{
    m_iconChars.clear();
    // The touch area is carried across the reset by hand, since nothing below sets it again.
    fplayer::character* touchArea = m_book.m_pTouchArea;
    m_book.ResetBook();
    m_book.m_pTouchArea = touchArea;
    m_book.SetCommonInfo(m_pMenu, this, &DlgChestShop::SetGoodListItem, &DlgChestShop::ClearItemList, true);
    const int count = GetCurListNum();
    m_book.SetItemCount(count);
    fplayer::character* group = Find("bgshopgroup");
    fplayer::character* scrollBar = Find("bgScrollbargroup");
    if (count > 0) {
        SetClipVisible(group, true);
        // Two rows of two fit, so the bar appears from the fifth entry on.
        SetClipVisible(scrollBar, count > kChestShopListVisibleRows * 2);
    }
    m_book.SetAxis(2);
    m_book.m_pListClip = group;
    m_book.m_pSlotClip0 = m_cells[0].items[0].cell ? Find("bgshopgroup.bgshopitem01") : nullptr;
    m_book.m_pSlotClip1 = m_cells[1].items[0].cell ? Find("bgshopgroup.bgshopitem02") : nullptr;
    m_book.m_perRow = 2;
    m_book.m_visibleRows = kChestShopListVisibleRows;
    m_book.m_slotCount = m_book.m_slotRows = kRows;
    m_book.m_pScrollBarClip = scrollBar;
    m_book.m_pBarButton = m_chScrollBar;
    m_book.m_snapStepLimit = kChestShopListSnapLimit;
    m_book.m_snapSpeed = kChestShopListSnapSpeed;
    SetClipFrame(group, 0);
    ClearItemList();
    if (group && m_book.m_pSlotClip0 && m_book.m_pSlotClip1) {
        // The row pitch is measured as the distance between the first two slots. An odd count
        // rounds up to a whole row: 5 goods take 3 rows, so the content is 3 pitches high in a
        // window of 2.
        const float pitch = GetClipMember(m_book.m_pSlotClip1, "_y") - GetClipMember(m_book.m_pSlotClip0, "_y");
        const float rows = float((count + 1) / 2);
        m_book.m_scrollBar.Init(2, m_pMenu, scrollBar, pitch * kChestShopListVisibleRows, pitch * rows);
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
        m_book.Rebind();
    }
    if (m_isShopFace)
        SendGetStoreGoods(m_curTab);
    const bool fishTab = !m_isShopFace && m_curTab == kChestShopListFishTab;
    SetClipVisible(Find("modelshow.btnpiliang"), false);
    SetClipVisible(Find("modelshow.btnsuo"), false);
    SetClipVisible(m_chPrevFish, !fishTab);
    SetClipVisible(m_chNextFish, !fishTab);
    if (fishTab) {
        SetClipVisible(m_chClear, false);
        Put(Find("modelshow.btn01.text"), CStringManager::GetString(1835));
        for (fplayer::character* ch : {m_chBuyBtn, m_chGiftBtn}) {
            SetClipVisible(ch, true);
            AddACtl(ch, m_pDlgChr);
        }
    }
    // The empty slot call hides its cell, so the cell is shown again afterwards to leave one blank
    // frame in an empty list.
    if (count == 0) {
        ShowAnEmptyItemSlot(0, 0);
        SetClipVisible(m_cells[0].items[0].cell, true);
    }
}

// Asks for the next page of a tab, continuing behind the goods already cached. Nothing is sent
// when the cache is complete or its paging has ended; the cached list is just shown and enabled
// again.
void DlgChestShop::SendGetStoreGoods(STORE_TAB_TYPE tab)
{
    if (!ChestShopListTabValid(tab))
        return;
    const auto it = m_goodsCache.find(tab);
    const int cached = it == m_goodsCache.end() ? 0 : int(it->second.size());
    if (cached > 0 && (cached == m_book.m_itemCount || m_pagingEnded[tab])) {
        m_book.m_bEnabled = 1;
        SetClipVisible(Find("bgshopgroup"), true);
        SetClipVisible(Find("bgScrollbargroup"), m_book.m_itemCount > kChestShopListVisibleRows * 2);
        CompAllCtlRAuto(true);
        return;
    }
    // Before the first page of a tab the list stays hidden and disabled until
    // FillGoodListWithNewData finds goods.
    if (it == m_goodsCache.end()) {
        SetClipVisible(Find("bgshopgroup"), false);
        m_book.m_bEnabled = 0;
    }
    m_pageReceived = false;
    // Both ends of the range are inclusive: with pages of 4 and 8 goods cached it asks for 8 to
    // 11.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendGetStoreGoods(tab, cached, cached + kPageGoods - 1, m_goodsRequestTail);
}

// Takes one page into the tab's cache, then redraws and retries a pending search. The first page
// is stored as it comes; later ones may overlap the cache and are filtered by store id.
void DlgChestShop::ReceiverGoodsList(STORE_TAB_TYPE tab, const std::vector<Store>& goods, int total)
{
    // The wait ends before the checks, so a refused page cannot leave the dialog busy.
    m_pageReceived = true;
    m_busy = false;
    if (!ChestShopListTabValid(tab)) {
        LOG_E("DlgChestShop::ReceiverGoodsList: tab %d is not a shop tab", tab);
        return;
    }
    // The total sizes the list and its scroll range, so a value outside 0 to kMaxTabGoods is
    // clamped: -3 becomes 0.
    if (total < 0 || total > kMaxTabGoods) {
        LOG_W("DlgChestShop::ReceiverGoodsList: tab %d announces %d goods, %d kept", tab, total,
              std::clamp(total, 0, kMaxTabGoods));
        total = std::clamp(total, 0, kMaxTabGoods);
    }
    if (tab == kChestShopListFishTab) {
        if (Game* game = Game::getInstance())
            game->m_bShopTab3HasGoods = total > 0;
        if (total == 0)
            return;
    }
    if (goods.empty()) {
        ResetAllCells();
        for (_st_two_items& row : m_cells)
            for (_st_article& a : row.items)
                a.Enable(false);
        // An empty tab still shows where its goods would be.
        if (total == 0)
            SetClipVisible(m_cells[0].items[0].cell, true);
        return;
    }
    auto it = m_goodsCache.find(tab);
    size_t added = 0;
    if (it == m_goodsCache.end()) {
        std::vector<_shop_goods>& list = m_goodsCache[tab];
        for (const Store& s : goods) {
            if (int(list.size()) >= total)
                break;
            // The index is the position in the list, which keeps it ascending without gaps;
            // FindGoods relies on that order for its binary search.
            list.push_back({int(list.size()), s});
        }
        added = list.size();
    } else {
        std::vector<_shop_goods>& list = it->second;
        CGameSession* session = CGameSession::s_instance.get();
        for (const Store& s : goods) {
            if (session)
                session->AddNewStoreInMap(int(s.id), s);
            const bool known =
                std::any_of(list.begin(), list.end(), [&s](const _shop_goods& g) { return g.store.id == s.id; });
            // Goods already listed are skipped without using up an index, and nothing is added
            // beyond the announced total.
            if (known || int(list.size()) >= total)
                continue;
            list.push_back({int(list.size()), s});
            ++added;
        }
    }
    // A page that brings nothing new would be asked for again every frame.
    if (added == 0) {
        LOG_W("DlgChestShop::ReceiverGoodsList: a page of tab %d added no goods; its paging ends", tab);
        // SendGetStoreGoods checks this flag and then serves the tab from the cache, even below
        // the announced total.
        m_pagingEnded[tab] = true;
    }
    // The total must be set before the refill, which reads it through GetCurListNum.
    m_goodsTotal[tab] = total;
    FillGoodListWithNewData();
    if (m_locateStore)
        LocateSpecialItem();
    if (DlgShopBuyList* list = BuyList())
        list->SetNeedInfo(nullptr, nullptr, 0);
    CloseShopBuyList();
}

// Refreshes count, scroll range and visible cells without resetting the book, so the rows are
// refilled from the book's present first index when a page arrives.
void DlgChestShop::FillGoodListWithNewData()
{
    const int count = GetCurListNum();
    m_book.m_itemCount = count;
    if (count > 0) {
        m_book.m_bEnabled = 1;
        SetClipVisible(Find("bgshopgroup"), true);
        SetClipVisible(Find("bgScrollbargroup"), count > kChestShopListVisibleRows * 2);
    }
    m_book.UpdateMoveScope();
    // A negative first index counts as 0. Each row then takes two entries: from first 4, the rows
    // start at 4, 6 and so on.
    const int first = std::max(0, m_book.m_firstItemIdx);
    for (int r = 0; r < kRows; ++r)
        SetGoodListItem(r, first + 2 * r, 2);
    if (m_book.m_pSlotClip0) {
        const float pitch = GetClipMember(m_book.m_pSlotClip1, "_y") - GetClipMember(m_book.m_pSlotClip0, "_y");
        m_book.m_scrollBar.Init(2, m_pMenu, m_book.m_pScrollBarClip, pitch * kChestShopListVisibleRows,
                                pitch * float((count + 1) / 2));
    }
}

// Returns null for an index whose page has not arrived yet. The pointer goes into the cache's
// vector, so it must not be kept past the next page; ClickArticles copies the goods.
const DlgChestShop::_shop_goods* DlgChestShop::FindGoods(STORE_TAB_TYPE tab, int index) const
{
    const auto it = m_goodsCache.find(tab);
    if (it == m_goodsCache.end() || index < 0)
        return nullptr;
    const std::vector<_shop_goods>& list = it->second;
    const auto at = std::lower_bound(list.begin(), list.end(), index,
                                     [](const _shop_goods& g, int i) { return g.index < i; });
    return at != list.end() && at->index == index ? &*at : nullptr;
}

// Fills one row and returns the first index of the next one, also when the row is out of range. On
// the bag face the same callback hands over to SetEquipListItem, so the book needs only one.
int DlgChestShop::SetGoodListItem(int row, int firstIndex, int columns)
{
    if (!m_isShopFace)
        return SetEquipListItem(row, firstIndex, columns);
    m_needMoreGoods = true;
    if (row < 0 || row >= kRows)
        return firstIndex + 2;
    for (int column = 0; column < 2; ++column) {
        _st_article& a = m_cells[size_t(row)].items[column];
        // Clearing comes before the index check, so a cell past the end, such as the right one in
        // the last row of 5 goods, is left blank.
        ClearAGood(row, column);
        const int index = firstIndex + column;
        if (!ChestShopListTabValid(m_curTab) || index < 0 || index >= m_goodsTotal[m_curTab])
            continue;
        const _shop_goods* goods = FindGoods(m_curTab, index);
        if (!goods) {
            // Drawn again when its page arrives.
            CloseShopBuyList();
            break;
        }
        const Store& s = goods->store;
        // The cell is being reused: entries of goods that showed in it before go first, so a
        // display callback stands for one goods id only.
        for (auto icon = m_iconChars.begin(); icon != m_iconChars.end();)
            icon = icon->second == a.displayCallback ? m_iconChars.erase(icon) : std::next(icon);
        m_iconChars[s.id] = a.displayCallback;
        a.Enable(true);
        SetClipVisible(a.bgLabel, false);
        Put(a.txtLvLimit, "");
        if (m_triedOnStore && m_triedOnStore->id == s.id)
            a.ShowLight(ORDERCARD_SELECTED);
        Put(a.txtName, StoreName(s).c_str());
        ShowGoodsAttributes(a, s);
        // This finds its cell through m_iconChars, so it must run after the entry above is set.
        ShowShopItemName(row, s.id);
        SetStoreModel(&s, a.preview, dynamic_cast<Player*>(ViewUnit()), false);
        SetClipVisible(a.btnPrice, true);
        ShowCellPrice(a, s);
    }
    return firstIndex + 2;
}

// Builds the attribute lines for a fish or for a single item; other goods, item sets included,
// return early and keep the field as ClearAGood hid it.
void DlgChestShop::ShowGoodsAttributes(_st_article& a, const Store& s)
{
    std::string line;
    bool shown = false;
    if (s.goodsKind[0] == 1) {
        CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>(true, false, false);
        if (!races || !races->GetEntry(s.goodsId[0]))
            return;
        PlayerCreateInfo info;
        Game* game = Game::getInstance();
        // Without creation data the speed is set to the base, so no speed line appears.
        if (!game || !game->GetCreateInfoItem(unsigned(s.goodsId[0]), info))
            info.c10_20[kChestShopListSpeedColumn - 10] = kChestShopListBaseSpeed;
        Put(a.bloodText, DlgBase::GetNumTxtWest(int(info.c10_20[kChestShopListBloodColumn - 10])).c_str());
        SetClipVisible(a.bgBloodGroup, true);
        const long long speed = int32_t(info.c10_20[kChestShopListSpeedColumn - 10]);
        const long long endurance = int32_t(info.c10_20[kChestShopListEnduranceColumn - 10]);
        if (speed != kChestShopListBaseSpeed)
            line = ChestShopListAttributeLine(1495, speed - kChestShopListBaseSpeed);
        // An endurance of 0 or less counts as not given; 120 gives +20 and exactly 100 gives no
        // line.
        if (endurance > 0 && endurance != kChestShopListBaseEndurance)
            line += (line.empty() ? "" : "\n") +
                    ChestShopListAttributeLine(1496, endurance - kChestShopListBaseEndurance);
        shown = speed != 0 || (endurance > 0 && endurance != kChestShopListBaseEndurance);
    } else if (s.goodsKind[0] == 0 && s.GoodsInUse() == 1) {
        CTableCache<ItemPrototype>* items = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
        const ItemPrototype* proto = items ? items->GetEntry(s.goodsId[0]) : nullptr;
        // The attributes lie in pairs, type then value: slot 3 is attrs[6] and attrs[7]. Only
        // positive values get a line.
        for (int slot = 0; proto && slot < 9; ++slot)
            if (const int value = int32_t(proto->attrs[2 * slot + 1]); value > 0)
                line += (line.empty() ? "" : "\n") +
                        ChestShopListAttributeLine(ItemPrototype::GetItemStrId(int(proto->attrs[2 * slot])), value);
        shown = !line.empty();
    } else {
        return;
    }
    if (a.txtAttribute)
        a.SetTxtAttrInfo(m_pMenu, line.c_str());
    SetClipVisible(a.txtAttribute, shown);
}

// Returns a cell to its blank state but keeps its frame visible; it stays disabled, and so ignores
// clicks, until it is filled again.
void DlgChestShop::ClearAGood(int row, int column)
{
    if (row < 0 || row >= kRows || column < 0 || column > 1)
        return;
    _st_article& a = m_cells[size_t(row)].items[column];
    SetClipVisible(a.cell, true);
    if (a.txtAttribute)
        a.SetTxtAttrInfo(m_pMenu, "");
    SetClipVisible(a.btnPrice, false);
    Put(a.txtLabel, "");
    Put(a.txtName, "");
    Put(a.txtPrepaidBuy, "");
    SetClipVisible(a.txtAttribute, false);
    a.StopBuyButtonAim(nullptr, 0);
    a.SetBuyBtnVisible(true);
    a.ResetArticle(true, !(m_curTab == kChestShopListFishTab && !m_isShopFace));
    StopClipOnFrame(a.animeBuy, 0);
    a.m_enabled = false;
}

void DlgChestShop::ClearItemList()
{
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2; ++c)
            ClearAGood(r, c);
    CloseShopBuyList();
}

void DlgChestShop::ResetAllCells()
{
    const bool hideBlood = !(m_curTab == kChestShopListFishTab && !m_isShopFace);
    for (_st_two_items& row : m_cells)
        for (_st_article& a : row.items) {
            a.ResetArticle(false, hideBlood);
            if (m_isShopFace)
                a.SetBuyBtnVisible(true);
        }
}

// Cells are reset only when the list was really open, so callers may use this at any time without
// disturbing the cells.
void DlgChestShop::CloseShopBuyList()
{
    auto* lgm = dynamic_cast<LGM*>(m_pMenu);
    DlgBase* list = lgm ? lgm->GetDlg(LGM::DLG_BUY_LIST) : nullptr;
    if (list && list->IsShow()) {
        list->Show(false);
        ResetAllCells();
    }
}

// Picks a first index that is even, since rows start on even entries, and holds back from the end.
// With pages of 4 and 10 entries, found 9 gives min(9, 6) = 6 and found 5 gives 4; fewer entries
// than a page give 0.
int DlgChestShop::LocateFirstIndex(int found, int count)
{
    const int first = std::max(0, std::min(found, count - kPageGoods));
    return first - first % 2;
}

// Scrolls to the goods or item another screen asked for. A search that misses stays pending while
// the tab still has goods to come, and ReceiverGoodsList tries again after the next page.
void DlgChestShop::LocateSpecialItem()
{
    if (!m_locateStore && !m_locateItem)
        return;
    if (m_locateTab != m_curTab) {
        m_locateStore = false;
        return;
    }
    // Goods can be searched by store id or by the id of their first content; items go by prototype
    // id.
    const int key = m_locateItem || m_locateByStoreId ? m_locateKey : m_locateId;
    int found = -1, received = 0, total = 0;
    if (m_locateStore) {
        const auto it = m_goodsCache.find(m_curTab);
        if (it != m_goodsCache.end()) {
            const std::vector<_shop_goods>& list = it->second;
            received = int(list.size());
            for (int k = 0; k < received && found < 0; ++k) {
                const Store& s = list[size_t(k)].store;
                const int value = m_locateByStoreId ? int(s.id) : s.goodsId[0];
                if (value == key)
                    found = k;
            }
        }
        total = ChestShopListTabValid(m_curTab) ? m_goodsTotal[m_curTab] : 0;
    } else {
        const auto it = m_bagItems.find(m_curTab);
        if (it != m_bagItems.end()) {
            const std::vector<GameRoomUserItem*>& list = it->second;
            received = int(list.size());
            for (int k = 0; k < received && found < 0; ++k)
                if (list[size_t(k)] && list[size_t(k)]->m_item && list[size_t(k)]->m_item->m_protoId == key)
                    found = k;
        }
        total = received;
    }
    if (found < 0) {
        // With 8 of 20 goods received the search waits; with all 20 received, or for owned items,
        // which have no pages, a miss ends it.
        if (received >= total)
            m_locateStore = m_locateItem = false;
        return;
    }
    // The number received is used rather than the total, so the list is not sent past the goods
    // already cached.
    m_book.SetFirstItemIdx(LocateFirstIndex(found, received));
    // The rows are filled through the face's own callback: goods on the shop, owned items in the bag.
    m_book.Rebind();
    m_locateStore = m_locateItem = false;
}

// Handles a tap on the list, not the end of a drag. The first enabled, visible cell under the
// cursor takes the click and ends the loop.
void DlgChestShop::OnClickedBtnScroll(int controller, const RoradeVO::Cursor& cursor)
{
    if (m_dragged || m_book.m_moveState != BookImpl::MOVE_CLICKED)
        return;
    for (int k = 0; k < kCells; ++k) {
        _st_article& a = m_cells[size_t(k / 2)].items[k % 2];
        if (!a.IsEnable() || !a.cell || !a.cell->m_visible || !a.IsArticleClicked(controller, cursor))
            continue;
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kChestShopListCellSound), a.btnShop, 0);
        ResetAllCells();
        if (!m_isShopFace) {
            // The fish tab's check box marks the fish for breaking; elsewhere the cell is chosen.
            if (!_st_article::HitTest(a.btn01, cursor) || !ClickFishCheck(k))
                ClickEquipments(k);
            return;
        }
        // A result of 1 means the click took the tried-on goods off again, so the selection and
        // the parser's article id are cleared as well.
        if (ClickArticles(k) == 1) {
            a.SetBuyBtnVisible(true);
            ShowDefaultPanels();
            m_selectedCell = m_selectedIndex = -1;
            if (TuitionParser* parser = TuitionParser::s_instance.get())
                parser->m_shopArticleId = 0;
        } else {
            a.ClickArticle(controller, cursor);
            if (TuitionParser* parser = TuitionParser::s_instance.get())
                parser->m_shopArticleId = m_selectedStorePtr ? int(m_selectedStorePtr->id) : 0;
        }
        return;
    }
}

// Selects the goods of a cell and tries it on, or takes it off when the same goods is clicked
// again. It returns 1 only for taking off; 0 covers both a new choice and goods not found.
int DlgChestShop::ClickArticles(int cell)
{
    if (cell < 0 || cell >= kCells)
        return 0;
    if (m_selectedArticle)
        m_selectedArticle->ShowLight(ORDERCARD_SHOP);
    // Cells are numbered on screen, goods by their place in the whole tab: with the list at index
    // 4, cell 3 is goods 7.
    const int index = cell + std::max(0, m_book.m_firstItemIdx);
    m_selectedCell = cell;
    m_selectedIndex = index;
    const _shop_goods* goods = FindGoods(m_curTab, index);
    if (!goods)
        return 0;
    // The tried-on goods is the selected copy itself: its id is taken before the copy changes.
    const uint32_t triedOnId = m_triedOnStore ? m_triedOnStore->id : 0;
    // The goods is copied, so m_selectedStorePtr and m_triedOnStore stay valid when a later page
    // makes the cache's vector grow.
    m_selectedStore = goods->store;
    m_selectedStorePtr = &m_selectedStore;
    DlgShopBuyList* list = BuyList();
    if (list)
        list->SetNeedInfo(m_selectedStorePtr, nullptr, cell);
    _st_article& article = m_cells[size_t(cell / 2)].items[cell % 2];
    const int kind = m_selectedStore.goodsKind[0];
    // Items are shown on the viewed fish, so a shop fish in the preview is replaced first; goods
    // of kind 1 take the preview over and hide the arrows to other fish.
    if (kind == 0) {
        RecoverFishModel();
    } else if (kind == 1) {
        m_previewIsShopFish = true;
        m_viewModel.reset(GetViewModel(&m_selectedStore, ViewUnit(), kChestShopListPreviewScale));
        m_previewSource = &m_selectedStore;
        m_previewSourceIsGoods = 1;
        m_viewRaceName = StoreName(m_selectedStore);
        if (m_expressionMgr)
            m_expressionMgr->InitForDLG(m_viewModel.get(), nullptr, m_pMenu);
        SetClipVisible(m_chPrevFish, false);
        SetClipVisible(m_chNextFish, false);
    }
    SetClipVisible(m_chRating, false);
    kqv::string_t<512> storeName;
    GetStoreAttriName(&m_selectedStore, storeName);
    const std::string name = storeName.str();
    ClearGoodsTexts();
    // Kinds from 2 up are neither worn nor viewed as fish, so the cell's own preview is used and
    // the fish controls are hidden.
    if (kind >= 2) {
        const bool vip = m_selectedStore.id == uint32_t(kChestShopListVipGoods);
        Put(vip ? m_chVip : m_chInfo, name.c_str());
        for (fplayer::character* ch : {m_chVipPreview, m_chPaper[1]})
            SetClipVisible(ch, vip);
        for (fplayer::character* ch : {m_chModelBg, m_ch2DPreview, m_chPropBall, m_chPaper[0], m_chLine})
            SetClipVisible(ch, !vip);
        m_detailPreview = article.preview;
        for (fplayer::character* ch : {m_chPreview, m_chViewModelBtn, m_chPrevFish, m_chNextFish, m_chClear})
            SetClipVisible(ch, false);
    } else {
        Put(m_chInfo, name.c_str());
        std::string left, right;
        if (kind == 0)
            GetAvatarAttributeString(&m_selectedStore, left, right);
        else
            GetFishAttributeString(m_selectedStore.goodsId[0], left, right, nullptr);
        CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>(true, false, false);
        if (kind == 1 && races && races->GetEntry(m_selectedStore.goodsId[0])) {
            SetClipVisible(m_chRating, true);
            DlgGalleryList::ShowStar(m_pMenu, m_pDlgChr, DlgGalleryList::GetFishHalfStarNum(m_selectedStore.goodsId[0]));
        }
        Put(m_chFishAttrHp, left.c_str());
        Put(m_chFishAttrSpeed, right.c_str());
        if (left.empty() && right.empty())
            Put(m_chIntroduce, ChestShopListDescription(m_selectedStore).c_str());
    }
    // One guild stone per account: buying another is refused while one is owned.
    const bool guildStone = m_selectedStore.id == uint32_t(kChestShopListGuildStone) ||
                            m_selectedStore.id == uint32_t(kChestShopListGuildStoneByCoin);
    const bool noBuy = (m_selectedStore.flags & (1u << 15)) || (guildStone && IsGuildStoneOwned());
    StopClipOnFrame(m_chBuyBtn, noBuy ? 2 : 0);
    Put(Find("modelshow.btn01.text"), CStringManager::GetString(209));
    // Giving needs a friend close enough for this kind of goods.
    const bool noFriend =
        !list || list->GetFriendNumOfIntimacySatifiedWith(DlgShopBuyList::GetGoodsSendType(&m_selectedStore, nullptr)) < 1;
    // A missing buy list counts as having no suitable friend, so giving is refused then.
    const bool noGift = noFriend || (m_selectedStore.flags & Store::kNoGift) ||
                        m_selectedStore.id == uint32_t(kChestShopListGuildStone);
    StopClipOnFrame(m_chGiftBtn, noGift ? 2 : 0);
    for (fplayer::character* ch : {m_chBuyBtn, m_chGiftBtn}) {
        SetClipVisible(ch, true);
        AddACtl(ch, m_pDlgChr);
    }
    // Goods with several parts start from the saved outfit. ResetAvatar also empties
    // m_triedOnProtos, so when such a set is clicked again, the loop below has nothing left to
    // take off.
    if (m_selectedStore.GoodsInUse() > 1 && !m_previewIsShopFish)
        ResetAvatar();
    int result = 0;
    if (m_triedOnStore && triedOnId == m_selectedStore.id) {
        Player* player = dynamic_cast<Player*>(ViewUnit());
        for (uint32_t k = 0; k < m_selectedStore.GoodsInUse(); ++k) {
            if (m_selectedStore.goodsKind[k] != 0)
                continue;
            const uint32_t proto = uint32_t(m_selectedStore.goodsId[k]);
            const auto at = std::find(m_triedOnProtos.begin(), m_triedOnProtos.end(), proto);
            // A part that gave way to another item in the same slot is no longer listed, so the
            // newer item is left on.
            if (at == m_triedOnProtos.end())
                continue;
            if (player && m_viewModel)
                player->EquipAvatar(proto, m_viewModel.get(), false);
            m_triedOnProtos.erase(at);
        }
        m_triedOnStore = nullptr;
        result = 1;
    } else {
        SetAvatar(&m_selectedStore);
        m_triedOnStore = &m_selectedStore;
        m_selectedArticle = &article;
    }
    CloseShopBuyList();
    article.SetBuyBtnVisible(true);
    article.SetTxtBuyInfo(m_pMenu, CStringManager::GetString(m_curTab == 14 ? 209 : 816));
    return result;
}

// Records each item of the goods and, if there is a preview model, puts it on; contents of other
// kinds are passed over.
void DlgChestShop::SetAvatar(Store* store)
{
    Player* player = dynamic_cast<Player*>(ViewUnit());
    if (!store || !player)
        return;
    for (uint32_t k = 0; k < store->GoodsInUse(); ++k)
        if (store->goodsKind[k] == 0) {
            // Without a preview model of its own the aquarium's fish would be dressed instead.
            if (m_viewModel)
                player->EquipAvatar(uint32_t(store->goodsId[k]), m_viewModel.get(), true);
            AddPreviewAvatar(uint32_t(store->goodsId[k]));
        }
}

// Keeps at most one tried item per equip slot and no id twice.
void DlgChestShop::AddPreviewAvatar(unsigned int prototype)
{
    auto slotOf = [](unsigned proto) {
        ItemPrototype row;
        if (CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>())
            table->GetEntry(int(proto), &row);
        return ItemPrototype::GetValidEquipSlotByType(row.c4_13[7]);
    };
    const unsigned slot = slotOf(prototype);
    // With items 10 and 20 in one slot, trying 20 removes 10; trying 20 again leaves the list as
    // it is.
    m_triedOnProtos.erase(std::remove_if(m_triedOnProtos.begin(), m_triedOnProtos.end(),
                                         [&](uint32_t p) { return p != prototype && slotOf(p) == slot; }),
                          m_triedOnProtos.end());
    if (std::find(m_triedOnProtos.begin(), m_triedOnProtos.end(), prototype) == m_triedOnProtos.end())
        m_triedOnProtos.push_back(prototype);
}

// Undoes all trying on: the saved values go back first, because the player then reloads the
// preview model.
void DlgChestShop::ResetAvatar()
{
    GameUnit* unit = ViewUnit();
    if (!unit)
        return;
    for (const auto& [index, value] : m_unitValues)
        unit->SetU32Value(index, value);
    if (auto* player = dynamic_cast<Player*>(unit); player && m_viewModel)
        player->ReloadPlayerModel(m_viewModel.get(), -1, false);
    m_previewSource = unit;
    m_previewSourceIsGoods = 0;
    m_triedOnProtos.clear();
}

// Brings the viewed fish back after a shop fish. The unit's values are restored before
// SetViewFish, which takes a new snapshot of them; the other way round, the snapshot could keep
// tried-on values.
void DlgChestShop::RecoverFishModel()
{
    if (m_previewIsShopFish) {
        ResetAvatar();
        SetViewFish(m_viewFishGuid);
        m_previewIsShopFish = false;
    }
    SetFishModelElementsVisible(true);
    ClearGoodsTexts();
}

void DlgChestShop::ShowShopItemName(int row, uint32_t storeId)
{
    const auto it = m_goodsCache.find(m_curTab);
    if (row < 0 || row >= kRows || it == m_goodsCache.end())
        return;
    for (const _shop_goods& g : it->second) {
        if (g.store.id != storeId)
            continue;
        const auto icon = m_iconChars.find(storeId);
        for (_st_article& a : m_cells[size_t(row)].items) {
            if (!a.textDate || icon == m_iconChars.end() || icon->second != a.displayCallback)
                continue;
            // An amount of 0 or 1 leaves the text empty; 5 reads x5.
            const int quantity = StoreGoodsAmount(g.store);
            Put(a.textDate, quantity < 2 ? "" : ("x" + DlgBase::GetNumTxtWest(quantity)).c_str());
        }
        return;
    }
}

void DlgChestShop::ShowAnEmptyItemSlot(int row, int index)
{
    if (row < 0 || row >= kRows)
        return;
    // The double modulo also maps a negative index to a column: -1 gives 1, where a plain % would
    // give -1.
    _st_article& a = m_cells[size_t(row)].items[((index % 2) + 2) % 2];
    SetClipVisible(a.cell, false);
    SetClipVisible(a.btnPrice, false);
    if (a.txtAttribute)
        a.SetTxtAttrInfo(m_pMenu, "");
    SetClipVisible(a.txtAttribute, false);
    Put(a.textDate, "");
    Put(a.txtLabel, "");
    Put(a.txtName, "");
    if (a.txtPrepaidBuy)
        a.SetTxtBuyInfo(m_pMenu, "");
    a.StopBuyButtonAim(nullptr, 0);
    a.SetBuyBtnVisible(m_isShopFace);
    a.ResetArticle(true, !(m_isShopFace && m_curTab == kChestShopListFishTab));
    StopClipOnFrame(a.animeBuy, 0);
    a.Enable(false);
    for (fplayer::character* ch : {a.bgBloodGroup, a.bgLvLimit, a.btn01, a.btnDuigou, a.bgSuo, a.bgV})
        SetClipVisible(ch, false);
    a.ShowLight(ORDERCARD_SHOP);
    SetClipVisible(a.bgBuy, true);
    if (!m_isShopFace)
        SetClipVisible(a.bgLabel, false);
}

void DlgChestShop::SetFishModelElementsVisible(bool visible)
{
    for (fplayer::character* ch : {m_chPreview, m_chViewModelBtn, m_chClear})
        SetClipVisible(ch, visible);
    Aquarium* tank = Aquarium::s_instance.get();
    const bool several = tank && tank->GetFishNum(false) > 1;
    SetClipVisible(m_chPrevFish, visible && several);
    SetClipVisible(m_chNextFish, visible && several);
    if (!visible)
        return;
    // Showing also undoes the layout ClickArticles makes for picture and VIP goods: the detail
    // preview is emptied and the usual background clips return.
    m_detailPreview = ModelInfo();
    for (fplayer::character* ch : {m_chVipPreview, m_chPaper[1], m_ch2DPreview, m_chPropBall})
        SetClipVisible(ch, false);
    for (fplayer::character* ch : {m_chModelBg, m_chPaper[0], m_chLine})
        SetClipVisible(ch, true);
}
