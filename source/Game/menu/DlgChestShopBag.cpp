// The bag face of the shop: the account's items by tab, what each is to the viewed fish, selecting
// and trying on, equipping, taking off, unloading from another fish first and deleting through the
// game server, with the wait that frees the shop when an answer is lost.
#include "Game/menu/DlgChestShop.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/ItemRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAfterSelectFish.h"
#include "Game/menu/DlgShopBuyList.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/DlgGalleryList.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "eng/core/quaternion.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The answer a request's wait ends on: the fish's new look for an equip.
constexpr int kChestShopBagEquipWait = 92;
// Thirty seconds, in milliseconds, shared by the equip and the delete waits.
constexpr uint64_t kChestShopBagWaitMs = 30000;
// Held in m_buyState while goods just bought are being put on. Three places return it to idle: the
// server's answer, the timeout, and the request itself when it cannot be sent.
constexpr int kChestShopBagEquipping = 1;

// Keeps the low 32 bits of a fish's guid, the form in which bag rows and server requests name a
// fish: 0x0000000500000007 becomes 7. Use it before comparing a guid with a row's wearer.
uint32_t ChestShopBagFishId(uint64_t guid)
{
    return uint32_t(guid & 0xFFFFFFFFu);
}

// Putting this item on is a step of two newcomer chains, whichever is current.
constexpr int32_t kChestShopBagGearTaskItem = 95;
// The ids are unsigned to match the comparison below, while the finish map is keyed by int, hence
// the cast there.
constexpr unsigned kChestShopBagGearTasks[] = {861, 966};

void ChestShopBagGearTasks(const Item& item)
{
    if (item.m_protoId != kChestShopBagGearTaskItem)
        return;
    // The current task is asked for again on each pass, so the second id is tested against
    // whatever is current after the first was handled.
    for (unsigned task : kChestShopBagGearTasks)
        if (GetFirstUnCompletedNewComerTaskId() == task) {
            g_mapTaskFinish[int(task)] = true;
            CheckCurrentNewComerTaskCompelted();
        }
}

} // namespace

// Arms the timeout for a request about to be sent. The code is also recorded here, because
// EndItemRequestWait cancels just those waits this dialog has recorded. With no wait manager
// nothing is recorded, and the request goes out without a timeout.
void DlgChestShop::StartItemRequestWait(int code)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if (!waits)
        return;
    waits->StartWait(code, kChestShopBagWaitMs, "", nullptr, nullptr,
                     new CallbackFuncMember<DlgChestShop>(&DlgChestShop::OnItemRequestOverTime, this), nullptr, true);
    m_itemRequestWaits.push_back(code);
}

// Cancels a wait when its answer arrives. If the code is not recorded, for instance because the
// timeout has already emptied the list, the manager is left alone.
void DlgChestShop::EndItemRequestWait(int code)
{
    const auto at = std::find(m_itemRequestWaits.begin(), m_itemRequestWaits.end(), code);
    if (at == m_itemRequestWaits.end())
        return;
    // One record is removed per answer, so if the same code was started twice the second record
    // remains.
    m_itemRequestWaits.erase(at);
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->CancelWait(code);
}

// The callback is not told which code ran out, so every recorded wait is forgotten at once. An
// answer that comes later then finds no record in EndItemRequestWait.
void DlgChestShop::OnItemRequestOverTime(void*)
{
    LOG_W("DlgChestShop: an item request was not answered; the shop takes touches again");
    m_itemRequestWaits.clear();
    m_itemRequestPending = false;
    // Only the equip-after-purchase state is undone here; any other buy state belongs to another
    // flow and must survive this timeout.
    if (m_buyState == kChestShopBagEquipping)
        m_buyState = kBuyIdle;
}

// The state is set before the request so that RequestEquipEquipment can put it back to idle when
// it has nothing to send. Setting it afterwards would leave the shop stuck in the equipping state.
void DlgChestShop::EquipAvatarAfterBuy(Item* item, bool equip, bool fromPurchase)
{
    if (fromPurchase)
        m_buyState = kChestShopBagEquipping;
    RequestEquipEquipment(item, equip);
}

// Puts the item on the viewed fish or takes it off. To unload a different fish use
// TakeOffOtherFish, since the fish id sent here comes from m_viewFishGuid. The visible result
// appears later, when FinishEquip handles the answer.
void DlgChestShop::RequestEquipEquipment(Item* item, bool equip)
{
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    if (item && game && game->GetCurUser() && session) {
        // The flag and the timeout are in place before the request is sent, so the answer finds a
        // wait to end.
        m_itemRequestPending = true;
        StartItemRequestWait(kChestShopBagEquipWait);
        session->SendEquipAccountItems(game->GetCurUser()->m_userId, ChestShopBagFishId(m_viewFishGuid), item, equip);
        ChestShopBagGearTasks(*item);
    } else if (m_buyState == kChestShopBagEquipping) {
        // Nothing was sent: nothing will answer.
        m_buyState = kBuyIdle;
    }
    // Cleared whether or not anything was sent. When this call is the second half of
    // unload-then-equip, the next FinishEquip must find no pending step, or it would send the same
    // request again.
    m_pendingItem = nullptr;
    m_equipAfterUnload = false;
}

// Only a failure is handled here: it ends the wait and frees the shop without touching the lists.
// A call with false changes nothing, as success is dealt with in FinishEquip.
void DlgChestShop::SetItemEquipFailed(bool failed)
{
    if (!failed)
        return;
    EndItemRequestWait(kChestShopBagEquipWait);
    m_buyState = kBuyIdle;
    m_itemRequestPending = false;
}

