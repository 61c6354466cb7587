#pragma once
#include "Common/mem/HeapExpand.h"

// Bump allocation from either end of one region; single blocks are never
// given back.
class CHeapFrame {
public:
    // The region is the caller's; the alignment is raised to a power of two.
    CHeapFrame(void* region, unsigned int size, unsigned int alignment = 16);
    CHeapFrame(const CHeapFrame&) = delete;
    CHeapFrame& operator=(const CHeapFrame&) = delete;

    void* Alloc(unsigned int size, HeapAllocSide side);
    // Does nothing.
    int Free(void* ptr);

    bool Contains(const void* ptr) const
    {
        const uintptr_t p = (uintptr_t)ptr;
        return p >= (uintptr_t)m_start && p < (uintptr_t)m_start + m_size;
    }
    void* GetStart() const { return m_start; }
    unsigned int GetSize() const { return m_size; }
    unsigned int GetFreeSize() const;

private:
    char* m_start;
    unsigned int m_size;
    unsigned int m_alignment;
    char* m_bottom;
    char* m_top;
    mutable Mutex m_mutex;
};
