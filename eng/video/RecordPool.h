#pragma once
// A free-list pool of fixed-size records of one type, shared by the engine's object pools.
#include <cstddef>
#include <new>

namespace eng {
namespace memory {
namespace detail {

// Records come from the head of a free list, or from a new chunk whose record count
// doubles at each growth; released records go back on the list and never to the general
// heap. Chunks live until the process ends (records may be held by statics). No lock.
template <class T>
class TRecordPool {
public:
    template <class... Args>
    static T* allocate(Args&&... args)
    {
        SPool& p = pool();
        if (!p.FreeList)
            p.grow();
        URecord* r = p.FreeList;
        p.FreeList = r->Next;
        --p.FreeCount;
        return new (r->Storage) T(static_cast<Args&&>(args)...);
    }

    static void release(T* record)
    {
        if (!record)
            return;
        SPool& p = pool();
        record->~T();
        URecord* r = reinterpret_cast<URecord*>(record);
        r->Next = p.FreeList;
        p.FreeList = r;
        ++p.FreeCount;
    }

    static std::size_t getFreeCount() { return pool().FreeCount; }
    static std::size_t getCapacity() { return pool().Capacity; }

private:
    union URecord {
        URecord* Next;
        alignas(T) unsigned char Storage[sizeof(T)];
    };

    struct SPool {
        URecord* FreeList = nullptr;
        std::size_t FreeCount = 0;
        std::size_t Capacity = 0;
        std::size_t NextChunk = 16;

        void grow()
        {
            URecord* chunk = new URecord[NextChunk];
            for (std::size_t i = 0; i < NextChunk; ++i) {
                chunk[i].Next = FreeList;
                FreeList = &chunk[i];
            }
            FreeCount += NextChunk;
            Capacity += NextChunk;
            NextChunk *= 2;
        }
    };

    static SPool& pool()
    {
        static SPool* p = new SPool();
        return *p;
    }
};

} // namespace detail
} // namespace memory
} // namespace eng
