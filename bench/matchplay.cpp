// The local server's played match: a 4-player match (the hero and three computer fish) with 40
// creatures, run for two minutes of match time. Its cost is CPU time a tick, as a ratio of the
// tick's own length (goal: 1 ms of one core a 100 ms tick, ratio 0.01).
#include "Ratio.h"

#include "local_server/MatchPlay.h"

#include <cstdio>
#include <vector>

int main()
{
    using localserver::PlayedMatch;
    localserver::PlayedRules rules;
    rules.heroGuid = 0x480A00000005ULL;
    rules.heroUser = "10001";
    for (int i = 0; i < 3; ++i)
        rules.computers.push_back({0x480A00000100ULL + uint64_t(i), std::to_string(20001 + i), i % 2});
    rules.timeLimitMs = 0;
    rules.center = {100, 0, 100};
    rules.seed = 7;
    rules.creatures = 40;
    for (const kit::KitItemPlace& p : kit::KitItemPlaces(0))
        rules.itemPlaces.push_back({p.entry, p.item, p.dx, p.dz});
    constexpr int64_t kMatchMs = 120000;
    constexpr int64_t kSteps = kMatchMs / PlayedMatch::kStepMs;
    size_t creatures = 0, packets = 0;
    const double seconds = bench::MedianOf(
        [&] {
            PlayedMatch m(rules);
            std::vector<localserver::LobbyReply> out;
            // The sea fills first; the measure is of a full sea.
            m.Advance(20000, out);
            out.clear();
            const double t0 = bench::ProcessCpu();
            for (int64_t at = 20000 + PlayedMatch::kStepMs; at <= 20000 + kMatchMs; at += PlayedMatch::kStepMs) {
                m.HeroAt({100 + float(at % 7000) / 700.0f, 0, 100});
                m.Advance(at, out);
                packets += out.size();
                out.clear();
            }
            const double t = bench::ProcessCpu() - t0;
            creatures = m.LiveCreatures();
            bench::Keep(&m);
            return t;
        },
        5);
    const double perTick = seconds / double(kSteps);
    const double tick = double(PlayedMatch::kStepMs) / 1000.0;
    std::printf("played match: 4 players, %zu creatures at the end, %lld ticks of %lld ms, %zu packets\n", creatures,
                (long long)kSteps, (long long)PlayedMatch::kStepMs, packets / 5);
    bench::Report("played match tick", perTick, "tick length", tick, 0.01);
    std::printf("cost a tick: %.4f ms of one core (goal < 1 ms)\n", perTick * 1000.0);
    return 0;
}
