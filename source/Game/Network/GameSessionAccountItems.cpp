// The items an account owns outside a match: fetched into the room members' records (and, for
// the local player, the game's list), bought, equipped, used, selected, deleted, and the
// aquarium's capacity raised.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/data/ItemRows.h"
#include "Game/data/PlayerItems.h"
#include "Game/game/Game.h"
#include "Game/game/LocalReminders.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "Game/strings/MenuText.h"

#include <algorithm>
#include <cstdio>
#include <set>

// Maps an item prototype to a count. HandleAccountItemSelect reads it for the local player's
// selected item; a prototype not in the map leaves the count as it was.
std::map<int, int> g_mapSpecialItemProtoId;

namespace {

// Possessing one of these lights the aura slot of its place.
constexpr int s_auraProtoId[7] = {372, 382, 389, 134, 310, 164, 480};
// The upper half of an account item's GUID. Joined with the record's 32-bit id 5 it gives
// 0x400000005, so the lower half alone is the id the server uses when it deletes an item.
constexpr uint64_t kItemKindHigh = uint64_t(4) << 32;
constexpr int kBuyOk = 0x6000;

void PlayUiSound(int index)
{
    ui::Account().PlayUiSound(index);
}

// A notice in the overlay's message box with the layout the item replies use.
void ShowItemNotice(int textId, int third)
{
    sessionui::ShowBoxForm(10, MenuText(textId), third);
}

// The game room comes first, then the aquarium room. The result is null for someone in neither,
// which callers must check.
GameRoomUser* FindMember(CGameSession& session, const _UserId& id)
{
    GameRoomUser* member = session.m_gameRoom.GetGameRoomUser(id);
    return member ? member : session.m_aquariumRoom.GetGameRoomUser(id);
}

int PurchaseFailureText(int result)
{
    static const std::pair<int, int> kTexts[] = {{0x5006, 1013}, {0x6001, 242},  {0x6013, 995},
                                                 {0x6016, 1015}, {0x601C, 1012}, {0x9001, 1014}};
    for (const auto& [code, text] : kTexts)
        if (code == result)
            return text;
    // Any code not in the table gets this general text; 0x6013, for example, is listed and gives
    // 995.
    return 881;
}

std::string ResultCodeText(int result)
{
    char text[16];
    // The longest result, "0xFFFFFFFF", takes 11 bytes with its terminator, so 16 are enough.
    std::snprintf(text, sizeof text, "0x%X", unsigned(result));
    return text;
}

// One account item record: the item, then two 64-bit values (the second is the item's value).
struct AccountItemRecord {
    PlayerItems record;
    uint64_t unused = 0;
    uint64_t value = 0;
};

} // namespace

// With the replace byte set, the member's list starts afresh; without it, records are merged into
// the list by GUID, so several packets can build one list. Either way RefreshUserItems runs at the
// end to bring the game's copy in line.
void CGameSession::HandleGetAccountItems(INetPacket& p)
{
    _UserId id;
    int32_t count = 0;
    uint8_t replace = 0;
    p >> id >> count >> replace;
    GameRoomUser* member = FindMember(*this, id);
    if (!member)
        return;
    IAccountScreens& screens = ui::Account();
    const bool shown = screens.ShopShown();
    if (replace) {
        // The game's copy of the local list goes with the entries.
        if (Game* game = Game::getInstance(); game && member == game->GetCurUser()) {
            // The game's list holds pointers to the very entries deleted below, so it is emptied
            // first. The auras are reset for the same reason: their slots point at entries too.
            game->m_bagItems.clear();
            game->ResetAuraStatus();
        }
        for (GameRoomUserItem* entry : member->m_items)
            delete entry;
        member->m_items.clear();
        screens.AccountItemsReplaced();
    }
    // A record holds at least its 45 bytes: the bytes left bound the count.
    const int32_t n = std::min<int32_t>(std::max(count, 0), int32_t(p.Remaining() / PlayerItems::kMinBody));
    for (int32_t i = 0; i < n; ++i) {
        AccountItemRecord r;
        r.record.Load(p);
        p >> r.unused >> r.value;
        // Held by a unique_ptr until an entry takes it, so skipping a record below frees the item.
        auto item = std::make_unique<Item>();
        item->Load(r.record);
        // Set before the search for an existing entry, which compares whole GUIDs.
        item->SetGUID(kItemKindHigh | uint32_t(r.record.Guid()));
        // A record whose prototype is unknown is skipped only after it has been read completely,
        // so the next one starts at the right byte.
        if (!item->GetProto())
            continue;
        Item* built = item.get();
        const auto same = std::find_if(member->m_items.begin(), member->m_items.end(), [&](const GameRoomUserItem* e) {
            return e && e->m_item && e->m_item->GetGUID() == built->GetGUID();
        });
        GameRoomUserItem* entry = nullptr;
        if (same != member->m_items.end()) {
            entry = *same;
            // Only the item is exchanged. The entry keeps its address, so the pointers to it in
            // the game's list and aura slots stay valid.
            delete entry->m_item;
            entry->m_item = item.release();
            entry->m_count = r.record.values[0];
        } else {
            entry = new GameRoomUserItem();
            entry->m_item = item.release();
            entry->m_count = r.record.values[0];
            entry->m_value1 = r.record.values[5];
            entry->m_value2 = r.record.extra[1];
            member->m_items.push_back(entry);
        }
        // Written for new and existing entries alike.
        entry->m_value64 = r.value;
        // A piece bought in the shop that can be worn is put on at once.
        if (shown && r.record.values[0] == 0 &&
            ItemPrototype::GetValidEquipSlotByType(built->GetProto()->c4_13[7]) != 0xFFFFFFFFu)
            screens.BoughtPieceArrived(built, i == n - 1);
    }
    RefreshUserItems(member);
}

