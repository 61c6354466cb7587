#include "base/thread/DoubleBufferQueue.h"
#include "base/thread/TaskQueue.h"
#include "base/thread/ThreadSafeBlockQueue.h"
#include "base/thread/ThreadSafePool.h"
#include "base/thread/ThreadSafeQueue.h"
#include "base/thread/ThreadSafeSet.h"
#include "base/thread/ThreadSafeVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Journal {
    std::vector<int> runs;
    std::vector<int> destroyed;
};

class RecordingTask : public Task {
public:
    RecordingTask(Journal& j, int id, std::function<void()> extra = {}) : m_j(j), m_id(id), m_extra(std::move(extra)) {}
    void Run() override
    {
        m_j.runs.push_back(m_id);
        if (m_extra)
            m_extra();
    }
    void Destroy() override
    {
        m_j.destroyed.push_back(m_id);
        delete this;
    }

private:
    Journal& m_j;
    int m_id;
    std::function<void()> m_extra;
};

std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

std::atomic<int> g_freed{0};
void CountFree(int&) { ++g_freed; }

using IntQueue = DoubleBufferQueue<int, 16, &CountFree, RwLock>;

// Drains everything currently reachable, swapping as often as needed.
std::vector<int> DrainAll(IntQueue& q)
{
    std::vector<int> out;
    for (int rounds = 0; rounds < 1000; ++rounds) {
        int n = q.Swap();
        int v;
        while (q.Pop(v))
            out.push_back(v);
        if (n == 0 && q.Swap() == 0)
            break;
    }
    return out;
}

} // namespace

TEST(TaskQueueTest, PollRunsAtMostSixteenInPostedOrder)
{
    Journal j;
    TaskQueue q;
    for (int i = 0; i < 40; ++i)
        q.Post(new RecordingTask(j, i));
    EXPECT_EQ(q.Poll(), 16);
    EXPECT_EQ(j.runs, Range(0, 16));
    EXPECT_EQ(q.Poll(), 16);
    EXPECT_EQ(j.runs, Range(0, 32));
    EXPECT_EQ(q.Poll(), 8);
    EXPECT_EQ(j.runs, Range(0, 40));
    EXPECT_EQ(j.destroyed, Range(0, 40));
    EXPECT_EQ(q.Poll(), 0);
}

TEST(TaskQueueTest, TaskPostedDuringPollRunsNextPoll)
{
    Journal j;
    TaskQueue q;
    q.Post(new RecordingTask(j, 1, [&] { q.Post(new RecordingTask(j, 2)); }));
    EXPECT_EQ(q.Poll(), 1);
    EXPECT_EQ(j.runs, std::vector<int>{1});
    EXPECT_EQ(q.Poll(), 1);
    EXPECT_EQ(j.runs, (std::vector<int>{1, 2}));
}

TEST(TaskQueueTest, NullTasksAreSkippedAndNotCounted)
{
    Journal j;
    TaskQueue q;
    q.Post(nullptr);
    q.Post(new RecordingTask(j, 5));
    EXPECT_EQ(q.Poll(), 1);
    EXPECT_EQ(j.runs, std::vector<int>{5});
}

TEST(TaskQueueTest, DestroyingQueueDestroysWithoutRunning)
{
    Journal j;
    {
        TaskQueue q;
        for (int i = 0; i < 20; ++i)
            q.Post(new RecordingTask(j, i));
        q.Poll(); // 16 run
        for (int i = 20; i < 60; ++i)
            q.Post(new RecordingTask(j, i));
    }
    EXPECT_EQ(j.runs, Range(0, 16));
    std::vector<int> destroyed = j.destroyed;
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, Range(0, 60));
}

TEST(TaskQueueTest, ThrowingTaskIsStillDestroyedOnce)
{
    Journal j;
    TaskQueue q;
    q.Post(new RecordingTask(j, 1, [] { throw std::runtime_error("boom"); }));
    q.Post(new RecordingTask(j, 2));
    EXPECT_THROW(q.Poll(), std::runtime_error);
    EXPECT_EQ(j.destroyed, std::vector<int>{1});
    EXPECT_EQ(q.Poll(), 1);
    EXPECT_EQ(j.destroyed, (std::vector<int>{1, 2}));
}

