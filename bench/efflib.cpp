// Effect emitters per frame: 50 emitters of 1000 billboards each, every particle
// aged and its quad rewritten, every index list rebuilt, against the 33 ms frame;
// a memcpy of the same vertex bytes is the floor. Plain timed driver.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_efflib && build-bench/bench/bench_efflib
#include "efflib/EfflibRig.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Emitters = 50;
constexpr int Particles = 1000;

template <class Fn>
double bestMs(int frames, Fn&& fn)
{
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f)
            fn();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, ms / frames);
    }
    return best;
}

} // namespace

int main()
{
    efftest::Rig rig;
    std::vector<IEmitter*> emitters;
    for (int i = 0; i < Emitters; ++i) {
        IEmitter* e = rig.MakeEmitter(Particles);
        e->m_particleDesc->m_life = 1000000;
        e->m_emitInterval = 1000000;
        e->m_randomSpeed.SetConstant(5.0f);
        e->update(33);
        emitters.push_back(e);
    }
    const double update = bestMs(30, [&] {
        for (IEmitter* e : emitters)
            e->update(33);
    });
    std::vector<EffVertex> copy(Particles * 4);
    const double floor = bestMs(30, [&] {
        for (IEmitter* e : emitters)
            std::memcpy(copy.data(), e->m_vertices.data(), e->m_vertices.size() * sizeof(EffVertex));
    });
    std::printf("%d emitters x %d billboards: %.3f ms per frame (%.1f%% of 33 ms); memcpy of the vertex bytes: "
                "%.3f ms\n",
                Emitters, Particles, update, update / 33.0 * 100.0, floor);
    return 0;
}
