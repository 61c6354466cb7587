#pragma once
// One item the player owns, as a server object of kind 4. It carries its own item-table row, which
// is added to the table on arrival, so the server can bring items the client's table lacks.
#include "Game/game/entities/Actors/Object.h"

#include <cstdint>
#include <string>

struct ItemPrototype;
struct PlayerItems;

class Item : public Object {
public:
    static constexpr int kMaxAttributes = 9;
    struct Attribute {
        int32_t key = 0;
        int32_t value = 0;
    };

    Item();

    void Update(int) override {}
    // The item create data; a field is read only while its bytes remain.
    void LoadFromCreatePacket(INetPacket& packet) override;
    // From an account item record and the table row of its prototype.
    void Load(const PlayerItems& record);
    // The name, or the prefix's template with its first name placeholder replaced by the name.
    static std::string GetNameWithPrefix(int nameId, int prefixId);
    // The item-table row of the prototype id, or null.
    const ItemPrototype* GetProto() const;
    void SetSpellProperty(int a, int b)
    {
        m_spellProperty[0] = a;
        m_spellProperty[1] = b;
    }
    // Update value 3.
    uint32_t GetCount() const { return GetUInt32Value(3); }

    int32_t m_slot = 0;
    int32_t m_protoId = 0;
    int32_t m_extra = 0;
    int32_t m_class = 0;
    int32_t m_subclass = 0;
    int32_t m_column5 = 0;
    std::string m_name;
    int32_t m_attributeCount = 0;
    Attribute m_attributes[kMaxAttributes];
    int32_t m_spellProperty[2] = {0, 0};
};