namespace {

// This wait is started directly on the manager in RequestDeleteItem and does not enter
// m_itemRequestWaits.
constexpr int kChestShopBagDeleteWait = 124;
// Rows on this tab are placeholders without goods behind them; the fish itself is found by
// position through BagFishGuid.
constexpr int kChestShopBagFishTab = 3;
// Receives every entry that has a prototype, in addition to the entry's own tab.
constexpr int kChestShopBagAllTab = 2;
constexpr int kChestShopBagCarrierTab = 14;
// The value a question box hands its callback for yes; the callbacks here treat any other value,
// or a null answer, as no.
constexpr int kChestShopBagConfirm = 10;
constexpr int kChestShopBagBoxLayout = 30;
constexpr uint32_t kChestShopBagCouponClass = 3;
// Entries of this kind with subKind 0 are moved to the front of their own tab.
constexpr uint32_t kChestShopBagLeadClass = 9;
// With this value in m_flags, m_guildId holds a fish id: the entry may be used on that fish alone,
// and 0 means no restriction.
constexpr uint8_t kChestShopBagFishBound = 2;
// With this value in m_flags, m_guildId holds a guild id, which must equal the player's own guild
// unless it is 0.
constexpr uint8_t kChestShopBagGuildHeld = 4;
constexpr size_t kChestShopBagTextBytes = 255;

// Gives null for a missing entry and for an entry without an item, so callers need just one check
// before reading the prototype.
const ItemPrototype* ChestShopBagProto(const GameRoomUserItem* entry)
{
    return entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
}

bool ChestShopBagIsCoupon(const ItemPrototype& proto)
{
    return proto.subKind == 0 && proto.kind == kChestShopBagCouponClass;
}

// Element 7 of c4_13 is the equip type; the lookup answers 0xFFFFFFFF when that type has no slot
// on a fish.
bool ChestShopBagHasSlot(const ItemPrototype& proto)
{
    return ItemPrototype::GetValidEquipSlotByType(proto.c4_13[7]) != 0xFFFFFFFFu;
}

// Equipment (an item with an equipment slot) or a coupon: what the bag offers to equip or use.
bool ChestShopBagUsable(const ItemPrototype& proto)
{
    return ChestShopBagHasSlot(proto) || ChestShopBagIsCoupon(proto);
}

bool ChestShopBagAsk(int textId, CallbackFuncBase* callback)
{
    return sessionui::ShowBoxForm(kChestShopBagBoxLayout, MenuText(textId), callback);
}

// The race fits the item: its race family lists the race, else its race is none or the same.
bool ChestShopBagFits(const ItemPrototype& proto, uint32_t race)
{
    // A non-zero family decides alone and raceId is then not looked at; a missing table or family
    // row counts as no fit. With no family, raceId 0 fits every race and raceId 5 fits race 5
    // only.
    if (const uint32_t familyId = proto.c4_13[9]; familyId != 0) {
        CTableCache<RaceFamily>* families = DatabaseMgr::GetTable<RaceFamily>(true, false, false);
        const RaceFamily* family = families ? families->GetEntry(int(familyId)) : nullptr;
        return family && std::find(std::begin(family->races), std::end(family->races), race) != std::end(family->races);
    }
    return proto.raceId == 0 || proto.raceId == race;
}

// The five trophy models of the bag: their cells render the pooled model directly.
constexpr int kChestShopBagTrophies[] = {967, 968, 969, 974, 976};
constexpr float kChestShopBagFishScale = 6.0f;

// A fish without an exchange record counts as unlocked, as does any fish while there is no Game
// instance.
bool ChestShopBagFishLocked(uint32_t fishId)
{
    Game* game = Game::getInstance();
    if (!game)
        return false;
    const auto it = game->m_mapExchangeInfo.find(fishId);
    return it != game->m_mapExchangeInfo.end() && it->second.locked;
}

// Returns 0 for a player without a guild. As the callers test m_guildId against 0 first, an entry
// held by guild 12 does not match such a player and is refused.
uint32_t ChestShopBagGuildId()
{
    CGameSession* session = CGameSession::s_instance.get();
    const GUILD* guild = session ? session->m_client.GetCurUserGuild() : nullptr;
    return guild ? guild->id : 0;
}

} // namespace

// Null when the menu is not an LGM or the dialog it returns is of another type, so each caller
// tests the result.
DlgShopBuyList* DlgChestShop::BuyList() const
{
    auto* lgm = dynamic_cast<LGM*>(m_pMenu);
    return lgm ? dynamic_cast<DlgShopBuyList*>(lgm->GetDlg(LGM::DLG_BUY_LIST)) : nullptr;
}

// State of a row on the current tab: 0 worn by nobody, 1 worn by the viewed fish, 2 worn by
// another fish. An unknown tab or an index out of range also gives 0, so check BagEntry when that
// difference matters.
int DlgChestShop::BagEquipState(int index) const
{
    const auto it = m_equipStates.find(m_curTab);
    return it != m_equipStates.end() && index >= 0 && index < int(it->second.size()) ? it->second[size_t(index)] : 0;
}

// The pointer is borrowed. Lists are rebuilt by ReceiveChestEquips, which also destroys the fish
// placeholders, so do not keep an entry from the fish tab across that call.
GameRoomUserItem* DlgChestShop::BagEntry(int index) const
{
    const auto it = m_bagItems.find(m_curTab);
    return it != m_bagItems.end() && index >= 0 && index < int(it->second.size()) ? it->second[size_t(index)] : nullptr;
}

