/*
 * Hands out scratch memory from one fixed block by moving a top pointer up, and falls back to the
 * global allocator when there is no room or no storage. Each block carries its length in words in
 * its first and last word, positive while in use and negative once freed, so a release can find
 * and merge both neighbours. Holes below the top are not reused; they come back when the top drops
 * over them. The init step creates and retires the storage, and one mutex guards the storage, the
 * top and the tags.
 */
#include "eng/core/ProcessBuffer.h"

#include "eng/core/InitStep.h"
#include "eng/os/Printer.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace eng {
namespace core {

namespace {

const int kHeapBytes = 131072;
const int kHeapWords = kHeapBytes / 4;
// Blocks are whole multiples of this many words so that every data address
// (one word after the header) keeps 16-byte alignment.
const int kBlockGrain = 4;

// Storage layout: [pad pad guard | begin ... end). begin + 1 is 16-byte aligned.
struct SStorage {
    // This is the address to free; begin lies three words further on.
    int32_t* raw = nullptr;
    int32_t* begin = nullptr;
    int32_t* end = nullptr;
};

// No free block ever touches the top, because release lowers the top over it. A top above begin
// therefore means that at least one block is still held.
class CProcessBufferHeap {
public:
    ~CProcessBufferHeap()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_storage.raw && m_top > m_storage.begin)
            listBlocks("Destroying process buffer heap with allocated blocks:");
        freeStorage(m_storage);
        for (SStorage& s : m_retired)
            freeStorage(s);
        m_retired.clear();
    }

    void* alloc(int size)
    {
        if (size < 0)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_storage.raw) {
            // The size is rounded up to words, two words are added for the tags, and the sum is
            // rounded up to a multiple of 4. A request of 10 bytes gives 3 + 2 = 5 and takes 8
            // words; a request of 0 still takes 4.
            long n = ((long)size + 3) / 4 + 2;
            n = (n + kBlockGrain - 1) / kBlockGrain * kBlockGrain;
            if (n <= m_storage.end - m_top) {
                int32_t* block = m_top;
                block[0] = (int32_t)n;
                block[n - 1] = (int32_t)n;
                m_top += n;
                return block + 1;
            }
        }
        if (!m_excessEnabled)
            return nullptr;
        return new (std::nothrow) char[size > 0 ? size : 1];
    }

    void release(void* p)
    {
        if (!p)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        int32_t* data = static_cast<int32_t*>(p);
        // An address outside the current storage came either from a retired storage or from the
        // global allocator. The retired ones must be checked first, since delete[] may only get
        // what new[] returned.
        if (!m_storage.raw || data < m_storage.begin || data >= m_storage.end) {
            for (const SStorage& s : m_retired)
                if (data >= s.begin && data < s.end)
                    return; // storage already let go at engine exit; the block went with it
            delete[] static_cast<char*>(p);
            return;
        }
        int32_t* block = data - 1;
        const int32_t n = block[0];
        // A pointer that is not a live block start is a caller error; leave the heap intact.
        if (n <= 0 || block + n > m_top || block[n - 1] != n)
            return;
        // With 8-word blocks A, B and C in a row, releasing A tags it -8. Releasing B reads that
        // tag just before its start, moves back to A and tags the pair -16. Releasing C moves back
        // over all 16 words, meets the top and empties the heap.
        int32_t* start = block;
        int32_t* finish = block + n;
        if (start > m_storage.begin && start[-1] < 0) // the guard word 0 stops at begin
            start += start[-1];
        if (finish < m_top && finish[0] < 0)
            finish -= finish[0];
        if (finish == m_top) {
            m_top = start;
            return;
        }
        const int32_t total = (int32_t)(finish - start);
        // Both ends get the merged length, as a later release may reach this hole from either
        // side. Tags inside the hole are left stale and are not read by the block walk.
        start[0] = -total;
        finish[-1] = -total;
    }

    void step(bool initialize)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (initialize) {
            // Storage that already exists is kept, so a repeated true step does not disturb live
            // blocks.
            if (m_storage.raw && (m_storage.end - m_storage.begin == kHeapWords || m_top > m_storage.begin))
                return;
            freeStorage(m_storage);
            makeStorage();
            return;
        }
        if (!m_storage.raw)
            return;
        if (m_top > m_storage.begin) {
            listBlocks("Freeing process buffer heap would fail due to the following allocated blocks:");
            os::Printer::log("The process buffer heap is freed anyway at engine exit.", ELL_ERROR);
            // Keep the memory of blocks still held so that their late release stays harmless.
            m_retired.push_back(m_storage);
        } else {
            freeStorage(m_storage);
        }
        // From here on requests go to the global allocator or yield null, until a true step makes
        // new storage.
        m_storage = SStorage();
        m_top = nullptr;
    }

    bool excessEnabled() const { return m_excessEnabled; }
    void setExcessEnabled(bool e) { m_excessEnabled = e; }

    std::size_t capacity()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_storage.raw ? (std::size_t)(m_storage.end - m_storage.begin) * 4 : 0;
    }
    // Counts everything below the top, including tags and holes, so it can exceed what is in use.
    std::ptrdiff_t usedWords()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_storage.raw ? m_top - m_storage.begin : 0;
    }
    bool contains(const void* p)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int32_t* d = static_cast<const int32_t*>(p);
        return m_storage.raw && d >= m_storage.begin && d < m_storage.end;
    }

