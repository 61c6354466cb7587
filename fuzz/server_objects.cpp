// Hostile object bodies: an update-value block read into an object of any kind, a create packet
// spawning a unit of any kind and then reading a block, an item row, and a status packet. The first byte
// picks the body, the next two the kind.
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/data/ItemRows.h"
#include "base/data/ftable/TableCache.h"
#include "base/network/NetPacket.h"
#include "driver/Seeds.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
constexpr uint32_t kFuzzKinds[] = {KIND_ITEM, KIND_SUBSTANCE, KIND_ETHEREAL, KIND_MISSILE,
                                   KIND_UNIT, KIND_NPC,       KIND_PLAYER,   KIND_HERO};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    CNetPacket<256> p;
    p.Append(data + 3, size - 3);
    const uint32_t kind = kFuzzKinds[data[1] % 8] | (data[2] & 0x10 ? 0x1000u : 0u);
    ObjectServer* server = ObjectServer::instance();
    ObjectMgr* objects = ObjectMgr::instance();
    server->AddClient(objects);
    switch (data[0] % 4) {
    case 0: {
        GameUnit unit(static_cast<int>(kind));
        unit.LoadUpdateValueFromPacket(p);
        break;
    }
    case 1:
        if (Unit* unit = server->SpawnUnit(MakeGuid(kind, data[2]), p, false)) {
            unit->LoadUpdateValueFromPacket(p);
            server->Update(1000);
        }
        break;
    case 2: {
        ItemPrototype row;
        CTableCache<ItemPrototype>::UnpackEntry(&p, &row);
        break;
    }
    default:
        server->SpawnUnit(MakeGuid(KIND_NPC, 1), p, true);
        server->UpdateObjectStatus(p);
        break;
    }
    server->ClearAllObjects();
    objects->RemoveAllUnits();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace testkit;
    auto add = [&](char pick, char kind, const std::string& body) {
        seeds.push_back(std::string{pick, kind, 1} + body);
    };
    add(0, 6, UpdateValueBlockWriter().u32(0, KIND_PLAYER).u32(33, 5).f32(91, 2.5f).str());
    add(0, 0, UpdateValueBlockWriter().u32(70, 1).str());
    UnitCreateLayer layer;
    layer.values[7] = 100;
    layer.auras = {{5, 11, 1}};
    add(1, 5, WriteUnitCreateLayer(layer) + UpdateValueBlockWriter().u32(7, 20).str());
    add(1, 6, WriteUnitCreateLayer(UnitCreateLayer()));
    add(2, 0, std::string(96 * 4, '\1') + BodyWriter().text("a").u32(3).str());
    add(3, 5, WriteUnitStatusBody(MakeGuid(KIND_NPC, 1), 1, 0, 2, 3, 4));
}
