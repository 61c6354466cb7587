/*
 * Builds, as byte strings, the packet bodies that create, update and move actors, and places or
 * removes the objects that tests of them need. The writers nest: item data ends with a full item
 * row, a fish list wraps character entries, and both unit layers start with the substance layer.
 * The order of the writes is the layout itself, so moving one shifts what follows it. Several
 * counts can be overridden, which lets a body announce more or fewer elements than it carries.
 */
#include "support/ActorPackets.h"

#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/data/ItemRows.h"
#include "base/data/ftable/Columns.h"
#include "support/PacketRecordWriter.h"

#include <cstring>

namespace testkit {

// The columns come from the prototype's schema, so the row follows it without a list of members
// here. Text columns are written as strings; the others are copied from memory, as many bytes as
// the column's record width.
std::string WriteItemRowPacket(const ItemPrototype& row)
{
    BodyWriter w;
    for (const auto& slot : ItemPrototype::Schema().Slots()) {
        const void* member = slot.At(row);
        if (ftable::IsTextLetter(slot.letter))
            w.text(*static_cast<const std::string*>(member));
        else
            w.raw(std::string(static_cast<const char*>(member), size_t(ftable::RecordWidth(slot.letter))));
    }
    return w.str();
}

std::string WriteItemCreateData(const ItemCreateData& item)
{
    BodyWriter w;
    w.i32(item.slot).i32(item.nameId).i32(item.prefixId).i32(item.protoId).i32(item.extra);
    w.i32(item.itemClass).i32(item.subclass).i32(item.column5);
    for (uint32_t v : item.values)
        w.u32(v);
    // A count of zero or more replaces the real size: 3 with one attribute announces three pairs
    // and writes one. A negative count means the real size.
    w.i32(int32_t(item.attributeCount >= 0 ? item.attributeCount : int64_t(item.attributes.size())));
    for (const auto& [key, value] : item.attributes)
        w.i32(key).i32(value);
    ItemPrototype row;
    // A negative rowId makes the row carry the item's own prototype id; setting it lets the two
    // disagree.
    row.id = uint32_t(item.rowId >= 0 ? item.rowId : item.protoId);
    // Class goes to subKind and subclass to kind.
    row.subKind = uint32_t(item.itemClass);
    row.kind = uint32_t(item.subclass);
    row.nameId = uint32_t(item.nameId);
    return w.str() + WriteItemRowPacket(row);
}

std::string WriteCharacterEntry(const CharacterEntry& e, uint32_t at)
{
    BodyWriter w;
    w.text(e.name).i32(e.bodyKind).i32(e.value3).i32(e.family).i32(e.value36).i32(e.display);
    for (int32_t v : e.looks)
        w.i32(v);
    w.u32(e.physicsFlags).f32(e.position[0]).f32(e.position[1]).f32(e.position[2]).i32(0).i32(0);
    for (int32_t v : e.equipment)
        w.i32(v);
    for (int32_t v : e.weapon)
        w.i32(v);
    w.i32(e.value72).raw(e.tail);
    // The entry starts with the offset just past itself, counted from the start of the enclosing
    // body. With the entry at offset 12 and 100 bytes after the end word, that is 12 + 4 + 100 =
    // 116. The tail is part of the size, and an end of zero or more is written as given.
    const uint32_t end = e.end >= 0 ? uint32_t(e.end) : uint32_t(at + 4 + w.str().size());
    return BodyWriter().u32(end).str() + w.str();
}

std::string WriteFishList(const std::vector<uint64_t>& ids, const std::vector<uint32_t>& races, int64_t count)
{
    BodyWriter w;
    w.u32(count < 0 ? uint32_t(ids.size()) : uint32_t(count));
    for (size_t i = 0; i < ids.size(); ++i) {
        CharacterEntry entry;
        entry.name = "fish";
        // Fish beyond the end of races get body kind 1.
        entry.bodyKind = int32_t(i < races.size() ? races[i] : 1);
        entry.value3 = 3;
        w.guid(ids[i]);
        // The size is read after the guid is written, so it is the offset of the entry's end word
        // within this list.
        w.raw(WriteCharacterEntry(entry, uint32_t(w.str().size())));
    }
    return w.str();
}

std::string WriteItemList(const std::vector<std::pair<uint64_t, ItemCreateData>>& items)
{
    BodyWriter w;
    // The count is a single byte, so a list can announce at most 255 items.
    w.u8(uint8_t(items.size()));
    for (const auto& [guid, item] : items)
        w.guid(guid).raw(WriteItemCreateData(item));
    return w.str();
}

UpdateValueBlockWriter& UpdateValueBlockWriter::f32(unsigned slot, float value)
{
    // Values are held as 32-bit words, so the float's bits are stored unconverted: 1.0f becomes
    // 0x3F800000.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return u32(slot, bits);
}

std::string UpdateValueBlockWriter::str() const
{
    // Without an override the count is the highest slot plus one. Slots 2 and 33 give 34, hence
    // two mask words, 4 and 2, followed by the two values.
    const uint32_t count =
        m_bits >= 0 ? uint32_t(m_bits) : (m_values.empty() ? 0u : uint32_t(m_values.rbegin()->first + 1));
    BodyWriter w;
    w.u32(count);
    if (count == 0)
        return w.str();
    std::vector<uint32_t> words((count + 31) / 32, 0);
    // An override may be lower than the highest slot; slots past it are left out here and below,
    // which keeps the index inside the mask and the values in step with its bits.
    for (const auto& [slot, value] : m_values)
        if (slot < count)
            words[slot / 32] |= 1u << (slot % 32);
    for (uint32_t word : words)
        w.u32(word);
    for (const auto& [slot, value] : m_values)
        if (slot < count)
            w.u32(value);
    return w.str();
}

std::string WriteSubstanceCreateLayer(const SubstanceCreateLayer& layer)
{
    BodyWriter w;
    w.u32(layer.heightQuery).guid(layer.createValue);
    for (float f : layer.position)
        w.f32(f);
    for (float f : layer.direction)
        w.f32(f);
    w.u32(layer.disableReason);
    return w.str();
}

std::string WriteUnitCreateLayer(const UnitCreateLayer& layer)
{
    // The wire order of the slots is not ascending: 10 comes before 8. A listed slot without a
    // value is written as 0, and a slot missing from this list, such as 9, is not written at all.
    static const unsigned order[] = {1, 3, 4, 5, 6, 7, 10, 8, 11, 24, 25, 26, 27, 28, 29};
    BodyWriter w;
    w.raw(WriteSubstanceCreateLayer(layer.body));
    for (unsigned slot : order) {
        auto it = layer.values.find(slot);
        w.u32(it == layer.values.end() ? 0 : it->second);
    }
    w.u8(layer.disappeared).u8(layer.dead).u8(layer.inCombat);
    w.u32(layer.auraCount >= 0 ? uint32_t(layer.auraCount) : uint32_t(layer.auras.size()));
    for (const AuraRecord& aura : layer.auras)
        w.guid(aura.caster).u32(0).u32(aura.visual).i32(aura.value).u32(0).u8(0).u32(0);
    return w.str();
}

std::string WriteGameUnitCreateLayer(const GameUnitCreateLayer& layer)
{
    auto value = [&layer](unsigned slot) {
        auto it = layer.values.find(slot);
        return it == layer.values.end() ? 0u : it->second;
    };
    BodyWriter w;
    w.raw(WriteSubstanceCreateLayer(layer.body)).u32(value(5)).u32(value(6));
    for (float f : layer.direction)
        w.f32(f);
    // The team is written twice, before the level and after the energy.
    w.f32(layer.speed).i32(layer.team).i32(layer.level).i32(layer.energy).i32(layer.team);
    w.u32(value(7)).u32(value(8));
    // Nothing in the body marks whether this group is present; without it the item count follows
    // directly.
    if (layer.optionalFields)
        w.u8(layer.dead ? 1 : 0).u32(value(31)).u32(value(32)).u32(value(33));
    w.u32(layer.itemCount >= 0 ? uint32_t(layer.itemCount) : uint32_t(layer.items.size()));
    for (int32_t item : layer.items)
        w.i32(item);
    return w.str();
}

std::string WriteUnitStatusBody(uint64_t guid, uint32_t status, uint32_t health, uint32_t power, uint32_t maxHealth,
                                uint32_t maxPower)
{
    return BodyWriter().guid(guid).u32(status).u32(health).u32(power).u32(maxHealth).u32(maxPower).str();
}

std::string WriteGameNpcCreateLayer(uint32_t entry, int32_t itemType, bool ai)
{
    return BodyWriter().u32(entry).i32(itemType).u8(ai ? 1 : 0).str();
}

std::string WriteNpcMoveBody(const NpcMoveBody& body)
{
    BodyWriter w;
    auto point = [&w](const eng::core::vector3d<float>& p) { w.f32(p.X).f32(p.Y).f32(p.Z); };
    auto path = [&]() {
        w.u32(body.count >= 0 ? uint32_t(body.count) : uint32_t(body.path.size()));
        for (const auto& p : body.path)
            point(p);
    };
    w.u32(body.type);
    // Type 33 has a layout of its own, without destination or target, and returns early. The other
    // types share the fields below, and type 44 inserts its path, speeds and home before the two
    // closing bytes.
    if (body.type == 33) {
        w.u32(0).u32(0).u32(0);
        path();
        w.u8(body.hasLeader ? 1 : 0);
        // The leader's guid and offset exist only when the byte before them is 1.
        if (body.hasLeader) {
            w.guid(body.leader);
            point(body.leaderOffset);
        }
        w.f32(body.speed).f32(body.speedBonus).u8(0).u8(body.moveMode).u8(body.noFaceTarget);
        return w.str();
    }
    point(body.destination);
    w.guid(body.target);
    if (body.type == 44) {
        path();
        w.f32(body.speed).f32(body.speedBonus).u8(0);
        point(body.home);
    }
    w.u8(body.moveMode).u8(body.noFaceTarget);
    return w.str();
}

Hero* PlaceTestHero(const eng::core::vector3d<float>& at, uint64_t guid)
{
    ObjectMgr* mgr = ObjectMgr::instance();
    // A hero placed again replaces the one before (which leaves the registries as it goes).
    delete mgr->GetUnit(guid);
    auto* hero = new Hero(KIND_HERO);
    // The guid is set before AddUnit, which is handed nothing but the hero.
    hero->SetGUID(guid);
    hero->SetPosition(at);
    mgr->SetHeroGuid(guid);
    mgr->AddUnit(hero);
    return hero;
}

// Each instance pointer is cleared before its object is deleted, so the destructor already runs
// with no instance set. A registry that does not exist is skipped, so a second call does nothing.
void DropActorRegistries()
{
    if (ObjectServer* server = ObjectServer::s_instance.get()) {
        ObjectServer::s_instance = nullptr;
        delete server;
    }
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get()) {
        ObjectMgr::s_instance = nullptr;
        delete mgr;
    }
}

} // namespace testkit
