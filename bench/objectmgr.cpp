// The drawn-object manager's frame with a crowded match (200 creatures and 20 players spread
// round the hero, each moved a little every frame so that the distance-sorted lists are re-sorted)
// and the parsing of one unit's update-value block (the creature's common values and a block
// over all of a player's slots).
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_objectmgr && build-bench/bench/bench_objectmgr
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/SessionPackets.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kCrowdNpcs = 200;
constexpr int kCrowdPlayers = 20;

// A match of that many creatures and players on rings round the hero, inside the admission range.
struct Crowd {
    Crowd()
    {
        game = new Game(nullptr, nullptr);
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
        fonts = Singleton<FontMgr>::newInstance();
        testkit::PlaceTestHero({0, 0, 0});
        for (int i = 0; i < kCrowdNpcs + kCrowdPlayers; ++i) {
            const bool player = i >= kCrowdNpcs;
            CNetPacket<16> none;
            Unit* unit = server->SpawnUnit(MakeGuid(player ? KIND_PLAYER : KIND_NPC, uint32_t(100 + i)), none, false);
            if (!unit)
                continue;
            const float angle = float(i) * 0.7f, radius = 20.0f + float(i % 37) * 9.0f;
            unit->SetPosition({radius * std::cos(angle), 0, radius * std::sin(angle)});
            if (!objects->GetUnit(unit->GetGUID()))
                objects->AddUnit(unit);
            units.push_back(unit);
        }
    }
    ~Crowd()
    {
        units.clear();
        testkit::DropActorRegistries();
        testkit::DropSingleton<FontMgr>();
        delete game;
    }

    Game* game = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    FontMgr* fonts = nullptr;
    std::vector<Unit*> units;
};

void ObjectMgrFrame(benchmark::State& state)
{
    Crowd crowd;
    int frame = 0;
    for (auto _ : state) {
        // Every unit drifts in or out, so the cached distances change order between frames.
        for (size_t i = 0; i < crowd.units.size(); ++i) {
            auto at = crowd.units[i]->GetPosition();
            at.X += ((i + size_t(frame)) % 3 == 0) ? 0.5f : -0.25f;
            crowd.units[i]->SetPosition(at);
        }
        crowd.objects->Update(33);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(crowd.units.size()));
}

// One update-value block on a unit: a creature's few common values, or every slot of a player.
void UpdateValueBlock(benchmark::State& state)
{
    const bool wide = state.range(0) != 0;
    GameUnit unit(wide ? int(KIND_PLAYER) : int(KIND_NPC));
    testkit::UpdateValueBlockWriter block;
    const unsigned slots = wide ? 92 : 12;
    for (unsigned slot = 1; slot < slots; slot += wide ? 1 : 3)
        block.u32(slot, slot * 7);
    const std::string body = block.str();
    CNetPacket<1024> packet(270);
    packet.Append(body.data(), body.size());
    for (auto _ : state) {
        packet.SetPosRead(0);
        unit.LoadUpdateValueFromPacket(packet);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}

BENCHMARK(ObjectMgrFrame);
BENCHMARK(UpdateValueBlock)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
