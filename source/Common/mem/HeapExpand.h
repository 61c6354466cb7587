#pragma once
#include "base/thread/Mutex.h"

#include <cstddef>
#include <cstdint>

// 0 allocates from the low end of a heap's region, any other value from the high end.
typedef int HeapAllocSide;
const HeapAllocSide HEAP_SIDE_BOTTOM = 0;
const HeapAllocSide HEAP_SIDE_TOP = 1;

// A first-fit heap over one region, allocating from either end, with an
// address-ordered free list whose neighbours are merged on free.
class CHeapExpand {
public:
    // The region is the caller's and must outlive the heap. The alignment is
    // raised to a power of two of at least 8, the header size to hold a
    // used-block header, the minimum split remainder to hold a free record.
    CHeapExpand(void* region, int size, int alignment = 16, int headerSize = 32, int minSplit = 32);
    ~CHeapExpand();
    CHeapExpand(const CHeapExpand&) = delete;
    CHeapExpand& operator=(const CHeapExpand&) = delete;

    void* Alloc(unsigned int size, HeapAllocSide side);
    // True when ptr was a live block of this heap and is now free.
    bool Free(void* ptr);

    bool Contains(const void* ptr) const
    {
        const uintptr_t p = (uintptr_t)ptr;
        return p >= (uintptr_t)m_start && p < (uintptr_t)m_start + (uintptr_t)m_size;
    }
    void* GetStart() const { return m_start; }
    int GetSize() const { return m_size; }
    int GetHeaderSize() const { return m_headerSize; }
    int GetAlignment() const { return m_alignment; }

    // Free blocks in address order as (offset from the region start, size); for checks.
    int GetFreeBlocks(int* offsets, int* sizes, int max) const;
    int GetUsedCount() const;

private:
    struct FreeBlock {
        int32_t size; // whole block, header included
        FreeBlock* next;
        FreeBlock* prev;
    };
    struct UsedHeader {
        void* stamp; // the pointer handed out; 0 once freed
        int32_t payload;
        UsedHeader* next;
        UsedHeader* prev;
    };

    void InsertFree(FreeBlock* block);

    char* m_start;
    int m_size;
    int m_alignment;
    FreeBlock m_freeHead;
    FreeBlock m_freeTail;
    int m_minSplit;
    UsedHeader m_used;
    int m_headerSize;
    mutable Mutex m_mutex;
};
