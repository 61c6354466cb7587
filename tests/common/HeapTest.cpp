/*
 * Exercises two allocators that carve blocks out of a caller's memory, and the manager that
 * chooses between them and malloc. The expanding heap puts a header before each payload and joins
 * freed neighbours; the frame heap moves a mark from either end and ignores single frees. Many
 * expectations are exact offsets worked out from alignment, header size and split limit. Heaps
 * register with the manager by address in static state, so the fixture has to clear it after each
 * test.
 */
#include "Common/mem/EngMemory.h"
#include "Common/mem/HeapExpand.h"
#include "Common/mem/HeapFrame.h"
#include "Common/mem/MemMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

namespace {

struct FreeList {
    std::vector<int> offsets;
    std::vector<int> sizes;
};

// Reads the free blocks, which the tests expect in ascending order of offset. At most 64 entries
// are used even if the returned count is larger.
FreeList Free(const CHeapExpand& h)
{
    FreeList f;
    int off[64], sz[64];
    const int n = h.GetFreeBlocks(off, sz, 64);
    for (int i = 0; i < n && i < 64; ++i) {
        f.offsets.push_back(off[i]);
        f.sizes.push_back(sz[i]);
    }
    return f;
}

int Offset(const CHeapExpand& h, void* p)
{
    return (int)((char*)p - (char*)h.GetStart());
}

// The 64-byte alignment is a multiple of the heaps' 16, so the expected offsets hold wherever the
// stack places the region.
struct alignas(64) Region {
    char bytes[4096];
};

} // namespace

TEST(HeapExpandTest, BottomFillsFromLowEndTopFromHighEnd)
{
    Region r;
    // After the size come the alignment, the header size and the smallest remainder that is split
    // off as a free block of its own.
    CHeapExpand h(r.bytes, 1024, 16, 32, 32);
    ASSERT_EQ(h.GetSize(), 1024);
    void* a = h.Alloc(10, HEAP_SIDE_BOTTOM);
    void* b = h.Alloc(10, HEAP_SIDE_BOTTOM);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Offset(h, a), 32);      // header, then payload
    EXPECT_EQ(Offset(h, b), 32 + 48); // 16 aligned + 32 header per block
    void* t = h.Alloc(100, HEAP_SIDE_TOP);
    ASSERT_TRUE(t);
    EXPECT_EQ(Offset(h, t), 1024 - 144 + 32); // the last 112 + 32 bytes (112 = 100 aligned)
    FreeList f = Free(h);
    ASSERT_EQ(f.sizes.size(), 1u);
    EXPECT_EQ(f.offsets[0], 96);
    EXPECT_EQ(f.sizes[0], 1024 - 96 - 144);
    EXPECT_EQ(h.GetUsedCount(), 3);
}

TEST(HeapExpandTest, FirstFitSkipsTooSmallBlocksFromEitherEnd)
{
    Region r;
    CHeapExpand h(r.bytes, 1024, 16, 32, 32);
    // Carve: [a 64][b 64][c 64][d 64][rest]
    void* a = h.Alloc(32, HEAP_SIDE_BOTTOM);
    void* b = h.Alloc(32, HEAP_SIDE_BOTTOM);
    void* c = h.Alloc(32, HEAP_SIDE_BOTTOM);
    void* d = h.Alloc(32, HEAP_SIDE_BOTTOM);
    ASSERT_TRUE(a && b && c && d);
    ASSERT_TRUE(h.Free(a)); // hole of 64 at 0
    ASSERT_TRUE(h.Free(c)); // hole of 64 at 128
    // 48 + 32 = 80 does not fit the 64-byte holes: goes to the rest.
    void* big = h.Alloc(48, HEAP_SIDE_BOTTOM);
    EXPECT_EQ(Offset(h, big), 256 + 32);
    // From the top the rest (highest) is found first.
    void* top = h.Alloc(16, HEAP_SIDE_TOP);
    EXPECT_GT(Offset(h, top), 256 + 80);
    // A small one from the bottom takes the lowest hole, whole.
    void* small = h.Alloc(16, HEAP_SIDE_BOTTOM);
    // The request needs 16 + 32 = 48 bytes. The 64-byte hole is below 48 + 32 = 80, so no
    // remainder is split off, and the payload starts one header into the hole at 0.
    EXPECT_EQ(Offset(h, small), 32);
}

