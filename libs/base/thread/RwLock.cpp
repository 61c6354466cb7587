#include "base/thread/RwLock.h"
#include "base/utils/Fatal.h"

#include "base/thread/OS.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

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

bool RwLock::SpinWriteLock()
{
    // Spin on a plain load between attempts so waiters do not keep stealing the
    // cache line from the holder. A holder that stays longer than a short spin has
    // most likely lost its processor: give ours away rather than spin out the slice.
    constexpr int kSpinsBeforeYield = 256;
    while (!Swap(m_readLockCount, 0, -1)) {
        for (int spins = 0; m_readLockCount.load(std::memory_order_relaxed) != 0; ++spins) {
            if (spins < kSpinsBeforeYield) {
                CpuRelax();
            } else {
                std::this_thread::yield();
                spins = 0;
            }
        }
    }
    return true;
}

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

void RwLock::UnlockWithoutLock()
{
    REEF_FATAL("m_readLockCount == (int)~0U: write unlock without the write lock");
}
