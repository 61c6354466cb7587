// Reads arbitrary bytes as a ".wld" world file over a new record and over one already filled.
#include "driver/Seeds.h"
#include "Game/game/GameWorld.h"
#include "authoring/TerrainWorldWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Loads the input into a new record, then again into a copy of the result, so the second load
// meets fields that are already set.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGameWorld fresh;
    // A name in an accepted file must end within its array; a longer one stops the process here,
    // so the fuzzer reports it.
    if (fresh.Read(data, size) && std::strlen(fresh.m_name) >= CGameWorld::kNameCapacity)
        __builtin_trap();
    CGameWorld filled = fresh;
    filled.Read(data, size);
    fresh.IsTileOutside(fresh.m_tileMinX - 1, fresh.m_tileMaxZ);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    authoring::WldFile aquarium;
    aquarium.name = "aquarium";
    aquarium.maxX = 2;
    aquarium.maxZ = 2;
    seeds.push_back(aquarium.Bytes());
    authoring::WldFile shortGrid;
    shortGrid.name = "sea_01";
    shortGrid.minX = -4;
    shortGrid.gridBytes = 4;
    seeds.push_back(shortGrid.Bytes());
}
