#include "base/thread/TaskQueue.h"

#include <sched.h>

namespace {
uintptr_t Tag(Task* task) { return reinterpret_cast<uintptr_t>(task) | 1u; }
Task* Untag(uintptr_t slot) { return reinterpret_cast<Task*>(slot & ~uintptr_t{1}); }

// Consecutive claims land on different cache lines, so posters that follow each other (and
// the consumer reading behind them) do not pass one line around.
uint32_t SlotOf(uintptr_t index, uint32_t lines) { return uint32_t(index % 8) * lines + uint32_t(index / 8); }

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace

TaskQueue::Segment::Segment() { Reset(); }

void TaskQueue::Segment::Reset()
{
    for (auto& slot : slots)
        slot.store(0, std::memory_order_relaxed);
    next.store(nullptr, std::memory_order_relaxed);
}

void TaskQueue::FreeTask(Task* task)
{
    if (task)
        task->Destroy();
}

TaskQueue::TaskQueue() : m_head(new Segment)
{
    m_claim.store(reinterpret_cast<uintptr_t>(m_head), std::memory_order_release);
}

TaskQueue::~TaskQueue()
{
    // Posted before anything still in the queue, so thrown away first.
    while (m_next < m_count)
        FreeTask(m_batch[m_next++]);
    Task* rest[kBatch];
    while (unsigned n = Take(rest)) {
        for (unsigned k = 0; k < n; ++k)
            FreeTask(rest[k]);
    }
    while (Segment* s = m_head) {
        m_head = s->next.load(std::memory_order_acquire);
        delete s;
    }
    delete m_prepared.load(std::memory_order_acquire);
    for (unsigned k = 0; k < m_spareCount; ++k)
        delete m_spare[k];
}

void TaskQueue::Post(Task* task)
{
    for (;;) {
        const uintptr_t claim = m_claim.fetch_add(1, std::memory_order_acquire);
        auto* segment = reinterpret_cast<Segment*>(claim & ~kIndexMask);
        const uintptr_t index = claim & kIndexMask;
        if (index < kSlots) {
            segment->slots[SlotOf(index, kSlots / 8)].store(Tag(task), std::memory_order_release);
            if (index == kSlots / 2)
                Prepare();
            return;
        }
        if (index == kSlots) {
            OpenNext(segment, task);
            return;
        }
        WaitForNext(m_claim);
    }
}

void TaskQueue::Prepare()
{
    if (Segment* unused = m_prepared.exchange(NewSegment(), std::memory_order_acq_rel))
        Retire(unused);
}

void TaskQueue::OpenNext(Segment* full, Task* first) noexcept
{
    Segment* next = m_prepared.exchange(nullptr, std::memory_order_acquire);
    if (next == nullptr)
        next = NewSegment();
    next->slots[0].store(Tag(first), std::memory_order_relaxed);
    // The full segment is read to its end before its link is followed, so it is still alive here.
    full->next.store(next, std::memory_order_release);
    m_claim.store(reinterpret_cast<uintptr_t>(next) | 1u, std::memory_order_release);
}

// The opener takes a kept segment or allocates one: a short wait, spent politely.
void TaskQueue::WaitForNext(std::atomic<uintptr_t>& claim)
{
    for (int spins = 0; (claim.load(std::memory_order_acquire) & kIndexMask) >= kSlots; ++spins) {
        if (spins < 64)
            Relax();
        else
            sched_yield();
    }
}

TaskQueue::Segment* TaskQueue::NewSegment()
{
    {
        std::lock_guard<std::mutex> guard(m_spareLock);
        if (m_spareCount > 0)
            return m_spare[--m_spareCount];
    }
    return new Segment;
}

void TaskQueue::Retire(Segment* s)
{
    s->Reset();
    {
        std::lock_guard<std::mutex> guard(m_spareLock);
        if (m_spareCount < kMaxSpare) {
            m_spare[m_spareCount++] = s;
            return;
        }
    }
    delete s;
}

unsigned TaskQueue::Take(Task** out)
{
    unsigned n = 0;
    while (n < kBatch) {
        if (m_read == kSlots) {
            Segment* next = m_head->next.load(std::memory_order_acquire);
            if (next == nullptr)
                break;
            Retire(m_head);
            m_head = next;
            m_read = 0;
        }
        const uintptr_t slot = m_head->slots[SlotOf(m_read, kSlots / 8)].load(std::memory_order_acquire);
        if (slot == 0)
            break;
        out[n++] = Untag(slot);
        ++m_read;
    }
    return n;
}

int TaskQueue::Poll()
{
    if (m_next == m_count) {
        m_count = Take(m_batch);
        m_next = 0;
        if (m_count == 0)
            return 0;
    }
    int count = 0;
    while (m_next < m_count) {
        Task* task = m_batch[m_next++];
        if (task == nullptr)
            continue;
        // Destroy runs even when Run throws, so the task is never leaked or rerun.
        struct DestroyGuard {
            Task* t;
            ~DestroyGuard() { t->Destroy(); }
        } guard{task};
        task->Run();
        ++count;
    }
    return count;
}