TEST(HeapExpandTest, SmallRemainderHandsOutWholeBlock)
{
    Region r;
    CHeapExpand h(r.bytes, 256, 16, 32, 64);
    // need = 176 + 32 = 208; 256 < 208 + 64: the whole block goes.
    void* p = h.Alloc(170, HEAP_SIDE_BOTTOM);
    ASSERT_TRUE(p);
    EXPECT_TRUE(Free(h).sizes.empty());
    EXPECT_EQ(h.Alloc(1, HEAP_SIDE_BOTTOM), nullptr);
    ASSERT_TRUE(h.Free(p));
    FreeList f = Free(h);
    ASSERT_EQ(f.sizes.size(), 1u);
    EXPECT_EQ(f.sizes[0], 256); // the whole block comes back

    // need = 192; 256 is not below 192 + 64: split, from either side.
    void* s = h.Alloc(160, HEAP_SIDE_BOTTOM);
    ASSERT_TRUE(s);
    f = Free(h);
    ASSERT_EQ(f.sizes.size(), 1u);
    EXPECT_EQ(f.offsets[0], 192);
    EXPECT_EQ(f.sizes[0], 64);
    ASSERT_TRUE(h.Free(s));
    void* t = h.Alloc(160, HEAP_SIDE_TOP);
    EXPECT_EQ(Offset(h, t), 64 + 32);
    f = Free(h);
    ASSERT_EQ(f.sizes.size(), 1u);
    EXPECT_EQ(f.offsets[0], 0);
    EXPECT_EQ(f.sizes[0], 64);
    ASSERT_TRUE(h.Free(t));
    EXPECT_EQ(Free(h).sizes, std::vector<int>{256});
}

TEST(HeapExpandTest, CoalescesInEveryFreeOrder)
{
    // next_permutation visits all six orders only when it starts from the sorted one.
    int order[3] = {0, 1, 2};
    do {
        Region r;
        CHeapExpand h(r.bytes, 1024, 16, 32, 32);
        void* keepLow = h.Alloc(16, HEAP_SIDE_BOTTOM); // neighbours that stay used
        void* p[3];
        for (void*& x : p)
            x = h.Alloc(40, HEAP_SIDE_BOTTOM);
        void* keepHigh = h.Alloc(16, HEAP_SIDE_BOTTOM);
        ASSERT_TRUE(keepLow && keepHigh && p[0] && p[1] && p[2]);
        // keepLow fills 48 bytes and each of the three blocks 48 + 32 = 80, so the joined hole
        // runs from 48 to 288, 240 bytes. The second free block is the untouched rest behind
        // keepHigh.
        const int first = Offset(h, p[0]) - 32;
        const int end = Offset(h, keepHigh) - 32;
        for (int i : order)
            ASSERT_TRUE(h.Free(p[i]));
        FreeList f = Free(h);
        ASSERT_EQ(f.sizes.size(), 2u) << order[0] << order[1] << order[2];
        EXPECT_EQ(f.offsets[0], first);
        EXPECT_EQ(f.sizes[0], end - first);
        // Freeing the rest leaves one block over the whole region.
        ASSERT_TRUE(h.Free(keepLow));
        ASSERT_TRUE(h.Free(keepHigh));
        f = Free(h);
        ASSERT_EQ(f.sizes.size(), 1u);
        EXPECT_EQ(f.sizes[0], 1024);
        EXPECT_EQ(h.GetUsedCount(), 0);
    } while (std::next_permutation(order, order + 3));
}

