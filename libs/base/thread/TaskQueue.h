#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// A unit of work posted from any thread and run on the owning thread.
// Destroy() is called exactly once, after Run() or instead of it, and disposes
// of the task (typically `delete this`).
class Task {
public:
    virtual ~Task() = default;
    virtual void Run() = 0;
    virtual void Destroy() = 0;
};

// Tasks posted from any thread, run by Poll() on the owning thread: at most 16
// per poll, in the order posted. Tasks posted during a poll (also by a running
// task) run at the next one. Producers can be many and busy: a post claims its
// place with one atomic add and takes no lock; only the posts that ready and
// open a segment take one (once per segment, uncontended), and only posts that
// come while a segment is being opened wait, for that moment. A poll never
// waits: it reads the filled slots and returns.
//
// The tasks live in a chain of segments. The claim word holds the current
// segment's address (segments are aligned, so its low bits are free) and the
// next free index in it, so one fetch_add hands a poster both, and the segment
// it names stays alive until that poster has filled its slot: the consumer
// retires a segment only once every slot of it is filled and read.
class TaskQueue {
public:
    static void FreeTask(Task* task);

    TaskQueue();
    // Every task still queued is destroyed without being run.
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Any thread.
    void Post(Task* task);
    // Owning thread only; returns the number of tasks run.
    int Poll();

private:
    static constexpr size_t kAlign = 8192;
    static constexpr uintptr_t kIndexMask = kAlign - 1;
    static constexpr uint32_t kSlots = 1016;
    static constexpr unsigned kBatch = 16;
    static constexpr size_t kLine = 64;

    // A slot holds 0 until filled, then the task's address with its low bit set
    // (so that a posted null task is told from an empty slot).
    struct alignas(kAlign) Segment {
        std::atomic<uintptr_t> slots[kSlots];
        std::atomic<Segment*> next{nullptr};
        Segment();
        void Reset();
    };
    // Each poster that finds a segment full adds one to the index past kSlots before it
    // waits for the next segment: the index field leaves room for thousands of them.
    static_assert(kSlots + 4096 <= kIndexMask, "index field too small for the waiting posters");

    // The poster that took the last slot's successor links and publishes the next segment.
    // Every other poster waits for it, so running out of memory here ends the process
    // rather than leaving them waiting for good.
    void OpenNext(Segment* full, Task* first) noexcept;
    static void WaitForNext(std::atomic<uintptr_t>& claim);
    // Up to kBatch filled slots in order; consumer only.
    unsigned Take(Task** out);
    // The poster halfway through a segment readies the next one, so the opener rarely allocates.
    void Prepare();
    void Retire(Segment* s);
    Segment* NewSegment();

    // The tasks of the current poll, taken in one step; those a throwing task
    // left unrun stay here for the next poll.
    Task* m_batch[kBatch] = {};
    unsigned m_next = 0;
    unsigned m_count = 0;
    // Consumer side: the segment being read and the next slot in it.
    Segment* m_head = nullptr;
    uint32_t m_read = 0;
    // Posters' word, on its own line.
    alignas(kLine) std::atomic<uintptr_t> m_claim{0};
    // The next segment, readied ahead; then emptied ones kept for reuse, under a lock that is
    // taken once per segment, not per post.
    alignas(kLine) std::atomic<Segment*> m_prepared{nullptr};
    static constexpr unsigned kMaxSpare = 4;
    std::mutex m_spareLock;
    Segment* m_spare[kMaxSpare] = {};
    unsigned m_spareCount = 0;
};
