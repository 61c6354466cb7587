#pragma once
#include <cstddef>

namespace eng {
namespace memory {

// Hint passed with each engine allocation: 0 ordinary, 1024 scene-database
// image data. The hooks ignore it.
typedef int E_MEMORY_HINT;

const E_MEMORY_HINT EMH_DEFAULT = 0;
const E_MEMORY_HINT EMH_BDAE_IMAGE = 1024;

} // namespace memory
} // namespace eng

// Every engine allocation goes through these two hooks.
void* EngAlloc(unsigned long size, eng::memory::E_MEMORY_HINT hint);
void* EngAlloc(unsigned long size, eng::memory::E_MEMORY_HINT hint, int, const char* file, int line);
void EngFree(void* ptr);

// Audio engine hooks: the debug form of EngAlloc with hint 0 and the caller's place.
void* VurAlloc(unsigned long size, const char* file, int line);
void* VurAlloc(unsigned long size);
void VurFree(void* ptr);

// Flash player hooks: the heap named by the top of the preferred-heap stack
// (bottom side) when a heap is configured, otherwise the ordinary allocator.
void* SwfAlloc(unsigned long size);
void SwfFree(void* ptr);
