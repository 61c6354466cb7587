#pragma once
// The hero's 190 numbered item slots; slots 0 to 26 hold the worn equipment.
#include <array>
#include <cstddef>
#include <cstdint>

class Hero;
class INetPacket;
class Item;

class ItemStorage {
public:
    static constexpr int kSlots = 190;
    static constexpr int kEquipSlots = 27;
    enum Result : int { RESULT_DONE = 0x6000, RESULT_SLOT_TAKEN = 0x6002, RESULT_CANNOT_EQUIP = 0x6007 };
    // Callers tell a refused slot number from a done add by this (never given by the storage's
    // own table of codes).
    static constexpr int RESULT_BAD_SLOT = -1;

    explicit ItemStorage(Hero* hero) : m_hero(hero) {}
    ~ItemStorage();
    ItemStorage(const ItemStorage&) = delete;
    ItemStorage& operator=(const ItemStorage&) = delete;

    Item* GetItemByGuid(uint64_t guid) const;
    Item* GetItemInSlot(int slot) const { return ValidSlot(slot) ? m_slots[size_t(slot)] : nullptr; }
    // Takes the item. A slot outside 0..189 deletes it and answers RESULT_BAD_SLOT; a taken slot
    // deletes it and answers 0x6002.
    int AddItemToSlot(Item* item, int slot);
    // Shows an item on the hero without asking the server; the storage itself is not changed.
    int EquipItemInClient(unsigned itemId, bool equip);
    // 1 when slot a's item went to b (b's item, if any, to a); 0 for a bad index or an empty slot a.
    int SwapItem(int a, int b);
    // A new item read from the packet, or null when its prototype has no row.
    static Item* CreateItemByPacket(INetPacket& packet);
    int RemoveItemByGuid(uint64_t guid);
    // A count, then a GUID and item create data each.
    void _LoadItems(INetPacket& packet);
    // The bank value, then an item list.
    void LoadFromBankPacket(INetPacket& packet);
    int32_t GetBankValue() const { return m_bank; }

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlots; }

private:
    static void RefreshItemDlg();
    void ReloadHeroModel() const;

    Hero* m_hero;
    std::array<Item*, kSlots> m_slots{};
    int32_t m_bank = 0;
};