// Rebuilds the tabs from the game's bag. m_bagItems and m_equipStates are parallel lists per tab:
// row i of one describes row i of the other, so every insertion must be made in both at the same
// position.
void DlgChestShop::ReceiveChestEquips()
{
    m_bagItems.clear();
    m_equipStates.clear();
    m_fishPlaceholders.clear();
    Game* game = Game::getInstance();
    if (game) {
        // A copy is sorted, which leaves the order of the game's own list untouched.
        // GameRoomUserItem doubles as the comparator through its call operator, hence the
        // otherwise empty object below.
        std::vector<GameRoomUserItem*> sorted = game->m_bagItems;
        const GameRoomUserItem order;
        std::sort(sorted.begin(), sorted.end(),
                  [&order](const GameRoomUserItem* a, const GameRoomUserItem* b) { return order(a, b); });
        const uint32_t viewed = ChestShopBagFishId(m_viewFishGuid);
        for (GameRoomUserItem* entry : sorted) {
            const ItemPrototype* proto = ChestShopBagProto(entry);
            if (!proto)
                continue;
            const STORE_TAB_TYPE tab = GetStoreTabByItemProtoType(proto);
            // For bag rows m_count carries the id of the fish wearing the item, with 0 for none.
            // If fish 7 is viewed, a count of 0 gives state 0, 7 gives 1 and 9 gives 2.
            const uint32_t wearer = uint32_t(entry->m_count);
            const int state = wearer == 0 ? 0 : wearer == viewed ? 1 : 2;
            std::vector<GameRoomUserItem*>& list = m_bagItems[tab];
            std::vector<int>& states = m_equipStates[tab];
            // Each such entry goes in at the very front, so several of them end up in reverse:
            // sorted A then B, the tab starts B, A. On the tab of all items they keep their sorted
            // place.
            if (proto->subKind == 0 && proto->kind == kChestShopBagLeadClass) {
                list.insert(list.begin(), entry);
                states.insert(states.begin(), state);
            } else {
                list.push_back(entry);
                states.push_back(state);
            }
            m_bagItems[kChestShopBagAllTab].push_back(entry);
            m_equipStates[kChestShopBagAllTab].push_back(state);
        }
    }
    // One blank entry per fish in the tank gives the fish tab a row count and something to click.
    // They are held by unique_ptr so that the addresses stored in the tab stay valid while the
    // vector grows.
    if (Aquarium* tank = Aquarium::s_instance.get())
        for (int k = 0; k < tank->GetFishNum(false); ++k) {
            m_fishPlaceholders.push_back(std::make_unique<GameRoomUserItem>());
            m_bagItems[kChestShopBagFishTab].push_back(m_fishPlaceholders.back().get());
            m_equipStates[kChestShopBagFishTab].push_back(1);
        }
    // Entries the account no longer holds are forgotten.
    const std::vector<GameRoomUserItem*>& all = m_bagItems[kChestShopBagAllTab];
    // The addresses are compared without being dereferenced, so an entry that has already been
    // destroyed is not read. With an empty bag the list is empty too, and all three pointers are
    // reset.
    for (GameRoomUserItem** kept : {&m_selectedBagItem, &m_pendingItem, &m_couponItem})
        if (*kept && std::find(all.begin(), all.end(), *kept) == all.end())
            *kept = nullptr;
    // The buy list dialog keeps its own pointer to the entry clicked last, which has to be dropped
    // under the same rule.
    if (DlgShopBuyList* list = BuyList();
        list && list->m_pBagEntry && std::find(all.begin(), all.end(), list->m_pBagEntry) == all.end())
        list->SetNeedInfo(nullptr, nullptr, 0);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendQueryCharacterState();
    // Redrawing comes last, once the lists, the states and the kept pointers agree with each
    // other.
    FillGoodListWithNewData();
}

// The lists go before the placeholders they point to, and the pending steps are dropped with them,
// so a later answer has no entry to continue with.
void DlgChestShop::ClearTabItems()
{
    m_bagItems.clear();
    m_equipStates.clear();
    m_fishPlaceholders.clear();
    m_selectedBagItem = nullptr;
    m_pendingItem = nullptr;
    m_equipAfterUnload = m_deleteAfterUnload = false;
}

// Fills one row of two cells and returns the index at which the next row starts. Row 1 with index
// 2 shows entries 2 and 3 and returns 4; a row outside the grid draws nothing but still advances
// the index.
int DlgChestShop::SetEquipListItem(int row, int index, int)
{
    CloseShopBuyList();
    if (row < 0 || row >= kRows)
        return index + 2;
    const int count = GetCurListNum();
    for (int column = 0; column < 2; ++column) {
        const int at = index + column;
        _st_article& a = m_cells[size_t(row)].items[column];
        // Cells are reused between tabs. Without this reset a cell that last showed a fish would
        // still have a model for DrawBagFishCell to draw over the new item.
        m_bagFishModels[size_t(2 * row + column)].reset();
        if (count < 1 || at < 0 || at >= count) {
            ShowAnEmptyItemSlot(row, at);
            SetClipVisible(a.bgBuy, true);
            Put(a.textDate, "");
            a.Enable(true);
            for (fplayer::character* ch : {a.bgLabel, a.btnPrice, a.bgBloodGroup, a.bgLvLimit, a.bgSuo, a.bgV})
                SetClipVisible(ch, false);
            // On an empty tab the first cell alone is made visible again, after
            // ShowAnEmptyItemSlot has handled it.
            if (count < 1 && row == 0 && column == 0)
                SetClipVisible(a.cell, true);
            continue;
        }
        a.Enable(true);
        SetClipVisible(a.cell, true);
        if (m_curTab == kChestShopBagFishTab) {
            SetEquipFishCell(2 * row + column, at);
            continue;
        }
        SetClipVisible(a.btn01, false);
        SetClipVisible(a.btnDuigou, false);
        GameRoomUserItem* entry = BagEntry(at);
        const ItemPrototype* proto = ChestShopBagProto(entry);
        if (!proto)
            continue;
        SetBagGoodsModel(int(proto->id), a.preview, 1);
        // ClickEquipments copies this flag into m_detailPreview3D, so it must be set anew for
        // every item the cell receives.
        a.flag = std::find(std::begin(kChestShopBagTrophies), std::end(kChestShopBagTrophies), int(proto->id)) !=
                 std::end(kChestShopBagTrophies);
        // Drops any prototype still mapped to this cell's clip before mapping the new one;
        // otherwise two prototypes would share the clip after the cell changes hands. The iterator
        // returned by erase keeps the loop valid.
        for (auto icon = m_iconChars.begin(); icon != m_iconChars.end();)
            icon = icon->second == a.displayCallback ? m_iconChars.erase(icon) : std::next(icon);
        m_iconChars[proto->id] = a.displayCallback;
        ShowBagCellAction(a, *proto, BagEquipState(at));
        ShowEquipItemName(row, at);
    }
    return index + 2;
}

