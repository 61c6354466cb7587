/*
 * Sends each allocation to a registered heap with malloc as the last resort, while Free finds the
 * owner by asking each heap whether it contains the pointer. Both rely on two static tables that
 * AddHeapExpand and AddHeapFrame fill from slot 0 upwards, so the slot they return is the index
 * AllocFromHeap takes. The preferred-heap stack is separate state that neither of them reads.
 */
#include "Common/mem/MemMgr.h"

#include <cstdlib>

CHeapExpand* CMemMgr::s_heapExpand[CMemMgr::MAX_HEAP_EXPAND] = {};
CHeapFrame* CMemMgr::s_heapFrame[CMemMgr::MAX_HEAP_FRAME] = {};
int CMemMgr::s_heapExpNb = 0;
int CMemMgr::s_heapFrmNb = 0;
int CMemMgr::s_preferHeapIdStack[CMemMgr::PREFER_STACK_SIZE] = {};
int CMemMgr::s_preferHeapIdTop = 0;

void* CMemMgr::AllocFromHeap(int size, HeapType type, int index, HeapAllocSide side)
{
    if (size < 1)
        return nullptr;
    void* p = nullptr;
    if (type != HEAP_EXPAND) {
        if (index >= 0 && index < s_heapFrmNb && s_heapFrame[index])
            p = s_heapFrame[index]->Alloc((unsigned)size, side);
        if (!p && s_heapExpNb > 0 && s_heapExpand[0])
            p = s_heapExpand[0]->Alloc((unsigned)size, side);
    } else if (index >= 0 && index < s_heapExpNb && s_heapExpand[index]) {
        p = s_heapExpand[index]->Alloc((unsigned)size, side);
    }
    // A bad index or a heap that returned null ends here; no registered heap contains such a
    // block, so Free passes it to std::free.
    if (!p)
        p = std::malloc((size_t)size);
    return p;
}

int CMemMgr::Free(void* ptr)
{
    for (int i = 0; i < s_heapExpNb; ++i) {
        CHeapExpand* h = s_heapExpand[i];
        if (h && h->Contains(ptr))
            return h->Free(ptr) ? 1 : 0;
    }
    for (int i = 0; i < s_heapFrmNb; ++i) {
        CHeapFrame* h = s_heapFrame[i];
        if (h && h->Contains(ptr))
            return h->Free(ptr);
    }
    std::free(ptr);
    return 0;
}

int CMemMgr::AddHeapExpand(CHeapExpand* heap)
{
    if (!heap || s_heapExpNb >= MAX_HEAP_EXPAND)
        return -1;
    s_heapExpand[s_heapExpNb] = heap;
    return s_heapExpNb++;
}

int CMemMgr::AddHeapFrame(CHeapFrame* heap)
{
    if (!heap || s_heapFrmNb >= MAX_HEAP_FRAME)
        return -1;
    s_heapFrame[s_heapFrmNb] = heap;
    return s_heapFrmNb++;
}

void CMemMgr::ClearHeaps()
{
    for (auto& h : s_heapExpand)
        h = nullptr;
    for (auto& h : s_heapFrame)
        h = nullptr;
    // With the counts at zero, Free no longer recognises heap blocks, so they must be released
    // before this.
    s_heapExpNb = 0;
    s_heapFrmNb = 0;
}

void CMemMgr::PushPreferHeap(int id)
{
    // Pushing starts at slot 1, so a top of 0 means empty and 15 ids fit; at top 15 the id is
    // dropped.
    if (s_preferHeapIdTop <= PREFER_STACK_SIZE - 2) {
        ++s_preferHeapIdTop;
        s_preferHeapIdStack[s_preferHeapIdTop] = id;
    }
}

void CMemMgr::PopPreferHeap()
{
    if (s_preferHeapIdTop >= 1)
        --s_preferHeapIdTop;
}
