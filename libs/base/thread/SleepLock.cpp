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

void SleepLock::LockContended()
{
    // A waiter counts itself, then marks the lock, then sleeps. An unlock frees the lock, then
    // reads the count: either it sees the waiter, or the waiter's mark comes after the free and
    // the lock's next unlock sees both.
    for (;;) {
        m_waiters.fetch_add(1, std::memory_order_seq_cst);
        const uint32_t seen = m_state.exchange(kHeldWaited, std::memory_order_seq_cst);
        if (seen != kFree)
            Futex(m_state, FUTEX_WAIT, kHeldWaited);
        m_waiters.fetch_sub(1, std::memory_order_seq_cst);
        if (seen == kFree)
            return;
    }
}

void SleepLock::WakeWaiter()
{
    if (m_waiters.load(std::memory_order_seq_cst) != 0)
        Futex(m_state, FUTEX_WAKE, 1);
}