// Tasks a throwing task left unrun belong to the queue still: destroying it destroys them
// without running them, after nothing else was run.
TEST(TaskQueueTest, TasksLeftByAThrowingTaskAreDestroyedWithTheQueue)
{
    Journal j;
    {
        TaskQueue q;
        q.Post(new RecordingTask(j, 1, [] { throw std::runtime_error("boom"); }));
        q.Post(new RecordingTask(j, 2));
        q.Post(new RecordingTask(j, 3));
        EXPECT_THROW(q.Poll(), std::runtime_error);
        q.Post(new RecordingTask(j, 4));
    }
    EXPECT_EQ(j.runs, std::vector<int>{1});
    EXPECT_EQ(j.destroyed, (std::vector<int>{1, 2, 3, 4}));
}

// PopMany takes at most what the read buffer holds and at most `max`, in order; what it took
// is the consumer's, so a later Clear neither counts nor frees it.
// Runs far longer than a poll's batch, with polls between the posts or none and the queue
// destroyed with what is left: the tasks run ran in posted order, and every task is destroyed
// once, the run ones as they ran and the rest in posted order with the queue.
TEST(TaskQueueTest, LongRunsKeepOrderAndShutdownDestroysTheRestInOrder)
{
    struct Case {
        int posts;
        int postsPerPoll; // 0: no polls while posting
        int pollsAtEnd;
        bool allRun;
    };
    const Case cases[] = {
        {5000, 1000, 1000, true}, // a backlog of thousands, drained
        {5000, 7, 1000, true},    // the poller close behind the posts
        {3000, 0, 0, false},      // nothing run: all destroyed with the queue
        {2500, 0, 6, false},      // a few batches run, the backlog destroyed
        {4100, 2048, 0, false},   // the posts outpace the polls
    };
    for (const Case& c : cases) {
        Journal j;
        {
            TaskQueue q;
            for (int i = 0; i < c.posts; ++i) {
                q.Post(new RecordingTask(j, i));
                if (c.postsPerPoll != 0 && (i + 1) % c.postsPerPoll == 0)
                    q.Poll();
            }
            for (int k = 0; k < c.pollsAtEnd; ++k)
                q.Poll();
        }
        EXPECT_EQ(j.runs, Range(0, static_cast<int>(j.runs.size()))) << c.posts << "/" << c.postsPerPoll;
        EXPECT_EQ(j.runs.size() == static_cast<size_t>(c.posts), c.allRun) << c.posts << "/" << c.postsPerPoll;
        EXPECT_EQ(j.destroyed, Range(0, c.posts)) << c.posts << "/" << c.postsPerPoll;
    }
}

TEST(DoubleBufferQueueTest, PopManyTakesTheFrontOfTheReadBuffer)
{
    struct Case {
        int put;
        unsigned max;
        std::vector<int> first;  // the first PopMany after one Swap
    };
    const std::vector<Case> cases = {
        {0, 16, {}},
        {5, 0, {}},
        {5, 3, {0, 1, 2}},
        {5, 16, {0, 1, 2, 3, 4}},
        {40, 16, Range(0, 16)},  // one buffer at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.put << " put, max " << c.max);
        g_freed = 0;
        IntQueue q;
        for (int i = 0; i < c.put; ++i)
            q.Put(i);
        q.Swap();
        int out[16] = {};
        const unsigned n = q.PopMany(out, c.max);
        EXPECT_EQ(std::vector<int>(out, out + n), c.first);
        std::thread other([&] { EXPECT_EQ(q.Clear(), c.put - int(n)); });
        other.join();
        EXPECT_EQ(g_freed.load(), c.put - int(n));
        EXPECT_EQ(q.PopMany(out, 16), 0u);
    }
}

