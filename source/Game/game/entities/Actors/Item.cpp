/*
 * Fills an item either from a server create packet or from an account record combined with its
 * table row. The packet path reads fields strictly in wire order, then adds the prototype row at
 * the end of the data to the shared item table. GetProto looks that row up by id later, so it can
 * answer null until the packet has been loaded. Names come from the string table in the current
 * language.
 */
#include "Game/game/entities/Actors/Item.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/ItemRows.h"
#include "Game/data/PlayerItems.h"
#include "Game/data/StringRows.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "base/thread/Mutex.h"

namespace {

// The name placeholder of a prefix template.
constexpr char kItemNamePlaceholder[] = "\x12N\x13";

std::string ItemText(int id)
{
    std::string text;
    CDbStringMgr<String_Item>::GetUtf8String(id, text, DatabaseMgr::m_curLang.load(), false);
    return text;
}

bool ReadItemI32(INetPacket& packet, int32_t& out)
{
    return packet.Read(&out, 4);
}

} // namespace

Item::Item() : Object(KIND_ITEM) {}

std::string Item::GetNameWithPrefix(int nameId, int prefixId)
{
    std::string name = ItemText(nameId);
    if (prefixId < 1)
        return name;
    std::string text = ItemText(prefixId);
    // The placeholder is three characters long. A template of "Old " plus the placeholder, with
    // the name "Sword", gives "Old Sword"; a template without it falls back to the plain name.
    const size_t at = text.find(kItemNamePlaceholder, 0, 3);
    if (at == std::string::npos)
        return name;
    return text.replace(at, 3, name);
}

const ItemPrototype* Item::GetProto() const
{
    CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>();
    return table ? table->GetEntry(m_protoId) : nullptr;
}

void Item::LoadFromCreatePacket(INetPacket& packet)
{
    int32_t nameId = 0, prefixId = 0;
    ReadItemI32(packet, m_slot);
    ReadItemI32(packet, nameId);
    ReadItemI32(packet, prefixId);
    m_name = GetNameWithPrefix(nameId, prefixId);
    for (int32_t* field : {&m_protoId, &m_extra, &m_class, &m_subclass, &m_column5})
        ReadItemI32(packet, *field);
    // Update value 3, the first of these five, is the one GetCount returns.
    for (unsigned index = 3; index <= 7; ++index)
        SetU32Value(index, packet);

    // Pairs beyond the ninth are read and dropped; the count is bounded by the bytes left.
    int32_t count = 0;
    ReadItemI32(packet, count);
    m_attributeCount = 0;
    // With a count of 12 and enough bytes, nine pairs are kept but all 96 bytes are consumed, so
    // the item row after them is read from the right place. A negative count runs no turns.
    for (int32_t k = 0; k < count && packet.Remaining() >= 8; ++k) {
        Attribute pair;
        ReadItemI32(packet, pair.key);
        ReadItemI32(packet, pair.value);
        if (m_attributeCount < kMaxAttributes)
            m_attributes[m_attributeCount++] = pair;
    }

    if (packet.Remaining() < 4) {
        LOG_E("Item 0x%llX: create data ends before its item row", (unsigned long long)GetGUID());
        return;
    }
    // A row cut short would replace a whole one of the same id with defaults.
    ItemPrototype row;
    if (!CTableCache<ItemPrototype>::UnpackWholeEntry(&packet, &row)) {
        LOG_E("Item 0x%llX: item row %u cut short, not kept", (unsigned long long)GetGUID(), row.id);
        return;
    }
    if (CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>()) {
        // The add is made under the table's own mutex. GetProto searches by m_protoId, so this row
        // serves the item when both ids agree.
        ScopedLock<Mutex> guard(table->GetMutex());
        table->AddEntry(&row);
    }
}

void Item::Load(const PlayerItems& record)
{
    // Without a table the row keeps its initial values. The prototype id below is taken from the
    // row, not from the record.
    ItemPrototype row;
    if (CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>())
        table->GetEntry(record.values[1], &row);
    m_name = ItemText(int(row.nameId));
    m_slot = 0;
    m_protoId = int32_t(row.id);
    m_class = int32_t(row.subKind);
    m_subclass = int32_t(row.kind);
    m_column5 = int32_t(row.c4_13[1]);
    m_extra = record.extra[0];
    SetU32Value(3, uint32_t(record.values[0]));
    SetU32Value(4, row.c93_95[0]);
    SetU32Value(6, row.c80_91[2]);
    SetU32Value(5, 0);
    SetU32Value(7, 0);
}
