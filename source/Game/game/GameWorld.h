#pragma once
// The loaded world: its tile range, its name (the folder of its tile files) and the tile
// layout, read from a ".wld" world file.
#include <cstddef>
#include <cstdint>

class CGameWorld {
public:
    static constexpr size_t kNameCapacity = 128;
    static constexpr uint32_t kMaxGridBytes = 12;

    // Reads a whole world file over this record. A grid block shorter than 12 bytes replaces
    // only the leading bytes of the three grid values. A file whose name or grid block lies
    // outside it, or is longer than the record holds, is refused (logged) and the record is
    // left as it was.
    bool Read(const uint8_t* data, size_t size);

    // Whether tile (x, z) lies outside the map; a bound pair whose lower value is not below
    // its upper value limits nothing.
    bool IsTileOutside(int x, int z) const;

    // The world being played, or a new record's defaults when none is loaded.
    static const CGameWorld& Loaded();

    int m_tileMinX = 0;
    int m_tileMaxX = 0;
    int m_tileMinZ = 0;
    int m_tileMaxZ = 0;
    char m_name[kNameCapacity] = {};
    // A tile is 2^m_patchShift patches on a side, a patch 2^m_cellShift cells; cell edge in world units.
    int m_patchShift = 3;
    int m_cellShift = 3;
    int m_cellSize = 1;
};
