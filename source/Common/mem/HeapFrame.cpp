/*
 * Hands out memory by moving two pointers towards each other from the ends of one region. The
 * space between them is shared by both sides, and nothing moves them back.
 */
#include "Common/mem/HeapFrame.h"

CHeapFrame::CHeapFrame(void* region, unsigned int size, unsigned int alignment)
{
    unsigned int a = 1;
    while (a < alignment && a < (1u << 20))
        a <<= 1;
    m_alignment = a;
    m_start = (char*)region;
    m_size = region ? size : 0;
    m_bottom = m_start;
    m_top = m_start + m_size;
}

void* CHeapFrame::Alloc(unsigned int size, HeapAllocSide side)
{
    // Only sizes are rounded, so aligned results need a region whose start and size are already
    // multiples of the alignment. Size 0 yields null.
    const unsigned long aligned = ((unsigned long)size + m_alignment - 1) & ~((unsigned long)m_alignment - 1);
    if (aligned == 0)
        return nullptr;
    ScopedLock<Mutex> lock(m_mutex); // released on every path, the failing one included
    if ((unsigned long)(m_top - m_bottom) < aligned)
        return nullptr;
    if (side == HEAP_SIDE_BOTTOM) {
        char* p = m_bottom;
        m_bottom += aligned;
        return p;
    }
    m_top -= aligned;
    return m_top;
}

int CHeapFrame::Free(void*)
{
    return 0;
}

unsigned int CHeapFrame::GetFreeSize() const
{
    ScopedLock<Mutex> lock(m_mutex);
    return (unsigned int)(m_top - m_bottom);
}
