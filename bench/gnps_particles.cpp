// GNPS particle cost per frame: one update (births, life, motion with noise, spin, sort)
// and one bake into camera-facing quads, for 100, 1k and 16k particles; beside it the peers
// that bound it: sorting as many floats, drawing from std::minstd_rand, and copying 16,384
// quads of vertices.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_gnps_particles && build-bench/bench/bench_gnps_particles
#include "eng/collada/ParticleQuad.h"
#include "eng/ps/GNPSParticleSystem.h"
#include "eng/ps/PRenderData.h"
#include "support/SceneTestSupport.h"
#include "support/VideoTestDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace eng;

namespace {

struct Rig {
    testkit::VideoTestDriver Driver;
    std::unique_ptr<ps::IParticleSystem<ps::GNPSParticle>> System{ps::createGNPSParticleSystem(true)};
    boost::intrusive_ptr<scene::CMeshBuffer> Quad = collada::makeParticleQuad(&Driver);
    boost::intrusive_ptr<video::IBuffer> Indices = Driver.createBuffer(video::EBT_INDEX, video::EBU_STATIC, 0, nullptr, true);
    std::vector<u8> Room;
    f32 Time = 0;

    explicit Rig(s32 count)
    {
        collada::fillCopyIndices(*Indices, *Quad, u32(std::min(count, 16384)));
        auto& s = *System;
        s.setParameter("MaxParticles", count);
        s.setParameter("BirthRate", f32(count) * 10);
        s.setParameter("Life", 1000.0f);
        s.setParameter("Direction", core::vector3df(0, 1, 0));
        s.setParameter("DirectionVariation", core::vector3df(0.3f, 0, 0.3f));
        s.setParameter("Speed", 2.0f);
        s.setParameter("MotionRandom", 0.5f);
        s.setParameter("SpinTime", 90.0f);
        s.setParameter("TargetSize", core::vector3df(1, 1, 1));
        s.setParameter("RenderMesh", Quad.get());
        s.setParameter("OutIndexBuffer", Indices);
        s.setParameter("RenderMaterial", testkit::makeSceneMaterial(&Driver, "bench", true));
        s.init();
        Room.resize(size_t(count) * s.getRenderData(0)->BytesPerParticle);
        s.setRenderBuffer(Room.data(), Room.size());
        s.update(Time += 0.2f);
    }
};

void BM_GNPSUpdateAndBake(benchmark::State& state)
{
    Rig rig(s32(state.range(0)));
    for (auto _ : state) {
        rig.System->update(rig.Time += 1.0f / 30);
        benchmark::DoNotOptimize(rig.System->getRenderData(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GNPSUpdateAndBake)->Arg(100)->Arg(1000)->Arg(16384);

void BM_PeerSortFloats(benchmark::State& state)
{
    std::minstd_rand random(1);
    std::vector<f32> keys(size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        for (f32& k : keys)
            k = f32(random());
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_PeerSortFloats)->Arg(100)->Arg(1000)->Arg(16384);

void BM_PeerMinstdRand(benchmark::State& state)
{
    std::minstd_rand random(1);
    for (auto _ : state)
        for (s64 i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(random());
}
BENCHMARK(BM_PeerMinstdRand)->Arg(100)->Arg(1000)->Arg(16384);

void BM_PeerCopyQuads(benchmark::State& state)
{
    // Four vertices of position, texture corner, normal and colour per quad.
    const size_t bytes = 16384 * 4 * (12 + 8 + 12 + 4);
    std::vector<u8> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_PeerCopyQuads);

} // namespace

BENCHMARK_MAIN();
