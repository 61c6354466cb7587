#pragma once
// Writes a tile object file (".itm"): the placed models, houses and effects of a tile.
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

struct ItmRecord {
    int32_t kind = 2;
    int16_t nameIndex = 0;
    uint16_t flags = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
};

struct ItmFile {
    std::vector<ItmRecord> records;
    std::vector<std::string> names;

    ItmFile& Add(int32_t kind, int16_t nameIndex, float x, float y, float z)
    {
        ItmRecord r;
        r.kind = kind;
        r.nameIndex = nameIndex;
        r.position[0] = x;
        r.position[1] = y;
        r.position[2] = z;
        records.push_back(r);
        return *this;
    }
    // The file; each name is written with its terminating 0 and its end offset.
    std::string Bytes() const;
};

} // namespace authoring
