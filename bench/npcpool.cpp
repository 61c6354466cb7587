// The creature pool against glibc malloc under spawn-and-free churn: blocks of a creature's size
// taken and given back in waves of 48 (more than the 32 the pool keeps), on one thread and on
// four at once. The pool should not lose to malloc on one thread; after the table come the
// ratios pool / malloc (with --benchmark_repetitions, of the medians).
// A wave's freed blocks coalesce at the heap's top, which glibc's default thresholds give back to
// the system: malloc (and the blocks the pool does not keep) then swung between plain reuse and
// fresh pages, and one thread's ratio between 1.1 and 11 from run to run. The bench runs with the
// client's own heap settings (KeepHeapResident, as reef's start does), which keep both on reuse:
// the case the game meets, and the harder one for the pool.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_npcpool && build-bench/bench/bench_npcpool
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/platform/linux/HeapSettings.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWave = 48;

struct PoolBlocks {
    static void* Take() { return GameNPC::operator new(sizeof(GameNPC)); }
    static void Give(void* p) { GameNPC::operator delete(p, sizeof(GameNPC)); }
};

struct MallocBlocks {
    static void* Take() { return std::malloc(sizeof(GameNPC)); }
    static void Give(void* p) { std::free(p); }
};

template <class Blocks>
void Churn(benchmark::State& state)
{
    std::vector<void*> wave(kWave);
    for (auto _ : state) {
        for (void*& block : wave)
            block = Blocks::Take();
        benchmark::DoNotOptimize(wave.data());
        for (void* block : wave)
            Blocks::Give(block);
    }
    state.SetItemsProcessed(state.iterations() * kWave);
}

BENCHMARK_TEMPLATE(Churn, PoolBlocks)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(Churn, MallocBlocks)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    platform::KeepHeapResident();
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        bench::PrintRatio(r, "Churn<PoolBlocks>/threads:1", "Churn<MallocBlocks>/threads:1", 1.0);
        bench::PrintRatio(r, "Churn<PoolBlocks>/threads:4", "Churn<MallocBlocks>/threads:4", 0);
    });
}
