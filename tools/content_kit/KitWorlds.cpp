// The worlds in "map.bin": the home aquarium the menu state shows and the sea map of a match,
// each a ".wld" file with one flat tile whose ground is the kit's sand texture (in "tex.bin").
#include "KitFiles.h"

#include "authoring/PackWriter.h"
#include "authoring/PngWriter.h"
#include "authoring/TerrainWorldWriter.h"

namespace kit {

namespace {

struct KitWorld {
    const char* name;
    float height;
};

const KitWorld kKitWorlds[] = {
    {"aquarium", 0.0f},
    {"reef", -2.0f},
};

constexpr const char* kSandTexture = "texture/tiles/sand.png";
constexpr int kMaskSide = 64;

// A sand ground with a darker ripple every eighth row and column, so the floor shows its slope.
std::string SandPicture()
{
    constexpr uint32_t kSide = 64;
    std::vector<uint32_t> pixels(kSide * kSide);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            pixels[y * kSide + x] = (x % 8 == 0 || y % 8 == 0) ? 0xB09A6CFFu : 0xD8C48EFFu;
    return authoring::PngRgba(kSide, kSide, pixels);
}

// One flat tile at (0, 0) of `world`, every chunk's ground layer the sand.
void AddSandTile(authoring::WorldFiles& files, const KitWorld& world)
{
    authoring::TrnTileData tile(0, 0);
    tile.SetAllHeights([&world](int, int) { return world.height; });
    tile.layerFlags = 3;
    tile.names = {kSandTexture};
    for (authoring::TrnTileData::Chunk& chunk : tile.chunks)
        chunk.texture[0] = 0;
    files.Add(authoring::TilePath(world.name, "terrain", 0, 0, ".trn"), tile.Bytes());
    files.Add(authoring::TilePath(world.name, "layers", 0, 0, "_0.msk"),
              authoring::RawImage(kMaskSide, [](int, int) { return 200; }));
    files.Add(authoring::TilePath(world.name, "layers", 0, 0, "_1.msk"),
              authoring::RawImage(kMaskSide, [](int, int) { return 100; }));
    files.Add(authoring::TilePath(world.name, "layers", 0, 0, ".shw"),
              authoring::RawImage(kMaskSide, [](int, int) { return 255; }));
}

} // namespace

std::string MapPack()
{
    authoring::WorldFiles files;
    for (const KitWorld& w : kKitWorlds) {
        authoring::WldFile wld;
        wld.name = w.name;
        files.Add(std::string("world/") + w.name + ".wld", wld.Bytes());
        AddSandTile(files, w);
    }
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