namespace {

// Coupons are items of class 0, subclass 3; their column 9 names the store they buy.
bool IsCouponProto(const ItemPrototype* proto)
{
    return proto && proto->subKind == 0 && proto->kind == 3;
}

// The auras the items light, the lottery's count of its substitute item, and the stores of the
// coupons that the session does not hold yet, each asked for once.
void RefreshAurasAndSubstitute(CGameSession& session, Game& game, const GameRoomUser& member)
{
    std::set<int> asked;
    for (GameRoomUserItem* entry : member.m_items) {
        if (!entry || !entry->m_item)
            continue;
        // An item's position in the table is its aura slot: prototype 389 lights slot 2. When two
        // entries share a prototype, the slot points to the later one.
        const int proto = entry->m_item->m_protoId;
        const int* aura = std::find(std::begin(s_auraProtoId), std::end(s_auraProtoId), proto);
        if (aura != std::end(s_auraProtoId)) {
            const size_t slot = size_t(aura - std::begin(s_auraProtoId));
            game.m_auraOwned[slot] = true;
            game.m_auraItems[slot] = entry;
        }
        if (const ItemPrototype* proto = entry->m_item->GetProto(); IsCouponProto(proto)) {
            const int store = int(proto->c4_13[5]);
            // The second test fails for a store already requested in this pass, so ten coupons for
            // one store send one request. The set lasts for this call only; a later refresh asks
            // again if the store has not arrived by then.
            if (!session.GetStoreInMap(store) && asked.insert(store).second)
                session.SendGetSpecificStore(unsigned(store));
        }
    }
    ui::Account().LotterySubstituteChanged();
}

} // namespace

// Rebuilds everything the game derives from the local player's items. It must run after each
// change to that list, because the game keeps its own copy of the pointers. Calls for other
// members, or with null, do nothing.
void CGameSession::RefreshUserItems(GameRoomUser* member)
{
    Game* game = Game::getInstance();
    // Only the local player's list is the game's: another member's entries go when they leave.
    if (!member || !game || member != game->GetCurUser())
        return;
    // Copies the pointers, not the entries; they still belong to the member's record, which must
    // not delete one while it is listed here.
    game->m_bagItems = member->m_items;
    // Cleared before the items are gone through, so an aura whose item has left goes dark.
    game->ResetAuraStatus();
    if (!member->m_items.empty())
        RefreshAurasAndSubstitute(*this, *game, *member);
    ui::Account().OwnItemsChanged();
    // The monthly card's reminder follows the bag.
    RefreshLocalNotification();
}

void CGameSession::HandleAccountBuyRespon(INetPacket& p)
{
    int32_t result = 0;
    p >> result;
    sessionui::EndWait(89);
    IAccountScreens& screens = ui::Account();
    const bool shop = screens.ShopShown();
    // Both codes count as success and get the same sound; any other result is a failure.
    if (result == kBuyOk || result == 0x6018) {
        PlayUiSound(44);
    } else {
        PlayUiSound(45);
        // With the shop open no box appears here, since the shop is handed the result below.
        if (!shop)
            ShowItemNotice(PurchaseFailureText(result), 1);
    }
    if (shop)
        screens.ShopPurchaseFinished(result);
    else
        screens.RingPurchaseFinished(result);
}

