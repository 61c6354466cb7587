/*
 * Keeps the hero's items in a fixed array of owning pointers and keeps each stored item's m_slot
 * equal to its index. Items arrive singly through AddItemToSlot or in lists through _LoadItems,
 * and are deleted on refusal, removal or destruction of the storage. Single adds, swaps and
 * removals tell the HUD, and removing worn equipment also rebuilds the hero's model.
 */
#include "Game/game/entities/Actors/ItemStorage.h"

#include "Game/data/ItemRows.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"

ItemStorage::~ItemStorage()
{
    for (Item*& item : m_slots) {
        delete item;
        item = nullptr;
    }
}

void ItemStorage::RefreshItemDlg()
{
    ui::Hud().ItemsChanged();
}

void ItemStorage::ReloadHeroModel() const
{
    if (m_hero)
        m_hero->ReloadPlayerModel(m_hero->AppearanceModel(), -1, false);
}

Item* ItemStorage::GetItemByGuid(uint64_t guid) const
{
    for (Item* item : m_slots)
        if (item && item->GetGUID() == guid)
            return item;
    return nullptr;
}

int ItemStorage::AddItemToSlot(Item* item, int slot)
{
    if (!ValidSlot(slot)) {
        LOG_E("ItemStorage: item 0x%llX for slot %d outside the %d slots dropped",
              item ? (unsigned long long)item->GetGUID() : 0ull, slot, kSlots);
        // Ownership passed in with the call, so the refused item is deleted here. After any result
        // other than RESULT_DONE the caller must not use the pointer.
        delete item;
        RefreshItemDlg();
        return RESULT_BAD_SLOT;
    }
    if (m_slots[size_t(slot)]) {
        delete item;
        return RESULT_SLOT_TAKEN;
    }
    m_slots[size_t(slot)] = item;
    if (item)
        item->m_slot = slot;
    RefreshItemDlg();
    return RESULT_DONE;
}

int ItemStorage::EquipItemInClient(unsigned itemId, bool equip)
{
    if (!equip)
        return RESULT_CANNOT_EQUIP;
    ItemPrototype row;
    if (CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>())
        table->GetEntry(int(itemId), &row);
    const unsigned type = row.c4_13[7];
    int slot = int(ItemPrototype::GetValidEquipSlotByType(type));
    // Type 10 can go in slot 10 or 11 and takes the first empty one. When both are full it stays
    // at 10, and the check below answers RESULT_SLOT_TAKEN.
    if (type == 10)
        slot = !m_slots[10] ? 10 : !m_slots[11] ? 11 : 10;
    if (!ValidSlot(slot))
        return RESULT_CANNOT_EQUIP;
    if (m_slots[size_t(slot)])
        return RESULT_SLOT_TAKEN;
    // A negative value means the slot has no update value to write; the model is reloaded all the
    // same.
    const int value = Player::GetU32SlotByEquipSlot(slot);
    if (m_hero && value >= 0)
        m_hero->SetU32Value(unsigned(value), row.id);
    ReloadHeroModel();
    return RESULT_DONE;
}

int ItemStorage::SwapItem(int a, int b)
{
    // Checked before anything moves, so a refused swap loses no item.
    if (!ValidSlot(a) || !ValidSlot(b) || !m_slots[size_t(a)]) {
        LOG_W("ItemStorage: swap of slots %d and %d refused", a, b);
        return 0;
    }
    // Tested after the checks above, so swapping an empty slot with itself still answers 0.
    if (a == b)
        return 1;
    Item* moved = m_slots[size_t(a)];
    Item* other = m_slots[size_t(b)];
    m_slots[size_t(b)] = moved;
    moved->m_slot = b;
    m_slots[size_t(a)] = other;
    if (other)
        other->m_slot = a;
    RefreshItemDlg();
    return 1;
}

Item* ItemStorage::CreateItemByPacket(INetPacket& packet)
{
    Item* item = new Item();
    // Loading comes before the prototype check because the packet may itself bring the missing
    // row.
    item->LoadFromCreatePacket(packet);
    if (!item->GetProto()) {
        LOG_W("ItemStorage: item of prototype %d has no row, dropped", item->m_protoId);
        delete item;
        return nullptr;
    }
    return item;
}

int ItemStorage::RemoveItemByGuid(uint64_t guid)
{
    Item* item = GetItemByGuid(guid);
    if (item) {
        // Saved before the delete, because the test for worn equipment below still needs it.
        const int slot = item->m_slot;
        // Matching by pointer clears the item wherever it is held, without relying on m_slot.
        for (Item*& held : m_slots)
            if (held == item)
                held = nullptr;
        delete item;
        RefreshItemDlg();
        if (slot >= 0 && slot < kEquipSlots)
            ReloadHeroModel();
        // An unknown GUID gets the same answer as a removal.
        return RESULT_DONE;
    }
    RefreshItemDlg();
    return RESULT_DONE;
}

void ItemStorage::_LoadItems(INetPacket& packet)
{
    uint8_t count = 0;
    if (!packet.Read(&count, 1))
        return;
    // The loop needs 8 bytes for the next GUID, so a count larger than the data ends early.
    for (unsigned k = 0; k < count && packet.Remaining() >= 8; ++k) {
        uint64_t guid = 0;
        packet.Read(&guid, 8);
        Item* item = CreateItemByPacket(packet);
        if (!item)
            continue;
        item->SetGUID(guid);
        // The first item listed for a slot wins; a later one for the same slot, or one with a slot
        // out of range, is deleted.
        const int slot = item->m_slot;
        if (ValidSlot(slot) && !m_slots[size_t(slot)]) {
            m_slots[size_t(slot)] = item;
            continue;
        }
        LOG_W("ItemStorage: listed item 0x%llX for slot %d not stored", (unsigned long long)guid, slot);
        delete item;
    }
}

void ItemStorage::LoadFromBankPacket(INetPacket& packet)
{
    packet.Read(&m_bank, 4);
    _LoadItems(packet);
}
