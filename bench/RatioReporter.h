#pragma once
// Ratios of Google Benchmark runs of one process: the usual table, then ours / peer for real and
// CPU time. With --benchmark_repetitions the medians are compared, so a loaded machine's stray
// run does not decide; --benchmark_enable_random_interleaving alternates the two sides.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0;
        double cpu = 0;
    };

    // The median when repetitions are asked for, else the single run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                m_times[Key(r.run_name)] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // By function name, with "/threads:N" where the benchmark names a thread count.
    Times Time(const std::string& name) const
    {
        auto it = m_times.find(name);
        return it == m_times.end() ? Times{} : it->second;
    }

private:
    static std::string Key(const benchmark::BenchmarkName& n)
    {
        return n.threads.empty() ? n.function_name : n.function_name + "/" + n.threads;
    }

    std::map<std::string, Times> m_times;
};

// One line: both ratios, and against a goal (0 for none) met only when both are within it.
inline void PrintRatio(const RatioReporter& r, const char* ours, const char* peer, double goal)
{
    const RatioReporter::Times a = r.Time(ours), b = r.Time(peer);
    if (a.real <= 0 || b.real <= 0 || a.cpu <= 0 || b.cpu <= 0) {
        std::printf("%s / %s: not both measured\n", ours, peer);
        return;
    }
    const double real = a.real / b.real, cpu = a.cpu / b.cpu;
    std::printf("%s / %s: real time ratio %5.2f, CPU time ratio %5.2f", ours, peer, real, cpu);
    if (goal > 0)
        std::printf("   goal <= %.2f / %.2f  %s", goal, goal, real <= goal && cpu <= goal ? "met" : "MISSED");
    std::printf("\n");
}

// Runs the benchmarks asked for on the command line through a RatioReporter, then prints() the ratios.
template <class Print>
int RunWithRatios(int argc, char** argv, Print&& print)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    std::fflush(stderr);
    print(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
