#include "eng/video/Matrix4Pool.h"

#include <new>

namespace eng {
namespace memory {

namespace {

union URecord {
    URecord* Next;
    alignas(core::CMatrix4<float>) unsigned char Storage[sizeof(core::CMatrix4<float>)];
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

// Chunks live until the process ends (records may be held by statics).
SPool& pool()
{
    static SPool* p = new SPool();
    return *p;
}

} // namespace

core::CMatrix4<float>* Matrix4Pool::allocate()
{
    SPool& p = pool();
    if (!p.FreeList)
        p.grow();
    URecord* r = p.FreeList;
    p.FreeList = r->Next;
    --p.FreeCount;
    return new (r->Storage) core::CMatrix4<float>(core::CMatrix4<float>::EM4CONST_NOTHING);
}

void Matrix4Pool::release(core::CMatrix4<float>* record)
{
    if (!record)
        return;
    SPool& p = pool();
    record->~CMatrix4<float>();
    URecord* r = reinterpret_cast<URecord*>(record);
    r->Next = p.FreeList;
    p.FreeList = r;
    ++p.FreeCount;
}

std::size_t Matrix4Pool::getFreeCount() { return pool().FreeCount; }
std::size_t Matrix4Pool::getCapacity() { return pool().Capacity; }

} // namespace memory
} // namespace eng
