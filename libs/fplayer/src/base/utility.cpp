/*
 * Routes the player's heap traffic, through plain functions and hinted operator new and delete
 * alike, to the game's SwfAlloc and SwfFree, ignoring both the hints and the size given on
 * freeing.
 */
#include "fplayer/src/base/utility.h"

#include "Common/mem/EngMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fplayer {

void* malloc_internal(size_t size, swf::MemHint)
{
    return SwfAlloc(size);
}

void free_internal(void* pointer, size_t)
{
    SwfFree(pointer);
}

void* realloc_internal(void* pointer, size_t new_size, size_t old_size, swf::MemHint)
{
    void* block = SwfAlloc(new_size);
    // A null pointer makes this a plain allocation, whatever old_size says.
    if (pointer) {
        const size_t n = new_size < old_size ? new_size : old_size;
        if (n > 0)
            std::memcpy(block, pointer, n);
        SwfFree(pointer);
    }
    return block;
}

} // namespace fplayer

void* operator new(size_t size, swf::MemHint)
{
    return SwfAlloc(size);
}

void* operator new[](size_t size, swf::MemHint)
{
    return SwfAlloc(size);
}

void operator delete(void* p, swf::MemHint) noexcept
{
    SwfFree(p);
}

void operator delete[](void* p, swf::MemHint) noexcept
{
    SwfFree(p);
}
