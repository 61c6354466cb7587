/*
 * Carves blocks out of one caller-supplied region, with the bookkeeping stored inside the region
 * itself. Free blocks form an address-ordered list between two sentinels, and used blocks form a
 * ring around m_used. Alloc moves space from the first list to the second, Free checks the pointer
 * and moves it back, and InsertFree merges it with its neighbours. The public operations that
 * touch the lists hold m_mutex; InsertFree relies on its caller holding it.
 */
#include "Common/mem/HeapExpand.h"

namespace {

int RoundUpPow2(int v)
{
    // Starts at 8 and stops at 1 << 20, so 24 becomes 32 and 1 becomes 8.
    int p = 8;
    while (p < v && p < (1 << 20))
        p <<= 1;
    return p;
}

int AlignUp(int v, int alignment)
{
    // Works only for a power of two, whose negative is a mask clearing the low bits: 40 with
    // alignment 16 gives 48.
    return (v + alignment - 1) & -alignment;
}

} // namespace

CHeapExpand::CHeapExpand(void* region, int size, int alignment, int headerSize, int minSplit)
{
    m_alignment = RoundUpPow2(alignment);
    m_headerSize = AlignUp(headerSize < (int)sizeof(UsedHeader) ? (int)sizeof(UsedHeader) : headerSize, m_alignment);
    m_minSplit = minSplit < (int)sizeof(FreeBlock) ? (int)sizeof(FreeBlock) : minSplit;

    // Blocks start on the alignment and are whole multiples of it.
    uintptr_t start = ((uintptr_t)region + (uintptr_t)m_alignment - 1) & ~((uintptr_t)m_alignment - 1);
    // Bytes skipped to reach the alignment are lost. For 1000 bytes starting 4 past a 16-byte
    // boundary, 12 are skipped and the remaining 988 are cut to 976.
    long usable = (region && size > 0) ? (long)size - (long)(start - (uintptr_t)region) : 0;
    if (usable < 0)
        usable = 0;
    usable &= -(long)m_alignment;
    m_start = (char*)start;
    m_size = (int)usable;

    // The sentinels have size 0, which InsertFree uses to avoid merging with them.
    m_freeHead.size = 0;
    m_freeHead.prev = nullptr;
    m_freeTail.size = 0;
    m_freeTail.next = nullptr;
    m_used.stamp = nullptr;
    m_used.payload = 0;
    m_used.next = &m_used;
    m_used.prev = &m_used;

    // A region too small for a header and one unit of payload leaves the free list empty, so each
    // Alloc returns null.
    if (m_size >= m_headerSize + m_alignment) {
        FreeBlock* first = (FreeBlock*)m_start;
        first->size = m_size;
        first->prev = &m_freeHead;
        first->next = &m_freeTail;
        m_freeHead.next = first;
        m_freeTail.prev = first;
    } else {
        m_freeHead.next = &m_freeTail;
        m_freeTail.prev = &m_freeHead;
    }
}

CHeapExpand::~CHeapExpand() = default;

void* CHeapExpand::Alloc(unsigned int size, HeapAllocSide side)
{
    if (size == 0)
        return nullptr;
    ScopedLock<Mutex> lock(m_mutex);
    if ((unsigned long)size > (unsigned long)m_size)
        return nullptr;
    const long aligned = ((long)size + m_alignment - 1) & -(long)m_alignment;
    // With alignment 16 and a 32-byte header, a request for 100 becomes 112 and needs 144.
    const long need = aligned + m_headerSize;

    FreeBlock* block = nullptr;
    if (side == HEAP_SIDE_BOTTOM) {
        for (FreeBlock* b = m_freeHead.next; b != &m_freeTail; b = b->next)
            if (b->size >= need) {
                block = b;
                break;
            }
    } else {
        // Searching from the high end keeps top allocations away from bottom ones.
        for (FreeBlock* b = m_freeTail.prev; b != &m_freeHead; b = b->prev)
            if (b->size >= need) {
                block = b;
                break;
            }
    }
    if (!block)
        return nullptr;

    char* blockStart;
    int32_t payload;
    // A remainder below m_minSplit isn't split off: a 160-byte block serving a need of 144 is
    // handed out whole, with a payload of 128.
    if (block->size < need + m_minSplit) {
        block->prev->next = block->next;
        block->next->prev = block->prev;
        blockStart = (char*)block;
        payload = block->size - m_headerSize;
    } else if (side == HEAP_SIDE_BOTTOM) {
        // The remainder takes the old block's place in the list, so the address order holds. From
        // 1024 bytes at offset 0, a need of 144 leaves 880 at offset 144.
        FreeBlock* rest = (FreeBlock*)((char*)block + need);
        rest->size = block->size - (int32_t)need;
        rest->prev = block->prev;
        rest->next = block->next;
        rest->prev->next = rest;
        rest->next->prev = rest;
        blockStart = (char*)block;
        payload = (int32_t)aligned;
    } else {
        // Cutting from the end just shrinks the free block, and its links stay as they are: 1024
        // less 144 puts the used block at offset 880.
        block->size -= (int32_t)need;
        blockStart = (char*)block + block->size;
        payload = (int32_t)aligned;
    }

    // The header overwrites the old free record when the block starts there, so the links and size
    // must have been read by now.
    UsedHeader* h = (UsedHeader*)blockStart;
    h->stamp = blockStart + m_headerSize;
    h->payload = payload;
    h->prev = m_used.prev;
    h->next = &m_used;
    m_used.prev->next = h;
    m_used.prev = h;
    return h->stamp;
}

