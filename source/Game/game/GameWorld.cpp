/*
 * Parses a world file held in memory into the record and answers tile range queries on it. Read
 * takes block offsets and lengths from a fixed 32-byte little-endian header, checks the name and
 * grid blocks, and only then writes, so a refused file changes nothing.
 */
#include "Game/game/GameWorld.h"

#include "base/thread/Logger.h"

#include <cstring>

namespace {

constexpr size_t kWorldHeaderBytes = 32;

uint32_t WorldFileU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int WorldFileI16(const uint8_t* p)
{
    // The cast through int16_t restores the sign: bytes FF FF give -1, not 65535.
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// Whether [offset, offset + length) lies inside a file of that size.
bool WorldBlockFits(uint32_t offset, uint32_t length, size_t size)
{
    // Subtracting avoids the 32-bit wrap of offset + length: 0xFFFFFFF0 + 0x20 would come out as
    // 0x10.
    return offset <= size && length <= size - offset;
}

} // namespace

bool CGameWorld::Read(const uint8_t* data, size_t size)
{
    if (!data || size < kWorldHeaderBytes) {
        LOG_E("world file: %zu bytes is shorter than its header", size);
        return false;
    }
    const uint32_t nameLength = WorldFileU32(data + 8), nameOffset = WorldFileU32(data + 12);
    const uint32_t gridLength = WorldFileU32(data + 16), gridOffset = WorldFileU32(data + 20);
    // The >= keeps one byte of m_name free for the terminator, so the longest name is 127 bytes.
    if (nameLength >= kNameCapacity || !WorldBlockFits(nameOffset, nameLength, size)) {
        LOG_E("world file: name of %u bytes at %u does not fit (file %zu bytes)", nameLength, nameOffset, size);
        return false;
    }
    if (gridLength > kMaxGridBytes || !WorldBlockFits(gridOffset, gridLength, size)) {
        LOG_E("world file: grid of %u bytes at %u does not fit (file %zu bytes)", gridLength, gridOffset, size);
        return false;
    }
    std::memcpy(m_name, data + nameOffset, nameLength);
    m_name[nameLength] = '\0';
    // The grid block overlays the three values' little-endian bytes from the front.
    uint8_t grid[kMaxGridBytes];
    int* const values[3] = {&m_patchShift, &m_cellShift, &m_cellSize};
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            grid[i * 4 + b] = uint8_t(uint32_t(*values[i]) >> (8 * b));
    // A gridLength of 4 replaces m_patchShift alone; 0 keeps all three values.
    std::memcpy(grid, data + gridOffset, gridLength);
    for (int i = 0; i < 3; ++i)
        *values[i] = int(WorldFileU32(grid + i * 4));
    m_tileMinX = WorldFileI16(data + 24);
    m_tileMaxX = WorldFileI16(data + 26);
    m_tileMinZ = WorldFileI16(data + 28);
    m_tileMaxZ = WorldFileI16(data + 30);
    return true;
}

bool CGameWorld::IsTileOutside(int x, int z) const
{
    // Upper bounds are exclusive: with 0 and 16, tile 15 is inside and 16 outside.
    return (m_tileMinX < m_tileMaxX && (x < m_tileMinX || x >= m_tileMaxX)) ||
           (m_tileMinZ < m_tileMaxZ && (z < m_tileMinZ || z >= m_tileMaxZ));
}
