// Developer console lines as typed in the chat box: tokenised, matched against the command table
// and run against the game's switches (no hero, no world).
#include "Game/engine/CCheatParser.h"
#include "driver/Seeds.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const int r = CCheatParser::ParseCheatCommand(line.c_str());
    if (r != 0 && r != 1)
        __builtin_trap();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    for (const char* line : {"/render3d", "/light dif 255 0 0", "/light amb 1 2 3", "/npcnum 80", "/skill 3",
                             "/uis other", "/camrot", "/effect glow head", "/pe", "/profile 1", "/resize 480 320 -120 160",
                             "/terrainsplit 6", "/uievent", "/  render3d  ", "not a command"})
        seeds.push_back(line);
    seeds.push_back("/" + std::string(300, 'a') + " " + std::string(300, '1'));
}