TEST(DoubleBufferQueueTest, SwapOnEmptyReturnsZero)
{
    IntQueue q;
    EXPECT_EQ(q.Swap(), 0);
    EXPECT_EQ(q.Swap(), 0);
    q.Put(3);
    EXPECT_EQ(q.Swap(), 1);
    int v = 0;
    EXPECT_TRUE(q.Pop(v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(q.Pop(v));
}

TEST(DoubleBufferQueueTest, ClearThrowsAwayEverythingThenKeepsOrder)
{
    g_freed = 0;
    IntQueue q;
    for (int i = 0; i < 20; ++i)
        q.Put(i);
    EXPECT_EQ(q.Clear(), 20);
    EXPECT_EQ(g_freed.load(), 20);
    EXPECT_EQ(q.Swap(), 0);
    for (int i = 0; i < 50; ++i)
        q.Put(100 + i);
    EXPECT_EQ(DrainAll(q), Range(100, 150));
    EXPECT_EQ(g_freed.load(), 20);
}

TEST(DoubleBufferQueueTest, ClearWithPartlyReadBufferAndParkedBuffers)
{
    g_freed = 0;
    IntQueue q;
    for (int i = 0; i < 10; ++i)
        q.Put(i);
    ASSERT_EQ(q.Swap(), 10);
    int v;
    ASSERT_TRUE(q.Pop(v));
    for (int i = 10; i < 60; ++i)
        q.Put(i); // fills the write buffer and parks heap buffers
    EXPECT_EQ(q.Clear(), 59);
    EXPECT_EQ(g_freed.load(), 59);
    EXPECT_TRUE(DrainAll(q).empty());
}

TEST(DoubleBufferQueueTest, ClearFromAnotherThreadTakesTheConsumersReadBuffer)
{
    g_freed = 0;
    IntQueue q;
    for (int i = 0; i < 5; ++i)
        q.Put(i);
    ASSERT_EQ(q.Swap(), 5); // this thread is the consumer
    int v;
    ASSERT_TRUE(q.Pop(v));
    q.Put(99);
    int cleared = 0;
    std::thread other([&] { cleared = q.Clear(); });
    other.join();
    EXPECT_EQ(cleared, 5);
    EXPECT_EQ(g_freed.load(), 5); // thrown away by the clearing thread
    EXPECT_FALSE(q.Pop(v));       // and no longer the consumer's
    EXPECT_EQ(g_freed.load(), 5);
    q.Put(7);
    EXPECT_EQ(DrainAll(q), std::vector<int>{7});
}

TEST(DoubleBufferQueueTest, SlowConsumerGetsEverythingInOrder)
{
    IntQueue q;
    std::vector<int> out;
    int next = 0;
    // Interleave puts and partial consumption across many buffer exchanges.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < round * 3 % 41; ++i)
            q.Put(next++);
        q.Swap();
        int v;
        for (int k = 0; k < 7 && q.Pop(v); ++k)
            out.push_back(v);
    }
    for (int v : DrainAll(q))
        out.push_back(v);
    EXPECT_EQ(out, Range(0, next));
}

TEST(DoubleBufferQueueTest, BatchesAcrossBufferEdgesKeepOrderWithSinglePuts)
{
    IntQueue q;
    std::vector<int> out;
    int next = 0;
    // Batches of 0..39 items (the buffer holds 16) between single puts and partial reads.
    for (int round = 0; round < 30; ++round) {
        std::vector<int> batch;
        for (int i = 0; i < round * 7 % 40; ++i)
            batch.push_back(next++);
        q.PutMany(batch.data(), static_cast<unsigned>(batch.size()));
        q.Put(next++);
        q.Swap();
        int v;
        for (int k = 0; k < 9 && q.Pop(v); ++k)
            out.push_back(v);
    }
    for (int v : DrainAll(q))
        out.push_back(v);
    EXPECT_EQ(out, Range(0, next));
}

TEST(DoubleBufferQueueTest, ManyProducersLoseAndDuplicateNothing)
{
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 20000;
    DoubleBufferQueue<uint32_t, 16> q;
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            while (!go.load()) {
            }
            for (uint32_t i = 0; i < kPerProducer; ++i)
                q.Put((static_cast<uint32_t>(p) << 24) | i);
        });
    }
    std::vector<uint32_t> next(kProducers, 0);
    long received = 0;
    bool inOrder = true;
    go = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received < long{kProducers} * kPerProducer && std::chrono::steady_clock::now() < deadline) {
        q.Swap();
        uint32_t v;
        while (q.Pop(v)) {
            uint32_t p = v >> 24;
            uint32_t seq = v & 0xFFFFFF;
            ASSERT_LT(p, static_cast<uint32_t>(kProducers));
            if (seq != next[p])
                inOrder = false;
            next[p] = seq + 1;
            ++received;
        }
    }
    for (auto& t : producers)
        t.join();
    q.Swap();
    uint32_t extra;
    EXPECT_FALSE(q.Pop(extra));
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, long{kProducers} * kPerProducer);
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(next[p], static_cast<uint32_t>(kPerProducer));
}

