// Reads arbitrary bytes as a terrain tile's ".trn" file; a file the reader takes builds the
// tile, which then takes the same bytes as its first mask.
#include "driver/Seeds.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainTile.h"
#include "authoring/TerrainWorldWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    STrnFile file;
    if (!ParseTrnFile(data, size, file))
        return 0;
    STerrainTile tile(-1, 2);
    tile.LoadTRN(data, size);
    tile.LoadMSK(0, data, size, "fuzz.msk", MaskSideOf(size));
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    authoring::TrnTileData flat(-1, 2);
    seeds.push_back(flat.Bytes());
    authoring::TrnTileData rough(-1, 2);
    rough.SetAllHeights([](int c, int r) { return (float)((c * 7 + r * 13) % 11) - 5.0f; });
    rough.names = {"texture/tiles/sand.tga", "texture/tiles/rock.tga", "texture/tiles/weed.tga"};
    rough.layerFlags = 3;
    rough.waterTexture = 2;
    for (int i = 0; i < 64; ++i)
        rough.chunks[i] = {i % 3 == 0 ? 0x10000u : (i == 5 ? 0x20000u : 0u), (int16_t)(i * 10), {0, 1, 2}};
    seeds.push_back(rough.Bytes());
}