bool CHeapExpand::Free(void* ptr)
{
    ScopedLock<Mutex> lock(m_mutex);
    const uintptr_t p = (uintptr_t)ptr;
    // The range and alignment are checked before the header is read, so a foreign or null pointer
    // is refused without touching memory outside the region.
    if (p < (uintptr_t)m_start + (uintptr_t)m_headerSize || p >= (uintptr_t)m_start + (uintptr_t)m_size ||
        (p & ((uintptr_t)m_alignment - 1)) != 0)
        return false;
    UsedHeader* h = (UsedHeader*)((char*)ptr - m_headerSize);
    if (h->stamp != ptr)
        return false;
    // The stamp alone could be matched by stale payload bytes; make sure the
    // header really is a live block before touching the lists.
    bool live = false;
    for (UsedHeader* u = m_used.next; u != &m_used; u = u->next)
        if (u == h) {
            live = true;
            break;
        }
    if (!live)
        return false;

    h->prev->next = h->next;
    h->next->prev = h->prev;
    h->stamp = nullptr;
    // Taken before the free record is written, because both records occupy the same bytes.
    const int32_t blockSize = h->payload + m_headerSize;

    FreeBlock* block = (FreeBlock*)h;
    block->size = blockSize;
    InsertFree(block);
    return true;
}

void CHeapExpand::InsertFree(FreeBlock* block)
{
    FreeBlock* next = m_freeHead.next;
    while (next != &m_freeTail && (char*)next < (char*)block)
        next = next->next;
    block->next = next;
    block->prev = next->prev;
    block->prev->next = block;
    next->prev = block;

    FreeBlock* after = block->next;
    // The following block is absorbed first, so the merge with the preceding one carries the
    // combined size. Freeing 144 bytes at offset 144 between free blocks of 144 at 0 and 736 at
    // 288 gives 880, then 1024.
    if (after->size > 0 && block->size > 0 && (char*)block + block->size == (char*)after) {
        block->size += after->size;
        block->next = after->next;
        block->next->prev = block;
    }
    FreeBlock* before = block->prev;
    if (before->size > 0 && block->size > 0 && (char*)before + before->size == (char*)block) {
        before->size += block->size;
        before->next = block->next;
        before->next->prev = before;
    }
}

int CHeapExpand::GetFreeBlocks(int* offsets, int* sizes, int max) const
{
    ScopedLock<Mutex> lock(m_mutex);
    int n = 0;
    for (const FreeBlock* b = m_freeHead.next; b != &m_freeTail; b = b->next) {
        // Counting goes on past max, so a result above max tells the caller that the arrays hold
        // only part of the list.
        if (n < max) {
            offsets[n] = (int)((const char*)b - m_start);
            sizes[n] = b->size;
        }
        ++n;
    }
    return n;
}

int CHeapExpand::GetUsedCount() const
{
    ScopedLock<Mutex> lock(m_mutex);
    int n = 0;
    for (const UsedHeader* u = m_used.next; u != &m_used; u = u->next)
        ++n;
    return n;
}
