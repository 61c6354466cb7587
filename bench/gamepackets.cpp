// The game session's packet dispatch on a match's common small packets (a movement correction,
// a relayed move, a unit's create again, a hit and a score line) against a memcpy of the same
// bytes. The handlers should stay well under a microsecond per packet (about 130 ns here, against
// 2.5 ns for the copy).
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_gamepackets && build-bench/bench/bench_gamepackets
#include "Game/Network/CGameSession.h"
#include "Game/data/MoveInfo.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

// A match with two players and a creature, and the packets of the mix, built once.
struct MatchPackets {
    MatchPackets()
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
        fonts = Singleton<FontMgr>::newInstance();
        const uint64_t a = Spawn(KIND_PLAYER, 1), b = Spawn(KIND_PLAYER, 2), c = Spawn(KIND_NPC, 3);
        Add(2376, BodyWriter().u8(1).u8(1).guid(a).f32(4).f32(0).f32(4).f32(1).f32(0).f32(0).f32(12).f32(12).str());
        Add(336, Move(b));
        testkit::GameUnitCreateLayer layer;
        layer.values[7] = 40;
        Add(258, BodyWriter().guid(c).str() + testkit::WriteGameUnitCreateLayer(layer));
        Add(518, BodyWriter().guid(c).guid(a).guid(c).guid(0).i32(1).i32(-5).u32(0).u32(0).str());
        Add(2399, BodyWriter().guid(b).i32(10).i32(0).i32(0).i32(3).i32(55).str());
    }
    ~MatchPackets()
    {
        packets.clear();
        testkit::DropActorRegistries();
        testkit::DropSingleton<FontMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    uint64_t Spawn(uint32_t kind, uint32_t serial)
    {
        CNetPacket<16> none;
        auto* unit = dynamic_cast<GameUnit*>(server->SpawnUnit(MakeGuid(kind, serial), none, false));
        if (unit && !objects->GetUnit(unit->GetGUID()))
            objects->AddUnit(unit);
        return unit ? unit->GetGUID() : 0;
    }
    static std::string Move(uint64_t guid)
    {
        MoveInfo info;
        info.unitId = guid;
        info.x = 5;
        info.speed = 10;
        info.dirZ = 1;
        CNetPacket<64> p;
        info.write(p);
        return std::string(reinterpret_cast<const char*>(p.Data()), p.Size());
    }
    void Add(uint16_t code, const std::string& body)
    {
        auto packet = std::make_unique<CNetPacket<256>>(code);
        packet->Append(body.data(), body.size());
        bytes += packet->Size();
        packets.push_back(std::move(packet));
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    FontMgr* fonts = nullptr;
    std::vector<std::unique_ptr<CNetPacket<256>>> packets;
    size_t bytes = 0;
};

void HandleMix(benchmark::State& state)
{
    MatchPackets match;
    for (auto _ : state) {
        for (auto& packet : match.packets) {
            packet->SetPosRead(0);
            match.session->HandlePacket(packet.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(match.packets.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(match.bytes));
}

void CopyMix(benchmark::State& state)
{
    MatchPackets match;
    std::vector<uint8_t> out(256);
    for (auto _ : state) {
        for (auto& packet : match.packets) {
            std::memcpy(out.data(), packet->Data(), packet->Size());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(match.packets.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(match.bytes));
}

BENCHMARK(HandleMix);
BENCHMARK(CopyMix);

} // namespace

BENCHMARK_MAIN();
