#pragma once
// Timing and reporting shared by the plain timed benchmark drivers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// Best of `runs` wall-clock times of fn, in seconds.
template <class Fn>
double BestSeconds(Fn&& fn, int runs = 5)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Runs a shell command; a failure ends the benchmark.
inline void Shell(const std::string& cmd)
{
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
        std::exit(1);
    }
}

// One line: both times, the ratio ours / peer and the goal it is held to (a ratio ceiling).
inline void Report(const char* what, double ours, const char* peer, double peerSeconds, double goal)
{
    const double ratio = ours / peerSeconds;
    std::printf("%-34s ours %8.4f s   %-24s %8.4f s   ratio %5.2f   goal <= %.2f  %s\n", what, ours, peer,
                peerSeconds, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace bench
