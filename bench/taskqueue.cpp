// Throughput of the task queue and the double-buffer queue with 4 producers
// and one consumer, against a std::mutex + std::deque baseline.
#include "base/thread/DoubleBufferQueue.h"
#include "base/thread/Mutex.h"
#include "base/thread/RwLock.h"
#include "base/thread/TaskQueue.h"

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
template <class Put, class Drain>
void RunRound(Put put, Drain drain)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&] {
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
    for (auto _ : state) {
        DoubleBufferQueue<int, 32, nullptr, Lock> q;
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
BENCHMARK_TEMPLATE(BM_DoubleBufferQueue, RwLock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_DoubleBufferQueue, Mutex)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    for (auto _ : state) {
        TaskQueue q;
        RunRound([&](int) { q.Post(&task); }, [&] { return static_cast<long>(q.Poll()); });
    }
    benchmark::DoNotOptimize(task.runs);
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_TaskQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: producers push under a std::mutex; the consumer takes the whole deque at once.
void BM_MutexDeque(benchmark::State& state)
{
    for (auto _ : state) {
        std::mutex m;
        std::deque<int> q;
        std::deque<int> local;
        long sum = 0;
        RunRound(
            [&](int i) {
                std::lock_guard<std::mutex> g(m);
                q.push_back(i);
            },
            [&] {
                {
                    std::lock_guard<std::mutex> g(m);
                    local.swap(q);
                }
                long n = static_cast<long>(local.size());
                for (int v : local)
                    sum += v;
                local.clear();
                return n;
            });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_MutexDeque)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline as the game would poll it: at most 16 items per lock, like TaskQueue::Poll.
void BM_MutexDequeBounded(benchmark::State& state)
{
    for (auto _ : state) {
        std::mutex m;
        std::deque<int> q;
        long sum = 0;
        RunRound(
            [&](int i) {
                std::lock_guard<std::mutex> g(m);
                q.push_back(i);
            },
            [&] {
                long n = 0;
                std::lock_guard<std::mutex> g(m);
                while (n < 16 && !q.empty()) {
                    sum += q.front();
                    q.pop_front();
                    ++n;
                }
                return n;
            });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_MutexDequeBounded)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
