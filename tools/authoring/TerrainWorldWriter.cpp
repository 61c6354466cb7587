/*
 * Builds the bytes of terrain tiles, world files and square 8-bit images in memory, then stores
 * them under world paths and saves them as loose files or one pack. AddFlatTiles shows the whole
 * path: it fills a tile, serialises it, names it with TilePath and stores the result. Nothing
 * reaches the disk until WriteFolder or WritePack runs, and both read the same path-to-bytes map.
 * Numbers are split by shifts, so the output is little-endian on any host.
 */
#include "authoring/TerrainWorldWriter.h"

#include "authoring/PackWriter.h"
#include "authoring/FileBytes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace authoring {

namespace {
void Put(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back((char)(v >> (8 * i)));
}
} // namespace

std::vector<int8_t> TrnTileData::UpNormals()
{
    std::vector<int8_t> n((size_t)kVertices * 3, 0);
    // Each normal is an x, y, z triple, so starting at 1 and stepping by 3 touches only y.
    for (size_t i = 1; i < n.size(); i += 3)
        n[i] = 127;
    return n;
}

void TrnTileData::SetHeight(int column, int row, float height)
{
    // Heights are stored in hundredths: 1.5 becomes 150, and what fits 16 bits ends near 327 units
    // either way. Column and row must lie in 0 to 64, as the index is not checked.
    heights[(size_t)(column + row * kSide)] = (int16_t)std::lround(height * 100.0f);
}

void TrnTileData::SetAllHeights(const std::function<float(int, int)>& height)
{
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            SetHeight(c, r, height(c, r));
}

std::string TrnTileData::Bytes() const
{
    // Eight zero bytes come first, which puts the tile's x at offset 8.
    std::string out(8, '\0');
    Put(out, (uint32_t)x, 4);
    Put(out, (uint32_t)y, 4);
    Put(out, layerFlags, 4);
    Put(out, (uint16_t)waterTexture, 2);
    Put(out, (uint16_t)liquidType, 2);
    for (const Chunk& c : chunks) {
        Put(out, c.flags, 4);
        Put(out, (uint16_t)c.water, 2);
        for (int16_t t : c.texture)
            Put(out, (uint16_t)t, 2);
    }
    for (int16_t h : heights)
        Put(out, (uint16_t)h, 2);
    for (uint16_t c : colours)
        Put(out, c, 2);
    out.append(reinterpret_cast<const char*>(normals.data()), normals.size());
    out.push_back('\0');
    Put(out, (uint32_t)names.size(), 4);
    // Each stored number is where a name ends, its zero included: "ab" and "c" give 3 and 5.
    uint32_t end = 0;
    for (const std::string& n : names) {
        end += (uint32_t)n.size() + 1;
        Put(out, end, 4);
    }
    for (const std::string& n : names)
        out.append(n.c_str(), n.size() + 1);
    return out;
}

std::string WldFile::Bytes() const
{
    std::string out(8, '\0');
    const auto u32 = [&out](uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out += char(v >> (8 * b));
    };
    const auto i16 = [&out](int16_t v) {
        out += char(uint16_t(v) & 0xFF);
        out += char(uint16_t(v) >> 8);
    };
    // The 8 zero bytes, four 32-bit fields and four 16-bit limits make 32 bytes, where the grid
    // starts. With 12 grid bytes the name starts at 44.
    const uint32_t gridOffset = 32, nameOffset = gridOffset + gridBytes;
    u32(uint32_t(name.size()));
    u32(nameOffset);
    u32(gridBytes);
    u32(gridOffset);
    i16(minX);
    i16(maxX);
    i16(minZ);
    i16(maxZ);
    std::string values;
    for (int32_t v : grid)
        for (int b = 0; b < 4; ++b)
            values += char(uint32_t(v) >> (8 * b));
    // A gridBytes below 12 cuts the block, even inside a value, and the name moves up with it: 8
    // puts the name at 40.
    out += values.substr(0, gridBytes);
    return out + name;
}

std::string RawImage(int side, const std::function<uint8_t(int, int)>& texel)
{
    std::string out((size_t)side * side, '\0');
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            out[(size_t)z * side + x] = (char)texel(x, z);
    return out;
}

std::string TilePath(const std::string& map, const char* dir, int x, int y, const char* suffix)
{
    // Coordinates are zero-padded to four digits, so x 3 and y 12 give "0003_0012".
    char name[64];
    std::snprintf(name, sizeof(name), "%04d_%04d", x, y);
    return "world/" + map + "/" + dir + "/" + name + suffix;
}

WorldFiles& WorldFiles::AddFlatTiles(const std::string& map, int minX, int maxX, int minY, int maxY, float h,
                                     int maskSide)
{
    // The upper bounds are exclusive: minX 0 and maxX 2 make columns 0 and 1, and equal bounds add
    // nothing.
    for (int y = minY; y < maxY; ++y) {
        for (int x = minX; x < maxX; ++x) {
            TrnTileData tile(x, y);
            tile.SetAllHeights([h](int, int) { return h; });
            tile.layerFlags = 3;
            Add(TilePath(map, "terrain", x, y, ".trn"), tile.Bytes());
            Add(TilePath(map, "layers", x, y, "_0.msk"), RawImage(maskSide, [](int, int) { return 200; }));
            Add(TilePath(map, "layers", x, y, "_1.msk"), RawImage(maskSide, [](int, int) { return 100; }));
            Add(TilePath(map, "layers", x, y, ".shw"), RawImage(maskSide, [](int, int) { return 255; }));
        }
    }
    return *this;
}

bool WorldFiles::WriteFolder(const std::string& dir) const
{
    // Stops at the first failed write; files written before it stay in the folder.
    for (const auto& f : m_files)
        if (!WriteFileBytes(dir + "/" + f.first, f.second))
            return false;
    return true;
}

bool WorldFiles::WritePack(const std::string& path) const
{
    PackWriter pack;
    for (const auto& f : m_files)
        pack.add(f.first, f.second, PackMethod::Deflate);
    return pack.write(path);
}

} // namespace authoring
