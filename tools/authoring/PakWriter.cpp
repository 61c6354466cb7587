/*
 * Builds a PAK archive in one pass, gathering data and directory in separate strings so that the
 * directory can follow the data.
 */
#include "authoring/PakWriter.h"

#include <cstdint>

namespace authoring {

namespace {
void pakPut32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((char)((v >> (8 * i)) & 0xFF));
}
} // namespace

std::string BuildPak(const std::vector<PakEntry>& entries)
{
    std::string data;
    std::string dir;
    const uint32_t headerSize = 12;
    for (const PakEntry& e : entries) {
        std::string name = e.name.substr(0, 56);
        name.resize(56, '\0');
        dir += name;
        // Offsets count from the start of the file: after a first entry of 5 bytes at 12, the next
        // is at 17.
        pakPut32(dir, headerSize + (uint32_t)data.size());
        pakPut32(dir, (uint32_t)e.data.size());
        data += e.data;
    }
    std::string out = "PACK";
    pakPut32(out, headerSize + (uint32_t)data.size());
    pakPut32(out, (uint32_t)dir.size());
    return out + data + dir;
}

} // namespace authoring
