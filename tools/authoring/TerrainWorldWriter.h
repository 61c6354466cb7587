#pragma once
// Writes the tile files of a world (".trn", ".msk", ".shw", "world/waves.msk", entity-replace
// texts) and serves a world from a folder or from a "map.bin" pack.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace authoring {

// A ".trn" tile at the default layout (64 x 64 cells, 8 x 8 chunks).
struct TrnTileData {
    static constexpr int kSide = 65;
    static constexpr int kVertices = kSide * kSide;

    struct Chunk {
        uint32_t flags = 0;
        int16_t water = 0;
        int16_t texture[3] = {-1, -1, -1};
    };

    int32_t x = 0;
    int32_t y = 0;
    uint32_t layerFlags = 0;
    int16_t waterTexture = -1;
    int16_t liquidType = 0;
    Chunk chunks[64];
    std::vector<int16_t> heights = std::vector<int16_t>(kVertices, 0);
    std::vector<uint16_t> colours = std::vector<uint16_t>(kVertices, 0xFFFF);
    std::vector<int8_t> normals = UpNormals();
    std::vector<std::string> names;

    TrnTileData(int tileX = 0, int tileY = 0) : x(tileX), y(tileY) {}
    // Height in world units (kept in hundredths).
    void SetHeight(int column, int row, float height);
    void SetAllHeights(const std::function<float(int column, int row)>& height);
    std::string Bytes() const;

    static std::vector<int8_t> UpNormals();
};

// A raw square 8-bit image (mask or shadow) of the given side.
std::string RawImage(int side, const std::function<uint8_t(int x, int z)>& texel);
// "world/<map>/<dir>/XXXX_YYYY<suffix>"
std::string TilePath(const std::string& map, const char* dir, int x, int y, const char* suffix);

// A ".wld" world file: the 32-byte header, then the grid block, then the name (the header
// points at both). gridBytes of the three grid values are written.
struct WldFile {
    std::string name = "reef";
    int16_t minX = 0;
    int16_t maxX = 0;
    int16_t minZ = 0;
    int16_t maxZ = 0;
    int32_t grid[3] = {3, 3, 1};
    uint32_t gridBytes = 12;
    std::string Bytes() const;
};

// Files of a world by path, written to a folder or packed.
class WorldFiles {
public:
    WorldFiles& Add(const std::string& path, const std::string& bytes)
    {
        m_files[path] = bytes;
        return *this;
    }
    // Flat tiles (height h) of a square range, with their masks and a shadow of that side.
    WorldFiles& AddFlatTiles(const std::string& map, int minX, int maxX, int minY, int maxY, float h, int maskSide);
    bool WriteFolder(const std::string& dir) const;
    bool WritePack(const std::string& path) const;
    const std::map<std::string, std::string>& Files() const { return m_files; }

private:
    std::map<std::string, std::string> m_files;
};

} // namespace authoring