TEST(DoubleBufferQueueTest, WorksWithMutexAndValueItems)
{
    struct Event {
        int x = 0;
        int y = 0;
    };
    DoubleBufferQueue<Event, 128, nullptr, Mutex> q;
    for (int i = 0; i < 300; ++i)
        q.Put(Event{i, -i});
    int expect = 0;
    for (int r = 0; r < 10; ++r) {
        q.Swap();
        Event e;
        while (q.Pop(e)) {
            EXPECT_EQ(e.x, expect);
            EXPECT_EQ(e.y, -expect);
            ++expect;
        }
    }
    EXPECT_EQ(expect, 300);
}

// Emptied heap buffers are kept and handed out again; backlogs of every size, and a Clear
// in the middle of one, must still come out complete and in order.
TEST(DoubleBufferQueueTest, KeptBuffersServeLaterBacklogsInOrder)
{
    g_freed = 0;
    DoubleBufferQueue<int, 16, &CountFree, std::mutex> q;
    int next = 0;
    for (int backlog : {100, 20, 300, 5, 170}) {
        SCOPED_TRACE(backlog);
        const int first = next;
        for (int i = 0; i < backlog; ++i)
            q.Put(next++);
        if (backlog == 5) {
            for (int i = 0; i < 200; ++i)
                q.Put(-1);
            EXPECT_EQ(q.Clear(), 205);
            EXPECT_EQ(g_freed.load(), 205);
            continue;
        }
        std::vector<int> out;
        for (int rounds = 0; rounds < 100 && q.Swap() > 0; ++rounds) {
            int v;
            while (q.Pop(v))
                out.push_back(v);
        }
        EXPECT_EQ(out, Range(first, next));
    }
    EXPECT_EQ(g_freed.load(), 205);
}

// The consumer takes a whole backlog at one Swap; a Clear from another thread still counts
// and throws away all of it.
TEST(DoubleBufferQueueTest, ClearFromAnotherThreadCountsTheTakenBacklog)
{
    g_freed = 0;
    IntQueue q;
    for (int i = 0; i < 50; ++i)
        q.Put(i);
    ASSERT_EQ(q.Swap(), 16);
    int v;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(q.Pop(v));
    int cleared = 0;
    std::thread other([&] { cleared = q.Clear(); });
    other.join();
    EXPECT_EQ(cleared, 47);
    EXPECT_EQ(g_freed.load(), 47);
    EXPECT_FALSE(q.Pop(v));
    EXPECT_EQ(g_freed.load(), 47);
    EXPECT_EQ(q.Swap(), 0);
    q.Put(7);
    EXPECT_EQ(DrainAll(q), std::vector<int>{7});
}

// A Clear from another thread while the consumer makes its first Swaps: every item is either
// consumed once or thrown away once, never both, never lost (run under ThreadSanitizer too).
TEST(DoubleBufferQueueTest, ClearRacingTheConsumersFirstSwapLosesAndDoublesNothing)
{
    for (int round = 0; round < 200; ++round) {
        g_freed = 0;
        IntQueue q;
        constexpr int kItems = 100;
        for (int i = 0; i < kItems; ++i)
            q.Put(i);
        std::atomic<bool> go{false};
        int consumed = 0;
        std::thread consumer([&] {
            while (!go.load()) {
            }
            for (int k = 0; k < 20; ++k) {
                q.Swap();
                int v;
                while (q.Pop(v))
                    ++consumed;
            }
        });
        int cleared = 0;
        std::thread clearer([&] {
            while (!go.load()) {
            }
            cleared = q.Clear();
        });
        go = true;
        consumer.join();
        clearer.join();
        // What the consumer had taken when the Clear came is thrown away at its next Pop or Swap.
        q.Swap();
        int rest;
        while (q.Pop(rest))
            ++consumed;
        ASSERT_EQ(consumed + g_freed.load(), kItems) << "round " << round;
        ASSERT_EQ(cleared, g_freed.load()) << "round " << round;
    }
}