TEST(HeapExpandTest, RefusesDoubleAndForeignFrees)
{
    Region r;
    CHeapExpand h(r.bytes, 1024, 16, 32, 32);
    void* a = h.Alloc(64, HEAP_SIDE_BOTTOM);
    void* b = h.Alloc(64, HEAP_SIDE_BOTTOM);
    ASSERT_TRUE(h.Free(a));
    const FreeList before = Free(h);
    // A refused free must return false and leave the list and the count as they were; comparing
    // with the earlier list shows that nothing was linked in twice.
    EXPECT_FALSE(h.Free(a)); // second free
    EXPECT_FALSE(h.Free((char*)b + 16)); // not a block start
    EXPECT_FALSE(h.Free(r.bytes + 2048)); // outside the region
    int local = 0;
    EXPECT_FALSE(h.Free(&local));
    const FreeList after = Free(h);
    EXPECT_EQ(before.offsets, after.offsets);
    EXPECT_EQ(before.sizes, after.sizes);
    EXPECT_EQ(h.GetUsedCount(), 1);

    // A block's payload holding its own address does not fool a freed header.
    void* c = h.Alloc(64, HEAP_SIDE_BOTTOM); // reuses a's place
    ASSERT_EQ(c, a);
    ASSERT_TRUE(h.Free(c));
    void* big = h.Alloc(200, HEAP_SIDE_BOTTOM);
    ASSERT_TRUE(big);
    EXPECT_FALSE(h.Free(b) && h.Free(b));
}

TEST(HeapExpandTest, ZeroAndHugeRequests)
{
    Region r;
    CHeapExpand h(r.bytes, 1024, 16, 32, 32);
    EXPECT_EQ(h.Alloc(0, HEAP_SIDE_BOTTOM), nullptr);
    // Adding the 32-byte header to 0xFFFFFFF0 wraps to 16 in 32-bit arithmetic, so a heap that
    // compared only the sum would take the request for a tiny one.
    EXPECT_EQ(h.Alloc(0xFFFFFFF0u, HEAP_SIDE_BOTTOM), nullptr);
    EXPECT_EQ(h.Alloc(1024, HEAP_SIDE_TOP), nullptr); // header does not fit
    EXPECT_EQ(Free(h).sizes.size(), 1u);
}

TEST(HeapFrameTest, MarksMeetAndFailureReleasesLock)
{
    Region r;
    CHeapFrame h(r.bytes, 256, 16);
    char* a = (char*)h.Alloc(10, HEAP_SIDE_BOTTOM);
    char* b = (char*)h.Alloc(20, HEAP_SIDE_BOTTOM);
    char* t = (char*)h.Alloc(16, HEAP_SIDE_TOP);
    EXPECT_EQ(a, r.bytes);
    EXPECT_EQ(b, r.bytes + 16);
    EXPECT_EQ(t, r.bytes + 240);
    // There are no headers here: 10 rounds up to 16 and 20 to 32, so the low mark stands at 48 and
    // the high one at 240.
    EXPECT_EQ(h.GetFreeSize(), 256u - 48u - 16u);
    EXPECT_EQ(h.Alloc(0, HEAP_SIDE_BOTTOM), nullptr);
    // 193 rounds up to 208, more than the 192 bytes left; exactly 192 still fits below.
    EXPECT_EQ(h.Alloc(193, HEAP_SIDE_TOP), nullptr);
    EXPECT_EQ(h.Free(a), 0);

    // The failing path must not keep the lock: another thread can still allocate.
    auto other = std::async(std::launch::async, [&h] { return h.Alloc(192, HEAP_SIDE_TOP); });
    // The time limit turns a lock that is still held into a failure at this point. Asking from the
    // same thread would prove nothing if the lock were recursive.
    ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(other.get(), r.bytes + 48);
    EXPECT_EQ(h.GetFreeSize(), 0u);
    EXPECT_EQ(h.Alloc(1, HEAP_SIDE_BOTTOM), nullptr);
}

class MemMgrTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The heaps are locals of the test body and are gone by now, so the manager must drop
        // their addresses before the next test allocates.
        CMemMgr::ClearHeaps();
        CMemMgr::s_preferHeapIdTop = 0;
    }
};

