// Throughput of the task queue and the double-buffer queue with 4 producers
// and one consumer, against std::mutex + std::deque baselines moving the same
// task pointers and running them the same way, all in this process.
//   ninja -C build/bench bench_taskqueue && build/bench/bench/bench_taskqueue
// After the table it prints the task queue's ratio to each baseline and the goal; on a
// loaded machine run with --benchmark_repetitions=9 (the ratios then use the medians) and
// read the CPU ratio beside the real-time one.
#include "base/thread/DoubleBufferQueue.h"
#include "base/thread/Mutex.h"
#include "base/thread/RwLock.h"
#include "base/thread/TaskQueue.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kProducers = 4;
constexpr int kPerProducer = 50000;
constexpr long kTotal = long{kProducers} * kPerProducer;

// Runs kProducers threads calling put(i) kPerProducer times while the calling
// thread runs drain() (returning how many items it consumed) until all arrived.
// Every benchmark keeps its queue from round to round: warm memory on every side.
template <class Put, class Drain>
void RunRound(Put put, Drain drain)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // Each producer calls its own copy: the caller's one lies in the consumer's stack frame,
        // where a put reads it every time, on lines the consumer's own writes may share.
        producers.emplace_back([&go, put] {
            while (!go.load(std::memory_order_acquire)) {
            }
            for (int i = 0; i < kPerProducer; ++i)
                put(i);
        });
    }
    go.store(true, std::memory_order_release);
    long received = 0;
    while (received < kTotal)
        received += drain();
    for (auto& t : producers)
        t.join();
}

template <class Lock>
void BM_DoubleBufferQueue(benchmark::State& state)
{
    DoubleBufferQueue<int, 32, nullptr, Lock> q;
    for (auto _ : state) {
        long sum = 0;
        RunRound([&](int i) { q.Put(i); },
                 [&] {
                     long n = 0;
                     q.Swap();
                     int v;
                     while (q.Pop(v)) {
                         sum += v;
                         ++n;
                     }
                     return n;
                 });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK_TEMPLATE(BM_DoubleBufferQueue, RwLock)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_TEMPLATE(BM_DoubleBufferQueue, Mutex)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_TEMPLATE(BM_DoubleBufferQueue, std::mutex)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A task that costs nothing to run or dispose of, so the queue is what is measured.
class NopTask : public Task {
public:
    void Run() override { ++runs; }
    void Destroy() override {}
    long runs = 0;
};

void BM_TaskQueue(benchmark::State& state)
{
    NopTask task;
    TaskQueue q;
    for (auto _ : state) {
        RunRound([&](int) { q.Post(&task); }, [&] { return static_cast<long>(q.Poll()); });
    }
    benchmark::DoNotOptimize(task.runs);
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_TaskQueue)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Runs and disposes of a task the way TaskQueue::Poll does.
inline void RunTask(Task* task)
{
    task->Run();
    task->Destroy();
}

// Baseline: producers push under a std::mutex; the consumer takes the whole deque at once.
void BM_MutexDeque(benchmark::State& state)
{
    NopTask task;
    std::mutex m;
    std::deque<Task*> q;
    std::deque<Task*> local;
    for (auto _ : state) {
        RunRound(
            [&](int) {
                std::lock_guard<std::mutex> g(m);
                q.push_back(&task);
            },
            [&] {
                {
                    std::lock_guard<std::mutex> g(m);
                    local.swap(q);
                }
                long n = static_cast<long>(local.size());
                for (Task* t : local)
                    RunTask(t);
                local.clear();
                return n;
            });
    }
    benchmark::DoNotOptimize(task.runs);
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_MutexDeque)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Baseline as the game polls: at most 16 tasks per poll, like TaskQueue::Poll, run outside the lock.
void BM_MutexDequeBounded(benchmark::State& state)
{
    NopTask task;
    std::mutex m;
    std::deque<Task*> q;
    for (auto _ : state) {
        RunRound(
            [&](int) {
                std::lock_guard<std::mutex> g(m);
                q.push_back(&task);
            },
            [&] {
                Task* batch[16];
                long n = 0;
                {
                    std::lock_guard<std::mutex> g(m);
                    while (n < 16 && !q.empty()) {
                        batch[n++] = q.front();
                        q.pop_front();
                    }
                }
                for (long k = 0; k < n; ++k)
                    RunTask(batch[k]);
                return n;
            });
    }
    benchmark::DoNotOptimize(task.runs);
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_MutexDequeBounded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        bench::PrintRatio(r, "BM_TaskQueue", "BM_MutexDeque", 1.0);
        bench::PrintRatio(r, "BM_TaskQueue", "BM_MutexDequeBounded", 1.0);
    });
}