// Tasks posted from several threads at once each run once, in each poster's order.
TEST(TaskQueueTest, ConcurrentPostersEachTaskRunsOnce)
{
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 5000;
    struct Counting : Task {
        std::vector<int>* seen = nullptr;
        int poster = 0;
        int seq = 0;
        void Run() override { seen[poster].push_back(seq); }
        void Destroy() override { delete this; }
    };
    std::vector<int> seen[kPosters];
    TaskQueue q;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPerPoster; ++i) {
                auto* t = new Counting;
                t->seen = seen;
                t->poster = p;
                t->seq = i;
                q.Post(t);
            }
        });
    }
    long ran = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ran < long{kPosters} * kPerPoster && std::chrono::steady_clock::now() < deadline) {
        const int n = q.Poll();
        EXPECT_LE(n, 16);
        ran += n;
    }
    for (auto& t : posters)
        t.join();
    EXPECT_EQ(q.Poll(), 0);
    for (int p = 0; p < kPosters; ++p)
        EXPECT_EQ(seen[p], Range(0, kPerPoster));
}

// A post that follows another one on a different thread (handed over through an
// atomic) runs after it; a queue destroyed with a backlog from many posters and a
// half-run batch destroys every task once and runs none of the backlog.
TEST(TaskQueueTest, HandedOverPostsKeepOrderAndShutdownDestroysEachOnce)
{
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 300;
    std::atomic<int> destroyed{0};
    std::vector<int> order; // written by the polling thread only
    struct Step : Task {
        Step(std::atomic<int>& d, std::vector<int>& o, int i) : destroyed(d), order(o), id(i) {}
        void Run() override { order.push_back(id); }
        void Destroy() override
        {
            ++destroyed;
            delete this;
        }
        std::atomic<int>& destroyed;
        std::vector<int>& order;
        int id;
    };
    {
        TaskQueue q;
        // A relay: poster p posts its step i only after poster p - 1 posted its own.
        std::atomic<int> turn{0};
        std::vector<std::thread> posters;
        for (int p = 0; p < kPosters; ++p) {
            posters.emplace_back([&, p] {
                for (int i = 0; i < kPerPoster; ++i) {
                    const int step = i * kPosters + p;
                    while (turn.load(std::memory_order_acquire) != step)
                        std::this_thread::yield();
                    q.Post(new Step(destroyed, order, step));
                    turn.store(step + 1, std::memory_order_release);
                }
            });
        }
        int polled = 0;
        while (polled < 100)
            polled += q.Poll();
        for (auto& t : posters)
            t.join();
        EXPECT_EQ(order, Range(0, polled));
    }
    EXPECT_LT(order.size(), static_cast<size_t>(kPosters * kPerPoster));
    EXPECT_EQ(destroyed.load(), kPosters * kPerPoster);
}

