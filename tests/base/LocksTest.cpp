/*
 * Tests the locks, the singleton base and the millisecond clocks, mostly by making real threads
 * compete and measuring elapsed or processor time. Lower time bounds prove that a call really
 * waited, and upper bounds are loose enough for a busy machine. The singleton tests share one
 * static slot per class, so each must leave it empty for the next, which is what TearDownSingleton
 * is for. The death tests run their failing code in a child process.
 */
#include "base/thread/Mutex.h"
#include "base/thread/OS.h"
#include "base/thread/RwLock.h"
#include "base/thread/Singleton.h"
#include "base/thread/SleepLock.h"

#include "support/Elapsed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using testkit::ElapsedMS;

// Waits (bounded) until pred holds.
template <class P>
bool Eventually(P pred, int ms = 5000)
{
    // The condition is tested before the deadline, so it is evaluated at least once, and the
    // steady clock keeps the limit independent of changes to the system time.
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(RwLockTest, TryWriteLockFailsAtOnceWhileHeld)
{
    // The write lock is not recursive: a second try by the same thread fails like one from any
    // other thread. The 50 ms limit tells an immediate refusal from a wait.
    RwLock lock;
    EXPECT_TRUE(lock.TryWriteLock());
    auto start = Clock::now();
    EXPECT_FALSE(lock.TryWriteLock());
    EXPECT_LT(ElapsedMS(start), 50);
    EXPECT_TRUE(lock.WriteUnlock());
    EXPECT_TRUE(lock.TryWriteLock());
    lock.WriteUnlock();
}

TEST(RwLockTest, TryLockOnHeldLockSleepsOneMsPerAttempt)
{
    RwLock lock;
    lock.WriteLock();
    // Zero attempts behave like one: the call still sleeps a millisecond before it gives up.
    for (int n : {0, 1}) {
        auto start = Clock::now();
        EXPECT_FALSE(lock.TryLock(n));
        EXPECT_GE(ElapsedMS(start), 1) << n;
    }
    auto start = Clock::now();
    EXPECT_FALSE(lock.TryLock(3));
    long three = ElapsedMS(start);
    EXPECT_GE(three, 3);
    EXPECT_LT(three, 500);
    lock.WriteUnlock();
}

TEST(RwLockTest, TryLockGivesUpAfterItsAttemptsButLongerOneSucceeds)
{
    RwLock lock;
    lock.WriteLock();
    // The lock is released by a thread other than the one that took it, so ownership is not tied
    // to a thread. The main thread then holds it again through TryLock and has to release it once
    // more.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        lock.WriteUnlock();
    });
    // Three attempts take about 3 ms: far less than the 60 ms hold.
    EXPECT_FALSE(lock.TryLock(3));
    // Enough attempts to outlast the holder.
    EXPECT_TRUE(lock.TryLock(5000));
    releaser.join();
    lock.WriteUnlock();
}

TEST(RwLockTest, ExcludesConcurrentWriters)
{
    RwLock lock;
    // A plain integer on purpose of the check: if two writers overlapped, increments could be lost
    // and the total would fall short of 4 x 20000 = 80000.
    long counter = 0; // guarded by lock only
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                ScopedLock<RwLock> guard(lock);
                ++counter;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

// Holders that now and then keep the lock a while send the others to sleep in the
// kernel; every one of them must be woken again (a lost wake-up leaves a thread
// blocked for ever) and no two may hold the lock at once.
TEST(SleepLockTest, ExcludesAndWakesEverySleeper)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // Shared ownership matters on the failure path: detached threads may still use the lock after
    // the test function has returned, so this state must not live on its stack.
    struct Shared {
        SleepLock lock;
        long counter = 0; // guarded by lock only
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> done{0};
    };
    auto shared = std::make_shared<Shared>();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < kRounds; ++i) {
                ScopedLock<SleepLock> guard(shared->lock);
                // fetch_add returns the count before the increment, so anything but 0 means
                // another thread is already inside the lock.
                if (shared->inside.fetch_add(1) != 0)
                    ++shared->overlaps;
                ++shared->counter;
                // This happens in 40 of the 20000 rounds of each thread, long enough for the
                // others to stop trying and go to sleep.
                if (i % 512 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                shared->inside.fetch_sub(1);
            }
            ++shared->done;
        });
    }
    // Joining straight away would hang the whole run if a wake-up were lost. The bounded wait
    // turns that into a reported failure, and detaching is needed because destroying a joinable
    // thread ends the program.
    if (!Eventually([&] { return shared->done.load() == kThreads; }, 60000)) {
        for (auto& t : threads)
            t.detach();
        FAIL() << "a thread never got the lock back: " << shared->done.load() << " of " << kThreads << " finished";
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared->overlaps.load(), 0);
    EXPECT_EQ(shared->counter, long{kThreads} * kRounds);
}

