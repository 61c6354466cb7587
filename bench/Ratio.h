#pragma once
// Timing and reporting shared by the plain timed benchmark drivers. Times are CPU seconds
// (user + system, page faults included): on a loaded machine they compare the work done by
// both sides, where wall-clock time mostly measures the scheduler.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace bench {

inline double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// CPU time of this process so far.
inline double ProcessCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time of the calling thread so far.
inline double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time of every child process waited for so far.
inline double ChildrenCpu()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// The smallest of `runs` times that measure() returns.
template <class Measure>
double BestOf(Measure&& measure, int runs)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, measure());
    return best;
}

// The median of `runs` times that measure() returns: steadier than the best on a busy machine, where
// one lucky run can flatter either side.
template <class Measure>
double MedianOf(Measure&& measure, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(measure());
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Best of `runs` CPU times of fn, counted by clock (ProcessCpu or ChildrenCpu).
template <class Fn>
double Best(double (*clock)(), Fn&& fn, int runs = 5)
{
    return BestOf(
        [&] {
            const double t0 = clock();
            fn();
            return clock() - t0;
        },
        runs);
}

// Makes the memory at p count as read, so that the compiler keeps the work that wrote it.
inline void Keep(const void* p)
{
    asm volatile("" : : "g"(p) : "memory");
}

// In-process work, single-threaded.
template <class Fn>
double BestSeconds(Fn&& fn, int runs = 5)
{
    return Best(ProcessCpu, fn, runs);
}

// Runs a shell command; a failure ends the benchmark.
inline void Shell(const std::string& cmd)
{
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
        std::exit(1);
    }
}

// A whole process (through the shell, on both sides of a comparison alike).
inline double BestProcessSeconds(const std::string& cmd, int runs = 5)
{
    return Best(ChildrenCpu, [&] { Shell(cmd); }, runs);
}

// One line: both times, the ratio ours / peer and the goal it is held to (a ratio ceiling;
// 0 for a figure that has none).
inline void Report(const char* what, double ours, const char* peer, double peerSeconds, double goal = 0)
{
    const double ratio = ours / peerSeconds;
    std::printf("%-26s ours %8.4f s   %-24s %8.4f s   ratio %5.2f", what, ours, peer, peerSeconds, ratio);
    if (goal > 0)
        std::printf("   goal <= %.2f  %s", goal, ratio <= goal ? "met" : "MISSED");
    std::printf("\n");
}

} // namespace bench
