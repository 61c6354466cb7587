#include "base/thread/RwLock.h"

#include "base/thread/OS.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool Swap(std::atomic<int32_t>& word, int32_t from, int32_t to)
{
    return word.compare_exchange_strong(from, to, std::memory_order_acq_rel, std::memory_order_relaxed);
}
} // namespace

bool RwLock::WriteLock()
{
    while (!Swap(m_readLockCount, 0, -1)) {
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
    if (m_readLockCount.load(std::memory_order_relaxed) != -1) {
        std::fprintf(stderr, "assertion failed: m_readLockCount == (int)~0U\n");
        std::abort();
    }
    while (!Swap(m_readLockCount, -1, 0)) {
        if (m_readLockCount.load(std::memory_order_relaxed) == 0)
            break;
    }
    return true;
}
