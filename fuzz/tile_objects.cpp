// Reads arbitrary bytes as a tile object file (".itm") and walks every record's name.
#include "driver/Seeds.h"
#include "Game/game/entities/TileObjectFile.h"
#include "authoring/TileObjectWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Parses the input as a tile file and, if it is accepted, follows each record's name index through
// NameSlot to a name and on to its pool key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TileObjectFile file;
    if (!file.Parse(std::vector<uint8_t>(data, data + size), "fuzz.itm"))
        return 0;
    for (int i = 0; i < file.RecordCount(); ++i) {
        // A record may have no name, so null is an expected answer here.
        const char* name = file.Name(file.NameSlot(file.Record(i).nameIndex));
        if (name)
            TileObjectFile::PoolKey(name);
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    authoring::ItmFile tile;
    tile.names = {"model/rock/Rock_A.bdae", "effect/bubbles.beff", "model/house/hut.bdae"};
    // Three names are listed; the last record uses -1.
    tile.Add(2, 0, 4, 0, 4).Add(2, 0, 8, 0, 8).Add(8, 1, 30, 2, 30).Add(15, 2, 40, 0, 20).Add(2, -1, 1, 0, 1);
    seeds.push_back(tile.Bytes());
    // A file to which no names or records were added.
    seeds.push_back(authoring::ItmFile().Bytes());
}
