#pragma once
#include "Common/mem/HeapExpand.h"
#include "Common/mem/HeapFrame.h"

// 0 selects an expanding heap, any other value a frame heap.
typedef int HeapType;
const HeapType HEAP_EXPAND = 0;
const HeapType HEAP_FRAME = 1;

// The application's heap manager. With no heap configured (the normal case)
// every request falls through to malloc/free.
class CMemMgr {
public:
    enum { MAX_HEAP_EXPAND = 4, MAX_HEAP_FRAME = 16, PREFER_STACK_SIZE = 16 };

    // Null for a size below 1; otherwise the named heap, a frame heap falling
    // back to expanding heap 0, and finally malloc.
    static void* AllocFromHeap(int size, HeapType type, int index, HeapAllocSide side);
    // The expanding heap's answer for its own blocks; 0 otherwise.
    static int Free(void* ptr);

    // Configuration, for a program that wants heaps: must run before other
    // threads allocate. Return the slot used, or -1 when the table is full.
    static int AddHeapExpand(CHeapExpand* heap);
    static int AddHeapFrame(CHeapFrame* heap);
    // Forgets every configured heap (the heaps themselves are the caller's).
    static void ClearHeaps();

    // Preferred-heap stack, used by the game thread only.
    static void PushPreferHeap(int id);
    static void PopPreferHeap();

    static CHeapExpand* s_heapExpand[MAX_HEAP_EXPAND];
    static CHeapFrame* s_heapFrame[MAX_HEAP_FRAME];
    static int s_heapExpNb;
    static int s_heapFrmNb;
    static int s_preferHeapIdStack[PREFER_STACK_SIZE];
    static int s_preferHeapIdTop;
};