// A thread waiting for a lock held a long time costs (almost) no processor time.
TEST(SleepLockTest, WaiterSleepsInsteadOfSpinning)
{
    SleepLock lock;
    lock.Lock();
    std::atomic<bool> waiting{false};
    double waiterCpuMs = -1;
    std::thread waiter([&] {
        // This clock advances just while the thread is running. Blocked for 300 ms, a sleeping
        // waiter adds almost nothing, whereas a spinning one would use up most of that time and
        // exceed the 30 ms limit.
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        // Set after the first clock reading, so the measured span covers the whole wait.
        waiting = true;
        lock.Lock();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        lock.Unlock();
        // Not atomic: the main thread reads it after join(), which orders the write before the
        // read. The initial -1 would show that it was not written.
        waiterCpuMs = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
    });
    ASSERT_TRUE(Eventually([&] { return waiting.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lock.Unlock();
    waiter.join();
    EXPECT_GE(waiterCpuMs, 0);
    EXPECT_LT(waiterCpuMs, 30);
}

TEST(MutexTest, RecursiveHolderNeedsAsManyUnlocks)
{
    // The holder locks twice, so the first unlock must not let the other thread in. The 20 ms
    // pauses give that thread time to get through if the count were handled wrongly.
    Mutex mutex;
    std::atomic<bool> acquired{false};
    mutex.Lock();
    mutex.Lock();
    std::thread other([&] {
        mutex.Lock();
        acquired = true;
        mutex.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired.load());
    mutex.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired.load());
    mutex.Unlock();
    EXPECT_TRUE(Eventually([&] { return acquired.load(); }));
    other.join();
}

namespace {

struct Counted : Singleton<Counted> {
    static inline std::atomic<int> constructed{0};
    Counted()
    {
        ++constructed;
        // Widen the window in which racing callers could build a second one.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

struct Direct : Singleton<Direct> {
    int value = 7;
};

// Fails on the first construction and succeeds from the second on, because the counter is raised
// before the throw.
struct Throwing : Singleton<Throwing> {
    static inline int attempts = 0;
    Throwing()
    {
        if (++attempts == 1)
            throw std::runtime_error("first construction fails");
    }
};

// Not derived from Singleton: only newInstance() fills the slot.
struct Plain {
    static inline int constructed = 0;
    Plain() { ++constructed; }
};

template <class T>
void TearDownSingleton()
{
    // The slot is cleared by hand because Plain has no Singleton base that could do it on
    // destruction; otherwise the slot would keep pointing at deleted memory. The pointer has the
    // full type T, so the delete covers the whole object.
    T* p = Singleton<T>::s_instance.load();
    Singleton<T>::s_instance = nullptr;
    delete p;
}

// Multiple bases: the registered pointer is the whole object.
struct OtherBase {
    // Stands before Singleton in the base list of SecondBase and holds data, so a registered
    // pointer that did not refer to the whole object could read wrong values from pad.
    virtual ~OtherBase() = default;
    int pad[4] = {1, 2, 3, 4};
};
struct SecondBase : OtherBase, Singleton<SecondBase> {
};

} // namespace

TEST(SingletonTest, RacingNewInstanceConstructsExactlyOnce)
{
    Counted::constructed = 0;
    // The threads spin until this is set, so that their calls start as close together as possible
    // instead of one after another as they are created.
    std::atomic<bool> go{false};
    // Each thread writes its own element and the vector is read after the joins, so no lock is
    // needed.
    std::vector<Counted*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) {
            }
            seen[t] = Singleton<Counted>::newInstance();
        });
    }
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Counted::constructed.load(), 1);
    ASSERT_NE(seen[0], nullptr);
    for (Counted* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(Singleton<Counted>::s_instance.load(), seen[0]);
    EXPECT_EQ(Singleton<Counted>::newInstance(), seen[0]);
    EXPECT_EQ(Counted::constructed.load(), 1);
    TearDownSingleton<Counted>();
}

TEST(SingletonTest, DirectConstructionRegistersAndTeardownAllowsANewOne)
{
    // Plain construction also fills the slot, without a call to newInstance().
    Direct* d = new Direct;
    EXPECT_EQ(Singleton<Direct>::s_instance.load(), d);
    EXPECT_EQ(Singleton<Direct>::s_instance->value, 7);
    EXPECT_EQ(Direct::instance(), d);
    TearDownSingleton<Direct>();
    EXPECT_EQ(Singleton<Direct>::s_instance.load(), nullptr);
    Direct* fresh = Direct::newInstance();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(Singleton<Direct>::s_instance.load(), fresh);
    TearDownSingleton<Direct>();
}

TEST(SingletonTest, DestroyedRegisteredInstanceUnregistersItself)
{
    {
        Direct first;
        EXPECT_EQ(Singleton<Direct>::s_instance.load(), &first);
    }
    EXPECT_EQ(Singleton<Direct>::s_instance.load(), nullptr);
    // Works because leaving the inner scope emptied the slot; with the first object still
    // registered, this construction would stop the program. This one unregisters itself at the end
    // of the test.
    Direct second; // no longer a repeat construction
    EXPECT_EQ(Singleton<Direct>::s_instance.load(), &second);
}

TEST(SingletonTest, DirectConstructionWhileLockHeldStaysUnregistered)
{
    // With the allocation lock held, the constructor must neither wait for it nor fill the slot.
    // The object d therefore exists beside the slot, and its destructor has to leave the slot
    // alone when it holds another object.
    Singleton<Direct>::s_alloc_lock.WriteLock();
    Direct* d = new Direct;
    Singleton<Direct>::s_alloc_lock.WriteUnlock();
    EXPECT_EQ(Singleton<Direct>::s_instance.load(), nullptr);
    // Its destruction leaves a later registered instance alone.
    Direct* registered = Direct::newInstance();
    delete d;
    EXPECT_EQ(Singleton<Direct>::s_instance.load(), registered);
    TearDownSingleton<Direct>();
}

TEST(SingletonTest, ThrowingConstructorLeavesSlotEmptyAndLockFree)
{
    // Reset so that the first construction throws even when the test is repeated in one process.
    Throwing::attempts = 0;
    EXPECT_THROW(Throwing::newInstance(), std::runtime_error);
    EXPECT_EQ(Singleton<Throwing>::s_instance.load(), nullptr);
    // Succeeds only if the lock was released while the exception passed through newInstance(). It
    // must be unlocked again here, before the next newInstance().
    EXPECT_TRUE(Singleton<Throwing>::s_alloc_lock.TryWriteLock());
    Singleton<Throwing>::s_alloc_lock.WriteUnlock();
    Throwing* t = Throwing::newInstance();
    EXPECT_NE(t, nullptr);
    TearDownSingleton<Throwing>();
}

TEST(SingletonTest, NonDerivedClassLivesOnlyThroughNewInstance)
{
    Plain::constructed = 0;
    Plain* a = Singleton<Plain>::newInstance();
    Plain* b = Singleton<Plain>::newInstance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(Plain::constructed, 1);
    TearDownSingleton<Plain>();
}

TEST(SingletonTest, RegisteredPointerIsTheWholeObjectWithAnotherFirstBase)
{
    SecondBase* s = new SecondBase;
    EXPECT_EQ(Singleton<SecondBase>::s_instance.load(), s);
    EXPECT_EQ(Singleton<SecondBase>::s_instance->pad[2], 3);
    TearDownSingleton<SecondBase>();
}

TEST(SingletonDeathTest, SecondConstructionWhileRegisteredStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both objects are built in the child process, so the slot of the parent stays as it was.
    EXPECT_DEATH(
        {
            Direct first;
            Direct second;
        },
        "the singleton object repeat construct");
}

TEST(RwLockDeathTest, UnlockingAFreeLockStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression matched against the assertion text, which is why the
    // parentheses of the cast are escaped.
    EXPECT_DEATH(
        {
            RwLock lock;
            lock.WriteUnlock();
        },
        "m_readLockCount == \\(int\\)~0U");
}

TEST(OSTest, SleepAndClockAgree)
{
    uint32_t before = OS::GetTimeMS();
    OS::SleepMS(20);
    // Unsigned subtraction gives the right interval even if the counter wraps between the
    // readings. The bound is 19, not 20, because whole-millisecond readings can lose a fraction.
    uint32_t waited = OS::GetTimeMS() - before;
    EXPECT_GE(waited, 19u);
    EXPECT_LT(waited, 2000u);
}

// Stamps from the coarse clock meet the exact one in unsigned differences: a stamp ahead of a
// later exact reading would wrap to a huge age and fire every time-out at once.
TEST(OSTest, CoarseClockNeverAheadAndAtMostATickBehind)
{
    for (int i = 0; i < 200; ++i) {
        // The coarse reading is taken between two exact ones. If it were 1 ms ahead of the later
        // one, the unsigned difference would be 4294967295 and fail the limit. Against the earlier
        // one the difference is signed, since the coarse value may rightly be newer.
        const uint32_t before = OS::GetTimeMS();
        const uint32_t coarse = OS::GetTimeMSCoarse();
        const uint32_t after = OS::GetTimeMS();
        EXPECT_LT(after - coarse, 1000u) << "coarse " << coarse << " is ahead of " << after;
        EXPECT_LT(static_cast<int32_t>(before - coarse), 50) << "coarse " << coarse << " lags " << before;
        // The short sleep spreads the samples over different points within a clock tick.
        if (i % 50 == 0)
            OS::SleepMS(1);
    }
}
