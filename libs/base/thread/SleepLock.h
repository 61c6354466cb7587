#pragma once
#include <atomic>
#include <cstdint>

// Non-recursive lock for sections of a few stores taken by many threads at once.
// A waiter sleeps in the kernel at once instead of spinning, so a crowd of
// waiters costs the processors nothing while one of them holds the lock. The
// free lock is taken and given back inline; only a contended one calls out, and
// an unlock wakes a thread only while one waits.
class SleepLock {
public:
    SleepLock() = default;
    SleepLock(const SleepLock&) = delete;
    SleepLock& operator=(const SleepLock&) = delete;

    void Lock()
    {
        uint32_t expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
    }
    void Unlock()
    {
        // Ordered with a waiter's count and mark (see LockContended); on x86 the same instruction as a release.
        if (m_state.exchange(kFree, std::memory_order_seq_cst) == kHeldWaited)
            WakeWaiter();
    }

private:
    // Free; held with no waiter; held and perhaps a waiter (the unlock then looks for one).
    enum : uint32_t { kFree = 0, kHeld = 1, kHeldWaited = 2 };

    void LockContended();
    void WakeWaiter();

    std::atomic<uint32_t> m_state{kFree};
    // Threads between counting themselves and coming back from a sleep. The mark stays
    // after its waiters have gone; the count tells the unlock whether to call the kernel.
    std::atomic<uint32_t> m_waiters{0};
};
