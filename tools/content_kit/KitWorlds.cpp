// The worlds in "map.bin": the home aquarium the menu state shows (3 x 3 flat tiles), the sea
// map of a match (3 x 3 flat tiles with their tile objects) and the teaching match's bare sea, each a ".wld" file whose tiles' ground is
// the kit's sand texture (in "tex.bin").
#include "KitFiles.h"

#include "authoring/PackWriter.h"
#include "authoring/PngWriter.h"
#include "authoring/TerrainWorldWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {

namespace {

struct KitWorld {
    const char* name;
    float height;
    int tiles; // tiles along each side
};

// The home aquarium's floor lies below its tank (which spans heights -8 to 10 around x 95, z 90,
// the menu camera looking at it from z 123), over the tiles the camera sees.
const KitWorld kKitWorlds[] = {
    {"aquarium", -12.0f, 3},
    {"reef", kSeaFloorY, kSeaTiles},
    // The solo teaching match's open sand: nothing on it but what its lessons bring.
    {"teach", kSeaFloorY, kSeaTiles},
};

constexpr const char* kSandTexture = "texture/tiles/sand.png";
// The smallest side the tile format reads (a mask file is side x side bytes, 128 below 64 KiB).
constexpr int kMaskSide = 128;

// Sand in soft ripples with a grain; every term repeats across the picture's side, so the tiles
// join without a seam.
std::string SandPicture()
{
    constexpr int kSide = 64;
    constexpr float kTurn = 6.2831853f / kSide;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float ripple = std::sin(kTurn * float(2 * y + x) + 1.2f * std::sin(kTurn * float(2 * x)));
            uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            const float grain = float(h >> 24) / 255.0f - 0.5f;
            const float shade = 1.0f + 0.07f * ripple + 0.08f * grain;
            const int r = int(214 * shade), g = int(194 * shade), b = int(146 * shade);
            const auto clamp = [](int c) { return uint32_t(std::clamp(c, 0, 255)); };
            pixels[size_t(y) * kSide + x] = clamp(r) << 24 | clamp(g) << 16 | clamp(b) << 8 | 0xFFu;
        }
    return authoring::PngRgba(kSide, kSide, pixels);
}

// One flat tile at (x, y) of `world`, every chunk's ground layer the sand: the blend masks give the
// two upper layers (which have no texture) no weight, and the shadow map casts none.
void AddSandTile(authoring::WorldFiles& files, const KitWorld& world, int x, int y)
{
    authoring::TrnTileData tile(x, y);
    tile.SetAllHeights([&world](int, int) { return world.height; });
    tile.layerFlags = 3;
    tile.names = {kSandTexture};
    for (authoring::TrnTileData::Chunk& chunk : tile.chunks)
        chunk.texture[0] = 0;
    files.Add(authoring::TilePath(world.name, "terrain", x, y, ".trn"), tile.Bytes());
    files.Add(authoring::TilePath(world.name, "layers", x, y, "_0.msk"),
              authoring::RawImage(kMaskSide, [](int, int) { return 0; }));
    files.Add(authoring::TilePath(world.name, "layers", x, y, "_1.msk"),
              authoring::RawImage(kMaskSide, [](int, int) { return 0; }));
    files.Add(authoring::TilePath(world.name, "layers", x, y, ".shw"),
              authoring::RawImage(kMaskSide, [](int, int) { return 0; }));
}

} // namespace

std::string MapPack()
{
    authoring::WorldFiles files;
    for (const KitWorld& w : kKitWorlds) {
        authoring::WldFile wld;
        wld.name = w.name;
        // A world of one tile has no range (nothing wraps); a larger one wraps over its tiles.
        if (w.tiles > 1) {
            wld.maxX = int16_t(w.tiles);
            wld.maxZ = int16_t(w.tiles);
        }
        files.Add(std::string("world/") + w.name + ".wld", wld.Bytes());
        for (int y = 0; y < w.tiles; ++y)
            for (int x = 0; x < w.tiles; ++x)
                AddSandTile(files, w, x, y);
    }
    AddSeaTileObjects(files);
    AddAquariumBackdrop(files, kKitWorlds[0].height);
    authoring::PackWriter pack;
    for (const auto& [path, bytes] : files.Files())
        pack.add(path, bytes, authoring::PackMethod::Deflate);
    return pack.build();
}

DataFiles WorldTextures()
{
    return {{kSandTexture, SandPicture()}};
}

} // namespace kit
