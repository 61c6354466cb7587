// Hostile object bodies: an update-value block read into an object of any kind, a create packet
// spawning a unit of any kind and then reading a block, an item row, and a status packet. The first byte
// picks the body, the next two the kind.
#include "Game/game/entities/Actors/GameNPC.h"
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
    switch (data[0] % 5) {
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
    case 4:
        if (auto* npc = dynamic_cast<GameNPC*>(server->SpawnUnit(MakeGuid(KIND_NPC, data[2]), p, false))) {
            npc->LoadFromMovePacket(p);
            npc->SetMoveToTarget(false, false);
            npc->SetMoveToPosition(false, false);
            (void)npc->GetPatrolPosition();
            (void)npc->GetCombatPosition();
        }
        break;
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
    UnitCreateLayer npc;
    const std::string creature = WriteUnitCreateLayer(npc) + WriteGameNpcCreateLayer(7, 18, true);
    NpcMoveBody patrol;
    patrol.path = {{1, 0, 1}, {2, 0, 2}};
    patrol.hasLeader = true;
    patrol.leader = MakeGuid(KIND_NPC, 5);
    patrol.speed = 2;
    NpcMoveBody chase;
    chase.type = 44;
    chase.path = std::vector<eng::core::vector3d<float>>(40, {1, 2, 3});
    chase.speed = 3;
    chase.moveMode = 1;
    NpcMoveBody step;
    step.type = 55;
    step.destination = {4, 0, 4};
    for (const NpcMoveBody* body : {&patrol, &chase, &step})
        add(4, 5, creature + WriteNpcMoveBody(*body));
    add(3, 5, WriteUnitStatusBody(MakeGuid(KIND_NPC, 1), 1, 0, 2, 3, 4));
}