// Chooses the cell's button and label from the item and its wear state. State 0 has no label and
// offers text 229, or 252 for a coupon. State 1 shows label 230 with button 228, and state 2 shows
// label 231 with the state 0 button. Other goods get neither button nor label.
void DlgChestShop::ShowBagCellAction(_st_article& a, const ItemPrototype& proto, int state)
{
    if (!ChestShopBagUsable(proto)) {
        a.SetBuyBtnVisible(false);
        SetClipVisible(a.bgLabel, false);
        return;
    }
    a.SetBuyBtnVisible(true);
    const int use = ChestShopBagIsCoupon(proto) ? 252 : 229;
    if (state == 0) {
        SetClipVisible(a.bgLabel, false);
        a.SetTxtBuyInfo(m_pMenu, MenuText(use));
        return;
    }
    StopClipOnFrame(a.bgLabel, 1);
    SetClipVisible(a.bgLabel, true);
    Put(a.txtLabel, MenuText(state == 1 ? 230 : 231));
    a.SetTxtBuyInfo(m_pMenu, MenuText(state == 1 ? 228 : use));
}

// Cells are numbered across the rows, so cell 5 is row 2, column 1. Here "checked" means the fish
// is in m_selectedFish, while "current" means it is the one clicked last; the two are independent
// and together pick one of four lights.
void DlgChestShop::SetEquipFishCell(int cell, int index)
{
    _st_article& a = m_cells[size_t(cell / 2)].items[cell % 2];
    const uint64_t guid = BagFishGuid(index);
    const uint32_t fishId = ChestShopBagFishId(guid);
    // The cell shows the fish as it looks now, worn items included.
    auto model = std::make_unique<CAvatarModel>();
    // If the unit is not found the model stays unfilled, but it is still stored for the cell.
    if (auto* fish = dynamic_cast<Player*>(ObjectMgr::FindUnit(guid)))
        fish->ReloadPlayerModel(model.get(), -1, false);
    m_bagFishModels[size_t(cell)] = std::move(model);
    for (fplayer::character* ch : {a.btnPrice, a.txtAttribute})
        SetClipVisible(ch, false);
    SetClipVisible(a.cell ? RoradeVO::Find("txtattribute01", a.cell) : nullptr, false);
    const bool checked = std::find(m_selectedFish.begin(), m_selectedFish.end(), fishId) != m_selectedFish.end();
    Put(a.btn01 ? RoradeVO::Find("text", a.btn01) : nullptr, MenuText(checked ? 40 : 1464));
    SetClipVisible(a.btnDuigou, checked);
    const bool current = index == m_selectedFishIndex;
    a.ShowLight(bgordercard(checked ? (current ? 3 : 2) : (current ? 0 : 1)));
    SetClipVisible(a.btn01, true);
    const bool locked = ChestShopBagFishLocked(fishId);
    // The same lock test drives the button's frame and the lock picture, so both must be refreshed
    // when the exchange information changes.
    StopClipOnFrame(a.btn01, locked ? 2 : 0);
    SetClipVisible(a.bgSuo, locked);
}

void DlgChestShop::DrawBagFishCell(int cell, int x, int y, int w, int h)
{
    if (cell < 0 || cell >= kCells || !m_bagFishModels[size_t(cell)])
        return;
    // The rectangle takes edges, not sizes: x 10 with w 50 gives a right edge of 60.
    ModelOperation::Display(m_bagFishModels[size_t(cell)].get(), eng::core::quaternion(0, -0.7071068f, 0, 0.7071068f),
                            kChestShopBagFishScale, eng::core::rect<int>(x, y, x + w, y + h), false, false, nullptr);
}

// The tab lists the tank backwards. With five fish, index 0 is tank position 4 and index 4 is
// position 0; index 5 would be -1 and gives guid 0. Callers pass an index of at least 0.
uint64_t DlgChestShop::BagFishGuid(int index) const
{
    Aquarium* tank = Aquarium::s_instance.get();
    if (!tank)
        return 0;
    const int at = tank->GetFishNum(false) - 1 - index;
    return at >= 0 ? tank->GetFishByIndex(at, false) : 0;
}

void DlgChestShop::SetEquipItemState(int row, int index)
{
    GameRoomUserItem* entry = BagEntry(index);
    if (!entry || row < 0 || row >= kRows)
        return;
    // The column is the parity of the index, so index 7 goes to column 1. This agrees with the
    // grid only while a page starts on an even index.
    _st_article& a = m_cells[size_t(row)].items[((index % 2) + 2) % 2];
    a.SetTxtAttrInfo(m_pMenu, ExpiryText(*entry, CStringManager::m_nLanguage).c_str());
}

// Turns the entry's expiry into text. The low 32 bits of m_value64 are seconds since 1970, shown
// in the device's local time; 0 means no expiry and gives text 237, as does a failed conversion.
std::string DlgChestShop::ExpiryText(const GameRoomUserItem& entry, int language)
{
    const time_t expiry = time_t(uint32_t(entry.m_value64));
    if (expiry == 0)
        return MenuText(237);
    struct tm local = {};
    if (!localtime_r(&expiry, &local))
        return MenuText(237);
    // The two Chinese packs write the year first.
    const bool chinese = language == 8 || language == 9;
    // The tm structure counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    const int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
    // Text 240 is filled by position, so the order of the values here has to match its
    // placeholders in each language pack.
    if (chinese)
        return FillText(MenuText(240), {local.tm_hour, local.tm_min, year, month, day}, kChestShopBagTextBytes);
    return FillText(MenuText(240), {local.tm_hour, local.tm_min, month, day, year}, kChestShopBagTextBytes);
}

// Restores the action buttons of the visible page without rebuilding the cells. Positions past the
// end of the list are left as they are.
void DlgChestShop::RefreshBagGoodsResItemShow()
{
    if (m_isShopFace)
        return;
    CloseShopBuyList();
    const int first = std::max(0, m_book.m_firstItemIdx);
    const int count = GetCurListNum();
    for (int k = 0; k < kCells; ++k) {
        const int index = first + k;
        if (index >= count)
            continue;
        const ItemPrototype* proto = ChestShopBagProto(BagEntry(index));
        m_cells[size_t(k / 2)].items[k % 2].SetBuyBtnVisible(proto && ChestShopBagUsable(*proto));
    }
}

