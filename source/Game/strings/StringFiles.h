#pragma once
// Where the UI string packs, the name map and the word lists are read from. The game points the
// loader at the engine file system once the engine device exists; until then files are read from
// disk relative to the working directory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace strfiles {

// Reads a whole file by name into out; false when it cannot be opened.
using Loader = std::function<bool(const char* name, std::vector<unsigned char>& out)>;

void SetLoader(Loader loader);
// Reads a file from disk relative to the working directory (what Load does without a loader).
bool LoadFromDisk(const char* name, std::vector<unsigned char>& out);
bool Load(const char* name, std::vector<unsigned char>& out);

// Reads a file that starts with a 32-bit count of entries of entrySize bytes each and checks that
// they fit. A file that cannot be read, is too short or whose entries run past its end is logged
// (the entries named by what) and gives false.
bool LoadCounted(const char* name, size_t entrySize, const char* what, std::vector<unsigned char>& out,
                 uint32_t& count);

// Largest file the loaders accept.
constexpr size_t kMaxFileSize = 64u << 20;

// Little-endian readers over a byte buffer, bounds checked by the callers.
inline uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace strfiles
