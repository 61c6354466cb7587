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

    bool WriteLock();
    bool TryWriteLock();
    // At most max(n, 1) attempts, sleeping 1 ms after each failed one.
    bool TryLock(int n);
    bool WriteUnlock();

    // For ScopedLock.
    void Lock() { WriteLock(); }
    void Unlock() { WriteUnlock(); }

private:
    std::atomic<int32_t> m_readLockCount{0};
};