void CGameSession::HandleAccountItemEquip(INetPacket& p)
{
    if (p.Remaining() < 1)
        return;
    uint8_t success = 0;
    p >> success;
    // Only a failure is reported to the screens; a success passes silently.
    if (!success)
        ui::Account().EquipFailed();
}

void CGameSession::HandleAddAccountAquariumCap(INetPacket& p)
{
    uint8_t success = 0;
    int32_t dropped = 0, capacity = 0, dropped2 = 0;
    p >> success >> dropped >> capacity >> dropped2;
    sessionui::EndWait(97);
    PlayUiSound(success ? 44 : 45);
    ShowItemNotice(success ? 64 : 65, 3);
    ui::Account().AquariumCapacityChanged();
    if (Game* game = Game::getInstance())
        game->m_aquariumCapacity = capacity;
}

void CGameSession::HandleAccountDeleteItem(INetPacket& p)
{
    uint8_t success = 0;
    p >> success;
    // The wait ends before the success check, so a refused deletion does not leave the player
    // waiting.
    sessionui::EndWait(124);
    if (!success)
        return;
    _UserId id;
    int32_t itemId = 0;
    p >> id >> itemId;
    GameRoomUser* member = FindMember(*this, id);
    if (!member)
        return;
    const auto it = std::find_if(member->m_items.begin(), member->m_items.end(), [itemId](const GameRoomUserItem* e) {
        // Compares the lower 32 bits only, because the GUID's upper half holds the item kind and
        // the packet carries just the id: 0x400000005 matches 5.
        return e && e->m_item && uint32_t(e->m_item->GetGUID()) == uint32_t(itemId);
    });
    if (it != member->m_items.end()) {
        GameRoomUserItem* gone = *it;
        member->m_items.erase(it);
        if (Game* game = Game::getInstance(); game && member == game->GetCurUser()) {
            // The entry is still in the game's list and may be in an aura slot, so both are
            // cleared before it is deleted. RefreshUserItems then refills them from the shortened
            // list.
            game->m_bagItems.clear();
            game->ResetAuraStatus();
        }
        delete gone;
    }
    // Also runs when no entry matched; the game's list is then rebuilt with the same contents.
    RefreshUserItems(member);
    ui::Account().ItemDeleted();
}

void CGameSession::HandleAccountItemUse(INetPacket& p)
{
    uint8_t dropped = 0;
    p >> dropped;
}

// Stores the chosen prototype on the member in the game room. The count is updated only for the
// local player and only when the prototype is known, while the screens are told in every case.
void CGameSession::HandleAccountItemSelect(INetPacket& p)
{
    _UserId id;
    int32_t proto = 0;
    p >> id >> proto;
    if (GameRoomUser* member = m_gameRoom.GetGameRoomUser(id)) {
        member->m_selectedSpecialItem = proto;
        Game* game = Game::getInstance();
        const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
        const auto count = g_mapSpecialItemProtoId.find(proto);
        if (self && self->m_userId == id && count != g_mapSpecialItemProtoId.end())
            member->m_selectedSpecialItemCount = count->second;
    }
    ui::Account().SpecialItemSelected();
}

void CGameSession::HandleGetGuildUpgradeActivity(INetPacket& p)
{
    std::map<int, int> activity;
    p >> activity;
    if (Game* game = Game::getInstance())
        game->SetGuildUpgradeActivity(activity);
    ui::Account().GuildActivityChanged();
}

void CGameSession::HandleAccountUseProductSkill(INetPacket& p)
{
    uint8_t success = 0;
    int32_t value = 0;
    p >> success >> value;
    // The wait ends on failure too, and the screen receives both outcomes.
    sessionui::EndWait(166);
    ui::Account().ProductSkillUsed(success != 0, value);
}

void CGameSession::HandleBuyRespon(INetPacket& p)
{
    int32_t result = 0;
    uint8_t flag = 0;
    p >> result >> flag;
    IAccountScreens& screens = ui::Account();
    const bool recharge = screens.RechargeShown();
    // The sound plays for every result, but the notices for 0x6019 and 0x6018 need the recharge
    // screen open. For 0x6018 the flag byte selects text 22 or 23. A code without a case of its
    // own is reported as its hexadecimal text.
    switch (result) {
    case 0x6019:
        PlayUiSound(45);
        if (recharge)
            ShowItemNotice(27, 3);
        break;
    case 0x6018:
        PlayUiSound(44);
        if (recharge)
            ShowItemNotice(flag ? 22 : 23, 3);
        break;
    case kBuyOk:
        PlayUiSound(44);
        break;
    case 0x601A:
        PlayUiSound(45);
        screens.ReportBuyError(MenuText(29));
        break;
    default:
        PlayUiSound(45);
        screens.ReportBuyError(ResultCodeText(result).c_str());
    }
}

