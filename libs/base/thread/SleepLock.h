#pragma once
#include <atomic>
#include <cstdint>

// Non-recursive lock for sections of a few stores taken by many threads at once.
// A waiter sleeps in the kernel at once instead of spinning, so a crowd of
// waiters costs the processors nothing while one of them holds the lock. The
// free lock is taken and given back inline; only a contended one calls out.
class SleepLock {
public:
    SleepLock() = default;
    SleepLock(const SleepLock&) = delete;
    SleepLock& operator=(const SleepLock&) = delete;

    void Lock()
    {
        uint32_t expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended(expected);
    }
    void Unlock()
    {
        if (m_state.exchange(kFree, std::memory_order_release) == kHeldWaited)
            WakeOne();
    }

private:
    // Free; held with no sleeper; held and perhaps a sleeper (the unlock then wakes one).
    enum : uint32_t { kFree = 0, kHeld = 1, kHeldWaited = 2 };

    void LockContended(uint32_t seen);
    void WakeOne();

    std::atomic<uint32_t> m_state{kFree};
};