TEST_F(MemMgrTest, WithoutHeapsEverythingIsMalloc)
{
    EXPECT_EQ(CMemMgr::AllocFromHeap(0, HEAP_EXPAND, 0, HEAP_SIDE_BOTTOM), nullptr);
    EXPECT_EQ(CMemMgr::AllocFromHeap(-5, HEAP_FRAME, 0, HEAP_SIDE_BOTTOM), nullptr);
    void* p = CMemMgr::AllocFromHeap(100, HEAP_FRAME, 3, HEAP_SIDE_TOP);
    ASSERT_NE(p, nullptr);
    // Here 0 stands for a block that no heap owns; a block given back to an expanding heap yields
    // 1.
    EXPECT_EQ(CMemMgr::Free(p), 0); // free() under sanitizers checks the pairing

    void* s = SwfAlloc(64);
    ASSERT_NE(s, nullptr);
    SwfFree(s);
    void* e = EngAlloc(32, eng::memory::EMH_BDAE_IMAGE);
    EngFree(e);
    void* v = VurAlloc(32, __FILE__, __LINE__);
    VurFree(v);
}

TEST_F(MemMgrTest, FrameHeapFallsBackToExpandingHeapZeroThenMalloc)
{
    Region fr, er;
    CHeapFrame frame(fr.bytes, 64, 16);
    ASSERT_EQ(CMemMgr::AddHeapFrame(&frame), 0);
    // No expanding heap: a misfit goes to malloc.
    void* m = CMemMgr::AllocFromHeap(128, HEAP_FRAME, 0, HEAP_SIDE_BOTTOM);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(frame.Contains(m));
    CMemMgr::Free(m);

    CHeapExpand exp(er.bytes, 1024, 16, 32, 32);
    ASSERT_EQ(CMemMgr::AddHeapExpand(&exp), 0);
    void* f = CMemMgr::AllocFromHeap(32, HEAP_FRAME, 0, HEAP_SIDE_BOTTOM);
    EXPECT_TRUE(frame.Contains(f));
    void* x = CMemMgr::AllocFromHeap(128, HEAP_FRAME, 0, HEAP_SIDE_BOTTOM);
    EXPECT_TRUE(exp.Contains(x));
    EXPECT_EQ(CMemMgr::Free(x), 1);
    EXPECT_EQ(CMemMgr::Free(x), 0); // refused second free, no free() call
    EXPECT_EQ(CMemMgr::Free(f), 0); // inside a frame heap: nothing happens
    // Only f counts: 64 - 32 = 32. The oversized requests did not move the mark, and freeing f did
    // not return its bytes.
    EXPECT_EQ(frame.GetFreeSize(), 32u);

    // An index beyond the configured heaps is not trusted.
    void* y = CMemMgr::AllocFromHeap(16, HEAP_EXPAND, 7, HEAP_SIDE_BOTTOM);
    ASSERT_NE(y, nullptr);
    EXPECT_FALSE(exp.Contains(y));
    CMemMgr::Free(y);
}

TEST_F(MemMgrTest, SwfHooksUsePreferredHeap)
{
    Region er, fr;
    CHeapExpand exp(er.bytes, 1024, 16, 32, 32);
    CHeapFrame frame(fr.bytes, 256, 16);
    CMemMgr::AddHeapExpand(&exp);
    CMemMgr::AddHeapFrame(&frame);
    void* a = SwfAlloc(40); // top entry 0: expanding heap 0
    EXPECT_TRUE(exp.Contains(a));
    CMemMgr::PushPreferHeap(1); // id 1 = first frame heap
    void* b = SwfAlloc(40);
    EXPECT_TRUE(frame.Contains(b));
    CMemMgr::PopPreferHeap();
    // The preference is back at heap 0, yet b lies in the frame heap: a free goes by the address,
    // not by the preferred heap.
    SwfFree(a);
    SwfFree(b);
    EXPECT_EQ(exp.GetUsedCount(), 0);
}

TEST_F(MemMgrTest, PreferredHeapStackBounds)
{
    for (int i = 1; i <= 20; ++i)
        CMemMgr::PushPreferHeap(i);
    // Slot 0 is the base entry, so pushes 1 to 15 fill the slots up to 15 and 16 to 20 are
    // dropped; the surplus pops likewise stop at 0.
    EXPECT_EQ(CMemMgr::s_preferHeapIdTop, 15);
    EXPECT_EQ(CMemMgr::s_preferHeapIdStack[15], 15);
    for (int i = 0; i < 20; ++i)
        CMemMgr::PopPreferHeap();
    EXPECT_EQ(CMemMgr::s_preferHeapIdTop, 0);
    EXPECT_EQ(CMemMgr::s_preferHeapIdStack[0], 0);
}