TEST(ThreadSafeQueueTest, Operations)
{
    ThreadSafeQueue<int> q;
    q.Enqueue(1);
    EXPECT_EQ(q.EnqueueUniquely(2), 0);
    EXPECT_EQ(q.EnqueueUniquely(1), -1);
    EXPECT_EQ(q.Size(), 2u);
    q.Enqueue(3);
    EXPECT_TRUE(q.FindAndDequeue(2));
    EXPECT_FALSE(q.FindAndDequeue(2));
    int v = 0;
    EXPECT_EQ(q.Dequeue(v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(q.Dequeue(v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(q.Dequeue(v), -1);
}

TEST(ThreadSafePoolTest, TakeGiveBackAndEmpty)
{
    ThreadSafePool<int*, 2> pool;
    int* out = nullptr;
    EXPECT_FALSE(pool.Take(out));
    int* a = new int(1);
    int* b = new int(2);
    int* c = new int(3);
    EXPECT_TRUE(pool.GiveBack(a));
    EXPECT_TRUE(pool.GiveBack(b));
    EXPECT_FALSE(pool.GiveBack(c)); // full: caller frees
    delete c;
    EXPECT_TRUE(pool.Take(out));
    EXPECT_EQ(out, b); // most recent first
    EXPECT_TRUE(pool.GiveBack(out));
    int freed = 0;
    pool.Empty([&](int* p) {
        ++freed;
        delete p;
    });
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(pool.Count(), 0);
}

// Many at once: a give-back stores while there is room, in order, and a take hands out the most
// recent ones with the most recent last.
TEST(ThreadSafePoolTest, ManyAtOnceStopAtRoomAndKeepTheOrder)
{
    ThreadSafePool<int, 5> pool;
    const int items[] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(pool.GiveBackMany(items, 3), 3);
    EXPECT_EQ(pool.GiveBackMany(items + 3, 4), 2); // 6 and 7 are the caller's to free
    EXPECT_EQ(pool.GiveBackMany(items + 5, 2), 0);
    EXPECT_EQ(pool.Count(), 5);
    int out[8] = {};
    EXPECT_EQ(pool.TakeMany(out, 2), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(pool.TakeMany(out, 8), 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pool.TakeMany(out, 8), 0);
    EXPECT_EQ(pool.Count(), 0);
}

// Two threads pass objects through a small pool while each also finds it empty or full at
// times: every object ends up exactly once with the taker, in the pool or with the freer, so
// the unlocked look at the count never loses or doubles one.
TEST(ThreadSafePoolTest, ObjectsPassedBetweenThreadsAreNeitherLostNorDoubled)
{
    constexpr int kObjects = 20000;
    ThreadSafePool<int*, 4> pool;
    std::vector<int> seen(kObjects, 0);
    std::atomic<bool> done{false};
    std::vector<int*> freed;
    std::thread giver([&] {
        for (int i = 0; i < kObjects; ++i) {
            int* p = new int(i);
            if (!pool.GiveBack(p))
                freed.push_back(p);
        }
        done = true;
    });
    std::vector<int*> taken;
    int* out = nullptr;
    while (!done.load())
        if (pool.Take(out))
            taken.push_back(out);
    giver.join();
    while (pool.Take(out))
        taken.push_back(out);
    for (int* p : taken)
        ++seen[static_cast<size_t>(*p)];
    for (int* p : freed)
        ++seen[static_cast<size_t>(*p)];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kObjects);
    EXPECT_EQ(pool.Count(), 0);
    for (int* p : taken)
        delete p;
    for (int* p : freed)
        delete p;
}

TEST(ThreadSafeVectorTest, FindAndEraseKeepItSorted)
{
    ThreadSafeVector<int> v;
    for (int x : {5, 1, 4, 1, 3})
        v.Add(x);
    EXPECT_TRUE(v.Find(4));
    EXPECT_FALSE(v.Find(2));
    EXPECT_TRUE(v.Erase(1));
    EXPECT_FALSE(v.Erase(9));
    EXPECT_EQ(v.Snapshot(), (std::vector<int>{1, 3, 4, 5}));
    ThreadSafeSet<int> s;
    EXPECT_TRUE(s.Insert(3));
    EXPECT_FALSE(s.Insert(3));
    EXPECT_TRUE(s.Find(3));
    EXPECT_TRUE(s.Erase(3));
    EXPECT_FALSE(s.Find(3));
}

TEST(ThreadSafeBlockQueueTest, ZeroWaitAndTimeOut)
{
    ThreadSafeBlockQueue<int> q;
    int v = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(q.Dequeue(v, 0), 1);
    EXPECT_EQ(q.Dequeue(v, 50), 1);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LT(waited, std::chrono::seconds(2));
    q.Enqueue(4);
    EXPECT_EQ(q.Size(), 1u);
    EXPECT_EQ(q.Dequeue(v, 0), 0);
    EXPECT_EQ(v, 4);
}

TEST(ThreadSafeBlockQueueTest, WaitingConsumerWakesForProducer)
{
    ThreadSafeBlockQueue<int> q;
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        q.Enqueue(11);
    });
    int v = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(q.Dequeue(v, 5000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(v, 11);
    producer.join();
}
