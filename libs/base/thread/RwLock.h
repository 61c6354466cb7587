#pragma once
#include <atomic>
#include <cstdint>

// One-word spin lock (0 free, -1 held) for sections of a few instructions.
// Exclusive only, not re-entrant.
class RwLock {
public:
    RwLock() = default;
    RwLock(const RwLock&) = delete;
    RwLock& operator=(const RwLock&) = delete;

    // The free case is taken inline; only a held lock calls out to spin.
    bool WriteLock() { return TryWriteLock() || SpinWriteLock(); }
    bool TryWriteLock()
    {
        int32_t expected = 0;
        return m_readLockCount.compare_exchange_strong(expected, -1, std::memory_order_acq_rel,
                                                       std::memory_order_relaxed);
    }
    // At most max(n, 1) attempts, sleeping 1 ms after each failed one.
    bool TryLock(int n);
    // Only the holder unlocks: a plain release store, no locked instruction, taken inline; an
    // unlock without the lock calls out to stop.
    bool WriteUnlock()
    {
        if (m_readLockCount.load(std::memory_order_relaxed) != -1)
            UnlockWithoutLock();
        m_readLockCount.store(0, std::memory_order_release);
        return true;
    }

    // For ScopedLock.
    void Lock() { WriteLock(); }
    void Unlock() { WriteUnlock(); }

private:
    bool SpinWriteLock();
    [[noreturn]] static void UnlockWithoutLock();

    std::atomic<int32_t> m_readLockCount{0};
};
