/*
 * Routes allocations of the engine, the audio code and the Flash player. Engine and audio requests
 * end in operator new, while Flash requests go to a configured heap or to malloc, so a block must
 * be released by its own family's function.
 */
#include "Common/mem/EngMemory.h"

#include "Common/mem/MemMgr.h"

#include <cstdlib>
#include <new>

void* EngAlloc(unsigned long size, eng::memory::E_MEMORY_HINT)
{
    return ::operator new(size);
}

void* EngAlloc(unsigned long size, eng::memory::E_MEMORY_HINT, int, const char*, int)
{
    return ::operator new(size);
}

void EngFree(void* ptr)
{
    ::operator delete(ptr);
}

void* VurAlloc(unsigned long size, const char* file, int line)
{
    return EngAlloc(size, 0, 0, file, line);
}

void* VurAlloc(unsigned long size)
{
    return EngAlloc(size, 0);
}

void VurFree(void* ptr)
{
    EngFree(ptr);
}

void* SwfAlloc(unsigned long size)
{
    // The upper limit keeps the cast to int valid.
    if (CMemMgr::s_heapExpNb + CMemMgr::s_heapFrmNb > 0 && size > 0 && size <= 0x7fffffffUL) {
        // Ids number the expand heaps first and the frame heaps after them: with 2 expand heaps,
        // id 1 is expand heap 1 and id 3 is frame heap 1.
        const int id = CMemMgr::s_preferHeapIdStack[CMemMgr::s_preferHeapIdTop];
        if (id < CMemMgr::s_heapExpNb)
            return CMemMgr::AllocFromHeap((int)size, HEAP_EXPAND, id, HEAP_SIDE_BOTTOM);
        return CMemMgr::AllocFromHeap((int)size, HEAP_FRAME, id - CMemMgr::s_heapExpNb, HEAP_SIDE_BOTTOM);
    }
    // malloc rather than new[]: CMemMgr::Free hands pointers outside its heaps to free().
    return std::malloc(size ? size : 1);
}

void SwfFree(void* ptr)
{
    if (!ptr)
        return;
    CMemMgr::Free(ptr);
}
