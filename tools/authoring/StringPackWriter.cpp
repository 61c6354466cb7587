/*
 * Lays out string tables as little-endian binary files. Both builders gather the variable-length
 * text in buffers of its own first, because the tables written ahead of it hold offsets or
 * boundaries that depend on its size.
 */
#include "authoring/StringPackWriter.h"
#include "authoring/LittleEndian.h"

#include <cstdint>

namespace authoring {
std::string BuildStringPacks(const std::vector<std::vector<std::string>>& packs, const std::vector<int>& unloaded)
{
    std::vector<std::string> bodies;
    for (const auto& strings : packs) {
        bool empty = false;
        // Each pack adds exactly one body, so bodies.size() is the number of the current pack.
        for (int u : unloaded) empty = empty || u == int(bodies.size());
        if (empty) {
            bodies.emplace_back();
            continue;
        }
        std::string offsets, text;
        for (const auto& s : strings) {
            // Offsets count from the start of the text, not of the body: "ab" and "c" get 0 and 3,
            // the terminator included.
            Put32(offsets, uint32_t(text.size()));
            text += s;
            text += '\0';
        }
        std::string body;
        Put32(body, uint32_t(strings.size()));
        bodies.push_back(body + offsets + text);
    }
    std::string out;
    // One boundary more than there are packs, so that each pack has a start and an end.
    uint16_t n = uint16_t(packs.size() + 1);
    out += char(n & 0xFF);
    out += char(n >> 8);
    // Boundaries only count through their differences; start somewhere other than 0.
    uint32_t at = 1000;
    Put32(out, at);
    // Bodies of 20 and 0 bytes give the boundaries 1000, 1020, 1020; an unloaded pack shows as two
    // equal ones.
    for (const auto& b : bodies) {
        at += uint32_t(b.size());
        Put32(out, at);
    }
    for (const auto& b : bodies) out += b;
    return out;
}

std::string BuildStringMapping(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::string out, names;
    Put32(out, uint32_t(pairs.size()));
    for (const auto& pr : pairs) {
        Put32(out, uint32_t(pr.first));
        Put32(out, uint32_t(names.size()));
        names += pr.second;
        names += '\0';
    }
    return out + names;
}

}  // namespace authoring
