// Hostile object bodies: an update-value block read into an object of any kind (or a plain unit's
// create layer), a create packet
// spawning a unit of any kind and then reading a block, an item row, a status packet, a creature's
// create and move bodies, and a throw (2393 body) flown to its end. The first byte picks the body,
// the next two the kind.
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "base/data/ftable/DatabaseMgr.h"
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

// A throw (2393 body) by a creature, with a bullet item in the table, flown for a few frames.
void ThrowOfFuzz(CNetPacket<256>& p, ObjectServer* server)
{
    DatabaseMgr::newInstance();
    NPCPrototype row;
    row.id = 52;
    row.flags = 2u << 2;
    row.c1_4[0] = 3;
    row.c37_40[3] = 1;
    row.c41 = 500;
    row.c42 = 1000;
    DatabaseMgr::GetTable<NPCPrototype>(false)->AddEntry(&row);
    CNetPacket<16> none;
    ObjectMgr* objects = server->GetClient();
    if (auto* unit = dynamic_cast<GameUnit*>(server->SpawnUnit(MakeGuid(KIND_NPC, 3), none, true))) {
        unit->HandleShootBullet(p);
        for (int frame = 0; frame < 40; ++frame)
            objects->UpdateBullets(100);
    }
    server->ClearAllObjects();
    objects->RemoveAllUnits();
    delete DatabaseMgr::s_instance.exchange(nullptr);
}
} // namespace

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
        if (data[2] & 0x20) {
            // The plain unit's own create layer, which no unit of a match reads.
            GameUnit plain(static_cast<int>(kind));
            plain.Unit::LoadFromCreatePacket(p);
            break;
        }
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
        if (data[2] & 0x20) {
            ThrowOfFuzz(p, server);
            break;
        }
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
    GameUnitCreateLayer layer;
    layer.values[7] = 100;
    layer.items = {1, 19, 300};
    add(1, 5, WriteGameUnitCreateLayer(layer) + UpdateValueBlockWriter().u32(7, 20).str());
    add(1, 6, WriteGameUnitCreateLayer(GameUnitCreateLayer()));
    UnitCreateLayer plain;
    plain.auras = {{5, 11, 1}};
    seeds.push_back(std::string{'\0', '\4', ' '} + WriteUnitCreateLayer(plain));
    add(2, 0, std::string(96 * 4, '\1') + BodyWriter().text("a").u32(3).str());
    const std::string creature = WriteGameUnitCreateLayer(GameUnitCreateLayer()) + WriteGameNpcCreateLayer(7, 18, true);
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
    const std::string throwBody =
        BodyWriter().u32(52).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1).f32(0).f32(0).u32(800).u32(9).u32(2).u8(1).str();
    seeds.push_back(std::string{4, 5, 0x21} + throwBody);
    add(3, 5, WriteUnitStatusBody(MakeGuid(KIND_NPC, 1), 1, 0, 2, 3, 4));
}
