#include "base/thread/SleepLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
long Futex(std::atomic<uint32_t>& word, int op, uint32_t value)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "futex word is a plain 32-bit word");
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}
} // namespace

void SleepLock::LockContended(uint32_t seen)
{
    // Whoever comes back from a sleep marks the lock as waited on, since it cannot
    // know whether others still sleep: an unlock then wakes one more than needed
    // at worst, and never leaves a sleeper behind.
    if (seen != kHeldWaited)
        seen = m_state.exchange(kHeldWaited, std::memory_order_acquire);
    while (seen != kFree) {
        Futex(m_state, FUTEX_WAIT, kHeldWaited);
        seen = m_state.exchange(kHeldWaited, std::memory_order_acquire);
    }
}

void SleepLock::WakeOne()
{
    Futex(m_state, FUTEX_WAKE, 1);
}