private:
    void makeStorage()
    {
        // Two pad words, the guard word, the heap, and room for the last block's alignment.
        const std::size_t words = 3 + kHeapWords;
        m_storage.raw = static_cast<int32_t*>(::operator new(words * 4, std::align_val_t(16)));
        m_storage.raw[0] = m_storage.raw[1] = 0;
        m_storage.raw[2] = 0; // guard
        // Three words past a 16-byte boundary puts begin + 1 at byte 16, which is aligned again.
        // Block lengths in multiples of 4 words carry this on to the later blocks.
        m_storage.begin = m_storage.raw + 3;
        m_storage.end = m_storage.begin + kHeapWords;
        m_top = m_storage.begin;
    }

    static void freeStorage(SStorage& s)
    {
        // Memory from the aligned operator new must go back through the matching aligned delete.
        if (s.raw)
            ::operator delete(s.raw, std::align_val_t(16));
        s = SStorage();
    }

    // The caller holds the lock. The walk steps by the length in each first word and prints only
    // blocks in use; an 8-word block shows as 24 bytes, its room without the tags, which may
    // exceed the size asked for.
    void listBlocks(const char* heading)
    {
        os::Printer::log(heading, ELL_ERROR);
        if (!os::Printer::Logger)
            return;
        for (int32_t* b = m_storage.begin; b < m_top;) {
            int32_t n = b[0];
            if (n == 0)
                break;
            if (n > 0)
                os::Printer::logf(ELL_ERROR, "0x%08lx: %8d", (unsigned long)(uintptr_t)(b + 1), n * 4 - 8);
            b += n > 0 ? n : -n;
        }
    }

    std::mutex m_mutex;
    SStorage m_storage;
    int32_t* m_top = nullptr;
    bool m_excessEnabled = true;
    std::vector<SStorage> m_retired;
};

CProcessBufferHeap& Heap()
{
    static CProcessBufferHeap heap;
    return heap;
}

} // namespace

void* allocProcessBuffer(int size)
{
    return Heap().alloc(size);
}

void releaseProcessBuffer(void* p)
{
    Heap().release(p);
}

bool isProcessBufferHeapExcessEnabled()
{
    return Heap().excessEnabled();
}

void setProcessBufferHeapExcessEnabled(bool enabled)
{
    Heap().setExcessEnabled(enabled);
}

namespace detail {

void processBufferHeapStep(bool initialize)
{
    Heap().step(initialize);
}

// Registers both core steps and not just this one, so their order stays fixed whichever is asked
// for first.
void registerProcessBufferHeapInit()
{
    registerCoreInitSteps();
}

std::size_t processBufferHeapCapacity()
{
    return Heap().capacity();
}

std::ptrdiff_t processBufferHeapUsedWords()
{
    return Heap().usedWords();
}

bool processBufferHeapContains(const void* p)
{
    return Heap().contains(p);
}

} // namespace detail

} // namespace core
} // namespace eng