void DlgChestShop::ShowPreviewFishView()
{
    for (fplayer::character* ch : {m_chVipPreview, m_chPaper[1], m_ch2DPreview, m_chPropBall})
        SetClipVisible(ch, false);
    for (fplayer::character* ch : {m_chModelBg, m_chPaper[0], m_chLine})
        SetClipVisible(ch, true);
}

// The buttons are also taken out of the control set, not merely hidden. ShowEquipBtnOnBagPage adds
// them back when it shows them.
void DlgChestShop::HideBagActions()
{
    for (fplayer::character* ch : {m_chBuyBtn, m_chGiftBtn}) {
        SetClipVisible(ch, false);
        RemoveCtlFromSet(ch);
    }
}

// Handles a click on a cell of the current page; a second click on the same goods undoes the
// selection and the try-on. The cell is relative to the page: with the first item at 8, cell 1 is
// index 9.
void DlgChestShop::ClickEquipments(int cell)
{
    if (cell < 0 || cell >= kCells)
        return;
    // Delete mode starts off for each click and is turned on further down only for an item that
    // can be equipped or used.
    m_deleteMode = false;
    if (m_curTab != kChestShopBagFishTab)
        RefreshBagGoodsResItemShow();
    // Reset before the checks below, so a click that stops early leaves no row for DeleteItem to
    // act on.
    m_selectedBagIndex = -1;
    _st_article& article = m_cells[size_t(cell / 2)].items[cell % 2];
    m_detailPreview3D = article.flag;
    const int index = cell + std::max(0, m_book.m_firstItemIdx);
    GameRoomUserItem* entry = BagEntry(index);
    if (index < 0 || index >= GetCurListNum() || !entry)
        return;
    // The previously selected cell gets its resting light back while m_selectedArticle still
    // points to it; a visible tick decides which resting light that is.
    if (m_selectedArticle)
        m_selectedArticle->ShowLight(m_selectedArticle->btnDuigou && m_selectedArticle->btnDuigou->m_visible
                                         ? ORDERCARD_SELECTED
                                         : ORDERCARD_SHOP);
    m_selectedBagIndex = index;
    if (DlgShopBuyList* list = BuyList())
        list->SetNeedInfo(nullptr, entry, cell);
    if (m_curTab == kChestShopBagFishTab) {
        ClickBagFish(article, index);
        return;
    }
    // Both the cell and the entry must match. After a page turn the same cell can hold another
    // item, and a click there is a new selection.
    const bool deselect = m_selectedArticle == &article && m_selectedBagItem == entry;
    const ItemPrototype* proto = ChestShopBagProto(entry);
    const int state = BagEquipState(index);
    if (deselect) {
        m_selectedArticle = nullptr;
        m_selectedBagItem = nullptr;
        ClearGoodsTexts();
        article.ShowLight(ORDERCARD_SHOP);
        HideBagActions();
        ShowPreviewFishView();
    } else {
        m_selectedArticle = &article;
        m_selectedBagItem = entry;
        ClearGoodsTexts();
        article.ShowLight(ORDERCARD_LIGHT);
        for (fplayer::character* ch : {m_chVipPreview, m_chPaper[1]})
            SetClipVisible(ch, false);
        for (fplayer::character* ch : {m_chModelBg, m_ch2DPreview, m_chPropBall, m_chPaper[0], m_chLine})
            SetClipVisible(ch, true);
        std::string left, right;
        if (proto)
            GetItemAttributeString(int(proto->id), left, right, nullptr);
        Put(m_chFishAttrHp, left.c_str());
        Put(m_chFishAttrSpeed, right.c_str());
        SetClipVisible(m_chGiftBtn, false);
        RemoveCtlFromSet(m_chGiftBtn);
        if (proto && ChestShopBagUsable(*proto)) {
            m_deleteMode = true;
            article.SetBuyBtnVisible(true);
            article.SetTxtBuyInfo(m_pMenu, MenuText(state == 1 ? 228 : ChestShopBagIsCoupon(*proto) ? 252 : 229));
        } else {
            article.SetBuyBtnVisible(false);
        }
    }
    // Must follow the branch above, because it reads m_deleteMode and m_selectedBagIndex to decide
    // what the second button offers.
    ShowEquipBtnOnBagPage(!deselect, m_selectedBagIndex);
    const uint32_t protoId = proto ? proto->id : 0;
    auto* player = dynamic_cast<Player*>(ViewUnit());
    if (!deselect) {
        // An item the viewed fish already wears is put straight on the model; anything else goes
        // through the preview, which is undone on deselecting.
        if (state == 1 && player && m_viewModel)
            player->EquipAvatar(protoId, m_viewModel.get(), true);
        else if (state != 1)
            AddPreviewAvatar(protoId);
    } else if (player) {
        // Deselecting takes the item off the model if it was tried on or is worn by the viewed
        // fish. It changes the preview alone and sends nothing to the server.
        const auto tried = std::find(m_triedOnProtos.begin(), m_triedOnProtos.end(), protoId);
        if (state == 1 || tried != m_triedOnProtos.end()) {
            if (m_viewModel)
                player->EquipAvatar(protoId, m_viewModel.get(), false);
            if (tried != m_triedOnProtos.end())
                m_triedOnProtos.erase(tried);
        }
    }
    if (TuitionParser* parser = TuitionParser::s_instance.get())
        parser->m_shopArticleId = deselect ? 0 : int(protoId);
    if (deselect) {
        SetClipVisible(m_chRating, false);
        return;
    }
    kqv::string_t<512> name;
    GetItemAttriName(int(protoId), name);
    Put(m_chInfo, name.str().c_str());
    Put(m_chInfoDate, ExpiryText(*entry, CStringManager::m_nLanguage).c_str());
    // Goods without a slot, coupons included, cannot be shown on a fish, so the fish controls give
    // way to the item's own picture and description.
    if (proto && !ChestShopBagHasSlot(*proto)) {
        for (fplayer::character* ch : {m_chPreview, m_chViewModelBtn, m_chClear, m_chPrevFish, m_chNextFish})
            SetClipVisible(ch, false);
        m_detailPreview = article.preview;
        const bool carrier = _app_sale_channel == "android_cm" && m_curTab == kChestShopBagCarrierTab;
        Put(m_chIntroduce, carrier ? "" : ItemDescription(*proto).c_str());
    } else {
        SetFishModelElementsVisible(true);
    }
}