void CGameSession::HandleSellRespon(INetPacket& p)
{
    int32_t result = kBuyOk;
    p >> result;
    PlayUiSound(result == kBuyOk ? 44 : 45);
}

// The merchant's goods of the old in-match shop: read whole and handed to the match's hook.
void CGameSession::HandleShowMerchandises(INetPacket& p)
{
    int32_t count = 0, value = 0;
    p >> count >> value;
    // Each entry holds at least its 8-byte id: the bytes left bound the count.
    const int32_t n = std::min<int32_t>(std::max(count, 0), int32_t(p.Remaining() / 8));
    // The goods are created up front, so the count must already be cut to what the packet can
    // hold: 1000 announced with 80 bytes left makes 10. A negative count makes none.
    std::vector<Item> goods(static_cast<size_t>(n));
    for (Item& item : goods) {
        uint64_t dropped = 0;
        // The id is read only to reach the item data behind it.
        p >> dropped;
        item.LoadFromCreatePacket(p);
    }
    ui::Account().MerchandisesArrived(goods, value);
}

// The hero's bank, sent only during a match.
void CGameSession::HandleItemStorageBank(INetPacket& p)
{
    // Without a hero, or without a storage on it, the packet is left unread.
    if (ItemStorage* storage = m_hero ? m_hero->GetItemStorage() : nullptr)
        storage->LoadFromBankPacket(p);
}

// ---- requests ----

void CGameSession::SendEquipAccountItems(const _UserId& user, unsigned value, unsigned long long itemGuid,
                                         unsigned slot, bool equip)
{
    Send(90, user, uint32_t(value), uint64_t(itemGuid), uint32_t(slot), uint8_t(equip));
}

void CGameSession::SendEquipAccountItems(const _UserId& user, unsigned value, Item* item, bool equip)
{
    if (!item)
        return;
    const ItemPrototype* proto = item->GetProto();
    // Taking a piece off sends 0xFFFFFFFF as the slot, and so does an item without a prototype.
    // The lookup gives the same value for types that cannot be worn, which HandleGetAccountItems
    // tests for.
    const unsigned slot = equip && proto ? ItemPrototype::GetValidEquipSlotByType(proto->c4_13[7]) : 0xFFFFFFFFu;
    // Hands over to the overload above, which takes the GUID and slot as they are.
    SendEquipAccountItems(user, value, item->GetGUID(), slot, equip);
}

void CGameSession::SendAddAccountAquariumCap(const _UserId& user, int a, int price, int added)
{
    Send(96, user, int32_t(a), int32_t(price), int32_t(added));
}

void CGameSession::SendAccountDeleteItem(unsigned itemId)
{
    Send(123, uint32_t(itemId));
}

void CGameSession::SendUseAccountItems(const _UserId& user, unsigned protoId)
{
    Send(141, user, uint32_t(protoId));
}

void CGameSession::SendGetGuildUpgradeActivity()
{
    Send(145);
}

void CGameSession::SendAccountSendItem(int kind, unsigned id, const _UserId& recipient, unsigned giftValue,
                                       int listValue, unsigned discount, unsigned extra, const std::string& first,
                                       const std::string& second, int, unsigned one, bool flag)
{
    // The packet's order differs from the parameters': the gift value goes before the recipient,
    // and the language is inserted after the two texts. The unnamed int parameter is not sent.
    Send(151, int32_t(kind), uint32_t(id), uint32_t(giftValue), recipient, first, second,
         int32_t(CStringManager::m_nLanguage), int32_t(listValue), uint32_t(discount), uint32_t(extra), uint32_t(one),
         uint8_t(flag));
}

void CGameSession::SendUseProductSkill(unsigned skillId)
{
    // HandleAccountUseProductSkill ends the wait of this same number when the answer arrives.
    Send(166, uint32_t(skillId));
}

void CGameSession::SendGetExchangeList()
{
    Send(241);
}

void CGameSession::SendGetGallery(bool full)
{
    Send(116, uint8_t(full ? 1 : 0));
}
