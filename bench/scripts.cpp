// Script engine speed.
// Plain timed driver: simple actions per second on an assembled counting loop, and the
// collector's pause (one mark and sweep pass) with 10k and 100k script objects on the heap,
// all reachable and all garbage.
//   cmake -S . -B build-scripts-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-scripts-bench bench_scripts && build-scripts-bench/bench/bench_scripts
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "authoring/ActionAssembler.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfTags.h"
#include "Ratio.h"

#include <cstdio>
#include <string>

using namespace authoring;
using namespace testkit;
namespace tags = authoring::swftags;
typedef authoring::ActionAssembler A;

namespace {

void quiet(bool, const char*) {}

struct Movie {
    MemoryMovies files;
    fplayer::smart_ptr<fplayer::player> p{new fplayer::player(nullptr)};
    fplayer::smart_ptr<fplayer::root> r;
    Movie()
    {
        files.add("m.swf", SwfWriter::movie(SwfWriter::MovieHeader(), tags::showFrame(), false));
        r = p->load_file("m.swf");
    }
    fplayer::as_environment* env() { return r->get_root_movie()->get_environment(); }
};

// i = 0; do { i = i + 1; } while (i < n): ten actions per turn.
const int LOOP_ACTIONS = 10;

fplayer::action_buffer CountingLoop(int n)
{
    A a;
    a.push({A::str("i"), A::i32(0)}).op(0x1D);
    a.label("top");
    a.push({A::str("i"), A::str("i")}).op(0x1C).push({A::i32(1)}).op(0x47).op(0x1D);
    a.push({A::str("i")}).op(0x1C).push({A::i32(n)}).op(0x48).ifTrue("top");
    a.end();
    const A::Bytes b = a.bytes();
    fplayer::action_buffer buf;
    buf.append(b.data(), (int)b.size());
    return buf;
}

void ActionsPerSecond()
{
    Movie m;
    const int turns = 150000; // below the per-run action budget
    const fplayer::action_buffer loop = CountingLoop(turns);
    const double t = bench::BestSeconds([&] { loop.execute(m.env()); });
    std::printf("simple actions: %.1f million per second (%d-turn counting loop, %d actions a turn)\n",
                turns * (double)LOOP_ACTIONS / t / 1e6, turns, LOOP_ACTIONS);
}

// n objects hung from a global holder (reachable) or from nothing (garbage).
void FillHeap(fplayer::player* p, int n, bool reachable)
{
    fplayer::as_object* holder = new fplayer::as_object(p);
    if (reachable)
        p->get_global()->set_member(fplayer::ut_stringi("holder"), fplayer::as_value(holder));
    for (int i = 0; i < n; i++) {
        fplayer::as_object* o = new fplayer::as_object(p);
        o->set_member(fplayer::ut_stringi("v"), fplayer::as_value(i));
        holder->set_member(fplayer::ut_stringi(("o" + std::to_string(i)).c_str()), fplayer::as_value(o));
    }
}

void CollectorPause(int n, bool reachable)
{
    double best = 1e30;
    for (int run = 0; run < 3; run++) {
        Movie m;
        FillHeap(m.p.get_ptr(), n, reachable);
        const double t0 = bench::ProcessCpu();
        m.p->set_as_garbage();
        m.p->clear_garbage();
        const double t = bench::ProcessCpu() - t0;
        best = t < best ? t : best;
    }
    std::printf("collector pass, %6d objects %s: %.2f ms\n", n, reachable ? "reachable" : "garbage  ", best * 1e3);
}

} // namespace

int main()
{
    fplayer::register_log_callback(quiet);
    ActionsPerSecond();
    for (int n : {10000, 100000}) {
        CollectorPause(n, true);
        CollectorPause(n, false);
    }
    return 0;
}