// Clicking the same fish again sets m_selectedFishIndex to -1, but the fish remains the viewed one
// and its details are still shown.
void DlgChestShop::ClickBagFish(_st_article& article, int index)
{
    m_selectedFishIndex = m_selectedFishIndex == index ? -1 : index;
    m_selectedFishCell = index;
    m_selectedArticle = &article;
    article.ShowLight(article.btnDuigou && article.btnDuigou->m_visible ? ORDERCARD_PRESSED : ORDERCARD_LIGHT);
    fplayer::character* lockSwitch = Find("modelshow.btnsuo");
    SetClipVisible(lockSwitch, true);
    StopClipOnFrame(m_chGiftBtn, 0);
    const uint64_t guid = BagFishGuid(index);
    // Set before the model refresh and the ViewUnit calls below. From here on equip requests and
    // the bound-item checks refer to this fish.
    m_viewFishGuid = guid;
    RefreshViewFishModel(guid);
    const bool locked = ChestShopBagFishLocked(ChestShopBagFishId(guid));
    // The switch shows frame 0 for a locked fish and 1 for an unlocked one.
    StopClipOnFrame(lockSwitch, locked ? 0 : 1);
    Put(m_chGiftBtn ? RoradeVO::Find("text", m_chGiftBtn) : nullptr, MenuText(locked ? 2078 : 2077));
    if (ViewUnit()) {
        Put(m_chInfo, m_viewRaceName.c_str());
        Put(m_chInfoDate, "");
    }
    ShowBagFishAttributes(ChestShopBagFishId(guid));
    const auto* fish = dynamic_cast<const Player*>(ViewUnit());
    DlgGalleryList::ShowStar(m_pMenu, m_pDlgChr, fish ? DlgGalleryList::GetFishHalfStarNum(int(fish->m_race)) : 0);
    SetClipVisible(m_chRating, true);
}

void DlgChestShop::ShowBagFishAttributes(uint32_t fishId)
{
    int total[DlgAfterSelectFish::kAttributes] = {};
    int bonus[DlgAfterSelectFish::kAttributes] = {};
    DlgAfterSelectFish::GetFishTotalAttribute(fishId, total);
    DlgAfterSelectFish::GetFishStrengthAttribute(fishId, bonus);
    // The base value, then any strengthening in green after it.
    const auto line = [&](int label, int attribute) {
        // The total already includes the strengthening, so the base is the difference: a total of
        // 120 with a bonus of 20 reads 100+20.
        std::string text = std::string(MenuText(label)) + " " +
                           DlgBase::GetNumTxtWest(total[attribute] - bonus[attribute]);
        // Bytes 0x12 and 0x13 stand where a tag's angle brackets would. The literals are split on
        // purpose: written together, the f of "font" would be read as a further hex digit of the
        // escape.
        if (bonus[attribute] >= 1)
            text += "\x12" "font color = '#66ff66'" "\x13" "+" + DlgBase::GetNumTxtWest(bonus[attribute]) +
                    "\x12" "/font" "\x13";
        return text + "\n";
    };
    // Attributes 0 and 2 fill the first text field, 1 and 3 the second.
    Put(m_chFishAttrHp, (line(1484, 0) + line(1496, 2)).c_str());
    Put(m_chFishAttrSpeed, (line(1495, 1) + line(1360, 3)).c_str());
}

// Sets up the two action buttons for a bag row, or hides them when show is false. An index outside
// the list falls back to the selected row, and a row without a prototype leaves the buttons
// unchanged.
void DlgChestShop::ShowEquipBtnOnBagPage(bool show, int index)
{
    if (!show) {
        HideBagActions();
        ShowPreviewFishView();
        return;
    }
    if (m_isShopFace)
        return;
    if (index < 0 || index >= GetCurListNum())
        index = m_selectedBagIndex;
    GameRoomUserItem* entry = BagEntry(index);
    const ItemPrototype* proto = ChestShopBagProto(entry);
    if (!proto)
        return;
    SetClipVisible(m_chGiftBtn, false);
    fplayer::character* buyText = m_chBuyBtn ? RoradeVO::Find("text", m_chBuyBtn) : nullptr;
    if (ChestShopBagUsable(*proto)) {
        const auto* fish = dynamic_cast<const Player*>(ViewUnit());
        // Frame 2 marks an item the viewed fish's race cannot wear. While no fish is found the
        // item counts as fitting, the same rule EquipEquipments applies.
        const int fit = fish && !ChestShopBagFits(*proto, fish->m_race) ? 2 : 0;
        const int state = BagEquipState(index);
        int frame = 0;
        if (state == 1) {
            Put(buyText, MenuText(228));
        } else if (ChestShopBagIsCoupon(*proto)) {
            Put(buyText, MenuText(252));
        } else {
            Put(buyText, MenuText(229));
            frame = fit;
        }
        // Overrides the frame chosen above, even for a worn item or a coupon. EquipEquipments
        // repeats this test before it acts, so change both together.
        if ((entry->m_flags == kChestShopBagGuildHeld && entry->m_guildId != 0 &&
             entry->m_guildId != ChestShopBagGuildId()) ||
            (entry->m_flags == kChestShopBagFishBound && entry->m_guildId != 0 &&
             entry->m_guildId != ChestShopBagFishId(m_viewFishGuid)))
            frame = 2;
        StopClipOnFrame(m_chBuyBtn, frame);
        SetClipVisible(m_chBuyBtn, true);
        AddACtl(m_chBuyBtn, m_pDlgChr);
    } else {
        SetClipVisible(m_chBuyBtn, false);
        RemoveCtlFromSet(m_chBuyBtn);
    }
    DlgShopBuyList* list = BuyList();
    const bool canSend = list && list->CanSendItem(entry);
    StopClipOnFrame(m_chGiftBtn, canSend ? 0 : 2);
    SetClipVisible(m_chGiftBtn, true);
    AddACtl(m_chGiftBtn, m_pDlgChr);
    fplayer::character* giftText = m_chGiftBtn ? RoradeVO::Find("text", m_chGiftBtn) : nullptr;
    // The second button has two uses. Delete mode survives only if the click turned it on and the
    // item cannot be sent; in every other case the button falls back to text 1154.
    if (canSend || !m_deleteMode) {
        m_deleteMode = false;
        Put(giftText, MenuText(1154));
    } else {
        // Undoes the frame 2 set above for an item that cannot be sent, because the button now
        // offers deletion instead.
        StopClipOnFrame(m_chGiftBtn, 0);
        Put(giftText, MenuText(246));
    }
}

