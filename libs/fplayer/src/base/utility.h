#pragma once
#include "base/utils/Fatal.h"

#include <cstddef>
#include <cstdint>

// Memory hint passed with every player allocation; the hooks drop it.
namespace swf {
enum MemHint { MEMHINT_DEFAULT = 0 };
} // namespace swf

namespace fplayer {

// The only ways the player obtains and returns heap memory: all end in the game's SwfAlloc/SwfFree.
void* malloc_internal(size_t size, swf::MemHint hint = swf::MEMHINT_DEFAULT);
void free_internal(void* pointer, size_t size);
// Never resizes in place: allocates, copies min(new, old) bytes, frees the old block.
void* realloc_internal(void* pointer, size_t new_size, size_t old_size, swf::MemHint hint = swf::MEMHINT_DEFAULT);

} // namespace fplayer

#define fplayer_assert(expr) REEF_CHECK(expr, "%s", #expr)

void* operator new(size_t size, swf::MemHint hint);
void* operator new[](size_t size, swf::MemHint hint);
// Only called when a constructor throws during new(hint).
void operator delete(void* p, swf::MemHint hint) noexcept;
void operator delete[](void* p, swf::MemHint hint) noexcept;
