// Hostile player bodies: a character entry, an achievement list, item counts, the player's part
// of a create packet and the hero's (with its character attributes). The first byte picks the body.
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Player.h"
#include "base/network/NetPacket.h"
#include "driver/Seeds.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Loads a freshly built player, or a hero, from the packet body that follows the first byte, which
// picks the loader modulo 5. The loaders share one packet and read on from where the last one
// stopped, so their order must match the order of the parts in the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CNetPacket<256> p;
    p.Append(data + 1, size - 1);
    Player player(KIND_PLAYER);
    switch (data[0] % 5) {
    case 0:
        player.LoadFromCharacterListPacket(p);
        // The second load continues in the same packet and fills a player that already holds an
        // entry.
        player.LoadFromCharacterListPacket(p);
        break;
    case 1:
        player.LoadAchievement(p);
        break;
    case 2:
        player.SetItemsInfo(p);
        break;
    case 3:
        player.LoadFromCreatePacket(p);
        break;
    default: {
        // The hero's create part ends in its character attributes.
        Hero hero(KIND_HERO);
        hero.LoadFromCreatePacket(p);
        hero.LoadFromCharacterStatsPacket(p);
        break;
    }
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace testkit;
    CharacterEntry entry;
    entry.tail = BodyWriter().i32(85).i32(86).i32(87).i32(88).str();
    seeds.push_back(std::string(1, '\0') + WriteCharacterEntry(entry, 1));
    BodyWriter achievements;
    // A count of 2, then for each id a byte and ten integers.
    achievements.i32(2);
    for (int32_t id : {1, 2}) {
        achievements.i32(id).u8(1);
        for (int k = 0; k < 10; ++k)
            achievements.i32(k);
    }
    seeds.push_back(std::string(1, '\1') + achievements.str());
    // A leading 3 followed by three values, one of them negative.
    seeds.push_back(std::string(1, '\2') + BodyWriter().i32(3).i32(5).i32(-1).i32(94).str());
    GameUnitCreateLayer layer;
    BodyWriter rest;
    rest.i32(40);
    // Each value is its own index, apart from 466 at index 20.
    for (int k = 0; k < 31; ++k)
        rest.u32(k == 20 ? 466 : k);
    rest.u8(0).i32(2).i32(7).i32(8);
    seeds.push_back(std::string(1, '\3') + WriteGameUnitCreateLayer(layer) + rest.str());
    BodyWriter attributes;
    for (uint32_t k = 0; k < 59; ++k)
        attributes.u32(k % 7);
    // The previous seed's body with 59 attributes appended, which the hero reads after its create
    // part.
    seeds.push_back(std::string(1, '\4') + WriteGameUnitCreateLayer(layer) + rest.str() + attributes.str());
}