// Filters out a cell that lies before the page or has no entry. CallbackEquipItem depends on this,
// since its computed cell can be negative.
void DlgChestShop::ClickBagArticlesIfEquipOrUse(int cell)
{
    const int index = cell + std::max(0, m_book.m_firstItemIdx);
    if (cell >= 0 && BagEntry(index))
        EquipEquipments(cell);
}

// Acts on the row's wear state: an item worn by nobody is put on, one worn by the viewed fish is
// taken off, and one worn by another fish needs a confirmation first. Race matters for the first
// and last case, not for taking off.
void DlgChestShop::EquipEquipments(int cell)
{
    const int index = cell + std::max(0, m_book.m_firstItemIdx);
    GameRoomUserItem* entry = BagEntry(index);
    const ItemPrototype* proto = ChestShopBagProto(entry);
    if (!proto)
        return;
    const uint32_t viewed = ChestShopBagFishId(m_viewFishGuid);
    if ((entry->m_flags == kChestShopBagGuildHeld && entry->m_guildId != 0 &&
         entry->m_guildId != ChestShopBagGuildId()) ||
        (entry->m_flags == kChestShopBagFishBound && entry->m_guildId != 0 && entry->m_guildId != viewed))
        return;
    if (ChestShopBagIsCoupon(*proto))
        ShowUsingCouponDialog(true, index);
    const auto* fish = dynamic_cast<const Player*>(ViewUnit());
    const bool fits = !fish || ChestShopBagFits(*proto, fish->m_race);
    switch (BagEquipState(index)) {
    case 0:
        if (fits)
            RequestEquipEquipment(entry->m_item, true);
        break;
    case 1:
        RequestEquipEquipment(entry->m_item, false);
        break;
    default:
        if (fits) {
            // The entry is remembered while the question is open, but the follow-up flag stays off
            // until the player has agreed and the unloading has been sent.
            m_pendingItem = entry;
            m_equipAfterUnload = false;
            ChestShopBagAsk(232, new CallbackFuncMember<DlgChestShop>(&DlgChestShop::CallbackUnloadOtherEquipment, this));
        }
        break;
    }
}

void DlgChestShop::CallbackUnloadOtherEquipment(void* answer)
{
    if (!answer || *static_cast<int*>(answer) != kChestShopBagConfirm || !m_pendingItem)
        return;
    TakeOffOtherFish(*m_pendingItem);
    // TakeOffOtherFish raises m_itemRequestPending when it sends. With the flag copied here,
    // FinishEquip puts the item on the viewed fish once the other fish has let go of it.
    m_equipAfterUnload = m_itemRequestPending;
}

// Takes the item off its present wearer, whose id is in m_count, rather than off the viewed fish.
// If it cannot send, it returns without raising m_itemRequestPending, which the callers read as
// the result.
void DlgChestShop::TakeOffOtherFish(GameRoomUserItem& entry)
{
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    if (!game || !game->GetCurUser() || !session)
        return;
    m_itemRequestPending = true;
    StartItemRequestWait(kChestShopBagEquipWait);
    session->SendEquipAccountItems(game->GetCurUser()->m_userId, uint32_t(entry.m_count), entry.m_item, false);
}

void DlgChestShop::CallbackEquipItem(void* answer)
{
    if (!answer || *static_cast<int*>(answer) != kChestShopBagConfirm)
        return;
    m_selectedBagItem = nullptr;
    RefreshBagGoodsResItemShow();
    // Turns the list index back into a cell of the page: index 9 with the first item at 8 gives
    // cell 1.
    ClickBagArticlesIfEquipOrUse(m_selectedBagIndex - std::max(0, m_book.m_firstItemIdx));
}

void DlgChestShop::DeleteItem()
{
    m_deleteAfterUnload = false;
    const ItemPrototype* proto = ChestShopBagProto(BagEntry(m_selectedBagIndex));
    if (!proto || !ChestShopBagUsable(*proto))
        return;
    // The question differs for an item that some fish is wearing, the viewed one or another.
    ChestShopBagAsk(BagEquipState(m_selectedBagIndex) != 0 ? 248 : 247,
                    new CallbackFuncMember<DlgChestShop>(&DlgChestShop::CallbackDeleteItem, this));
}

void DlgChestShop::CallbackDeleteItem(void* answer)
{
    if (!answer || *static_cast<int*>(answer) != kChestShopBagConfirm)
        return;
    GameRoomUserItem* entry = BagEntry(m_selectedBagIndex);
    const ItemPrototype* proto = ChestShopBagProto(entry);
    // An item on another fish is unloaded first, and FinishEquip sends the deletion when that is
    // answered. An item worn by the viewed fish or by none is deleted directly.
    if (proto && ChestShopBagUsable(*proto) && BagEquipState(m_selectedBagIndex) == 2) {
        m_pendingItem = entry;
        TakeOffOtherFish(*entry);
        m_deleteAfterUnload = m_itemRequestPending;
    } else if (entry && entry->m_item) {
        RequestDeleteItem(entry->m_item);
    }
    m_deleteMode = false;
    Put(m_chGiftBtn ? RoradeVO::Find("text", m_chGiftBtn) : nullptr, MenuText(1154));
    // On the bag face this is true for every tab; it can be false only for tab 3 of the shop face.
    const bool hideBlood = m_curTab != kChestShopBagFishTab || !m_isShopFace;
    for (_st_two_items& row : m_cells)
        for (_st_article& a : row.items) {
            a.ResetArticle(false, hideBlood);
            if (m_isShopFace)
                a.SetBuyBtnVisible(true);
        }
}

