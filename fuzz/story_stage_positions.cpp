// A chapter's stage positions as the "gamelevel_type" table carries them: ';' groups of ',' tokens
// read in pairs, for the main line and the branch stages.
#include "Game/menu/DlgNewGameMode.h"
#include "driver/Seeds.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int sequence = 0; sequence < 3; ++sequence) {
        // Every pair comes from a token after the group's first; there are never more pairs.
        const auto positions = DlgNewGameMode::StagePositions(text, sequence);
        if (positions.size() > size / 2 + 1)
            __builtin_trap();
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    for (const char* text : {"0,100,200,300,400", "0,100", "0", "7,10,20,30", "0,1,2;9,5,6;0,7,8", ";;,,;",
                             "0,-5,99999999999,abc;1,,2", ""})
        seeds.push_back(text);
    seeds.push_back("0" + std::string(2000, ',') + "1;");
}
