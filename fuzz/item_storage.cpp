// Hostile item bodies: item create data, an item list, a bank packet into the hero's storage, and
// a player's equipment appearance and aura list. The first byte picks the body.
#include "Game/data/ItemRows.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "driver/Seeds.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CNetPacket<256> p;
    p.Append(data + 1, size - 1);
    DatabaseMgr::instance();
    switch (data[0] % 4) {
    case 0:
        delete ItemStorage::CreateItemByPacket(p);
        break;
    case 1: {
        Hero hero(KIND_HERO);
        hero.GetItemStorage()->LoadFromBankPacket(p);
        hero.GetItemStorage()->SwapItem(data[0] / 4, 1);
        break;
    }
    case 2: {
        Player player(KIND_PLAYER);
        player.LoadEquipAppearanceFromPacket(p);
        player.LoadAuraFromCreatePacket(p);
        player.UpdateAvatarState();
        break;
    }
    default: {
        Item item;
        item.LoadFromCreatePacket(p);
        break;
    }
    }
    // Rows added by one input stay out of the next.
    DatabaseMgr::GetTable<ItemPrototype>(false, true);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace testkit;
    ItemCreateData item;
    item.slot = 3;
    item.protoId = 30;
    item.attributes = {{1, 2}, {3, 4}};
    seeds.push_back(std::string(1, '\0') + WriteItemCreateData(item));
    ItemCreateData other = item;
    other.slot = 3;  // the same slot: the second is dropped
    seeds.push_back(std::string(1, '\1') + BodyWriter().i32(9).str() + WriteItemList({{1, item}, {2, other}}));
    BodyWriter equip;
    for (uint32_t k = 0; k < 31; ++k)
        equip.u32(k == 20 ? 466 : k);
    equip.i32(2).i32(7).i32(8);
    seeds.push_back(std::string(1, '\2') + equip.str());
    item.attributeCount = 40;
    seeds.push_back(std::string(1, '\3') + WriteItemCreateData(item));
}
