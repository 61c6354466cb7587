#pragma once
#include <string>
#include <utility>
#include <vector>

namespace authoring {

// One PAK entry: its name (at most 56 bytes, stored NUL-padded) and its data.
struct PakEntry {
    std::string name;
    std::string data;
};

// A PAK archive: 12-byte header ("PACK", directory offset, directory length),
// the entries' data in order, then the directory of 64-byte records.
std::string BuildPak(const std::vector<PakEntry>& entries);

} // namespace authoring
