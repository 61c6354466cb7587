#include "base/thread/RwLock.h"
#include "base/utils/Fatal.h"

#include "base/thread/OS.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool Swap(std::atomic<int32_t>& word, int32_t from, int32_t to)
{
    return word.compare_exchange_strong(from, to, std::memory_order_acq_rel, std::memory_order_relaxed);
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
} // namespace

bool RwLock::WriteLock()
{
    // Spin on a plain load between attempts so waiters do not keep stealing the
    // cache line from the holder; the pause hint is not a scheduler yield.
    while (!Swap(m_readLockCount, 0, -1)) {
        while (m_readLockCount.load(std::memory_order_relaxed) != 0)
            CpuRelax();
    }
    return true;
}

bool RwLock::TryWriteLock() { return Swap(m_readLockCount, 0, -1); }

bool RwLock::TryLock(int n)
{
    for (;;) {
        if (Swap(m_readLockCount, 0, -1))
            return true;
        OS::SleepMS(1);
        if (--n <= 0)
            return false;
    }
}

bool RwLock::WriteUnlock()
{
    REEF_CHECK(m_readLockCount.load(std::memory_order_relaxed) == -1, "write unlock without the write lock");
    while (!Swap(m_readLockCount, -1, 0)) {
        if (m_readLockCount.load(std::memory_order_relaxed) == 0)
            break;
    }
    return true;
}
