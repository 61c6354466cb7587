// The world's per-frame costs: one `EntityGroup::UpdateLoad` step on a crowded tile (its step
// budget of the records made into models, the tile reloaded once it is done), and the follow
// camera's update behind a moving actor (spring, snap and the pitch limits), on the recording
// driver of the model tests.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_world && build-bench/bench/bench_world
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/GameThreadId.h"
#include "Game/app/GameThread.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/SubstanceObject.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityGroup.h"
#include "authoring/TileObjectWriter.h"
#include "game/ModelTestFixture.h"
#include "support/FolderLoadingFiles.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

#include <cmath>
#include <string>

namespace {

// The model tests' world (display, game, scene, camera, the fish files) outside a test run.
class BenchWorld : public testkit::ModelTestFixture {
public:
    BenchWorld()
    {
        ModelTestFixture::SetUp();
        SetApplicationResourceDir(dir.path().c_str());
        savedThreadSwitch = CLoadingThread::s_enableLoadingThread;
        // The steps are measured on the game thread alone.
        CLoadingThread::s_enableLoadingThread = false;
        testkit::LoadingFolder() = dir.path();
        CLoadingThread::SetFileOpener(&testkit::OpenFolderLoadingFile);
        gameThreadId = pthread_self();
        Model::s_EnableLodHide = false;
        WriteFish();
    }
    ~BenchWorld() override
    {
        CLoadingThread::s_enableLoadingThread = savedThreadSwitch;
        CLoadingThread::SetFileOpener(nullptr);
        CLoadingThread::ResetForTests();
        gameThreadId = 0;
        SetApplicationResourceDir("");
        ModelTestFixture::TearDown();
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    // A tile of `records` fish spread over its 64 x 64 units.
    std::string WriteCrowdedTile(int records)
    {
        authoring::ItmFile f;
        f.names = {"model/fish/shark_h.bdae"};
        for (int i = 0; i < records; ++i)
            f.Add(2, 0, float(i % 16) * 4.0f, 0, float(i / 16) * 4.0f);
        const std::string path = "world/reef/items/0001_0002.itm";
        testkit::WriteFileBytes(dir.file(path), f.Bytes());
        return path;
    }

    void TestBody() override {}
    EntityCamera* Camera() const { return camera; }
    SceneMgr* Scene() const { return sceneMgr; }

private:
    bool savedThreadSwitch = true;
};

void WorldGroupStep(benchmark::State& state)
{
    BenchWorld world;
    const std::string path = world.WriteCrowdedTile(int(state.range(0)));
    EntityGroup* group = nullptr;
    int steps = 0;
    for (auto _ : state) {
        if (!group) {
            state.PauseTiming();
            group = world.Scene()->AddEntityGroup(1, 2);
            group->Load(path.c_str(), false);
            state.ResumeTiming();
        }
        ++steps;
        if (group->UpdateLoad()) {
            state.PauseTiming();
            group->Destroy();
            group = nullptr;
            state.ResumeTiming();
        }
    }
    if (group)
        group->Destroy();
    state.counters["steps"] = double(steps);
}

void WorldCameraFollow(benchmark::State& state)
{
    BenchWorld world;
    EntityCamera* camera = world.Camera();
    SubstanceObject actor;
    CTargetParam param;
    param.target = {100, 0, 100};
    param.distance = 25;
    camera->SetTargetCam(param, 0);
    camera->SetSmoothing(true);
    camera->SetTargetCamActor(&actor, "Bip01_Head", nullptr, 0);
    float angle = 0;
    for (auto _ : state) {
        // The actor swims a circle round the arena's centre, so the spring never settles.
        angle += 0.02f;
        actor.SetPosition({96 + 30 * std::cos(angle), 2, 96 + 30 * std::sin(angle)});
        camera->Update(33);
        benchmark::DoNotOptimize(camera->GetPosition());
    }
}

BENCHMARK(WorldGroupStep)->ArgName("records")->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldCameraFollow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