void DlgChestShop::RequestDeleteItem(Item* item)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (item && session) {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get()) {
            InterruptMgr* interrupts = InterruptMgr::s_instance.get();
            // Unlike the equip wait, a lost answer here is handled by InterruptMgr, so
            // OnItemRequestOverTime does not run for a deletion. Without an InterruptMgr the wait
            // has no timeout callback.
            waits->StartWait(kChestShopBagDeleteWait, kChestShopBagWaitMs, "", nullptr, nullptr,
                             interrupts ? new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime, interrupts)
                                        : nullptr,
                             nullptr, true);
        }
        session->SendAccountDeleteItem(uint32_t(item->GetGUID()));
    }
    // Cleared even when nothing was sent, so that a later FinishEquip does not start the deletion
    // again.
    m_pendingItem = nullptr;
    m_deleteAfterUnload = false;
    auto* player = dynamic_cast<Player*>(ViewUnit());
    const uint32_t proto = item ? uint32_t(item->m_protoId) : 0;
    const auto tried = std::find(m_triedOnProtos.begin(), m_triedOnProtos.end(), proto);
    // If the item was being tried on, it leaves the preview at once, without waiting for the
    // server's answer.
    if (player && item && tried != m_triedOnProtos.end()) {
        if (m_viewModel)
            player->EquipAvatar(proto, m_viewModel.get(), false);
        m_triedOnProtos.erase(tried);
    }
}

// Rewrites the names of guild-held entries on the visible page; the other names do not change
// here.
void DlgChestShop::UpdateEquipItemName()
{
    if (m_isShopFace)
        return;
    const int first = std::max(0, m_book.m_firstItemIdx);
    const int count = GetCurListNum();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < 2; ++column) {
            const int index = first + 2 * row + column;
            GameRoomUserItem* entry = index < count ? BagEntry(index) : nullptr;
            if (entry && entry->m_flags == kChestShopBagGuildHeld)
                SetNameInTxtCh(entry, m_cells[size_t(row)].items[column].txtName);
        }
}

// Runs when an equip or unequip is answered: it frees the shop, rebuilds the lists, redraws the
// page and then starts the second half of a two-step action.
void DlgChestShop::FinishEquip(unsigned long long guid)
{
    EndItemRequestWait(kChestShopBagEquipWait);
    // Lowered before the follow-up at the end, which raises it again if it sends; the other way
    // round, the new request would look already answered.
    m_itemRequestPending = false;
    // This may reset m_pendingItem when the entry has left the bag, and in that case no follow-up
    // is sent.
    ReceiveChestEquips();
    Aquarium* tank = Aquarium::s_instance.get();
    // The model is reloaded only for the viewed fish, and only if it is in the tank. While a
    // second step is pending the reload is skipped, since another answer is due.
    if (!m_pendingItem && !m_equipAfterUnload && tank && tank->GetFishIndexByObjGuid(guid, false) >= 0 &&
        guid == m_viewFishGuid)
        RefreshViewFishModel(guid);
    if (!m_isShopFace)
        HideBagActions();
    const bool hideBlood = m_curTab != kChestShopBagFishTab || !m_isShopFace;
    const int first = std::max(0, m_book.m_firstItemIdx);
    const int count = GetCurListNum();
    for (int k = 0; k < kCells; ++k) {
        _st_article& a = m_cells[size_t(k / 2)].items[k % 2];
        a.ResetArticle(false, hideBlood);
        const int index = first + k;
        if (!a.IsEnable() || index >= count)
            continue;
        if (m_isShopFace) {
            a.SetBuyBtnVisible(true);
            continue;
        }
        // Resetting the cell comes first, then the expiry, button and label are filled in from the
        // rebuilt states.
        SetEquipItemState(k / 2, index);
        if (const ItemPrototype* proto = ChestShopBagProto(BagEntry(index)))
            ShowBagCellAction(a, *proto, BagEquipState(index));
    }
    if (m_buyState == kChestShopBagEquipping)
        m_buyState = kBuyIdle;
    // Tried-on goods stay on the preview, except what the fish now wears.
    Game* game = Game::getInstance();
    auto* player = dynamic_cast<Player*>(ViewUnit());
    if (game && game->GetCurUser() && player) {
        // An item the fish now really wears is no longer a try-on. Left in the list, it would be
        // taken off the preview as if it were one.
        for (const GameRoomUserItem* entry : game->GetCurUser()->m_items)
            if (entry && entry->m_item && uint32_t(entry->m_count) == ChestShopBagFishId(m_viewFishGuid))
                m_triedOnProtos.erase(
                    std::remove(m_triedOnProtos.begin(), m_triedOnProtos.end(), uint32_t(entry->m_item->m_protoId)),
                    m_triedOnProtos.end());
        // The remaining try-ons are put on the preview again after a possible model reload.
        if (m_viewModel)
            for (uint32_t proto : m_triedOnProtos)
                player->EquipAvatar(proto, m_viewModel.get(), true);
    }
    // Kept for last, as the request clears m_pendingItem and raises the pending flag. Its own
    // answer then reaches this method with no pending entry, which ends the chain.
    if (GameRoomUserItem* pending = m_pendingItem) {
        if (m_equipAfterUnload)
            RequestEquipEquipment(pending->m_item, true);
        else if (m_deleteAfterUnload)
            RequestDeleteItem(pending->m_item);
    }
}
