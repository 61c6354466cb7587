#pragma once
// Writers of the object bodies the server sends during a match (the client only reads them):
// the update-value block and the create-packet layers of objects and units; and a fixture
// helper that puts a hero into the drawn-object manager.
#include "Game/game/entities/Actors/Object.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Hero;
struct ItemPrototype;

namespace testkit {

// An update-value block: the bit count, the mask words and a value per set bit.
class UpdateValueBlockWriter {
public:
    UpdateValueBlockWriter& u32(unsigned slot, uint32_t value)
    {
        m_values[slot] = value;
        return *this;
    }
    UpdateValueBlockWriter& f32(unsigned slot, float value);
    // The bit count written (default: one past the highest slot).
    UpdateValueBlockWriter& bits(uint32_t count)
    {
        m_bits = count;
        return *this;
    }
    std::string str() const;

private:
    std::map<unsigned, uint32_t> m_values;
    int64_t m_bits = -1;
};

// One aura of a unit's create packet.
struct AuraRecord {
    uint64_t caster = 0;
    uint32_t visual = 0;
    int32_t value = 0;
};

// The body layer of a create packet (the object layer carries nothing): ground-query mask,
// a value kept for subclasses, position, direction and the disable reason.
struct SubstanceCreateLayer {
    uint32_t heightQuery = 0;
    uint64_t createValue = 0;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    uint32_t disableReason = 0;
};
std::string WriteSubstanceCreateLayer(const SubstanceCreateLayer& layer);

// The unit layer of a create packet, after the body layer.
struct UnitCreateLayer {
    SubstanceCreateLayer body;
    // Values 1, 3, 4, 5, 6, 7, 10, 8, 11, 24..29, in that order.
    std::map<unsigned, uint32_t> values;
    bool disappeared = false;
    bool dead = false;
    bool inCombat = false;
    std::vector<AuraRecord> auras;
    // The aura count written (default: the number of records).
    int64_t auraCount = -1;
};
std::string WriteUnitCreateLayer(const UnitCreateLayer& layer);

// The game-unit layer of a create packet, after the body layer (the layer of every unit the
// server creates in a match; a player's, a creature's or the hero's own layer follows it).
struct GameUnitCreateLayer {
    SubstanceCreateLayer body;
    // Values 5, 6, 7, 8 and 31 to 33 (0 when not given).
    std::map<unsigned, uint32_t> values;
    float direction[3] = {0, 0, 1};
    float speed = 0;
    // Written twice, as the synchronisation's word and as the team itself.
    int32_t team = -1;
    int32_t level = 1;
    int32_t energy = 0;
    bool dead = false;
    // The dead mark and values 31 to 33 are written only with this.
    bool optionalFields = true;
    std::vector<int32_t> items;
    // The item count written (default: the number of ids).
    int64_t itemCount = -1;
};
std::string WriteGameUnitCreateLayer(const GameUnitCreateLayer& layer);

// A status body: the GUID then values 3, 7, 10, 8, 11.
std::string WriteUnitStatusBody(uint64_t guid, uint32_t status, uint32_t health, uint32_t power, uint32_t maxHealth,
                                uint32_t maxPower);

// The creature layer of a create packet, after the unit layer: entry, item type, computer-controlled.
std::string WriteGameNpcCreateLayer(uint32_t entry, int32_t itemType, bool ai);

// A creature's move body: type 33 (patrol, with an optional leader), 44 (chase) or 55 (a step while
// fighting). `count` is the path count written (default: the number of points).
struct NpcMoveBody {
    uint32_t type = 33;
    eng::core::vector3d<float> destination;
    uint64_t target = 0;
    std::vector<eng::core::vector3d<float>> path;
    int64_t count = -1;
    bool hasLeader = false;
    uint64_t leader = 0;
    eng::core::vector3d<float> leaderOffset;
    float speed = 0;
    float speedBonus = 0;
    eng::core::vector3d<float> home;
    uint8_t moveMode = 0;
    uint8_t noFaceTarget = 0;
};
std::string WriteNpcMoveBody(const NpcMoveBody& body);

// An item table row in its packet form: every column in order, texts with a 16-bit length.
std::string WriteItemRowPacket(const ItemPrototype& row);

// The create data of an item, ending in its table row.
struct ItemCreateData {
    int32_t slot = 0;
    int32_t nameId = 0;
    int32_t prefixId = 0;
    int32_t protoId = 0;
    int32_t extra = 0;
    int32_t itemClass = 0;
    int32_t subclass = 0;
    int32_t column5 = 0;
    uint32_t values[5] = {0, 0, 0, 0, 0};  // update values 3 to 7
    std::vector<std::pair<int32_t, int32_t>> attributes;
    // The count written (default: the number of pairs).
    int64_t attributeCount = -1;
    // The row's id is protoId unless set here.
    int64_t rowId = -1;
};
std::string WriteItemCreateData(const ItemCreateData& item);
// A count and, for each item, its GUID and create data.
std::string WriteItemList(const std::vector<std::pair<uint64_t, ItemCreateData>>& items);

// A character entry as character lists and room member lists carry it. `at` is where the entry
// starts in its buffer (its end field is absolute).
struct CharacterEntry {
    std::string name = "Nemo";
    int32_t bodyKind = 0, value3 = 0, family = 1, value36 = 0, display = 0;
    int32_t looks[4] = {0, 0, 0, 0};  // body, hair style, hair colour, face
    uint32_t physicsFlags = 0;
    float position[3] = {0, 0, 0};
    int32_t equipment[27] = {};
    int32_t weapon[4] = {};
    int32_t value72 = 0;
    // Bytes after the last fixed field (the optional values 85 to 88 and anything beyond).
    std::string tail;
    // The end written (default: the end of the tail).
    int64_t end = -1;
};
std::string WriteCharacterEntry(const CharacterEntry& entry, uint32_t at = 0);
// A fish list as game operations 38 and 131 carry it: the count (the number of ids unless
// `count` claims another), then each fish's id and its entry named "fish" with its race (1 when
// `races` has none for it) as the body kind.
std::string WriteFishList(const std::vector<uint64_t>& ids, const std::vector<uint32_t>& races = {},
                          int64_t count = -1);

// Makes a hero held by the drawn-object manager (which owns it) at a position.
Hero* PlaceTestHero(const eng::core::vector3d<float>& at, uint64_t guid = MakeGuid(KIND_PLAYER, 1));
// Deletes both object registries and what they hold.
void DropActorRegistries();

} // namespace testkit
