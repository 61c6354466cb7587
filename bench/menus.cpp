// Menu layer costs.
// Plain timed driver: microseconds per RoradeVO::Find on a 5,000-node clip tree (a deep hit,
// a two-segment path and a miss), and heap allocations per idle frame of a menu (Update and
// Render of a RezoVE with one state shown).
//   cmake -S . -B build-menus-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-menus-bench bench_menus && build-menus-bench/bench/bench_menus
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "authoring/MenuMovie.h"
#include "support/MenuRecorders.h"
#include "support/PlayerTestKit.h"
#include "Ratio.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Every heap block of the process is counted: the player's go through malloc (linked with
// --wrap=malloc), everything else through operator new.
static std::atomic<long> g_allocations{0};

extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size)
{
    g_allocations++;
    return __real_malloc(size);
}

void* operator new(size_t size)
{
    g_allocations++;
    if (void* p = __real_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

using namespace authoring;
using namespace testkit;

namespace {

void quiet(bool, const char*) {}

// 50 groups of 100 leaves, each leaf a clip with one shape: 5,000 nodes below the root.
SwfWriter::Bytes TreeMovie()
{
    MenuMovie m;
    const uint16_t box = m.shape(0, 200, 0, 200);
    const uint16_t leaf = m.clip({MenuFrame()}, {{box, "", 1}});
    std::vector<MenuChild> leaves;
    for (int i = 0; i < 99; ++i)
        leaves.push_back({leaf, "leaf" + std::to_string(i), (uint16_t)(i + 1)});
    const uint16_t group = m.clip({MenuFrame()}, leaves);
    std::vector<MenuChild> groups;
    for (int g = 0; g < 50; ++g)
        groups.push_back({group, "group" + std::to_string(g), (uint16_t)(g + 1)});
    return m.movie(groups);
}

void FindCost()
{
    MemoryMovies files;
    files.add("tree.swf", TreeMovie());
    RoradeVO menu;
    menu.Load("tree.swf", nullptr);
    menu.Update(34, false);
    const int rounds = 200;
    for (const char* path : {"leaf98", "group49.leaf98", "nothing"}) {
        const double s = bench::BestSeconds([&] {
            for (int i = 0; i < rounds; ++i)
                menu.Find(path);
        });
        std::printf("Find(\"%s\") on 5,000 nodes: %.1f us\n", path, s / rounds * 1e6);
    }
}

void IdleFrameAllocations()
{
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t btn = m.clip(MenuMovie::buttonFrames({"onRelease"}), {{box, "", 1}});
    std::vector<MenuChild> buttons;
    for (int i = 0; i < 20; ++i)
        buttons.push_back({btn, "btn" + std::to_string(i), (uint16_t)(i + 1), 0, i * 1000});
    const uint16_t screen = m.clip(MenuMovie::menuFrames(), buttons);
    MemoryMovies files;
    files.add("menu.swf", m.movie({{screen, "main", 1}}));
    RezoVE menu;
    menu.Load("menu.swf", nullptr);
    menu.Update(34, false);
    std::vector<std::string> log;
    RecordingState state("main", &log);
    menu.RegisterState(&state, nullptr);
    menu.PushMenu("main");
    for (int i = 0; i < 60; ++i) {
        menu.Update(34, false);
        menu.Render();
    }
    const int frames = 300;
    const long before = g_allocations;
    for (int i = 0; i < frames; ++i) {
        menu.Update(34, false);
        menu.Render();
    }
    std::printf("allocations per idle menu frame (20 buttons): %.2f\n", double(g_allocations - before) / frames);
}

} // namespace

int main()
{
    RoradeVO::Initialize(RoradeVO::InitializationParameters());
    fplayer::register_log_callback(quiet);
    FindCost();
    IdleFrameAllocations();
    RoradeVO::Finalize();
    return 0;
}
