// The worlds in "map.bin": the home aquarium the menu state shows and the sea map of a match,
// each a ".wld" file with one flat tile.
#include "KitFiles.h"

#include "authoring/PackWriter.h"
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

} // namespace

std::string MapPack()
{
    authoring::WorldFiles files;
    for (const KitWorld& w : kKitWorlds) {
        authoring::WldFile wld;
        wld.name = w.name;
        files.Add(std::string("world/") + w.name + ".wld", wld.Bytes());
        files.AddFlatTiles(w.name, 0, 1, 0, 1, w.height, 64);
    }
    authoring::PackWriter pack;
    for (const auto& [path, bytes] : files.Files())
        pack.add(path, bytes, authoring::PackMethod::Deflate);
    return pack.build();
}

} // namespace kit
