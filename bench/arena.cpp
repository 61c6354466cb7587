// One frame of a match's arena on the null driver: the units' update, the object server's frame
// (the play ground's clock) and the overlay pass with its indicator mesh drawn, for N fish round
// the hero (a third of them out of sight, so they take edge arrows), with B thrown items sliding
// through the arena (each scans the units for a hit every frame: O(B·N)). The frame budget is
// 33 ms; a match of 64 fish should stay well below 2 ms.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_arena && build-bench/bench/bench_arena
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "base/network/NetPacket.h"
#include "eng/video/CNullDriver.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/StubDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kArenaFrameMs = 33;

// A windowless device over the null driver, installed as the engine's device while it lives.
class ArenaNullDevice : public testkit::StubDevice {
public:
    ArenaNullDevice()
    {
        VideoDriver = new eng::video::CNullDriver(this);
        s_engDevice = this;
    }
    ~ArenaNullDevice() override
    {
        if (s_engDevice == this)
            s_engDevice = nullptr;
        VideoDriver->drop();
        VideoDriver = nullptr;
    }
    ArenaNullDevice(const ArenaNullDevice&) = delete;
    ArenaNullDevice& operator=(const ArenaNullDevice&) = delete;
};

// A sliding item that hits units (hit mode 2) and lives long: it scans the units every frame.
NPCPrototype ArenaSlideRow()
{
    NPCPrototype row;
    row.flags = uint32_t(GameItemBullet::FLIGHT_SLIDE) << 2;
    row.c1_4[0] = 2;
    row.c41 = 100;   // 1 unit/s, in hundredths
    row.c42 = 100000;
    row.c21_28[0] = 60000;
    row.c34_35[1] = 100;
    return row;
}

// A match in mode 2 with `units` fish of another team round the hero, in play.
struct Arena {
    explicit Arena(int units)
    {
        game = new Game(nullptr, nullptr);
        game->SetGameModeID(2);
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
        fonts = Singleton<FontMgr>::newInstance();
        ground = server->GetPlayGround();
        hero = testkit::PlaceTestHero({0, 0, 0});
        hero->m_team = 1;
        for (int i = 0; i < units; ++i) {
            CNetPacket<16> none;
            Unit* unit = server->SpawnUnit(MakeGuid(KIND_PLAYER, uint32_t(100 + i)), none, false);
            auto* fish = dynamic_cast<GameUnit*>(unit);
            if (!fish)
                continue;
            const float angle = float(i) * 0.7f, radius = 6.0f + float(i % 23) * 2.5f;
            fish->SetPosition({radius * std::cos(angle), 0, radius * std::sin(angle)});
            fish->m_team = 2;
            fish->m_culled = i % 3 == 0;
            if (!objects->GetUnit(fish->GetGUID()))
                objects->AddUnit(fish);
            auto& list = ground->m_unitList;
            if (std::find(list.begin(), list.end(), fish) == list.end())
                ground->AddUnit(fish);
            fishes.push_back(fish);
        }
    }
    ~Arena()
    {
        fishes.clear();
        testkit::DropActorRegistries();
        testkit::DropSingleton<FontMgr>();
        RestoreMatchTuning();
        delete game;
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Keeps `count` items sliding, thrown from the arena's edge away from every fish.
    void KeepBullets(int count)
    {
        while (int(objects->BulletCount()) < count) {
            const GameUnit::vec3 from(300.0f + float(serial % 17), 0, 300.0f);
            objects->AddGameItemBullet(new GameItemBullet(0, 7, from, {1, 1, 1}, {1, 0, 0}, &row, ++serial));
        }
    }

    void Frame(eng::video::IVideoDriver& driver)
    {
        objects->Update(kArenaFrameMs);
        server->Update(kArenaFrameMs);
        ground->Render();
        // The HUD that gates the draw in a match is not made here: the mesh is drawn as it would be.
        driver.beginScene2D();
        ground->m_indicators.Draw(driver);
        driver.endScene2D();
    }

    Game* game = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    FontMgr* fonts = nullptr;
    PlayGround* ground = nullptr;
    Hero* hero = nullptr;
    std::vector<GameUnit*> fishes;
    NPCPrototype row = ArenaSlideRow();
    unsigned serial = 0;
};

void ArenaFrame(benchmark::State& state)
{
    ArenaNullDevice device;
    Arena arena(int(state.range(0)));
    const int bullets = int(state.range(1));
    // Past the count-down, so the clock plays.
    arena.ground->SetCountDown(false, 0);
    for (auto _ : state) {
        arena.KeepBullets(bullets);
        arena.Frame(*device.getVideoDriver());
        benchmark::DoNotOptimize(arena.ground->m_indicators.QuadCount());
    }
    state.counters["units"] = double(arena.fishes.size());
    state.counters["arrows"] = double(arena.ground->m_indicators.QuadCount());
}

BENCHMARK(ArenaFrame)
    ->ArgNames({"units", "bullets"})
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({256, 0})
    ->Args({16, 32})
    ->Args({64, 32})
    ->Args({256, 32})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
